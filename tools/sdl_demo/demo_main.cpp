// The backend's demo: Chinese and Japanese texts, item stand-ins in rank frames, monsters and
// portraits, materials, a fill bar that a button refills, and a text input.
#include <cstdlib>
#include <string>

#include "backends/sdl2/sdl_main_support.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace {

using eng::Object;

// A child's rect is measured from its parent's corner, as the item at 8, 8 inside its frame shows.
Object* box(Object* parent, const std::string& name, eng::Rect r) {
  Object* o = parent->addChild(name);
  o->rect = r;
  return o;
}

// Hands back the component rather than its object, so a caller can chain setColor or raycast onto
// it. With no material given, setMaterial is not called and the image keeps the one it was created
// with.
eng::Image* image(Object* parent, const std::string& name, eng::Rect r, const std::string& sprite,
                  const std::string& material = "") {
  auto* img = box(parent, name, r)->add<eng::Image>();
  img->setSprite(sprite);
  if (!material.empty()) img->setMaterial(material);
  return img;
}

eng::Text* text(Object* parent, const std::string& name, eng::Rect r, const std::string& s,
                int size, eng::Color c = {240, 230, 210, 255}, eng::Align a = eng::Align::Center) {
  auto* t = box(parent, name, r)->add<eng::Text>();
  t->setText(s);
  t->size = size;
  t->color = c;
  t->align = a;
  return t;
}

// Refills the bar over a second of game time when the button is pressed.
class BarFiller : public eng::Component {
 public:
  eng::Image* bar = nullptr;
  eng::Text* label = nullptr;
  // Without a button on the same object nothing is hooked up and the bar stays still. The click
  // handler reads bar and label only at a press, so they may be set after the component is added.
  void onCreate() override {
    if (auto* b = object().get<eng::Button>()) b->addClick([this] { refill(); });
  }
  // The running fill is stopped first. Otherwise a second press would leave two routines writing
  // different amounts to the same bar; this way it starts again from 0.
  void refill() {
    stopRoutines();
    startRoutine(fill(bar, label));
  }

 private:
  // Static, with the pointers passed as arguments, so the coroutine keeps its own copies and does
  // not use the component while suspended. Neither pointer is checked for null.
  static eng::Task fill(eng::Image* bar, eng::Text* label) {
    // Thirty-one steps with thirty waits between the first and the last make the second. The
    // percentage is cut to a whole number: step 1 shows 3%, step 20 shows 66%, step 30 exactly
    // 100%.
    for (int i = 0; i <= 30; ++i) {
      bar->setFillAmount(static_cast<float>(i) / 30.0f);
      label->setText("HP " + std::to_string(i * 100 / 30) + "%");
      co_await eng::wait(1.0 / 30.0);
    }
  }
};

void buildDemo(eng::Engine& e) {
  e.beginBuild();
  Object* root = e.createRoot("Demo");
  root->rect = {0, 0, eng::kRefWidth, eng::kRefHeight};
  // The background covers the whole screen, so it is taken out of hit testing.
  image(root, "bg", {0, 0, 720, 1280}, "UI/Panel/bgDemoPanel")->raycast = false;

  text(root, "txtTitle", {20, 30, 680, 70}, "勇者の剣 / 勇者之剑 Lv.12", 44);
  text(root, "txtZh", {40, 110, 640, 110},
       "刀身放射耀眼光芒的剑。号称是陨铁打造的兵器，臂力不够的话很难操控。", 28,
       {255, 240, 200, 255}, eng::Align::Left);
  text(root, "txtJa", {40, 220, 640, 110},
       "まばゆい光を放つ剣。隕鉄で鍛えたと言われ、腕力が足りないと扱えない。", 28,
       {200, 230, 255, 255}, eng::Align::Left);

  // One item of every slot, each in the frame of a rank, and an empty slot.
  const char* items[] = {"UI/Item/item001", "UI/Item/item026", "UI/Item/item047",
                         "UI/Item/item070", "UI/Item/item095", "UI/Item/Boss/ItemB013"};
  // Frames of 100 with gaps of 12 start at x = 30, so the sixth spans 590 to 690 and leaves the
  // same margin of 30 on the right. Ranks run from 1 to 5, and the sixth item, i = 5, takes rank 5
  // again.
  for (int i = 0; i < 6; ++i) {
    float x = 30.0f + static_cast<float>(i) * 112.0f;
    int rank = i < 5 ? i + 1 : 5;
    image(root, "frame" + std::to_string(i), {x, 350, 100, 100},
          "UI/UI/NewlyIncreasedAt0826/Xing" + std::to_string(rank) + "ZhuangBei");
    // The frame is looked up by the name it was just given. The item is inset by 8 on each side: 8
    // + 84 + 8 = 100.
    image(root->find("frame" + std::to_string(i)), "item", {8, 8, 84, 84}, items[i]);
  }
  image(root, "emptySlot", {30, 470, 100, 100}, "UI/UI/NewlyIncreasedAt0826/GeneralEquipment");
  image(root, "grayItem", {142, 470, 100, 100}, "UI/Item/item019", "Materical/Gray");
  image(root, "monster", {254, 470, 100, 100}, "UI/Enemy/Monster/Enemy012");
  image(root, "boss", {366, 470, 100, 100}, "UI/Enemy/Boss/Boss003");
  image(root, "head", {478, 470, 100, 100}, "UI/Head/Head4");
  image(root, "monsterGray", {590, 470, 100, 100}, "UI/Enemy/Monster/Enemy012", "Materical/Gray");

  // Damage numbers in the element tints.
  const char* mats[] = {"Materical/White", "Materical/Red",    "Materical/Green",
                        "Materical/Blue",  "Materical/Yellow", "Materical/Black"};
  for (int i = 0; i < 6; ++i)
    image(root, std::string("tint") + std::to_string(i),
          {30.0f + static_cast<float>(i) * 112.0f, 590, 100, 40}, "", mats[i]);

  // A bar and the button that refills it.
  image(root, "barBack", {60, 660, 600, 36}, "")->setColor({60, 20, 20, 255});
  // Shares the rect of barBack, so the dark back shows wherever the bar is not filled.
  auto* bar = image(root, "bar", {60, 660, 600, 36}, "");
  bar->setColor({220, 60, 50, 255});
  bar->setFillAmount(0.65f);
  // This starting label is written by hand and has to agree with the 0.65 above; from the first
  // press on, fill keeps the two in step.
  auto* barText = text(root, "txtBar", {60, 660, 600, 36}, "HP 65%", 24);

  Object* btn = box(root, "btnRefill", {210, 730, 300, 90});
  btn->add<eng::Image>()->setSprite("UI/UI/btnYellow");
  btn->add<eng::Button>();
  // Added after the button, which onCreate looks for on this object.
  auto* filler = btn->add<BarFiller>();
  filler->bar = bar;
  filler->label = barText;
  text(btn, "Text", {0, 0, 300, 90}, "补满 / 回復する", 32, {50, 30, 10, 255});

  // A text input with its label child.
  Object* input = box(root, "inputName", {110, 860, 500, 80});
  input->add<eng::Image>()->setSprite("UI/UI/inputBox");
  // The label leaves 16 free at either end of the box: 16 + 468 + 16 = 500.
  text(input, "Text", {16, 0, 468, 80}, "", 30, {30, 30, 30, 255}, eng::Align::Left);
  auto* ti = input->add<eng::TextInput>();
  ti->placeholder = "输入名字…";

  text(root, "txtHint", {20, 980, 680, 260},
       "按下按钮补满血条。点击输入框输入名字，Esc 为返回键。\nボタンでバーを満タンに。Esc "
       "は戻るキー。",
       24, {180, 180, 190, 255});
  e.endBuild();
}

}  // namespace

int main(int argc, char** argv) {
  // A folder already set in the environment wins. The path is joined at compile time, so
  // BV_SOURCE_DIR must be a string literal.
  if (!std::getenv("BV_ASSETS")) setenv("BV_ASSETS", BV_SOURCE_DIR "/assets", 0);
  return eng::runDesktop(argc, argv, [](eng::Engine& e) {
    e.registerScene("Demo", buildDemo);
    e.loadScene("Demo");
  });
}
