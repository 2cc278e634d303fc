#ifdef __ANDROID__
#include "backends/sdl2/android_support.h"

#include <SDL.h>
#include <SDL_system.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace eng {

namespace {

constexpr const char* kList = "assets.list";

// The whole of a file packed in the APK, or false when it cannot be read.
bool readPacked(const std::string& path, std::string& out) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  out.clear();
  char buf[64 * 1024];
  size_t n;
  while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, n);
  SDL_RWclose(rw);
  return true;
}

std::string readPlain(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool writePlain(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A listed path must stay inside the assets folder.
bool safeRelative(const std::string& rel) {
  if (rel.empty() || rel.front() == '/') return false;
  for (const auto& part : std::filesystem::path(rel))
    if (part == "..") return false;
  return true;
}

}  // namespace

JavaVM* androidJavaVM() {
  auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
  if (!env) return nullptr;
  JavaVM* vm = nullptr;
  return env->GetJavaVM(&vm) == JNI_OK ? vm : nullptr;
}

std::string unpackAndroidAssets(std::string& error) {
  const char* internal = SDL_AndroidGetInternalStoragePath();
  if (!internal) {
    error = std::string("no internal storage: ") + SDL_GetError();
    return {};
  }
  const std::filesystem::path target = std::filesystem::path(internal) / "assets";
  std::string list;
  if (!readPacked(kList, list)) {
    error = "the APK holds no assets.list";
    return {};
  }
  // Unpacked before by this very build: nothing to do. The list is written last, so an
  // unpacking cut short is done again at the next start.
  if (readPlain(target / kList) == list) return target.string();

  std::istringstream lines(list);
  std::string stamp, rel, bytes;
  std::getline(lines, stamp);
  while (std::getline(lines, rel)) {
    if (!rel.empty() && rel.back() == '\r') rel.pop_back();
    if (rel.empty()) continue;
    if (!safeRelative(rel)) {
      error = "assets.list names a path outside the assets: " + rel;
      return {};
    }
    if (!readPacked(rel, bytes) || !writePlain(target / rel, bytes)) {
      error = "cannot unpack " + rel;
      return {};
    }
  }
  if (!writePlain(target / kList, list)) {
    error = "cannot write the unpacked list";
    return {};
  }
  return target.string();
}

}  // namespace eng
#endif
