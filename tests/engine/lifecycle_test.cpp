/*
 * Runs an engine frame by frame through a headless host and checks which lifecycle steps its
 * components take, and in what order. Probes append entries such as "A:show" to a shared journal;
 * a typical test builds objects, steps the host, clears the journal, makes a change and compares
 * what was written next. The clearing matters, because loading and adding write entries of their
 * own. Calls such as setActive and destroy are checked before the next step for what happens at
 * once, and after it for what waits for a frame. The last tests send app events and read what
 * listeners heard, or the frame and time counters.
 */
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::Journal;
using enginetest::only;
using enginetest::Probe;

// A scene "Main": Root{A, B(hidden){C}, D}, each with a probe.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registering runs nothing yet: the builder is called by loadScene, so a test that does not
    // load "Main" starts with an empty journal. The capture copies the shared pointer, which keeps
    // the journal alive as long as the stored builder.
    eng.registerScene("Main", [j = journal](eng::Engine& e) {
      eng::Object* root = e.createRoot("Root");
      root->add<Probe>(j, "Root");
      root->addChild("A")->add<Probe>(j, "A");
      eng::Object* b = root->addChild("B");
      b->add<Probe>(j, "B");
      // B is switched off before C is attached, so C is added below a hidden parent: it gets its
      // create step but no show.
      b->setActive(false);
      b->addChild("C")->add<Probe>(j, "C");
      root->addChild("D")->add<Probe>(j, "D");
    });
  }
  // The order of these members matters: eng is bound to host.engine(), so host has to be
  // constructed before it.
  eng::HeadlessHost host;
  eng::Engine& eng = host.engine();
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(LifecycleTest, SceneLoadCreatesAllInTreeOrderThenShowsTheVisible) {
  eng.loadScene("Main");
  // The whole tree is created before the first show, so a show step can count on the other objects
  // of the scene. B and C appear in the first half alone.
  EXPECT_EQ(*journal, (Journal{"Root:create", "A:create", "B:create", "C:create", "D:create",
                               "Root:show", "A:show", "D:show"}));
  journal->clear();
  host.step();
  EXPECT_EQ(*journal,
            (Journal{"Root:start", "A:start", "D:start", "Root:frame", "A:frame", "D:frame"}));
  journal->clear();
  host.step();
  EXPECT_EQ(*journal, (Journal{"Root:frame", "A:frame", "D:frame"}));
}

TEST_F(LifecycleTest, ShowHideAgainAndStartOnlyOnce) {
  eng.loadScene("Main");
  host.step();
  journal->clear();
  // The show entries are there before any step, since setActive runs them inside the call; the
  // starts of B and C wait for the next frame.
  host.at("Root/B").setActive(true);
  EXPECT_EQ(*journal, (Journal{"B:show", "C:show"}));
  host.step();
  EXPECT_EQ(only(*journal, "start"), (Journal{"B:start", "C:start"}));

  // Hiding an ancestor hides the whole subtree, parents first; no frame steps while hidden.
  journal->clear();
  host.at("Root").setActive(false);
  EXPECT_EQ(*journal, (Journal{"Root:hide", "A:hide", "B:hide", "C:hide", "D:hide"}));
  // Hiding Root leaves the flags below it alone: C keeps its own active flag, which is why a
  // single call on Root brings the whole subtree back later.
  EXPECT_FALSE(host.at("Root/B/C").visible());
  EXPECT_TRUE(host.at("Root/B/C").activeSelf());
  journal->clear();
  host.frames(3);
  EXPECT_TRUE(journal->empty());

  host.at("Root").setActive(true);
  host.step();
  EXPECT_EQ(only(*journal, "show").size(), 5u);
  EXPECT_TRUE(only(*journal, "start").empty());
  EXPECT_EQ(only(*journal, "frame").size(), 5u);
}

TEST_F(LifecycleTest, ComponentAddedAtRuntimeIsCreatedAndShownAtOnce) {
  eng.loadScene("Main");
  host.step();
  journal->clear();
  host.at("Root/A").add<Probe>(journal, "A2");
  host.at("Root/B").add<Probe>(journal, "B2");  // hidden: created only
  EXPECT_EQ(*journal, (Journal{"A2:create", "A2:show", "B2:create"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringStartIsStartedBeforeItsFirstFrame) {
  // A controller that adds another component from its start step.
  struct Spawner : eng::Component {
    std::shared_ptr<Journal> j;
    explicit Spawner(std::shared_ptr<Journal> jj) : j(std::move(jj)) {}
    void onStart() override { object().add<Probe>(j, "Late"); }
  };
  eng.loadScene("Main");
  host.at("Root/A").add<Spawner>(journal);
  // Late does not exist yet, because Spawner adds it from a start step and that runs in a frame.
  // Clearing now loses nothing the test looks for.
  journal->clear();
  host.frames(2);
  Journal late;
  for (auto& e : *journal)
    if (e.rfind("Late:", 0) == 0) late.push_back(e);
  ASSERT_GE(late.size(), 3u);
  EXPECT_EQ(late[0], "Late:create");
  EXPECT_EQ(late[1], "Late:show");
  EXPECT_EQ(late[2], "Late:start");
}

// Components without a frame step of their own are passed over by the frame steps once they
// have run their first; they are still started once, in tree order with the rest, whether
// shown from the start, shown later or added between frames, and the steps of the others
// keep their order.
TEST_F(LifecycleTest, ComponentsWithoutAFrameStepStartInOrderAndLeaveTheStepsAsTheyWere) {
  struct StartOnly : eng::Component {
    std::shared_ptr<Journal> j;
    std::string name;
    StartOnly(std::shared_ptr<Journal> jj, std::string n) : j(std::move(jj)), name(std::move(n)) {}
    void onStart() override { j->push_back(name + ":start"); }
  };
  eng.loadScene("Main");
  // S1 shares its object with the probe A and was added after it, so it starts right after A. S2
  // sits on C, which is hidden, and has to wait.
  host.at("Root/A").add<StartOnly>(journal, "S1");
  host.at("Root/B/C").add<StartOnly>(journal, "S2");
  journal->clear();
  host.step();
  EXPECT_EQ(*journal, (Journal{"Root:start", "A:start", "S1:start", "D:start", "Root:frame",
                               "A:frame", "D:frame"}));
  journal->clear();
  host.step();
  EXPECT_EQ(*journal, (Journal{"Root:frame", "A:frame", "D:frame"}));
  host.at("Root/B").setActive(true);
  // S3 is added after B was shown and still starts first, because A stands before B in the tree.
  // S2 follows C because it was added to that object later.
  host.at("Root/A").add<StartOnly>(journal, "S3");
  journal->clear();
  host.step();
  EXPECT_EQ(*journal, (Journal{"S3:start", "B:start", "C:start", "S2:start", "Root:frame",
                               "A:frame", "B:frame", "C:frame", "D:frame"}));
  journal->clear();
  host.frames(2);
  EXPECT_EQ(*journal, (Journal{"Root:frame", "A:frame", "B:frame", "C:frame", "D:frame",
                               "Root:frame", "A:frame", "B:frame", "C:frame", "D:frame"}));
}

// Components shown between frames start in tree order (objects in drawing order, each
// object's components in the order added) however they came to be shown, whether few or
// many, and one hidden again before the frame does not start.
TEST_F(LifecycleTest, ComponentsShownBetweenFramesStartInTreeOrder) {
  // With 1 per object, 7 components start in the frame; with 12 it is 40: three objects times the
  // count, plus B, C, Late and DLast.
  for (const int perObject : {1, 12}) {
    SCOPED_TRACE(perObject);
    eng.loadScene("Main");
    host.step();
    journal->clear();
    // Added from the last object of the tree to the first, then the hidden branch shown.
    Journal expected;
    for (const char* path : {"Root/D", "Root/A", "Root"})
      for (int k = 0; k < perObject; ++k)
        host.at(path).add<Probe>(journal, std::string(path) + std::to_string(k));
    host.at("Root/B/C").add<Probe>(journal, "Late");
    host.at("Root/B").setActive(true);
    host.at("Root/D").add<Probe>(journal, "DLast");
    host.at("Root/D").addChild("E")->add<Probe>(journal, "E");
    // E was shown when it was added, as D is visible; hiding it again before the frame is what
    // cancels its start, so it is left out of expected.
    host.at("Root/D/E").setActive(false);
    for (int k = 0; k < perObject; ++k) expected.push_back("Root" + std::to_string(k) + ":start");
    for (int k = 0; k < perObject; ++k) expected.push_back("Root/A" + std::to_string(k) + ":start");
    for (const char* name : {"B:start", "C:start", "Late:start"}) expected.push_back(name);
    for (int k = 0; k < perObject; ++k) expected.push_back("Root/D" + std::to_string(k) + ":start");
    expected.push_back("DLast:start");
    host.step();
    EXPECT_EQ(only(*journal, "start"), expected);
  }
}

TEST_F(LifecycleTest, VisibleNeedsSelfAndEveryAncestorActiveAndNotDestroyed) {
  struct Case {
    const char* what;
    void (*change)(eng::HeadlessHost&);
    bool cVisible;
  };
  const Case cases[] = {
      {"shown chain", [](eng::HeadlessHost& h) { h.at("Root/B").setActive(true); }, true},
      {"parent hidden", [](eng::HeadlessHost& h) {}, false},
      {"self hidden",
       [](eng::HeadlessHost& h) {
         h.at("Root/B").setActive(true);
         h.at("Root/B/C").setActive(false);
       },
       false},
      {"root hidden",
       [](eng::HeadlessHost& h) {
         h.at("Root/B").setActive(true);
         h.at("Root").setActive(false);
       },
       false},
      {"parent destroyed, not yet freed",
       [](eng::HeadlessHost& h) {
         h.at("Root/B").setActive(true);
         // C has to be looked up before its parent is destroyed, since a path through B finds
         // nothing afterwards. The reference stays readable because the memory is kept until the
         // frame ends.
         eng::Object& c = h.at("Root/B/C");
         h.at("Root/B").destroy();
         EXPECT_FALSE(c.visible());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::HeadlessHost h;
    h.engine().registerScene("Main", [](eng::Engine& e) {
      eng::Object* root = e.createRoot("Root");
      eng::Object* b = root->addChild("B");
      b->setActive(false);
      b->addChild("C");
    });
    h.engine().loadScene("Main");
    c.change(h);
    EXPECT_EQ(h.visible("Root/B/C"), c.cVisible);
  }
}

TEST_F(LifecycleTest, DestroyHidesAtOnceAndFreesAtTheEndOfTheFrame) {
  eng.loadScene("Main");
  host.step();
  journal->clear();
  eng::Object& b = host.at("Root/B");
  b.setActive(true);
  // Two watchers for two moments: ref turns false as soon as destroy is called, while the weak
  // pointer expires when the object is freed, and does not itself keep anything alive.
  std::weak_ptr<bool> alive = b.aliveToken();
  eng::ObjectRef ref(&b);
  journal->clear();

  b.destroy();
  EXPECT_EQ(*journal, (Journal{"B:hide", "C:hide"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(host.tryAt("Root/B"), nullptr);
  EXPECT_FALSE(alive.expired());  // still in memory until the frame ends
  journal->clear();
  host.step();
  EXPECT_EQ(only(*journal, "destroy"), (Journal{"B:destroy", "C:destroy"}));
  EXPECT_EQ(only(*journal, "frame"), (Journal{"Root:frame", "A:frame", "D:frame"}));
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(host.at("Root").childCount(), 2u);
}

TEST_F(LifecycleTest, HandlerMayDestroyItsOwnObject) {
  eng.loadScene("Main");
  eng::Button* btn = enginetest::button(&host.at("Root"), "btnGo", {0, 0, 100, 100});
  btn->object().add<Probe>(journal, "Go");
  int clicks = 0;
  // The handler runs on the object it destroys. It can still return normally, because destroy
  // hides the object and leaves the freeing to the end of the frame.
  btn->addClick([btn, &clicks] {
    ++clicks;
    btn->object().destroy();
  });
  btn->addClick([&clicks] { ++clicks; });  // the object is gone: not run
  host.step();
  journal->clear();
  EXPECT_TRUE(host.tap("Root/btnGo"));
  EXPECT_EQ(clicks, 1);
  // No step stands between the tap and this check, so tap itself has to carry the frame through to
  // the point where destroyed objects are freed.
  EXPECT_EQ(only(*journal, "destroy"), (Journal{"Go:destroy"}));
  EXPECT_EQ(host.tryAt("Root/btnGo"), nullptr);
  EXPECT_TRUE(eng.log().errors().empty());
}

TEST_F(LifecycleTest, NextSceneDestroysTheOldOneButNotKeptRoots) {
  eng.registerScene(
      "Other", [j = journal](eng::Engine& e) { e.createRoot("Other")->add<Probe>(j, "Other"); });
  eng.loadScene("Main");
  eng::Object* keep = eng.createRoot("Keep");
  keep->add<Probe>(journal, "Keep");
  eng.keepAcrossScenes(keep);
  host.step();
  journal->clear();
  // Called between frames, loadScene swaps at once: the old scene's destroy entries and the new
  // one's create are in the journal with no step in between.
  eng.loadScene("Other");
  EXPECT_EQ(only(*journal, "destroy"),
            (Journal{"Root:destroy", "A:destroy", "B:destroy", "C:destroy", "D:destroy"}));
  EXPECT_EQ(only(*journal, "create"), (Journal{"Other:create"}));
  EXPECT_NE(host.tryAt("Keep"), nullptr);
  EXPECT_EQ(host.tryAt("Root"), nullptr);
  EXPECT_EQ(eng.sceneName(), "Other");

  // Asked from inside a frame, the change waits for the end of that frame.
  struct Loader : eng::Component {
    void onFrame() override { engine().loadScene("Main"); }
  };
  host.at("Other").add<Loader>();
  journal->clear();
  host.step();
  EXPECT_EQ(only(*journal, "frame"), (Journal{"Keep:frame", "Other:frame"}));
  EXPECT_EQ(eng.sceneName(), "Main");
}

TEST_F(LifecycleTest, BuildBatchDefersCreationUntilItEnds) {
  eng.beginBuild();
  eng::Object* r = eng.createRoot("Batch");
  r->add<Probe>(journal, "P");
  eng::Object* child = r->addChild("Q");
  child->add<Probe>(journal, "Q");
  // Outside a batch each add would run create and show on the spot, giving P:create, P:show,
  // Q:create, Q:show. Inside it nothing runs, so a tree can be put together before its first
  // create step sees it.
  EXPECT_TRUE(journal->empty());
  eng.endBuild();
  EXPECT_EQ(*journal, (Journal{"P:create", "Q:create", "P:show", "Q:show"}));
}

}  // namespace

namespace {

// Destroys one of its object's children from its own destroy step.
class TearsDownChild : public eng::Component {
 public:
  void onDestroy() override {
    // In the test below Child goes with Box anyway, so a second request to destroy it must do no
    // harm. When find returns null there is nothing to do.
    if (Object* c = object().find("Child")) c->destroy();
  }
  using Object = eng::Object;
};

TEST_F(LifecycleTest, DestroyStepMayDestroyObjectsThatGoAnyway) {
  eng::Object* r = eng.createRoot("Box");
  r->addChild("Child")->add<Probe>(journal, "Child");
  r->add<TearsDownChild>();
  eng::Object* other = eng.createRoot("Other");
  other->add<Probe>(journal, "Other");
  host.step();
  journal->clear();
  r->destroy();
  host.step();  // under the sanitizer: no object is freed twice or read after it went
  EXPECT_EQ(only(*journal, "destroy"), (Journal{"Child:destroy"}));
  EXPECT_EQ(host.tryAt("Box"), nullptr);
  host.step();
  EXPECT_EQ(only(*journal, "frame"), (Journal{"Other:frame", "Other:frame"}));
}

}  // namespace

namespace {

TEST_F(LifecycleTest, ParentAndChildDestroyedInOneFrameInEitherOrder) {
  const bool parentFirst[] = {true, false};
  for (bool pf : parentFirst) {
    SCOPED_TRACE(pf ? "parent first" : "child first");
    eng::HeadlessHost h;
    auto j = std::make_shared<Journal>();
    eng::Object* p = h.engine().createRoot("P");
    p->add<Probe>(j, "P");
    eng::Object* c = p->addChild("C");
    c->add<Probe>(j, "C");
    h.step();
    j->clear();
    if (pf) {
      p->destroy();
      c->destroy();
    } else {
      c->destroy();
      p->destroy();
    }
    h.step();
    // The same order is expected both times: destroy steps follow the tree, parent first, not the
    // order in which destroy was called.
    EXPECT_EQ(only(*j, "destroy"), (Journal{"P:destroy", "C:destroy"}));
    EXPECT_EQ(h.engine().rootCount(), 0u);
  }
}

}  // namespace

namespace {

// The app's life events reach every listener once per change, in the order added, and a
// failing listener does not keep the others from hearing it.
TEST(AppEvents, EachChangeIsHeardOnceInOrderAndAFailingListenerIsIsolated) {
  eng::HeadlessHost host;
  eng::Engine& e = host.engine();
  std::vector<std::string> heard;
  auto name = [](eng::AppEvent ev) {
    switch (ev) {
      case eng::AppEvent::EnterBackground:
        return "bg";
      case eng::AppEvent::EnterForeground:
        return "fg";
      case eng::AppEvent::LowMemory:
        return "low";
    }
    return "?";
  };
  e.addAppListener([&](eng::AppEvent ev) { heard.push_back(std::string("A:") + name(ev)); });
  // Stands between A and C in the order of calling, so each "C:" entry shows that the exception
  // did not cut the round short.
  e.addAppListener([](eng::AppEvent) { throw std::runtime_error("listener fails"); });
  const int c =
      e.addAppListener([&](eng::AppEvent ev) { heard.push_back(std::string("C:") + name(ev)); });

  e.appEvent(eng::AppEvent::EnterForeground);  // already on screen: nothing changes
  e.appEvent(eng::AppEvent::EnterBackground);
  e.appEvent(eng::AppEvent::EnterBackground);  // "will" and then "did" leave: heard once
  EXPECT_TRUE(e.inBackground());
  e.appEvent(eng::AppEvent::LowMemory);
  e.removeAppListener(c);
  e.appEvent(eng::AppEvent::EnterForeground);
  EXPECT_FALSE(e.inBackground());
  EXPECT_EQ(heard, (std::vector<std::string>{"A:bg", "C:bg", "A:low", "C:low", "A:fg"}));
}

TEST(AppEvents, FramesInTheBackgroundRunNothing) {
  eng::HeadlessHost host;
  eng::Engine& e = host.engine();
  host.step(0.5);
  const uint64_t frames = e.frameCount();
  const double t = e.gameTime();
  e.appEvent(eng::AppEvent::EnterBackground);
  host.step(10.0);
  EXPECT_EQ(e.frameCount(), frames);
  EXPECT_EQ(e.gameTime(), t);
  e.appEvent(eng::AppEvent::EnterForeground);
  host.step(0.5);
  EXPECT_EQ(e.frameCount(), frames + 1);
  // The ten seconds spent in the background are not made up on return: time goes from t to t +
  // 0.5, not to t + 10.5.
  EXPECT_DOUBLE_EQ(e.gameTime(), t + 0.5);
}

}  // namespace
