/*
 * Reads whole files, file heads and folder listings through the standard library, behind the
 * FileSource interface. The base class supplies only readHead, built on read, so a source without
 * partial reads need not write one. PlainFiles opens a new stream for each call and keeps no state
 * between calls.
 */
#include "engine/file_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace eng {

bool FileSource::readHead(const std::string& path, size_t bytes, std::string& out) const {
  if (!read(path, out)) return false;
  if (out.size() > bytes) out.resize(bytes);
  return true;
}

bool PlainFiles::read(const std::string& path, std::string& out) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(s).str();
  return true;
}

bool PlainFiles::readHead(const std::string& path, size_t bytes, std::string& out) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The buffer gets its full size first and is cut to what arrived: asking for 32 bytes of a
  // 10-byte file leaves 10 and still returns true.
  out.assign(bytes, '\0');
  in.read(out.data(), static_cast<std::streamsize>(bytes));
  out.resize(static_cast<size_t>(in.gcount()));
  return true;
}

bool PlainFiles::exists(const std::string& path) const {
  return static_cast<bool>(std::ifstream(path, std::ios::binary));
}

bool PlainFiles::list(const std::string& folder, std::vector<std::string>& out) const {
  namespace fs = std::filesystem;
  out.clear();
  const fs::path root(folder);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    out.push_back(it->path().lexically_relative(root).generic_string());
  }
  // Directory iteration has no specified order, so the sort is what makes the result repeatable.
  std::sort(out.begin(), out.end());
  return true;
}

const FileSource& plainFiles() {
  static const PlainFiles files;
  return files;
}

}  // namespace eng
