/*
 * Does the save's file work on POSIX calls: bounded reading, replacing a file through a temporary
 * one, flushing folders and recognising the save's own files. Functions keep no state between
 * calls; failures come back as a result, mostly with a sentence for the log or the player. Those
 * sentences draw on errno, so errnoText has to run before another call can overwrite it.
 */
#include "core/save_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace bv::save_files {

std::string errorText(int error) {
  char buf[128];
  buf[0] = '\0';
  // strerror_r returns an int in POSIX but a char* in GNU libc, where the text may lie outside
  // `buf`; errorTextOf is given both the result and the buffer for that reason.
  const char* text = errorTextOf(::strerror_r(error, buf, sizeof buf), buf);
  return text ? std::string(text) : "error " + std::to_string(error);
}

std::string errnoText(std::string_view what, const std::filesystem::path& path) {
  // errno is copied first because the string building below may allocate and change it.
  const int err = errno;
  std::string out(what);
  out += ' ';
  out += path.string();
  out += ": ";
  out += errorText(err);
  return out;
}

// write may take fewer bytes than offered, so the loop goes on from where it stopped: if 4 of 10
// are taken, the next call offers 6. Empty input succeeds without a write.
bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      // A zero return sets no errno; EIO gives the caller's errnoText a reason, and returning
      // avoids looping forever.
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool fsyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  // Some file systems cannot flush a folder; their renames are as durable as they get.
  if (!ok && (errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP)) ok = true;
  // close may overwrite errno, so the value from fsync is put back for a caller that reports it.
  int saved = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

// Gives different spellings of one folder the same text. The weak form also accepts a folder that
// does not exist yet; on an error the path is used as given.
std::string folderKey(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path canon = std::filesystem::weakly_canonical(folder, ec);
  return (ec ? folder : canon).string();
}

// Reads the system clock, not the game's. The result, such as 20240305T070809Z, has a different
// shape from a snapshot's stamp, and parseStamp refuses it.
std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Opens first and measures through the descriptor, so the size and type checked belong to the file
// that is read. `bytes` is meaningful only when the result is Ok.
ReadResult readWholeFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes,
                         std::string& problem) {
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) {
      problem = "no file " + path.string();
      return ReadResult::Missing;
    }
    problem = errnoText("cannot open", path);
    return ReadResult::Unreadable;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // On a 32-bit phone a file of 2 GiB or more has a size that does not fit off_t: it is
    // past any limit, and is refused as too large rather than as unreadable.
    if (errno == EOVERFLOW) {
      problem = path.string() + " is 2 GiB or more, past the limit of " + std::to_string(limit);
      return ReadResult::TooLarge;
    }
    problem = errnoText("cannot stat", path);
    return ReadResult::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    problem = path.string() + " is not a regular file";
    return ReadResult::NotRegular;
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    problem = path.string() + " is " + std::to_string(st.st_size) + " bytes, past the limit of " +
              std::to_string(limit);
    return ReadResult::TooLarge;
  }
  // A regular file never blocks; the flag goes so that reads behave as they always do.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  // For a 10-byte file and a limit of 100, the first read fills 10, the buffer grows to 101, and
  // the next read returns 0 and ends the loop. A file that reaches 101 bytes is refused below.
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since it was measured: one byte more than the limit tells.
      if (bytes.size() >= limit + 1) break;
      bytes.resize(std::min(limit + 1, bytes.size() + 4096));
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = errnoText("cannot read", path);
      return ReadResult::Unreadable;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the zero filler, also when the file shrank after it was measured.
  bytes.resize(got);
  if (got > limit) {
    problem = path.string() + " grew past the limit of " + std::to_string(limit) + " bytes";
    bytes.clear();
    return ReadResult::TooLarge;
  }
  return ReadResult::Ok;
}

// Tests the name first, which covers snapshots and undo copies as well and works for a file not
// yet created. Device and inode then catch the main or backup file reached by another name, such
// as a hard link.
bool isSaveFile(const std::filesystem::path& saveFolder, const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
  const fs::path folder = fs::weakly_canonical(fs::absolute(saveFolder, ec), ec);
  if (target.parent_path() == folder && target.filename().string().rfind("SaveData", 0) == 0)
    return true;
  struct stat offered {};
  if (::stat(path.c_str(), &offered) != 0) return false;
  for (const char* name : {kMainName, kBackupName}) {
    struct stat own {};
    if (::stat((saveFolder / name).c_str(), &own) == 0 && own.st_dev == offered.st_dev &&
        own.st_ino == offered.st_ino)
      return true;
  }
  return false;
}

// Readers of `path` find the old content or the new, not a mixture. The temporary file sits beside
// the target because rename cannot cross file systems.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& problem) {
  std::filesystem::path tmp;
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    tmp = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    // O_EXCL refuses a name already in use, and the loop then tries the next number; any other
    // error ends it at once.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    problem = errnoText("cannot create", tmp);
    return false;
  }
  bool ok = writeAll(fd, bytes);
  if (!ok) problem = errnoText("cannot write", tmp);
  // The data must reach the disk before the rename, or a power cut could leave the new name on
  // incomplete content.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    problem = errnoText("cannot flush", tmp);
  }
  // Some file systems report a failed write only at close. Testing `ok` keeps the first problem's
  // text.
  if (::close(fd) != 0 && ok) {
    ok = false;
    problem = errnoText("cannot close", tmp);
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    problem = errnoText("cannot replace", path);
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace bv::save_files
