#pragma once
#include <filesystem>
#include <memory>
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
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

 private:
  SaveFolderLock(int fd, std::string key) : fd_(fd), key_(std::move(key)) {}
  int fd_;
  std::string key_;
};

}  // namespace bv
