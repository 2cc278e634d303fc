#pragma once
// Where the engine's files come from. The engine reads its layouts, label tables and sound data
// through this interface and never opens files itself, so a backend can hand it files that are
// not plain files: on Android the assets stay packed in the APK and are read from there.
#include <cstddef>
#include <string>
#include <vector>

namespace eng {

// Reads files by path. Every method may be called from several threads at once (the layouts
// are read ahead on worker threads).
class FileSource {
 public:
  virtual ~FileSource() = default;
  // The whole file at `path` into `out`; false when it is missing or cannot be read.
  virtual bool read(const std::string& path, std::string& out) const = 0;
  // At most the first `bytes` bytes of the file (a picture's header); false when it cannot be
  // opened. Reads the whole file unless a source knows better.
  virtual bool readHead(const std::string& path, size_t bytes, std::string& out) const;
  // Whether a file can be opened at `path`.
  virtual bool exists(const std::string& path) const = 0;
  // The files under `folder` and its sub-folders, as paths relative to it with '/' between the
  // parts, sorted. False when this source cannot list folders (files packed in an APK): the
  // caller then does without the list, asking for each file by its name.
  virtual bool list(const std::string& folder, std::vector<std::string>& out) const = 0;
};

// The files of the machine's file system: what the desktop game and every test read.
class PlainFiles final : public FileSource {
 public:
  bool read(const std::string& path, std::string& out) const override;
  bool readHead(const std::string& path, size_t bytes, std::string& out) const override;
  bool exists(const std::string& path) const override;
  bool list(const std::string& folder, std::vector<std::string>& out) const override;
};

// The one plain file source, for whoever is given no other.
const FileSource& plainFiles();

}  // namespace eng
