#include "core/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "core/save_files.h"

namespace bv {

namespace fs = std::filesystem;
using save_files::errnoText;

namespace {

struct LockRegistry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<SaveFolderLock>> held;
};

LockRegistry& lockRegistry() {
  static LockRegistry registry;
  return registry;
}

// Opens and locks the lock file at `path` (made when it is missing): its descriptor, or -1
// with `result` and `why` saying why not.
int lockFile(const fs::path& path, SaveFolderLock::Result& result, std::string& why) {
  using Result = SaveFolderLock::Result;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A folder the game may not write still holds its lock file: a read-only handle locks too.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result = Result::Unavailable;
    why = errnoText("cannot open the lock file", path);
    return -1;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    errno = err;
    if (err == EWOULDBLOCK) {
      result = Result::Busy;
      why = "another program holds " + path.string();
    } else {
      result = Result::Unavailable;
      why = errnoText("cannot lock", path);
    }
    return -1;
  }
  return fd;
}

}  // namespace

std::shared_ptr<SaveFolderLock> SaveFolderLock::acquire(const fs::path& folder, Result& result,
                                                        std::string& why) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
  const std::string key = save_files::folderKey(folder);
  LockRegistry& reg = lockRegistry();
  std::lock_guard<std::mutex> guard(reg.mutex);
  if (auto it = reg.held.find(key); it != reg.held.end()) {
    if (auto lock = it->second.lock()) {
      result = Result::Held;
      return lock;
    }
  }
  const int fd = lockFile(folder / kFileName, result, why);
  if (fd < 0) return nullptr;
  std::shared_ptr<SaveFolderLock> lock(new SaveFolderLock(fd, key, folder));
  reg.held[key] = lock;
  result = Result::Held;
  return lock;
}

SaveFolderLock::Result SaveFolderLock::check(std::string& why) {
  std::lock_guard<std::mutex> guard(mutex_);
  const fs::path path = folder_ / kFileName;
  struct stat held {
  }, there{};
  if (::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &there) == 0 &&
      held.st_dev == there.st_dev && held.st_ino == there.st_ino)
    return Result::Held;
  // The lock file is gone (the folder deleted, perhaps made again): a second program could
  // lock a new one and write beside this one. Take the new one first, or give up writing.
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    why = "the save folder " + folder_.string() + " is gone";
    return Result::Unavailable;
  }
  Result result = Result::Unavailable;
  const int fd = lockFile(path, result, why);
  if (fd < 0) {
    if (result == Result::Busy) why = "another program took the save folder " + folder_.string();
    return result;
  }
  ::close(fd_);
  fd_ = fd;
  return Result::Held;
}

SaveFolderLock::~SaveFolderLock() {
  LockRegistry& reg = lockRegistry();
  std::lock_guard<std::mutex> guard(reg.mutex);
  auto it = reg.held.find(key_);
  if (it != reg.held.end() && it->second.expired()) reg.held.erase(it);
  ::close(fd_);
}

}  // namespace bv
