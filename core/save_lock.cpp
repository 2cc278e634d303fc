#include "core/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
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
  const fs::path path = folder / kFileName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A folder the game may not write still holds its lock file: a read-only handle locks too.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result = Result::Unavailable;
    why = errnoText("cannot open the lock file", path);
    return nullptr;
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
    return nullptr;
  }
  std::shared_ptr<SaveFolderLock> lock(new SaveFolderLock(fd, key));
  reg.held[key] = lock;
  result = Result::Held;
  return lock;
}

SaveFolderLock::~SaveFolderLock() {
  LockRegistry& reg = lockRegistry();
  std::lock_guard<std::mutex> guard(reg.mutex);
  auto it = reg.held.find(key_);
  if (it != reg.held.end() && it->second.expired()) reg.held.erase(it);
  ::close(fd_);
}

}  // namespace bv
