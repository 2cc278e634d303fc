#include "core/save_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <system_error>

#include "core/save_files.h"
#include "core/save_format.h"

namespace bv {

namespace fs = std::filesystem;
using save_files::errnoText;
using save_files::fsyncFolder;
using save_files::writeAll;

namespace {

std::atomic<int> g_running{0};

void step(SaveWriteStep s) {
  if (saveWriteStepHook) saveWriteStepHook(s);
}

// The folders of this process that a writer is writing, by key: a store that opens one waits
// until every snapshot handed for it is on disk, so it reads what the flushes before it wrote.
// Never destroyed, since writers may finish while the program's statics go.
class FolderWrites {
 public:
  static FolderWrites& get() {
    static FolderWrites* all = new FolderWrites;
    return *all;
  }
  void begin(const std::string& key) {
    std::lock_guard<std::mutex> guard(mutex_);
    ++busy_[key];
  }
  void end(const std::string& key) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = busy_.find(key);
    if (it != busy_.end() && --it->second <= 0) busy_.erase(it);
    idle_.notify_all();
  }
  void waitIdle(const std::string& key) {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [&] { return busy_.find(key) == busy_.end(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  std::map<std::string, int> busy_;
};

}  // namespace

void (*saveWriteStepHook)(SaveWriteStep) = nullptr;

bool writeSaveFile(const fs::path& folder, std::string_view bytes, bool durable,
                   uint32_t& temp_serial, std::string& problem) {
  const fs::path main = folder / save_files::kMainName;
  const fs::path backup = folder / save_files::kBackupName;

  // A name of its own for each file being written, so no two writers ever share one.
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = folder / (std::string(save_files::kTempPrefix) + "-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++temp_serial));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    problem = errnoText("cannot create", tmp);
    return false;
  }
  std::string failure;
  if (!writeAll(fd, bytes)) {
    failure = errnoText("cannot write", tmp);
  } else if (durable && ::fsync(fd) != 0) {
    failure = errnoText("cannot flush", tmp);
  }
  if (::close(fd) != 0 && failure.empty()) failure = errnoText("cannot close", tmp);
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    problem = failure;
    return false;
  }

  step(SaveWriteStep::TempWritten);

  // The file being replaced is the last good save: it becomes the backup. A hard link to it
  // under a temporary name is renamed over the old backup, so the backup is replaced in one
  // step and never absent, and the save itself stays in place. Where hard links are not
  // allowed the save is renamed to the backup instead; a kill before the next rename then
  // leaves only the backup, which open() reads.
  struct stat st {};
  if (::lstat(main.c_str(), &st) == 0) {
    const fs::path next_backup = tmp.string() + ".bak";
    ::unlink(next_backup.c_str());
    if (::link(main.c_str(), next_backup.c_str()) == 0) {
      step(SaveWriteStep::BackupLinked);
      if (::rename(next_backup.c_str(), backup.c_str()) != 0)
        failure = errnoText("cannot keep a backup of", main);
      // Where the backup already was the save itself, the rename leaves both names.
      ::unlink(next_backup.c_str());
    } else if (::rename(main.c_str(), backup.c_str()) != 0) {
      failure = errnoText("cannot keep a backup of", main);
    }
    if (failure.empty()) step(SaveWriteStep::BackupInPlace);
  } else if (errno != ENOENT) {
    failure = errnoText("cannot stat", main);
  }
  if (failure.empty() && ::rename(tmp.c_str(), main.c_str()) != 0) {
    failure = errnoText("cannot replace", main);
  }
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    problem = failure;
    return false;
  }
  step(SaveWriteStep::SaveInPlace);
  if (durable && !fsyncFolder(folder)) {
    problem = errnoText("cannot flush the folder", folder);
    return false;
  }
  step(SaveWriteStep::FolderFlushed);
  return true;
}

SaveWriter::SaveWriter(std::string& problem) {
  try {
    thread_ = std::thread([this] { run(); });
    g_running.fetch_add(1);
  } catch (const std::system_error& e) {
    inline_writes_ = true;
    problem =
        std::string("no writer thread (") + e.what() + "): saves are written as they are made";
  }
}

SaveWriter::~SaveWriter() {
  finish();
}

void SaveWriter::finish() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stop_ = true;
    held_ = false;
  }
  wake_.notify_one();
  thread_.join();
  g_running.fetch_sub(1);
}

void SaveWriter::write(SaveSnapshot job, std::unique_lock<std::mutex>& lock) {
  writing_ = true;
  lock.unlock();
  std::string problem;
  bool ok = false;
  try {
    save_format::seal(job.bytes);
    ok = writeSaveFile(job.target->folder, job.bytes, job.durable, temp_serial_, problem);
  } catch (const std::exception& e) {
    problem = e.what();  // out of memory, say: a failed write like any other
  }
  lock.lock();
  writing_ = false;
  // The buffer goes back to the store for its next snapshot: a flush then neither allocates
  // nor faults in the pages of a file-sized string.
  if (job.bytes.capacity() > spare_.capacity()) spare_.swap(job.bytes);
  if (!ok) lines_.push_back("Sync failed: " + problem);
  finished_ = job.serial;
  finished_ok_ = ok;
  if (ok) {
    ++written_;
    last_written_ = job.serial;
  }
  if (!waiting_) {
    FolderWrites::get().end(job.target->folder_key);
    idle_.notify_all();
  }
}

void SaveWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (waiting_ && !held_); });
    // Stopping still writes the snapshot handed last.
    if (!waiting_) return;
    SaveSnapshot job = std::move(*waiting_);
    waiting_.reset();
    write(std::move(job), lock);
  }
}

bool SaveWriter::hand(SaveSnapshot snapshot) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool replaced = false;
  if (waiting_) {
    replaced = true;
    // The replaced snapshot's buffer serves a later one: while the writer is busy, every flush
    // replaces the one before it, and would otherwise allocate a file-sized buffer each time.
    if (waiting_->bytes.capacity() > spare_.capacity()) spare_.swap(waiting_->bytes);
  } else if (!writing_) {
    FolderWrites::get().begin(snapshot.target->folder_key);
  }
  waiting_ = std::move(snapshot);
  if (inline_writes_) {
    SaveSnapshot job = std::move(*waiting_);
    waiting_.reset();
    write(std::move(job), lock);
    return replaced;
  }
  lock.unlock();
  wake_.notify_one();
  return replaced;
}

void SaveWriter::hold(bool held) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    held_ = held;
  }
  wake_.notify_one();
}

void SaveWriter::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return idleNow(); });
}

bool SaveWriter::drainUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_until(lock, deadline, [&] { return idleNow(); });
}

bool SaveWriter::news(uint64_t reported, SaveWriterNews& out) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Serials only grow, so an older one is nothing new.
  if (finished_ <= reported && lines_.empty()) return false;
  out.lines.swap(lines_);
  lines_.clear();
  out.finished = finished_;
  out.finished_ok = finished_ok_;
  out.last_written = last_written_;
  out.written = written_;
  return true;
}

std::string SaveWriter::takeSpare() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::string out;
  out.swap(spare_);
  return out;
}

void SaveWriter::waitForFolder(const std::string& folder_key) {
  FolderWrites::get().waitIdle(folder_key);
}

int SaveWriter::running() {
  return g_running.load();
}

}  // namespace bv
