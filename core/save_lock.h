#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace bv {

// The one-writer lock of a save folder: an exclusive flock on "SaveData.lock" in it. Every
// store of this process opened on the folder shares the one lock, which is released when the
// last of them (and every other holder) lets go, or when the process ends in any way.
class SaveFolderLock {
 public:
  static constexpr const char* kFileName = "SaveData.lock";

  enum class Result {
    Held,         // this process holds the folder
    Busy,         // another running program holds it
    Unavailable,  // no lock can be taken here (a read-only folder, say); nothing else can write
  };
  static std::shared_ptr<SaveFolderLock> acquire(const std::filesystem::path& folder,
                                                 Result& result, std::string& why);
  // Whether this process still holds the folder. When the lock file was deleted or replaced
  // (the whole folder deleted and made again while the game runs), it locks the file that is
  // there now, made anew when missing. Busy, with `why`, when another program holds that one:
  // this process must not write the folder again. Unavailable when no lock can be taken now
  // (the folder is gone or cannot be written): neither can a write, nor another program's.
  Result check(std::string& why);
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

 private:
  SaveFolderLock(int fd, std::string key, std::filesystem::path folder)
      : fd_(fd), key_(std::move(key)), folder_(std::move(folder)) {}
  std::mutex mutex_;  // stillHeld() may be asked by the stores of several threads
  int fd_;
  std::string key_;
  std::filesystem::path folder_;
};

}  // namespace bv
