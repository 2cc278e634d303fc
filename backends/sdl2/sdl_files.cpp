#include "backends/sdl2/sdl_files.h"

#include <algorithm>

namespace eng {

namespace {

// Reads from `rw` until `limit` bytes or its end; false on a read error.
bool readUpTo(SDL_RWops* rw, size_t limit, std::string& out) {
  out.clear();
  const Sint64 size = SDL_RWsize(rw);
  if (size > 0) out.reserve(std::min(static_cast<size_t>(size), limit));
  char buf[64 * 1024];
  while (out.size() < limit) {
    const size_t want = std::min(sizeof buf, limit - out.size());
    const size_t got = SDL_RWread(rw, buf, 1, want);
    if (got == 0) break;
    out.append(buf, got);
  }
  // SDL_RWread says 0 both at the end and on an error; only a known size tells them apart.
  return size < 0 || out.size() == std::min(static_cast<size_t>(size), limit);
}

bool readFile(const std::string& path, size_t limit, std::string& out) {
  SDL_RWops* rw = openFile(path);
  if (!rw) return false;
  const bool ok = readUpTo(rw, limit, out);
  SDL_RWclose(rw);
  return ok;
}

}  // namespace

SDL_RWops* openFile(const std::string& path) {
  size_t from = 0;
  while (path.compare(from, 2, "./") == 0) from += 2;
  return SDL_RWFromFile(path.c_str() + from, "rb");
}

bool SdlFiles::read(const std::string& path, std::string& out) const {
  return readFile(path, static_cast<size_t>(-1), out);
}

bool SdlFiles::readHead(const std::string& path, size_t bytes, std::string& out) const {
  return readFile(path, bytes, out);
}

bool SdlFiles::exists(const std::string& path) const {
  SDL_RWops* rw = openFile(path);
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

}  // namespace eng
