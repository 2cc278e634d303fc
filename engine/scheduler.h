#pragma once
// Runs the timed routines of the game in a deterministic order: by wake time, then by the
// order the routines were started.
#include <algorithm>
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

// Waiting routines by key, in key order. Few routines wait at once, so a sorted list is
// quicker than a tree and takes no memory of its own per wait.
template <class K>
class WaitList {
 public:
  using Item = std::pair<K, Routine*>;
  // Puts `r` under `k`, replacing what was there.
  void put(const K& k, Routine* r) {
    auto it = lower(k);
    if (it != items_.end() && it->first == k) {
      it->second = r;
    } else {
      items_.insert(it, Item{k, r});
    }
  }
  void erase(const K& k) {
    auto it = lower(k);
    if (it != items_.end() && it->first == k) items_.erase(it);
  }
  bool empty() const { return items_.empty(); }
  const Item& front() const { return items_.front(); }
  void popFront() { items_.erase(items_.begin()); }
  std::vector<Item>& items() { return items_; }

 private:
  typename std::vector<Item>::iterator lower(const K& k) {
    return std::lower_bound(items_.begin(), items_.end(), k,
                            [](const Item& a, const K& key) { return a.first < key; });
  }
  std::vector<Item> items_;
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
  WaitList<Key> game_;
  WaitList<Key> real_;
  WaitList<uint64_t> frameWaiters_;
  std::vector<Routine*> running_;
};

}  // namespace eng
