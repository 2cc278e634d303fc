// The cost of one frame of a busy screen in the headless backend: a few hundred UI elements,
// a dozen routines on short waits, two drop zones with colliders moving across them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace {

// Blinks a label the way the battle log and timers do: a short wait, then a text change.
eng::Task ticker(eng::Text* label, double period) {
  for (int n = 0;; ++n) {
    co_await eng::wait(period);
    label->setText(std::to_string(n));
  }
}

// Moves its object back and forth across the drop zones.
class Shuttle : public eng::Component {
 public:
  explicit Shuttle(float phase) : x_(phase) {}
  void onFrame() override {
    x_ += 7.0f;
    if (x_ > 700.0f) x_ = 0.0f;
    object().setPosition({x_, object().rect.y});
  }

 private:
  float x_;
};

class Counting : public eng::DropZone {
 public:
  void onEnter(eng::Object&) override { ++enters; }
  void onLeave(eng::Object&) override { ++leaves; }
  long enters = 0, leaves = 0;
};

struct BusyScene {
  eng::HeadlessHost host;
  long clicks = 0;
  std::vector<Counting*> zones;
  BusyScene() {
    eng::Engine& e = host.engine();
    e.beginBuild();
    eng::Object* ui = e.createRoot("UI");
    ui->rect = {0, 0, 720, 1280};
    ui->add<eng::Image>();
    // 10 panels x 10 rows of (image, text, button with a label): 400 elements.
    for (int p = 0; p < 10; ++p) {
      eng::Object* panel = ui->addChild("Panel" + std::to_string(p));
      panel->rect = {0, 120.0f * p, 720, 120};
      for (int r = 0; r < 10; ++r) {
        float x = 70.0f * r;
        eng::Object* icon = panel->addChild("imgIcon" + std::to_string(r));
        icon->rect = {x, 0, 60, 60};
        icon->add<eng::Image>()->setSprite("UI/Item/item001");
        eng::Object* txt = panel->addChild("txtName" + std::to_string(r));
        txt->rect = {x, 60, 60, 20};
        txt->add<eng::Text>()->setText("剑");
        eng::Object* btn = panel->addChild("btn" + std::to_string(r));
        btn->rect = {x, 80, 60, 40};
        btn->add<eng::Image>();
        btn->add<eng::Button>()->addClick([this] { ++clicks; });
        eng::Object* lbl = btn->addChild("Text");
        lbl->rect = {0, 0, 60, 40};
        lbl->add<eng::Text>()->setText("买");
      }
    }
    // Two drop zones and ten tagged pictures moving over them.
    for (int z = 0; z < 2; ++z) {
      eng::Object* zone = ui->addChild("Zone" + std::to_string(z));
      zone->rect = {100.0f + 300.0f * z, 1200, 200, 80};
      zones.push_back(zone->add<Counting>());
    }
    for (int i = 0; i < 10; ++i) {
      eng::Object* item = ui->addChild("Item" + std::to_string(i));
      item->rect = {0, 1210, 40, 40};
      item->tag = "item";
      item->add<eng::Image>();
      item->add<eng::Collider>();
      item->add<Shuttle>(70.0f * i);
    }
    e.endBuild();
    // A dozen routines on short waits, each updating a label.
    eng::Object* timers = ui->addChild("Timers");
    for (int i = 0; i < 12; ++i) {
      eng::Object* t = timers->addChild("txtTimer" + std::to_string(i));
      auto* label = t->add<eng::Text>();
      t->add<eng::Component>()->startRoutine(ticker(label, 0.02 + 0.01 * i));
    }
    host.step();
  }
};

void BM_BusyFrame(benchmark::State& state) {
  BusyScene scene;
  eng::Engine& e = scene.host.engine();
  for (auto _ : state) {
    e.frame(1.0 / 60.0);
    benchmark::DoNotOptimize(e.frameCount());
  }
  state.counters["routines"] = static_cast<double>(e.scheduler().count());
  // Each picture crosses each zone about once every hundred frames.
  long enters = 0;
  for (auto* z : scene.zones) enters += z->enters;
  state.counters["zone_enters_per_frame"] =
      static_cast<double>(enters) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusyFrame);

// The same frame with a pointer move in it, so picking runs each frame too.
void BM_BusyFrameWithPointer(benchmark::State& state) {
  BusyScene scene;
  eng::Engine& e = scene.host.engine();
  float y = 0;
  for (auto _ : state) {
    y = y > 1270 ? 0 : y + 3;
    e.pushInput({eng::InputEvent::Type::PointerMove, {360, y}, {}});
    e.frame(1.0 / 60.0);
  }
}
BENCHMARK(BM_BusyFrameWithPointer);

}  // namespace
