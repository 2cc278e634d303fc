/*
 * Answers the engine's questions about the machine through SDL, and finds the folders a program
 * may use. Strings SDL allocates are copied into a std::string and released with SDL_free. A null
 * answer from SDL becomes an empty string or list, so callers test for empty rather than for an
 * error.
 */
#include "backends/sdl2/sdl_platform.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace eng {

PlatformId platformFromName(std::string_view name) {
  if (name == "Android") return PlatformId::Android;
  if (name == "iOS") return PlatformId::IPhone;
  return PlatformId::Other;
}

SdlPlatform::SdlPlatform() : id_(platformFromName(SDL_GetPlatform())) {}

void SdlPlatform::keepScreenAwake(bool on) {
  awake_ = on;
  // The wish is recorded above even when SDL's video part is not running, so awake() reports what
  // was last asked, not what SDL did.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

std::string SdlPlatform::clipboardText() const {
  if (!SDL_HasClipboardText()) return {};
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  std::string out = text;
  SDL_free(text);
  return out;
}

bool SdlPlatform::setClipboardText(const std::string& text) {
  return SDL_SetClipboardText(text.c_str()) == 0;
}

std::vector<std::string> SdlPlatform::preferredLanguages() const {
  std::vector<std::string> out;
  SDL_Locale* list = SDL_GetPreferredLocales();
  if (!list) return out;
  // The list ends at an entry with a null language. The country may be null too: "en" with "US"
  // gives "en-US", and "en" alone stays "en". One SDL_free releases the whole list.
  for (const SDL_Locale* l = list; l->language; ++l)
    out.push_back(l->country ? std::string(l->language) + "-" + l->country
                             : std::string(l->language));
  SDL_free(list);
  return out;
}

std::string SdlPlatform::sharedFolder() const {
#if defined(__ANDROID__)
  const char* external = SDL_AndroidGetExternalStoragePath();
  return external ? std::string(external) : std::string();
#elif defined(BV_IOS)
  // The app's Documents folder, which the Files app shows when file sharing is on.
  const char* home = std::getenv("HOME");
  return home ? std::string(home) + "/Documents" : std::string();
#else
  return desktopDocumentsFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
#endif
}

std::string desktopDocumentsFolder(const char* home, const char* xdgConfigHome) {
  if (!home || !*home) return {};
  const std::filesystem::path h(home);
  const std::filesystem::path config =
      xdgConfigHome && *xdgConfigHome ? std::filesystem::path(xdgConfigHome) : h / ".config";
  // user-dirs.dirs holds lines such as XDG_DOCUMENTS_DIR="$HOME/Documents".
  std::ifstream dirs(config / "user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(dirs, line)) {
    // The size test refuses a line that is only the key, whose last quote is the opening one; the
    // length computed below would otherwise drop under zero and wrap.
    if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"') continue;
    std::string v = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    // With a home of /home/u, "$HOME/Documents" becomes "/home/u/Documents".
    if (v.starts_with("$HOME")) v = h.string() + v.substr(5);
    std::error_code ec;
    // Only an absolute path to an existing folder is taken; otherwise reading goes on to the next
    // line. The error_code form keeps a failed lookup from throwing.
    if (!v.empty() && v.front() == '/' && std::filesystem::is_directory(v, ec)) return v;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(h / "Documents", ec)) return (h / "Documents").string();
  return h.string();
}

void SdlPlatform::leaveApp() {
#ifdef __ANDROID__
  // SDL takes the back key from the system to hand it to the game; this gives it back, so
  // Android does what it does at any app's root: the task goes to the background (Android
  // 12 and later) or the activity finishes.
  SDL_AndroidBackButton();
#endif
}

std::string appDataFolder(const char* org, const char* app) {
#ifdef __ANDROID__
  (void)org;
  (void)app;
  const char* internal = SDL_AndroidGetInternalStoragePath();
  // The slash is added to match SDL_GetPrefPath, whose result ends with a separator.
  return internal ? std::string(internal) + "/" : std::string();
#else
  char* path = SDL_GetPrefPath(org, app);
  if (!path) return {};
  std::string out = path;
  SDL_free(path);
  return out;
#endif
}

std::string programFolder() {
  char* path = SDL_GetBasePath();
  if (!path) return {};
  std::string out = path;
  SDL_free(path);
  return out;
}

}  // namespace eng
