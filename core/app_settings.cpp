/*
 * Picks the save folder from the command line, the environment or a fallback, in that order, and
 * holds the run's settings as static values.
 */
#include "core/app_settings.h"

#include <cstdlib>
#include <string_view>

namespace bv {

std::filesystem::path AppSettings::saveFolder;
bool AppSettings::durableSaves = true;

std::filesystem::path AppSettings::chooseSaveFolder(int argc, const char* const* argv,
                                                    const std::filesystem::path& fallback) {
  return chooseSaveFolder(argc, argv, [&] { return fallback; });
}

std::filesystem::path AppSettings::chooseSaveFolder(
    int argc, const char* const* argv, const std::function<std::filesystem::path()>& fallback) {
  constexpr std::string_view kFlag = "--save-dir";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    if (arg == kFlag && i + 1 < argc && argv[i + 1] && *argv[i + 1]) return argv[i + 1];
    // The size test demands at least one character after the equals sign: "--save-dir=" has 11 and
    // is passed over, while "--save-dir=x" has 12 and gives "x".
    if (arg.size() > kFlag.size() + 1 && arg.starts_with(kFlag) && arg[kFlag.size()] == '=')
      return std::filesystem::path(std::string(arg.substr(kFlag.size() + 1)));
  }
  if (const char* env = std::getenv("BV_SAVE_DIR"); env && *env) return env;
  return fallback ? fallback() : std::filesystem::path();
}

}  // namespace bv
