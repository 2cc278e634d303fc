#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::Journal;
using enginetest::Sentinel;

constexpr double kDt = 1.0 / 60.0;

// What a routine reports back to its test.
struct Trace {
  std::vector<std::string> steps;
  std::vector<double> times;  // game time at each wake
  int finished = 0;
};

eng::Task waitOnce(eng::Engine* e, double seconds, std::shared_ptr<Trace> t) {
  t->steps.push_back("begin");
  co_await eng::wait(seconds);
  t->times.push_back(e->gameTime());
  t->steps.push_back("woke");
  ++t->finished;
}

eng::Task chain(eng::Engine* e, int n, double seconds, std::shared_ptr<Trace> t) {
  for (int i = 0; i < n; ++i) {
    co_await eng::wait(seconds);
  }
  t->times.push_back(e->gameTime());
  ++t->finished;
}

eng::Task named(std::string name, double seconds, std::shared_ptr<Trace> t) {
  co_await eng::wait(seconds);
  t->steps.push_back(name);
}

eng::Task everyFrame(eng::Engine* e, std::shared_ptr<Trace> t) {
  for (;;) {
    t->times.push_back(static_cast<double>(e->frameCount()));
    co_await eng::nextFrame();
  }
}

eng::Task guarded(double seconds, std::shared_ptr<int> destroyed, std::shared_ptr<Trace> t) {
  Sentinel s(destroyed);
  t->steps.push_back("before");
  co_await eng::wait(seconds);
  t->steps.push_back("after");
}

eng::Task hidesItself(eng::Component* owner, std::shared_ptr<int> destroyed,
                      std::shared_ptr<Trace> t) {
  Sentinel s(destroyed);
  co_await eng::wait(0.1);
  owner->object().setActive(false);
  t->steps.push_back("still running after hiding");
  co_await eng::wait(0.1);
  t->steps.push_back("resumed after hiding");
}

// Parent routine starts a child when it wakes; the child records when it wakes.
eng::Task parentStartsChild(eng::Component* owner, eng::Engine* e, std::shared_ptr<Trace> t) {
  co_await eng::wait(0.16);
  t->times.push_back(e->gameTime());
  owner->startRoutine(waitOnce(e, 0.17, t));
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = eng.createRoot("Panel");
    owner = panel->addChild("Owner")->add<eng::Component>();
    other = panel->addChild("Other")->add<eng::Component>();
  }
  eng::HeadlessHost host;
  eng::Engine& eng = host.engine();
  eng::Object* panel = nullptr;
  eng::Component* owner = nullptr;
  eng::Component* other = nullptr;
  std::shared_ptr<Trace> trace = std::make_shared<Trace>();
  std::shared_ptr<int> destroyed = std::make_shared<int>(0);
};

TEST_F(RoutineTest, WaitsRunInScaledGameTime) {
  struct Case {
    float scale;
    int framesToWake;  // 1 s of game time at 60 frames of real time per second
  };
  const Case cases[] = {{1.0f, 60}, {2.0f, 30}, {8.0f, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    eng::HeadlessHost h;
    eng::Component* o = h.engine().createRoot("O")->add<eng::Component>();
    h.engine().setTimeScale(c.scale);
    auto t = std::make_shared<Trace>();
    o->startRoutine(waitOnce(&h.engine(), 1.0, t));
    h.frames(c.framesToWake - 1);
    EXPECT_EQ(t->finished, 0);
    h.step();
    EXPECT_EQ(t->finished, 1);
    EXPECT_NEAR(h.engine().realTime(), 1.0 / c.scale, kDt);
  }
}

TEST_F(RoutineTest, FrozenTimeNeverWakesButNextFrameStillRuns) {
  eng.setTimeScale(0.0f);
  owner->startRoutine(waitOnce(&eng, 0.5, trace));
  other->startRoutine(everyFrame(&eng, trace));
  host.run(10.0);
  EXPECT_EQ(trace->finished, 0);
  EXPECT_EQ(eng.gameTime(), 0.0);
  EXPECT_EQ(trace->times.size(), 601u);  // once when started, then once per frame
  eng.setTimeScale(1.0f);
  host.run(0.5);
  EXPECT_EQ(trace->finished, 1);
}

TEST_F(RoutineTest, NextFrameResumesOnTheFollowingFrame) {
  // Started from a frame step, the routine must not run a second time in the same frame.
  struct Starter : eng::Component {
    std::shared_ptr<Trace> t;
    void onStart() override { startRoutine(everyFrame(&engine(), t)); }
  };
  auto* s = panel->addChild("Starter")->add<Starter>();
  s->t = trace;
  host.frames(4);
  EXPECT_EQ(trace->times, (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(RoutineTest, ChainedWaitsCarryTheirOvershootAcrossScales) {
  const float scales[] = {1.0f, 2.0f, 8.0f};
  for (float scale : scales) {
    SCOPED_TRACE(scale);
    eng::HeadlessHost h;
    eng::Component* o = h.engine().createRoot("O")->add<eng::Component>();
    h.engine().setTimeScale(scale);
    auto t = std::make_shared<Trace>();
    o->startRoutine(chain(&h.engine(), 100, 0.15, t));
    h.runUntil([&] { return t->finished == 1; }, 30.0);
    ASSERT_EQ(t->finished, 1);
    // Done in the frame that crosses 15.0 s of game time, not later.
    EXPECT_GE(t->times[0], 15.0 - 1e-9);
    EXPECT_LE(t->times[0], 15.0 + kDt * scale + 1e-9);
  }
}

TEST_F(RoutineTest, RunsSynchronouslyUpToItsFirstWait) {
  owner->startRoutine(waitOnce(&eng, 0.2, trace));
  EXPECT_EQ(trace->steps, (std::vector<std::string>{"begin"}));
  EXPECT_EQ(eng.scheduler().countOwned(owner), 1u);
}

TEST_F(RoutineTest, ResumeOrderIsWakeTimeThenStartOrder) {
  owner->startRoutine(named("a 0.05", 0.05, trace));
  owner->startRoutine(named("b 0.03", 0.03, trace));
  other->startRoutine(named("c 0.05", 0.05, trace));
  owner->startRoutine(named("d 0.03", 0.03, trace));
  host.step(0.1);  // all due in one frame
  EXPECT_EQ(trace->steps, (std::vector<std::string>{"b 0.03", "d 0.03", "a 0.05", "c 0.05"}));
}

// Many waits at once, in scrambled order and with equal wakes, some stopped before they are
// due: the rest resume by wake time, then by start order, across frames.
TEST_F(RoutineTest, ManyWaitsResumeInOrderWhenSomeAreStoppedBeforeTheyAreDue) {
  const double waits[] = {0.07, 0.02, 0.05, 0.02, 0.11, 0.05, 0.01, 0.07, 0.02, 0.13, 0.01, 0.05};
  std::vector<std::pair<double, int>> expected;
  for (int i = 0; i < 12; ++i) {
    // Every third routine belongs to the component that is stopped.
    eng::Component* who = i % 3 == 2 ? other : owner;
    who->startRoutine(named(std::to_string(i), waits[i], trace));
    if (who == owner) expected.emplace_back(waits[i], i);
  }
  other->stopRoutines();
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> order;
  for (const auto& [wait, i] : expected) order.push_back(std::to_string(i));
  host.step(0.06);
  host.step(0.1);
  EXPECT_EQ(trace->steps, order);
}

TEST_F(RoutineTest, RoutineStartedInsideAnotherInheritsItsLogicalTime) {
  owner->startRoutine(parentStartsChild(owner, &eng, trace));
  host.runUntil([&] { return trace->finished == 1; }, 2.0);
  ASSERT_EQ(trace->times.size(), 2u);
  // The parent woke late (in the frame after 0.16), but the child counts from 0.16: it is
  // due at 0.33, not 0.17 after the parent's frame (0.3367, a frame later).
  EXPECT_GT(trace->times[0], 0.16 + 1e-6);
  EXPECT_GE(trace->times[1], 0.33 - 1e-9);
  EXPECT_LE(trace->times[1], 0.33 + kDt + 1e-9);
}

TEST_F(RoutineTest, HidingOrDestroyingTheOwnerStopsTheRoutineAndItsLocals) {
  struct Case {
    const char* what;
    void (*stop)(eng::HeadlessHost&);
  };
  const Case cases[] = {
      {"hide self", [](eng::HeadlessHost& h) { h.at("Panel/Owner").setActive(false); }},
      {"hide ancestor", [](eng::HeadlessHost& h) { h.at("Panel").setActive(false); }},
      {"destroy self", [](eng::HeadlessHost& h) { h.at("Panel/Owner").destroy(); }},
      {"destroy ancestor", [](eng::HeadlessHost& h) { h.at("Panel").destroy(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::HeadlessHost h;
    eng::Object* p = h.engine().createRoot("Panel");
    eng::Component* o = p->addChild("Owner")->add<eng::Component>();
    auto t = std::make_shared<Trace>();
    auto dead = std::make_shared<int>(0);
    o->startRoutine(guarded(0.5, dead, t));
    h.run(0.2);
    c.stop(h);
    h.step();
    EXPECT_EQ(*dead, 1);
    EXPECT_EQ(h.engine().scheduler().count(), 0u);
    // Shown again: the routine does not come back.
    if (eng::Object* back = h.engine().find("Panel")) back->setActive(true);
    if (eng::Object* back = h.engine().find("Panel/Owner")) back->setActive(true);
    h.run(1.0);
    EXPECT_EQ(t->steps, (std::vector<std::string>{"before"}));
  }
}

TEST_F(RoutineTest, RoutineThatHidesItsOwnObjectStopsAtItsNextWait) {
  owner->startRoutine(hidesItself(owner, destroyed, trace));
  host.run(1.0);
  EXPECT_EQ(trace->steps, (std::vector<std::string>{"still running after hiding"}));
  EXPECT_EQ(*destroyed, 1);
  EXPECT_EQ(eng.scheduler().count(), 0u);
}

TEST_F(RoutineTest, RoutineIsNotStartedOnAHiddenObject) {
  owner->object().setActive(false);
  owner->startRoutine(guarded(0.1, destroyed, trace));
  EXPECT_TRUE(trace->steps.empty());
  EXPECT_EQ(eng.scheduler().count(), 0u);
}

TEST_F(RoutineTest, DelayedCallsAreOwnedLikeRoutines) {
  int calls = 0;
  owner->invoke(0.5, [&] { ++calls; });
  other->invoke(0.5, [&] { calls += 10; });
  host.run(0.45);
  EXPECT_EQ(calls, 0);
  owner->object().setActive(false);
  host.run(1.0);
  EXPECT_EQ(calls, 10);
  owner->object().setActive(true);
  host.run(1.0);
  EXPECT_EQ(calls, 10);

  // Real-time calls ignore the time scale, even a frozen one.
  eng.setTimeScale(0.0f);
  owner->invoke(0.25, [&] { calls += 100; });
  owner->invokeReal(0.25, [&] { calls += 1000; });
  host.run(0.5);
  EXPECT_EQ(calls, 1010);

  // Destroyed before due: never called; the frozen call comes once time runs again.
  eng.setTimeScale(1.0f);
  other->invoke(0.25, [&] { calls += 5; });
  other->object().destroy();
  host.run(0.5);
  EXPECT_EQ(calls, 1110);
}

TEST_F(RoutineTest, StopRoutinesEndsOnlyThatComponentsRoutines) {
  owner->startRoutine(guarded(0.3, destroyed, trace));
  other->startRoutine(named("other", 0.3, trace));
  owner->stopRoutines();
  EXPECT_EQ(*destroyed, 1);
  host.run(0.5);
  EXPECT_EQ(trace->steps, (std::vector<std::string>{"before", "other"}));
}

}  // namespace

namespace {

// Starts a routine as soon as it is created.
class EagerStarter : public eng::Component {
 public:
  EagerStarter(std::shared_ptr<int> destroyed, std::shared_ptr<Trace> t)
      : destroyed_(std::move(destroyed)), t_(std::move(t)) {}
  void onCreate() override { startRoutine(guarded(0.2, destroyed_, t_)); }

 private:
  std::shared_ptr<int> destroyed_;
  std::shared_ptr<Trace> t_;
};

// Hides its own object when created, as a controller that starts its panel closed.
class StartsClosed : public eng::Component {
 public:
  void onCreate() override { object().setActive(false); }
};

TEST_F(RoutineTest, RoutineOfAComponentNotYetShownStopsWhenItsObjectIsHidden) {
  eng.beginBuild();
  eng::Object* o = panel->addChild("Closed");
  o->add<EagerStarter>(destroyed, trace);
  o->add<StartsClosed>();
  eng.endBuild();
  EXPECT_FALSE(o->visible());
  EXPECT_EQ(*destroyed, 1);
  host.run(0.5);
  EXPECT_EQ(trace->steps, (std::vector<std::string>{"before"}));
}

}  // namespace
