#pragma once
// Timed routines: C++20 coroutines that wait in game time (scaled by the time scale, frozen
// at 0), in real time, or for one frame. A routine belongs to a component; hiding or
// destroying its object stops it and destroys its locals.
//
// Rules for writing routines: never make a capturing lambda a coroutine, never take
// reference parameters (take values or shared pointers), keep each co_await in a statement
// of its own.
#include <coroutine>
#include <exception>
#include <utility>

namespace eng {

class Scheduler;
struct Routine;

class Task {
 public:
  struct promise_type {
    Routine* routine = nullptr;
    std::exception_ptr error;
    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }
  explicit operator bool() const { return static_cast<bool>(h_); }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

enum class TimeStream { Game, Real, Frame };

// co_await eng::wait(1.0f): one second of game time. The wake time is counted from the
// moment the routine was due, not from when the frame happened to resume it, so chained
// waits carry their overshoot and do not drift.
struct WaitAwaiter {
  TimeStream stream;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

inline WaitAwaiter wait(double seconds) {
  return {TimeStream::Game, seconds};
}
inline WaitAwaiter waitReal(double seconds) {
  return {TimeStream::Real, seconds};
}
inline WaitAwaiter nextFrame() {
  return {TimeStream::Frame, 0.0};
}

}  // namespace eng
