#include "backends/sdl2/sdl_platform.h"

#include <SDL.h>

namespace eng {

PlatformId platformFromName(std::string_view name) {
  if (name == "Android") return PlatformId::Android;
  if (name == "iOS") return PlatformId::IPhone;
  return PlatformId::Other;
}

SdlPlatform::SdlPlatform() : id_(platformFromName(SDL_GetPlatform())) {}

void SdlPlatform::keepScreenAwake(bool on) {
  awake_ = on;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

std::string appDataFolder(const char* org, const char* app) {
#ifdef __ANDROID__
  (void)org;
  (void)app;
  const char* internal = SDL_AndroidGetInternalStoragePath();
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
