#pragma once
// Runs the timed routines of the game in a deterministic order: by wake time, then by the
// order the routines were started.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/task.h"

namespace eng {

class Component;
class Engine;

struct Routine {
  uint64_t id = 0;
  Component* owner = nullptr;
  Task::Handle handle;
  double cursor = 0.0;  // the logical time this routine is at, in its wait's stream
  double wake = 0.0;
  TimeStream stream = TimeStream::Frame;
  uint64_t frameAsked = 0;  // the frame in which a next-frame wait was asked for
  bool queued = false;
  bool running = false;
  bool killed = false;
};

class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();

  // Starts a routine owned by `owner`; it runs at once up to its first wait.
  void start(Component* owner, Task task);
  // Calls `fn` after `seconds` of game time (or real time), owned like a routine.
  void invoke(Component* owner, double seconds, std::function<void()> fn, bool realTime = false);
  void stopOwner(Component* owner);
  size_t countOwned(const Component* owner) const;
  size_t count() const { return routines_.size(); }

  // One frame: resume routines waiting for a frame, then those due in game and real time.
  void tick(double gameNow, double realNow);

  // Called by the awaiters.
  void suspendOn(Routine* r, TimeStream stream, double seconds);
  double gameNow() const { return gameNow_; }
  double realNow() const { return realNow_; }
  // Seconds of game/real time until the earliest wake, or a negative value when none waits.
  double nextGameWake() const;
  double nextRealWake() const;
  bool hasFrameWaiters() const { return !frameWaiters_.empty(); }

 private:
  using Key = std::pair<double, uint64_t>;
  void resume(Routine* r);
  void finish(Routine* r);
  void unqueue(Routine* r);
  double logicalNow(TimeStream stream) const;

  Engine& engine_;
  uint64_t nextId_ = 1;
  double gameNow_ = 0.0;
  double realNow_ = 0.0;
  std::unordered_map<uint64_t, std::unique_ptr<Routine>> routines_;
  std::map<Key, Routine*> game_;
  std::map<Key, Routine*> real_;
  std::map<uint64_t, Routine*> frameWaiters_;
  std::vector<Routine*> running_;
};

}  // namespace eng
