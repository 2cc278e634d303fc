#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/dict_data.h"
#include "core/save_files.h"
#include "core/save_format.h"
#include "core/save_lock.h"
#include "core/save_writer.h"
#include "equipment/equip_item.h"

namespace bv {

// The one key-value save file of the game: typed values held in memory, written out whole
// and atomically by Sync, with a backup of the previous good file. The disk work of a Sync
// (checksum, write, fsync, rename) runs on a writer thread of the store's own, so a flush costs
// the game's thread only the copy of the bytes. Everything else, the store's reports
// included, stays on the thread that uses the store.
//
// A store is not carried across fork(): its writer thread stays in the parent. A program that
// forks does so while no writer runs (SaveWriter::running() is 0), and each child opens its
// own store.
//
// On disk, in the folder given to open():
//   SaveData.json               the save (readable JSON with a format version and a checksum)
//   SaveData.bak                the previous good save
//   SaveData.lock               the one-writer lock (see SaveFolderLock)
//   SaveData.tmp-<pid>-<n>      a file being written by Sync (stale ones go at the next open)
//   SaveData.corrupt-<time>-<n> a save whose frame or checksum failed, kept for inspection
//
// A file whose frame and checksum are sound always opens: an entry that cannot be read as its
// stored type is kept as it was written, reported, and written back unchanged; loading it is
// an error of that one load. A file that cannot be read at all (no permission, an I/O error,
// a newer format) is left where it is, and this session never writes over it.
class SaveStore {
 public:
  using LogSink = std::function<void(const std::string&)>;

  using ValueType = SaveValueType;

  // Where open() found the state it started with.
  enum class Source { Nothing, Main, Backup };

  struct OpenReport {
    Source source = Source::Nothing;
    // Files that failed their frame or checksum and were moved aside, under their new names.
    std::vector<std::filesystem::path> moved_aside;
    // Files that could not be read and were left in place; no Sync of this session replaces
    // them.
    std::vector<std::filesystem::path> unreadable;
    // Keys of the loaded file whose values cannot be read as their stored types.
    std::vector<std::string> raw_keys;
    // Another running program holds the folder: this store reads but never writes.
    bool busy = false;
  };

  static constexpr const char* kMainName = save_files::kMainName;
  static constexpr const char* kBackupName = save_files::kBackupName;
  static constexpr const char* kLockName = SaveFolderLock::kFileName;
  static constexpr const char* kTempPrefix = save_files::kTempPrefix;
  static constexpr const char* kCorruptPrefix = save_files::kCorruptPrefix;
  // The largest save file: open() rejects a larger one unread, and no change that would make
  // Sync write a larger one is taken.
  static constexpr std::size_t kMaxFileBytes = save_format::kMaxFileBytes;
  // Deepest nesting of arrays and objects accepted in a value.
  static constexpr int kMaxDepth = save_format::kMaxDepth;
  static constexpr int kFormatVersion = save_format::kVersion;

  // `log` receives every problem the store meets (files moved aside, entries kept unread,
  // failed syncs); by default they go to stderr.
  explicit SaveStore(LogSink log = nullptr);
  // Lets the writer finish the last snapshot handed to it (no new one is taken: changes since
  // the last Sync are not written), then stops it.
  ~SaveStore();
  // A moved store takes its writer along; copies would share one save with two writers.
  SaveStore(SaveStore&&) = default;
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Replaces the in-memory state with the save in `folder`, or its backup when the save
  // cannot be used, or nothing.
  // Every snapshot this process handed to a writer for the folder is on disk before it reads.
  OpenReport open(const std::filesystem::path& folder);

  bool KeyExists(std::string_view key) const;
  // Each throws SaveError when the key has no value, holds another type, or holds a value
  // that could not be read when the file was opened.
  int32_t LoadInt(std::string_view key) const;
  int64_t LoadLong(std::string_view key) const;
  float LoadFloat(std::string_view key) const;
  std::string LoadString(std::string_view key) const;
  ItemPtr LoadEquip(std::string_view key) const;  // a fresh record each time
  DictData LoadDict(std::string_view key) const;  // with a fresh record of its own
  // LoadInt and LoadLong for a key that may be absent: false when it is, with one look-up of
  // the key where KeyExists and a load take two. They throw as the loads do.
  bool LoadIntIfPresent(std::string_view key, int32_t& value) const;
  bool LoadLongIfPresent(std::string_view key, int64_t& value) const;

  // Each replaces any value under the key, in memory, with a copy of the value as it is now.
  // A change that would make the file larger than kMaxFileBytes is refused and logged.
  void SaveInt(std::string_view key, int32_t value);
  void SaveLong(std::string_view key, int64_t value);
  void SaveFloat(std::string_view key, float value);
  void SaveString(std::string_view key, std::string_view value);
  void SaveEquip(std::string_view key, const EquipItem& item);
  void SaveDict(std::string_view key, const DictData& entry);

  void DeleteKey(std::string_view key);
  // Moves the entry under `from` to the key `to`, its value exactly as it is (one that cannot
  // be read included). False, changing nothing, when `from` is absent, `to` is taken, or the
  // save would grow past its limit.
  bool MoveKey(std::string_view from, std::string_view to);

  // The flush point: takes a snapshot of the bytes of the whole in-memory state and hands it
  // to the store's writer thread, which seals it with its checksum, writes, flushes and renames
  // it into the save file, and returns without waiting for the disk. A snapshot still waiting for
  // the writer is replaced by the newer one, so at most one write is ever queued behind the one in
  // progress. Returns false, logs the reason and leaves the in-memory state and the file as they
  // were when no snapshot can be handed over (the store was never opened, the folder is not ours to
  // write, the save is past its limit). A write that fails on the writer is reported here, at the
  // next poll, Sync or wait: logged, syncFailing() set, and the next Sync tries again.
  bool Sync();
  // Blocks until the writer has finished every snapshot handed to it, then reports what it
  // found, as poll() does. True when the last write reached the disk and nothing failed since.
  // The game calls it when it leaves the screen; tests call it before they look at the disk.
  bool wait();
  // The flush of leaving the screen or quitting: hands the current state to the writer (again
  // when the last write failed), waits for the disk, and when that write fails tries once
  // more. It waits no longer than `bound` in all, so a dead disk cannot hold the exit; a write
  // still in progress then is left to finish on its own, and the store's destruction does not
  // wait for it. True when the disk holds the current state; syncFailing() says what the last
  // try found.
  bool flushForLeaving(std::chrono::milliseconds bound);
  // Blocks until the writer has finished every snapshot handed to it, reporting nothing: what
  // it found waits for the next poll, Sync or wait.
  void drain();
  // Reports, on the calling thread, what the writer has finished since the last report: its
  // log lines, and whether saving fails. Cheap when there is nothing new; the game calls it
  // every frame, so a failed write raises the save notice at the next frame.
  void poll();
  // Whether the last write failed (until one succeeds), as last reported.
  bool syncFailing() const { return sync_failing_; }
  // Whether the state changed since it was last handed to the writer (or read). A failed
  // write of the latest snapshot makes the store dirty again when it is reported.
  bool dirty() const { return dirty_; }
  // How many snapshots the Syncs of this store have handed to the writer: one for each Sync
  // that had something to write, whether or not a newer one replaced it before it was written.
  uint64_t filesWritten() const { return files_written_; }
  // How many files the writer has put in place, as last reported.
  uint64_t writesDone() const { return writes_done_; }
  // The newest snapshot on disk, as last reported: the value filesWritten() had when it was
  // handed over (0 before the first).
  uint64_t writtenThrough() const { return written_through_; }
  // How many waiting snapshots a newer one replaced before the writer took them.
  uint64_t snapshotsReplaced() const { return snapshots_replaced_; }

  // Whether a write waits for the disk (fsync of the file and of its folder) before the
  // writer reports it done. On by default; a headless tool that plays thousands of runs into a
  // throw-away folder turns it off, trading safety against a power cut for speed. Every write
  // still goes through the same temporary file, backup and rename.
  void setDurable(bool durable) { durable_ = durable; }
  bool durable() const { return durable_; }

  // For tests: while held, the writer takes no new snapshot (a write in progress finishes),
  // so the snapshots handed meanwhile replace each other. wait(), drain() and open() block
  // until the hold is released, so only another thread may call them while it lasts.
  // Destroying the store releases it.
  void holdWriter(bool held);

  std::size_t size() const { return entries_.size(); }
  std::vector<std::string> keys() const;
  // The stored type of a key; false when the key is absent or its type is not one of ours.
  bool typeOf(std::string_view key, ValueType& type) const;
  // Whether the key holds a value kept as it was written because it cannot be read.
  bool isRaw(std::string_view key) const;
  // The numbers n, ascending, for which prefix + n + suffix is a key, n written in plain
  // decimal (no sign, no leading zero) and at most the int32 maximum.
  std::vector<int32_t> numberedKeys(std::string_view prefix, std::string_view suffix = {}) const;
  const std::filesystem::path& folder() const { return folder_; }
  const OpenReport& lastOpen() const { return last_open_; }
  // The size of the file Sync writes for the current state.
  std::size_t fileBytes() const;

  // The bytes Sync writes for the current state.
  std::string serialize() const;
  // Calls `fn` with each key and its line in the file, in the file's order.
  void forEachLine(
      const std::function<void(const std::string& key, std::string_view line)>& fn) const;
  // Replaces the in-memory state with the one in `bytes` (the content of a save file).
  // On failure returns false, sets `error` and leaves the state unchanged.
  bool loadBytes(std::string_view bytes, std::string& error);

  // Wraps an entries payload (the lines between the header and the closing braces) in the
  // file frame with its checksum. Sync builds every file through it.
  static std::string frame(std::string_view payload);

 private:
  using Entry = save_format::Entry;
  using Map = save_format::Map;
  using RawNotes = save_format::RawNotes;
  using Failure = save_format::Failure;

  const Entry& find(std::string_view key, ValueType want) const;
  // find() for an entry known to be there.
  const Entry& checked(std::string_view key, const Entry& e, ValueType want) const;
  // The bytes serialize() gives but with the checksum left as zeros (the writer seals it),
  // into `out`, replacing what it held and reusing its room.
  void unsealedInto(std::string& out) const;
  bool put(std::string_view key, Entry entry);
  // Whether the key already holds a readable value of this type with this line.
  bool unchanged(std::string_view key, ValueType type, const std::string& line) const;
  // put() for an Int, Long, Float or Text value whose text in the line is `value`.
  bool putScalar(std::string_view key, ValueType type, std::string_view value, int64_t whole,
                 float real, std::string_view text);
  // Whether the file stays within kMaxFileBytes with the entry at `at` (or a new one under
  // `key`) given a line of `line_size` bytes; logs a refusal. `lines` gets the new line bytes.
  bool room(Map::const_iterator at, std::size_t line_size, std::string_view key,
            std::size_t& lines) const;
  // Reads one file of the folder into entries.
  static Failure loadFile(const std::filesystem::path& path, Map& out, std::string& error,
                          RawNotes& raw);
  void adopt(Map loaded);
  bool moveAside(const std::filesystem::path& path, std::filesystem::path& moved_to);
  void removeStaleTemps();
  // The steps of open(): the state reset for the folder; the folder taken (this process's
  // writes to it finished, its lock, stale temporary files gone); the first usable file read.
  void resetFor(const std::filesystem::path& folder);
  void takeFolder(OpenReport& report);
  void loadFirstUsable(OpenReport& report);
  // Refuses this session's writes when the save is a symbolic link.
  void refuseLinkedSave();
  // Links the save that opened as the backup when there is none.
  void keepBackupOf(const std::filesystem::path& main);
  // What open() does with a file that failed to load, by how it failed.
  void setAsideFailed(const std::filesystem::path& path, Source source, Failure failure,
                      const std::string& error, OpenReport& report);
  // Hands a snapshot to the writer, replacing one still waiting, and starts the writer first.
  void hand(SaveSnapshot snapshot);
  SaveWriter& writer();
  void stopWriter();
  void log(const std::string& message) const;

  LogSink log_;
  std::filesystem::path folder_;
  Map entries_;
  std::size_t line_bytes_ = 0;  // the lines of every entry, without their separators
  std::string line_scratch_;    // where a new line is built
  // The entries' lines in the file's order, for a flush to copy without walking the map; made
  // again whenever a key comes or goes (the lines themselves stay where they are).
  mutable std::vector<const std::string*> lines_in_order_;
  mutable bool order_known_ = false;
  std::string value_scratch_;  // where a text's value is quoted
  bool dirty_ = true;
  bool sync_failing_ = false;
  // The save failed to load and could not be moved aside: Sync must not rotate it into the
  // backup, so it retries moving it first.
  bool main_untrusted_ = false;
  // Why no Sync of this session may write (a file in the way that could not be read, or the
  // folder held by another program); empty when writing is allowed.
  std::string writes_refused_;
  std::shared_ptr<SaveFolderLock> lock_;
  OpenReport last_open_;
  // The folder as the process-wide count of folders being written knows it.
  std::string folder_key_;
  std::shared_ptr<const SaveTarget> target_;  // folder_ and folder_key_, for the snapshots
  std::unique_ptr<SaveWriter> writer_;
  // Snapshots are numbered by filesWritten() as it stands once they are handed over.
  uint64_t files_written_ = 0;
  uint64_t reported_ = 0;  // the last snapshot whose outcome was reported
  uint64_t written_through_ = 0;
  uint64_t writes_done_ = 0;
  uint64_t snapshots_replaced_ = 0;
  bool durable_ = true;
  // A leaving flush gave up on a write that did not finish: the writer is let go at the end
  // instead of waited for.
  bool writer_stuck_ = false;
};

}  // namespace bv
