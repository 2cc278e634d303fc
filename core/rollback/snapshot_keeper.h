#pragma once
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/object.h"

namespace bv {

// Keeps the rotating snapshots of the save (core/rollback/save_snapshots.h) beside it: now and
// then, once the game has flushed since the last one and the newest is old enough by the
// game's clock, it copies the save the writer put on disk and prunes the rest, all on a thread
// of its own so that the game's thread never waits for the disk.
//
// The clock is read on the game's thread only every `checkEveryFrames` frames, and only when
// the game has flushed since the last snapshot: a recorded session then reads it at the same
// frames when it is replayed, whatever the disk did meanwhile.
class SnapshotKeeper : public eng::Component {
 public:
  // How many frames lie between two looks (a minute at 60 frames a second). Tests set 1.
  static inline uint64_t checkEveryFrames = 3600;
  // The one keeper of the running game, for tests and the rollback screen.
  static SnapshotKeeper* instance;

  ~SnapshotKeeper() override;
  void onCreate() override;
  void onFrame() override;

  // Takes a snapshot of the save on disk stamped `taken`, without waiting (it goes after one
  // in progress; one still waiting is replaced).
  void take(const eng::DateTime& taken);
  // Blocks until no snapshot is waiting or being written, then logs what the thread reported.
  void drain();
  // How many snapshots were put in place since the keeper started.
  uint64_t taken() const;

 private:
  struct Job {
    std::filesystem::path folder;
    eng::DateTime taken;
    bool durable = true;  // wait for the disk, as the store's own writes do
    // The newest snapshot before this one, put back when this one cannot be taken.
    bool hadNewest = false;
    eng::DateTime newest;
  };
  void run(const std::filesystem::path& folder);
  // Writes one snapshot and prunes the others; lines for the log go to `lines`.
  static bool write(const Job& job, std::vector<std::string>& lines);
  void report();

  uint64_t frames_ = 0;
  uint64_t flushedAt_ = 0;  // the store's filesWritten() at the last snapshot handed over
  bool haveNewest_ = false;
  eng::DateTime newest_;  // the stamp of the newest snapshot, as far as this keeper knows

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<Job> waiting_;
  bool busy_ = false;
  bool stop_ = false;
  bool scanned_ = false;  // the thread has read the folder's newest stamp
  bool failed_ = false;   // the last snapshot could not be taken: the next look tries again
  std::vector<std::string> lines_;
  uint64_t taken_ = 0;
  std::thread thread_;
};

}  // namespace bv
