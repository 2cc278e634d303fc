/*
 * Makes component steps, click handlers, routines, delayed calls and scene builders throw, and
 * checks that the engine logs each error and carries on with the rest. Each test puts something
 * faulty next to something healthy, runs the headless host by frames, taps or seconds, then looks
 * at both the healthy side's results and the error log. Log checks ask for the failing object's
 * path or the scene's name along with the message, so an error reported against the wrong place
 * does not pass.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::button;
using enginetest::Sentinel;

// Throws from the step it is told to, and counts its frames.
class Faulty : public eng::Component {
 public:
  enum class Where { Show, Start, Frame, None };
  explicit Faulty(Where w) : where_(w) {}
  void onShow() override {
    if (where_ == Where::Show) throw std::runtime_error("broken show");
  }
  void onStart() override {
    if (where_ == Where::Start) throw std::runtime_error("broken start");
  }
  void onFrame() override {
    // Counted before the throw, so a frame that fails still shows up in the count.
    ++frames;
    if (where_ == Where::Frame) throw std::runtime_error("broken frame");
  }
  int frames = 0;

 private:
  Where where_;
};

// The counter is shared and taken by value, so the coroutine keeps it alive across the wait. The
// throw comes only after the routine has been suspended and resumed, not during the call that
// starts it.
eng::Task failsAfterAWait(std::shared_ptr<int> destroyed) {
  Sentinel s(destroyed);
  co_await eng::wait(0.1);
  throw std::runtime_error("broken routine");
}

// Both texts must occur in the same log line; a path in one error and the message in another do
// not count.
bool logged(eng::Engine& e, const std::string& path, const std::string& what) {
  for (auto& line : e.log().errors())
    if (line.find(path) != std::string::npos && line.find(what) != std::string::npos) return true;
  return false;
}

// A panel with a faulty object beside a healthy one.
class ErrorIsolationTest : public ::testing::Test {
 protected:
  void SetUp() override { panel = eng.createRoot("Panel"); }
  eng::HeadlessHost host;
  eng::Engine& eng = host.engine();
  eng::Object* panel = nullptr;
};

TEST_F(ErrorIsolationTest, FailingLifecycleStepEndsOnlyThatStep) {
  struct Case {
    const char* what;
    Faulty::Where where;
    const char* message;
  };
  const Case cases[] = {
      {"shown step", Faulty::Where::Show, "broken show"},
      {"start step", Faulty::Where::Start, "broken start"},
      {"frame step", Faulty::Where::Frame, "broken frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh host per case keeps the log and the frame counts of one failure out of the next.
    eng::HeadlessHost h;
    eng::Engine& e = h.engine();
    eng::Object* p = e.createRoot("Panel");
    // Both objects are added inside one build, so the faulty one and its neighbour go through
    // their first steps together.
    e.beginBuild();
    auto* bad = p->addChild("Bad")->add<Faulty>(c.where);
    auto* good = p->addChild("Good")->add<Faulty>(Faulty::Where::None);
    e.endBuild();
    h.frames(3);
    EXPECT_TRUE(logged(e, "Panel/Bad", c.message));
    EXPECT_EQ(good->frames, 3);
    // Holds in all three cases: a failed show or start does not keep onFrame from being called,
    // and a failing frame is called again on the next one.
    EXPECT_EQ(bad->frames, 3);  // the next frames still run for it too
  }
}

TEST_F(ErrorIsolationTest, OtherHandlersOfTheSameButtonStillRun) {
  eng::Button* b = button(panel, "btnBuy", {0, 0, 100, 100});
  std::vector<int> ran;
  b->addClick([&] { ran.push_back(1); });
  // Placed between two working handlers, so the expected 1 and 3 show that the one before and the
  // one after both ran.
  b->addClick([] { throw std::runtime_error("no gold"); });
  b->addClick([&] { ran.push_back(3); });
  EXPECT_TRUE(host.tap("Panel/btnBuy"));
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(logged(eng, "Panel/btnBuy", "no gold"));
  // The game goes on: the next tap works the same way.
  host.tap("Panel/btnBuy");
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 1, 3}));
}

TEST_F(ErrorIsolationTest, FailingRoutineOrDelayedCallEndsAloneAndIsLogged) {
  auto* owner = panel->addChild("Owner")->add<eng::Component>();
  auto* other = panel->addChild("Other")->add<eng::Component>();
  auto destroyed = std::make_shared<int>(0);
  int calls = 0;
  owner->startRoutine(failsAfterAWait(destroyed));
  // The failures come at 0.05 and 0.1 seconds, before both counting calls at 0.2. The count of 2
  // therefore shows that neither the same owner's later call nor the other component's was
  // dropped.
  owner->invoke(0.05, [] { throw std::runtime_error("broken call"); });
  owner->invoke(0.2, [&] { ++calls; });
  other->invoke(0.2, [&] { ++calls; });
  host.run(0.5);
  EXPECT_TRUE(logged(eng, "Panel/Owner", "broken routine"));
  EXPECT_TRUE(logged(eng, "Panel/Owner", "broken call"));
  // Exactly one: the routine's local was destroyed when it failed, and not a second time.
  EXPECT_EQ(*destroyed, 1);
  EXPECT_EQ(calls, 2);
  // Nothing stays scheduled, neither the failed entries nor the finished ones.
  EXPECT_EQ(eng.scheduler().count(), 0u);
}

TEST_F(ErrorIsolationTest, FailingSceneBuilderIsLoggedAndTheEngineGoesOn) {
  eng.registerScene("Broken", [](eng::Engine& e) {
    // The builder fails after it has already created a root, so the engine has to go on from a
    // half-built scene.
    e.createRoot("Half");
    throw std::runtime_error("missing layout");
  });
  eng.loadScene("Broken");
  EXPECT_TRUE(logged(eng, "Broken", "missing layout"));
  host.frames(2);
  EXPECT_EQ(eng.frameCount(), 2u);
  eng.loadScene("NoSuchScene");
  EXPECT_TRUE(logged(eng, "NoSuchScene", ""));
}

}  // namespace
