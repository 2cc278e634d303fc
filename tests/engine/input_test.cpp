#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::button;
using enginetest::image;
using enginetest::Journal;
using enginetest::place;

// Writes the pointer events its object receives.
class PointerProbe : public eng::Component {
 public:
  PointerProbe(std::shared_ptr<Journal> j, std::string name)
      : j_(std::move(j)), name_(std::move(name)) {}
  bool wantsPointer() const override { return true; }
  void onPointerDown() override { j_->push_back(name_ + ":down"); }
  void onPointerUp() override { j_->push_back(name_ + ":up"); }
  void onPointerClick() override { j_->push_back(name_ + ":click"); }
  void onPointerEnter() override { j_->push_back(name_ + ":enter"); }
  void onPointerExit() override { j_->push_back(name_ + ":exit"); }

 private:
  std::shared_ptr<Journal> j_;
  std::string name_;
};

// A screen with a background, two buttons (A has a label and an icon child) and a hidden
// full-screen overlay root drawn above it.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Object* ui = eng.createRoot("UI");
    image(ui, "Background", {0, 0, 720, 1280});
    btnA = button(ui, "btnA", {100, 100, 200, 80});
    place(&btnA->object(), "Text", {0, 0, 200, 80})->add<eng::Text>();
    image(&btnA->object(), "Icon", {10, 10, 40, 40});
    btnB = button(ui, "btnB", {100, 400, 200, 80});
    btnA->addClick([this] { journal->push_back("A:1"); });
    btnA->addClick([this] { journal->push_back("A:2"); });
    btnB->addClick([this] { journal->push_back("B:1"); });
    overlay = eng.createRoot("Overlay");
    image(overlay, "Mask", {0, 0, 720, 1280});
    overlay->setActive(false);
    host.step();
  }
  eng::Vec2 centre(eng::Button* b) { return b->object().worldRect().center(); }

  eng::HeadlessHost host;
  eng::Engine& eng = host.engine();
  eng::Button* btnA = nullptr;
  eng::Button* btnB = nullptr;
  eng::Object* overlay = nullptr;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(InputTest, TapRunsTheClickHandlersInOrder) {
  EXPECT_TRUE(host.tap("UI/btnA"));
  EXPECT_TRUE(host.tap("UI/btnB"));
  EXPECT_EQ(*journal, (Journal{"A:1", "A:2", "B:1"}));
}

TEST_F(InputTest, TapOnAChildReachesTheButton) {
  // The icon is an image (a pointer target) without pointer components of its own.
  EXPECT_TRUE(host.tap("UI/btnA/Icon"));
  EXPECT_EQ(*journal, (Journal{"A:1", "A:2"}));
}

TEST_F(InputTest, OverlayKeepsTapsFromTheScreenBeneath) {
  overlay->setActive(true);
  EXPECT_EQ(eng.pick(centre(btnA)), overlay->find("Mask"));
  EXPECT_FALSE(host.tap("UI/btnA"));
  EXPECT_TRUE(journal->empty());
  overlay->setActive(false);
  EXPECT_TRUE(host.tap("UI/btnA"));
  EXPECT_EQ(journal->size(), 2u);
}

TEST_F(InputTest, LaterSiblingDrawsOnTopAndTakesThePointer) {
  eng::Object* cover = image(&host.at("UI"), "Cover", {150, 90, 100, 100});
  host.step();
  EXPECT_FALSE(host.tap("UI/btnA"));
  EXPECT_TRUE(journal->empty());
  // Brought under the button, the cover no longer takes the tap.
  btnA->object().toFront();
  EXPECT_TRUE(host.tap("UI/btnA"));
  EXPECT_EQ(journal->size(), 2u);
  // A non-raycast picture lets the pointer through.
  cover->toFront();
  cover->pointerTarget = false;
  EXPECT_TRUE(host.tap("UI/btnA"));
  EXPECT_EQ(journal->size(), 4u);
}

// A small picture answers to touches around it up to its least touch size, and no further.
TEST_F(InputTest, SmallButtonAnswersWithinItsPaddedTouchArea) {
  eng::Button* small = button(&host.at("UI"), "btnSmall", {500, 700, 40, 40});
  small->setHitSize({96, 96});
  small->addClick([this] { journal->push_back("S"); });
  host.step();
  struct Case {
    eng::Vec2 at;
    bool hits;
  };
  const Case cases[] = {
      {{520, 720}, true},   // the picture itself
      {{473, 693}, true},   // inside the padding, up and to the left
      {{567, 747}, true},   // inside the padding, down and to the right
      {{471, 720}, false},  // just beyond the padding on the left
      {{520, 769}, false},  // just beyond it below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    journal->clear();
    host.pressAt(c.at);
    host.releaseAt(c.at);
    EXPECT_EQ(!journal->empty(), c.hits);
  }
}

TEST_F(InputTest, NoClickWhenNotInteractableOrHidden) {
  struct Case {
    const char* what;
    void (*set)(eng::Button*);
  };
  const Case cases[] = {
      {"not interactable", [](eng::Button* b) { b->interactable = false; }},
      {"hidden", [](eng::Button* b) { b->object().setActive(false); }},
      {"parent hidden", [](eng::Button* b) { b->object().parent()->setActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal->clear();
    c.set(btnA);
    host.tap("UI/btnA");
    btnA->click();  // as the back key or a tool would
    EXPECT_TRUE(journal->empty());
    btnA->interactable = true;
    btnA->object().setActive(true);
    host.at("UI").setActive(true);
    host.tap("UI/btnA");
    EXPECT_EQ(*journal, (Journal{"A:1", "A:2"}));
  }
}

TEST_F(InputTest, ClickNeedsTheReleaseOverTheReceiverThatGotThePress) {
  eng::Object* pad = place(&host.at("UI"), "Pad", {400, 700, 200, 200});
  pad->pointerTarget = true;
  pad->add<PointerProbe>(journal, "Pad");
  eng::Vec2 in = pad->worldRect().center();
  eng::Vec2 out = centre(btnB);

  host.pressAt(in);
  host.moveTo(out);
  host.releaseAt(out);
  EXPECT_EQ(*journal, (Journal{"Pad:down", "Pad:exit", "Pad:up"}));

  journal->clear();
  host.pressAt(in);
  host.moveTo({in.x + 5, in.y});
  host.releaseAt({in.x + 5, in.y});
  EXPECT_EQ(*journal, (Journal{"Pad:down", "Pad:up", "Pad:click"}));

  // Pressed elsewhere, released on the pad: no click.
  journal->clear();
  host.pressAt(out);
  host.moveTo(in);
  host.releaseAt(in);
  EXPECT_EQ(*journal, (Journal{"Pad:enter"}));
}

TEST_F(InputTest, ButtonLetsGoWhenThePointerMovesOff) {
  host.pressAt(centre(btnA));
  EXPECT_TRUE(btnA->pressed());
  host.moveTo(centre(btnB));
  EXPECT_FALSE(btnA->pressed());
  host.releaseAt(centre(btnB));
  EXPECT_TRUE(journal->empty());
}

TEST_F(InputTest, BackKeyIsSeenInItsFrameOnly) {
  struct BackWatcher : eng::Component {
    std::vector<uint64_t> frames;
    void onFrame() override {
      if (engine().backPressedThisFrame()) frames.push_back(engine().frameCount());
    }
  };
  auto* w = host.at("UI").add<BackWatcher>();
  host.back();
  uint64_t backFrame = eng.frameCount();
  host.frames(2);
  EXPECT_EQ(w->frames, (std::vector<uint64_t>{backFrame}));
}

TEST_F(InputTest, HandlerThatDestroysItsButtonEndsTheTapCleanly) {
  btnB->removeAllClicks();
  btnB->addClick([this] { btnB->object().destroy(); });
  EXPECT_TRUE(host.tap("UI/btnB"));
  EXPECT_EQ(host.tryAt("UI/btnB"), nullptr);
  host.step();
  // The pointer now lands on the background where the button was.
  EXPECT_EQ(eng.pick({200, 440}), host.tryAt("UI/Background"));
  EXPECT_TRUE(eng.log().errors().empty());
}

}  // namespace

// The back key goes to the shown object drawn on top among those that take it; objects that
// do not take it, and hidden ones, never stop it.
TEST_F(InputTest, BackGoesToTheTopmostShownTaker) {
  eng::Object* ui = &host.at("UI");
  eng::Object* card = place(ui, "Card", {0, 0, 100, 100});
  ui->takesBack = true;
  overlay->takesBack = true;
  card->takesBack = true;
  struct Case {
    bool overlayShown;
    bool cardShown;
    eng::Object* target;
  };
  const Case cases[] = {
      {false, false, ui},
      {false, true, card},
      {true, true, overlay},
      {true, false, overlay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target->name());
    overlay->setActive(c.overlayShown);
    card->setActive(c.cardShown);
    host.back();
    EXPECT_EQ(eng.backTarget(), c.target);
    EXPECT_TRUE(eng.backPressedFor(*c.target));
    for (eng::Object* other : {ui, card, overlay})
      if (other != c.target) {
        EXPECT_FALSE(eng.backPressedFor(*other)) << other->name();
      }
    host.step();
    EXPECT_FALSE(eng.backPressedFor(*c.target));  // its frame only
  }
}

// A press counts as the next tap for a mark taken before it began, not for one taken in the
// same frame after it.
TEST_F(InputTest, PressesAreCountedSoAMarkSeesOnlyLaterOnes) {
  const uint64_t before = eng.pointerPressCount();
  eng.pushInput({eng::InputEvent::Type::PointerDown, {5, 5}, {}});
  eng.pushInput({eng::InputEvent::Type::PointerUp, {5, 5}, {}});
  host.step();
  EXPECT_EQ(eng.pointerPressCount(), before + 1);
  EXPECT_TRUE(eng.pointerPressedSince(before));
  const uint64_t mark = eng.pointerPressCount();
  EXPECT_FALSE(eng.pointerPressedSince(mark));
  host.step();
  EXPECT_FALSE(eng.pointerPressedSince(before));  // pressed in an earlier frame
  host.pressAt({5, 5});
  EXPECT_TRUE(eng.pointerPressedSince(mark));
  host.releaseAt({5, 5});
}
