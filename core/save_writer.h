#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bv {

// Where a store's snapshots go: one for each open of a folder, shared by the snapshots handed
// meanwhile.
struct SaveTarget {
  std::filesystem::path folder;
  std::string folder_key;  // the folder's one name (save_files::folderKey)
};

// The bytes of one flush and where they go.
struct SaveSnapshot {
  std::string bytes;  // the whole file but its checksum, which the writer fills in
  std::shared_ptr<const SaveTarget> target;
  bool durable = true;  // wait for the disk (fsync of the file and the folder)
  uint64_t serial = 0;  // numbered by the store that hands it, from 1
};

// What the writer finished since it was last asked.
struct SaveWriterNews {
  std::vector<std::string> lines;  // its failures, worded for the log
  uint64_t finished = 0;           // the serial of the last snapshot finished, written or not
  bool finished_ok = true;         // whether that one reached the disk
  uint64_t last_written = 0;       // the serial of the last snapshot put in place
  uint64_t written = 0;            // files put in place
};

// The thread that puts a store's snapshots on disk, one at a time: each is sealed with its
// checksum, written to a temporary file of its own, flushed and renamed over the save, the
// save it replaces kept as the backup. A snapshot handed while another waits replaces it, so
// at most one write is ever queued behind the one in progress.
class SaveWriter {
 public:
  // Starts the thread. Where no thread can be started every snapshot is written as it is
  // handed over, and `problem` says why.
  explicit SaveWriter(std::string& problem);
  // Writes the snapshot handed last (a hold is lifted), then stops the thread; finish() is
  // the same, leaving what it found to news(). Nothing may be handed after it.
  ~SaveWriter();
  void finish();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Hands a snapshot over; true when it replaced one still waiting.
  bool hand(SaveSnapshot snapshot);
  // While held, no new snapshot is taken (one being written finishes). For tests.
  void hold(bool held);
  // Blocks until nothing waits and nothing is being written.
  void drain();
  // drain() for at most until `deadline`; false when the writer is still busy then.
  bool drainUntil(std::chrono::steady_clock::time_point deadline);
  // What finished since the last call whose `finished` was `reported`; false when nothing.
  bool news(uint64_t reported, SaveWriterNews& out);
  // A buffer a written snapshot left, for the next one to reuse (empty when there is none).
  std::string takeSpare();

  // Blocks until no snapshot handed by any store of this process for the folder is waiting or
  // being written, so that a store opening it reads what the flushes before it wrote.
  static void waitForFolder(const std::string& folder_key);
  // How many writer threads run in this process. A process that forks must have none: a
  // child would inherit a store whose thread stayed in the parent.
  static int running();

 private:
  bool idleNow() const { return !waiting_ && !writing_; }
  // Writes `job` with the mutex released, then files the outcome under `lock`.
  void write(SaveSnapshot job, std::unique_lock<std::mutex>& lock);
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;  // for the thread: a snapshot to take, a hold lifted, the stop
  std::condition_variable idle_;  // for drain(): nothing waiting and nothing being written
  std::optional<SaveSnapshot> waiting_;
  bool writing_ = false;
  bool held_ = false;
  bool stop_ = false;
  std::vector<std::string> lines_;
  uint64_t finished_ = 0;
  bool finished_ok_ = true;
  uint64_t last_written_ = 0;
  uint64_t written_ = 0;
  uint32_t temp_serial_ = 0;
  std::string spare_;
  bool inline_writes_ = false;
  std::thread thread_;
};

// The steps of writing one file, in their order.
enum class SaveWriteStep {
  TempWritten,    // the new file is complete and flushed under its temporary name
  BackupLinked,   // the save is linked under a temporary name of the next backup
  BackupInPlace,  // that link replaced the backup: save and backup are the same file
  SaveInPlace,    // the new file replaced the save
  FolderFlushed,  // the folder's entries are on the disk
};
// Called after each step when set: tests stop a write there (kill the process) to see that
// every step leaves a save and a backup that open.
extern void (*saveWriteStepHook)(SaveWriteStep step);

// Writes one sealed file into `folder` as the save: a temporary file of its own, flushed, then
// renamed over the save, the save it replaces kept as the backup, and the folder flushed. The
// save being replaced becomes the backup by a link renamed over the old backup, so there is a
// backup at every moment, and the save is never absent where hard links work. On failure the
// previous files are left as they were and `problem` says why. `temp_serial`
// numbers the temporary files of one writer.
bool writeSaveFile(const std::filesystem::path& folder, std::string_view bytes, bool durable,
                   uint32_t& temp_serial, std::string& problem);

}  // namespace bv
