#pragma once
// The few file-system steps the save takes, each worded the same way when it fails: the
// store's reader, its writer thread, its folder lock, and the game's import and replays.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace bv::save_files {

// The files of a save folder.
inline constexpr const char* kMainName = "SaveData.json";           // the save
inline constexpr const char* kBackupName = "SaveData.bak";          // the previous good save
inline constexpr const char* kTempPrefix = "SaveData.tmp";          // being written: -<pid>-<n>
inline constexpr const char* kCorruptPrefix = "SaveData.corrupt-";  // kept aside: <time>-<n>

// The system's text for an error number, on every C library: GNU's strerror_r returns the
// text (which may not be in the buffer), the XSI form (Apple, older bionic, musl) returns 0
// and fills the buffer. Safe on any thread.
std::string errorText(int error);
// The two forms of strerror_r's answer, told apart by its type.
inline const char* errorTextOf(const char* text, const char* /*buffer*/) {
  return text;
}
inline const char* errorTextOf(int status, const char* buffer) {
  return status == 0 && buffer[0] != '\0' ? buffer : nullptr;
}

// "<what> <path>: <the text of errno>".
std::string errnoText(std::string_view what, const std::filesystem::path& path);

// Writes every byte to `fd`, going on after interrupted and short writes. False with errno set.
bool writeAll(int fd, std::string_view bytes);

// Flushes the folder's own entry to the disk, so that a rename in it is durable. A file system
// that cannot flush a folder counts as done.
bool fsyncFolder(const std::filesystem::path& folder);

// One name per folder, however it was reached (its canonical path where it exists).
std::string folderKey(const std::filesystem::path& folder);

// The time now in UTC as 20270103T205500Z, for the names of files kept aside.
std::string utcStamp();

// How reading a whole file ended.
enum class ReadResult {
  Ok,
  Missing,     // no such file
  NotRegular,  // a folder, a FIFO, a device...: refused before reading a byte
  TooLarge,    // past the limit: refused before reading a byte
  Unreadable,  // no permission, an I/O error
};

// Reads a whole regular file of at most `limit` bytes into `bytes`. The file is opened without
// blocking (a FIFO cannot hang the caller), checked to be a regular file and within the limit
// before anything is read, and read no further than the limit should it grow meanwhile.
// `problem` gets a line saying why when the result is not Ok.
ReadResult readWholeFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes,
                         std::string& problem);

// Whether `path` names one of the save's own files in `saveFolder` (the save, its backup, its
// lock, a file being written or kept aside), reached however: by its name, through a link to
// it, or as a second hard link of the save or the backup. A replay or an export must never be
// written there, nor a replay read from there.
bool isSaveFile(const std::filesystem::path& saveFolder, const std::filesystem::path& path);

// Writes `bytes` as the file `path`: into a new temporary file beside it (never through a link
// that may stand there), flushed, then renamed over it, so a half-written file never stands
// under the name. False with `problem` when it cannot.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& problem);

}  // namespace bv::save_files
