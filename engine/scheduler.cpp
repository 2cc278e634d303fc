#include "engine/scheduler.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"

namespace eng {

namespace {
// How far before its wake time a routine still counts as due (far below one frame).
constexpr double kTimeSlack = 1e-6;

// A delayed call is a routine like any other, so it is owned and stopped the same way.
Task delayedCall(double seconds, bool realTime, std::function<void()> fn) {
  const WaitAwaiter delay{realTime ? TimeStream::Real : TimeStream::Game, seconds};
  co_await delay;
  fn();
}
}  // namespace

void WaitAwaiter::await_suspend(Task::Handle h) const {
  Routine* r = h.promise().routine;
  r->owner->engine().scheduler().suspendOn(r, stream, seconds);
}

Scheduler::~Scheduler() {
  for (auto& [id, r] : routines_)
    if (r->handle) r->handle.destroy();
}

double Scheduler::logicalNow(TimeStream stream) const {
  // A routine started from inside another routine inherits that routine's moment, so work
  // chained across routines does not drift either.
  if (!running_.empty()) {
    Routine* cur = running_.back();
    if (cur->stream == stream) return cur->cursor;
  }
  return stream == TimeStream::Real ? realNow_ : gameNow_;
}

void Scheduler::start(Component* owner, Task task) {
  if (!task) return;
  if (!owner->object().visible()) {
    owner->engine().log().warning("routine not started: " + owner->object().path() + " is hidden");
    return;
  }
  auto r = std::make_unique<Routine>();
  r->id = nextId_++;
  r->owner = owner;
  r->handle = task.release();
  r->handle.promise().routine = r.get();
  r->stream = TimeStream::Game;
  r->cursor = logicalNow(TimeStream::Game);
  Routine* raw = r.get();
  routines_[raw->id] = std::move(r);
  resume(raw);
}

void Scheduler::invoke(Component* owner, double seconds, std::function<void()> fn, bool realTime) {
  start(owner, delayedCall(seconds, realTime, std::move(fn)));
}

void Scheduler::suspendOn(Routine* r, TimeStream stream, double seconds) {
  // The cursor is where the routine logically is in the stream it is about to wait in.
  if (r->stream != stream) r->cursor = stream == TimeStream::Real ? realNow_ : gameNow_;
  r->stream = stream;
  if (stream == TimeStream::Frame || seconds <= 0.0) {
    r->stream = stream == TimeStream::Frame ? TimeStream::Frame : stream;
    r->frameAsked = engine_.frameCount();
    frameWaiters_.put(r->id, r);
  } else {
    r->wake = r->cursor + seconds;
    (stream == TimeStream::Real ? real_ : game_).put({r->wake, r->id}, r);
  }
  r->queued = true;
}

void Scheduler::unqueue(Routine* r) {
  if (!r->queued) return;
  frameWaiters_.erase(r->id);
  game_.erase({r->wake, r->id});
  real_.erase({r->wake, r->id});
  r->queued = false;
}

void Scheduler::finish(Routine* r) {
  unqueue(r);
  if (r->handle) r->handle.destroy();
  routines_.erase(r->id);
}

void Scheduler::resume(Routine* r) {
  r->queued = false;
  r->running = true;
  running_.push_back(r);
  r->handle.resume();
  running_.pop_back();
  r->running = false;
  auto& promise = r->handle.promise();
  if (promise.error) {
    std::exception_ptr err = promise.error;
    promise.error = nullptr;
    Object* where = &r->owner->object();
    r->owner->engine().guard(where, "routine", [&] { std::rethrow_exception(err); });
    finish(r);
    return;
  }
  if (r->killed || r->handle.done()) finish(r);
}

void Scheduler::stopOwner(Component* owner) {
  std::vector<Routine*> mine;
  for (auto& [id, r] : routines_)
    if (r->owner == owner) mine.push_back(r.get());
  for (Routine* r : mine) {
    if (r->running) {
      // It is on the stack: stop it when it next suspends.
      r->killed = true;
      unqueue(r);
    } else {
      finish(r);
    }
  }
}

size_t Scheduler::countOwned(const Component* owner) const {
  size_t n = 0;
  for (auto& [id, r] : routines_)
    if (r->owner == owner && !r->killed) ++n;
  return n;
}

void Scheduler::tick(double gameNow, double realNow) {
  gameNow_ = gameNow;
  realNow_ = realNow;
  // Routines that asked for the next frame, in start order. Those that asked during this
  // frame (from an input handler, a frame step, or again during this pass) wait for the
  // frame after.
  const uint64_t thisFrame = engine_.frameCount();
  std::vector<std::pair<uint64_t, Routine*>> frame;
  auto& waiting = frameWaiters_.items();
  size_t kept = 0;
  for (auto& w : waiting) {
    if (w.second->frameAsked < thisFrame) {
      frame.push_back(w);
    } else {
      waiting[kept++] = w;
    }
  }
  waiting.resize(kept);
  for (auto& [id, r] : frame) {
    if (routines_.count(id) == 0 || r->killed) continue;
    r->cursor = r->stream == TimeStream::Real ? realNow_ : gameNow_;
    if (r->stream == TimeStream::Frame) r->cursor = gameNow_;
    resume(r);
  }
  auto drain = [&](WaitList<Key>& queue, double now) {
    // Bounded so that a routine looping on tiny waits cannot hang the frame.
    for (int guardCount = 0; guardCount < 100000 && !queue.empty(); ++guardCount) {
      // Times are sums of frame deltas: sixty frames of 1/60 s must reach a 1 s wake.
      if (queue.front().first.first > now + kTimeSlack) break;
      Routine* r = queue.front().second;
      queue.popFront();
      r->cursor = r->wake;
      resume(r);
    }
  };
  drain(game_, gameNow_);
  drain(real_, realNow_);
}

double Scheduler::nextGameWake() const {
  return game_.empty() ? -1.0 : std::max(0.0, game_.front().first.first - gameNow_);
}

double Scheduler::nextRealWake() const {
  return real_.empty() ? -1.0 : std::max(0.0, real_.front().first.first - realNow_);
}

}  // namespace eng
