#include "core/rollback/snapshot_keeper.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/game_data.h"
#include "core/rollback/save_snapshots.h"
#include "core/save_files.h"
#include "core/save_transfer.h"
#include "engine/engine.h"

namespace bv {

namespace fs = std::filesystem;

SnapshotKeeper* SnapshotKeeper::instance = nullptr;

namespace {

// The newest rotating snapshot named in `folder`.
std::optional<eng::DateTime> newestIn(const fs::path& folder) {
  std::optional<eng::DateTime> newest;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto info = snapshots::parseName(it->path().filename().string());
    if (info && !info->undo && (!newest || info->taken.toSeconds() > newest->toSeconds()))
      newest = info->taken;
  }
  return newest;
}

}  // namespace

SnapshotKeeper::~SnapshotKeeper() {
  if (instance == this) instance = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SnapshotKeeper::onCreate() {
  if (!instance) instance = this;
  // The store was opened by GameData's own onCreate, which comes first on the same object.
  fs::path folder = GameData::file ? GameData::file->folder() : fs::path();
  thread_ = std::thread([this, folder] { run(folder); });
}

void SnapshotKeeper::onFrame() {
  report();
  if (instance != this || GameData::instance == nullptr || !GameData::file) return;
  if (++frames_ % checkEveryFrames != 0) return;
  SaveStore& store = *GameData::file;
  {
    // A snapshot that could not be taken (no save on disk yet, a full disk) is tried again at
    // the next look, as though nothing had been kept since the one before it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) {
      failed_ = false;
      flushedAt_ = 0;
    }
  }
  // Nothing new was flushed since the last snapshot (or ever): a snapshot would copy it again.
  if (store.filesWritten() == flushedAt_) return;
  const eng::DateTime now = engine().clock().now();
  bool due = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!scanned_) return;  // the folder's newest snapshot is not known yet
    // A clock set back leaves the newest in the future: no snapshot until its age is reached.
    if (haveNewest_) due = eng::secondsBetween(newest_, now) >= snapshots::kSpacing;
  }
  if (!due) return;
  flushedAt_ = store.filesWritten();
  take(now);
}

void SnapshotKeeper::take(const eng::DateTime& taken) {
  if (!GameData::file) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_ =
        Job{GameData::file->folder(), taken, GameData::file->durable(), haveNewest_, newest_};
    haveNewest_ = true;
    newest_ = taken;
  }
  wake_.notify_all();
}

void SnapshotKeeper::drain() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return scanned_ && !waiting_ && !busy_; });
  }
  report();
}

uint64_t SnapshotKeeper::taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

void SnapshotKeeper::report() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lines_.empty()) return;
    lines.swap(lines_);
  }
  for (const std::string& l : lines) engine().log().warning("snapshots: " + l);
}

void SnapshotKeeper::run(const fs::path& folder) {
  // The folder's newest snapshot, read here so that starting the game waits for no disk.
  const std::optional<eng::DateTime> newest = folder.empty() ? std::nullopt : newestIn(folder);
  std::unique_lock<std::mutex> lock(mutex_);
  if (newest && !haveNewest_) {
    haveNewest_ = true;
    newest_ = *newest;
  }
  scanned_ = true;
  idle_.notify_all();
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || waiting_; });
    if (!waiting_) return;  // stopped with nothing left to write
    Job job = std::move(*waiting_);
    waiting_.reset();
    busy_ = true;
    lock.unlock();
    std::vector<std::string> lines;
    const bool ok = write(job, lines);
    lock.lock();
    busy_ = false;
    if (ok) {
      ++taken_;
    } else if (!waiting_ && newest_ == job.taken) {
      haveNewest_ = job.hadNewest;
      newest_ = job.newest;
      failed_ = true;
    }
    for (std::string& l : lines) lines_.push_back(std::move(l));
    idle_.notify_all();
  }
}

bool SnapshotKeeper::write(const Job& job, std::vector<std::string>& lines) {
  std::string bytes, problem;
  const fs::path main = job.folder / save_files::kMainName;
  if (save_files::readWholeFile(main, SaveStore::kMaxFileBytes, bytes, problem) !=
      save_files::ReadResult::Ok) {
    lines.push_back("no snapshot taken: " + problem);
    return false;
  }
  // Only a save that opens is worth keeping; the writer may be mid-way through nothing (its
  // rename is atomic), so this fails only for a damaged file.
  if (checkSaveText(bytes) != ImportProblem::None) {
    lines.push_back("no snapshot taken: " + main.string() + " is not a save that opens");
    return false;
  }
  const fs::path temp = job.folder / snapshots::kTempName;
  const fs::path target = job.folder / snapshots::fileName(job.taken);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    lines.push_back("no snapshot taken: " + save_files::errnoText("cannot create", temp));
    return false;
  }
  bool ok = save_files::writeAll(fd, bytes) && (!job.durable || ::fsync(fd) == 0);
  if (!ok) lines.push_back("no snapshot taken: " + save_files::errnoText("cannot write", temp));
  ::close(fd);
  std::error_code ec;
  if (ok) {
    fs::rename(temp, target, ec);
    if (ec) {
      lines.push_back("no snapshot taken: cannot rename " + temp.string() + ": " + ec.message());
      ok = false;
    }
  }
  if (!ok) {
    fs::remove(temp, ec);
    return false;
  }
  // The rotation: what the rule does not keep goes.
  std::vector<fs::path> paths;
  std::vector<int64_t> stamps;
  for (fs::directory_iterator it(job.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto info = snapshots::parseName(it->path().filename().string());
    if (!info || info->undo) continue;
    paths.push_back(it->path());
    stamps.push_back(info->taken.toSeconds());
  }
  const std::vector<bool> keep = snapshots::keepRule(stamps, job.taken.toSeconds());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (keep[i]) continue;
    std::error_code rm;
    fs::remove(paths[i], rm);
    if (rm) lines.push_back("cannot remove " + paths[i].string() + ": " + rm.message());
  }
  if (job.durable) save_files::fsyncFolder(job.folder);
  return true;
}

}  // namespace bv
