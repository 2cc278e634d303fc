#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::image;
using enginetest::Journal;
using enginetest::place;

// A zone that writes what enters and leaves it.
class RecordingZone : public eng::DropZone {
 public:
  RecordingZone(std::shared_ptr<Journal> j, std::string name)
      : j_(std::move(j)), name_(std::move(name)) {}
  void onEnter(eng::Object& o) override { j_->push_back(name_ + " enter " + o.name()); }
  void onLeave(eng::Object& o) override { j_->push_back(name_ + " leave " + o.name()); }

 private:
  std::shared_ptr<Journal> j_;
  std::string name_;
};

// Follows the pointer while it is held after a press on its object, as the bag's pictures do.
class Draggable : public eng::Component {
 public:
  bool wantsPointer() const override { return true; }
  void onPointerDown() override {
    dragging_ = true;
    Rect r = object().worldRect();
    grab_ = {engine().pointerPosition().x - r.x, engine().pointerPosition().y - r.y};
  }
  void onFrame() override {
    if (!dragging_) return;
    if (!engine().pointerHeld()) {
      dragging_ = false;
      return;
    }
    eng::Vec2 p = engine().pointerPosition();
    object().setWorldPosition({p.x - grab_.x, p.y - grab_.y});
  }

 private:
  using Rect = eng::Rect;
  bool dragging_ = false;
  eng::Vec2 grab_;
};

// Two zones on the left, an item on the right that can be dragged onto them.
class DropZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Object* ui = eng.createRoot("UI");
    image(ui, "ZoneA", {0, 0, 200, 200})->add<RecordingZone>(journal, "A");
    image(ui, "ZoneB", {0, 400, 200, 200})->add<RecordingZone>(journal, "B");
    item = image(ui, "Item", {500, 0, 80, 80});
    item->tag = "item";
    item->add<eng::Collider>();
    item->add<Draggable>();
    host.step();
  }
  eng::HeadlessHost host;
  eng::Engine& eng = host.engine();
  eng::Object* item = nullptr;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(DropZoneTest, DraggedItemEntersAndLeavesZonesInTurn) {
  host.drag(*item, host.at("UI/ZoneA"));
  EXPECT_EQ(*journal, (Journal{"A enter Item"}));
  host.drag(*item, host.at("UI/ZoneB"));
  EXPECT_EQ(*journal, (Journal{"A enter Item", "A leave Item", "B enter Item"}));
  host.frames(3);  // staying put reports nothing more
  EXPECT_EQ(journal->size(), 3u);
}

TEST_F(DropZoneTest, OnlyTaggedObjectsWithAColliderCount) {
  struct Case {
    const char* what;
    const char* tag;
    bool collider;
    bool enters;
  };
  const Case cases[] = {
      {"tag and collider", "equip", true, true},
      {"no tag", "", true, false},
      {"no collider", "item", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal->clear();
    eng::Object* o = place(&host.at("UI"), "Probe", {20, 20, 10, 10});
    o->tag = c.tag;
    if (c.collider) o->add<eng::Collider>();
    host.step();
    EXPECT_EQ(*journal, c.enters ? Journal{"A enter Probe"} : Journal{});
    o->destroy();
    host.step();
  }
}

TEST_F(DropZoneTest, HidingOrDestroyingEitherSideEndsTheOverlap) {
  struct Case {
    const char* what;
    void (*end)(eng::HeadlessHost&);
    Journal expected;
  };
  const Case cases[] = {
      {"item hidden",
       [](eng::HeadlessHost& h) { h.at("UI/Item").setActive(false); },
       {"A leave Item"}},
      {"item destroyed", [](eng::HeadlessHost& h) { h.at("UI/Item").destroy(); }, {"A leave Item"}},
      {"zone hidden", [](eng::HeadlessHost& h) { h.at("UI/ZoneA").setActive(false); }, {}},
      {"zone destroyed", [](eng::HeadlessHost& h) { h.at("UI/ZoneA").destroy(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::HeadlessHost h;
    auto j = std::make_shared<Journal>();
    eng::Object* ui = h.engine().createRoot("UI");
    image(ui, "ZoneA", {0, 0, 200, 200})->add<RecordingZone>(j, "A");
    eng::Object* it = image(ui, "Item", {50, 50, 80, 80});
    it->tag = "item";
    it->add<eng::Collider>();
    h.step();
    ASSERT_EQ(*j, (Journal{"A enter Item"}));
    j->clear();
    c.end(h);
    EXPECT_EQ(*j, c.expected);  // at once, not a frame later
    h.frames(2);
    EXPECT_EQ(*j, c.expected);
    // Shown again while still overlapping: a fresh overlap.
    if (eng::Object* o = h.tryAt("UI/Item")) o->setActive(true);
    if (eng::Object* o = h.tryAt("UI/ZoneA")) o->setActive(true);
    h.step();
    if (h.tryAt("UI/Item") && h.tryAt("UI/ZoneA")) {
      EXPECT_EQ(j->back(), "A enter Item");
    }
  }
}

TEST_F(DropZoneTest, ZoneWithATemplateSetterIsSafe) {
  // "set" compares component types through a probe instance; a zone probe must not touch the
  // engine when it is thrown away.
  eng.resources().defineTemplate(
      "T/Zone",
      {{"name", "Zone"}, {"rect", {0, 800, 100, 100}}, {"components", {{{"type", "DropZone"}}}}});
  eng.resources().defineTemplate(
      "T/Holder",
      {{"name", "Holder"}, {"children", {{{"prefab", "T/Zone"}, {"set", {{"DropZone", {}}}}}}}});
  eng::Object* h = eng.resources().instantiate("T/Holder", &host.at("UI"));
  ASSERT_NE(h->find("Zone"), nullptr);
  EXPECT_NE(h->find("Zone")->get<eng::DropZone>(), nullptr);
  host.drag(*item, *h->find("Zone"));
  EXPECT_EQ(h->find("Zone")->get<eng::DropZone>()->inside.size(), 1u);
}

}  // namespace

namespace {

// Destroys whatever leaves it, as a zone that consumes what is dropped on it.
class ConsumingZone : public RecordingZone {
 public:
  using RecordingZone::RecordingZone;
  void onLeave(eng::Object& o) override {
    RecordingZone::onLeave(o);
    o.destroy();
  }
};

TEST_F(DropZoneTest, LeaveHandlerMayDestroyTheObjectThatIsGoing) {
  eng::Object* z = image(&host.at("UI"), "Sink", {0, 800, 200, 200});
  z->add<ConsumingZone>(journal, "Sink");
  eng::Object* gem = image(&host.at("UI"), "Gem", {50, 850, 40, 40});
  gem->tag = "item";
  gem->add<eng::Collider>();
  host.step();
  ASSERT_EQ(journal->back(), "Sink enter Gem");
  gem->destroy();  // the leave handler destroys it once more
  host.frames(2);  // under the sanitizer: freed once
  EXPECT_EQ(journal->back(), "Sink leave Gem");
  EXPECT_EQ(host.tryAt("UI/Gem"), nullptr);
}

}  // namespace
