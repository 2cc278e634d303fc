// The yardstick of the game's start-up: the least an SDL2 + SDL2_ttf program does to show one
// line of Chinese on the game's 720x1280 screen, written to a PNG. It finds the same CJK face
// through fontconfig, opens video offscreen, draws the line on a screen-sized frame with SDL's
// software renderer (as the game's offscreen pictures are drawn) and saves that frame with the
// game's own screenshot writer. tools/startup/measure_startup.sh times the game against it and
// compares their resident memory.
//   bv_minimal_cjk OUT.png
//   bv_minimal_cjk --line-only OUT.png   the first yardstick: only the line's own small picture
//   bv_minimal_cjk --window WxH [SECONDS] [--sound]
//       a real window: the line drawn and presented once, then "shown at N ns" (the wall clock)
//       on standard output, and the window kept up for SECONDS (0 by default) while events
//       are taken, which is what tools/measure_player.sh weighs the game's window against;
//       with --sound, SDL_mixer opens a sound device first, as the game's does
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/sdl2/screenshot_png.h"

namespace {

// Shows the line in a window of w x h, says when it was presented, keeps it up `hold` seconds.
int showInWindow(TTF_Font* font, int w, int h, double hold) {
  // The software renderer's frame goes to the screen through the window system's own shared
  // pixels, as the game's does (rather than through a GL texture).
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_Window* win =
      SDL_CreateWindow("bv_minimal_cjk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Surface* line =
      TTF_RenderUTF8_Blended(font, "勇者之剑 第10层", SDL_Color{255, 255, 255, 255});
  SDL_Texture* t = r && line ? SDL_CreateTextureFromSurface(r, line) : nullptr;
  if (!t) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(r, 26, 24, 30, 255);
  SDL_RenderClear(r);
  SDL_Rect at{(w - line->w) / 2, (h - line->h) / 2, line->w, line->h};
  SDL_RenderCopy(r, t, nullptr, &at);
  SDL_RenderPresent(r);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::printf(
      "shown at %lld ns\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(hold * 1000);
  SDL_Event ev;
  while (SDL_GetTicks64() < until)
    if (SDL_WaitEventTimeout(&ev, 50) && ev.type == SDL_QUIT) break;
  SDL_DestroyTexture(t);
  SDL_FreeSurface(line);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool window = argc >= 3 && std::strcmp(argv[1], "--window") == 0;
  int winW = 0, winH = 0;
  if (window && std::sscanf(argv[2], "%dx%d", &winW, &winH) != 2) winW = 0;
  const double hold = window && argc >= 4 ? std::atof(argv[3]) : 0.0;
  const bool sound = window && argc >= 5 && std::strcmp(argv[4], "--sound") == 0;
  const bool lineOnly = argc >= 3 && std::strcmp(argv[1], "--line-only") == 0;
  const char* out = argc >= 2 ? argv[argc - 1] : nullptr;
  if ((window && winW <= 0) || (!window && (!out || (argc >= 3 && !lineOnly)))) {
    std::fprintf(stderr,
                 "usage: bv_minimal_cjk [--line-only] OUT.png\n"
                 "       bv_minimal_cjk --window WxH [SECONDS]\n");
    return 2;
  }
  std::string path;
  int index = 0;
  if (const char* env = SDL_getenv("BV_FONT"); env && *env) {
    path = env;
  } else if (FcInit()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK SC:lang=zh-cn"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "SDL does not start: %s\n", SDL_GetError());
    return 1;
  }
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), 40, index);
  if (!font) {
    std::fprintf(stderr, "no CJK font: %s\n", TTF_GetError());
    return 1;
  }
  if (window) {
    if (sound && (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
                  Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0))
      std::fprintf(stderr, "no sound: %s\n", SDL_GetError());
    const int rc = showInWindow(font, winW, winH, hold);
    if (sound) Mix_CloseAudio();
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return rc;
  }
  SDL_Surface* line =
      TTF_RenderUTF8_Blended(font, "勇者之剑 第10层", SDL_Color{255, 255, 255, 255});
  int rc = 1;
  std::string why;
  if (lineOnly) {
    rc = line && eng::writeScreenshotPng(line, out, why) ? 0 : 1;
  } else if (line) {
    // The frame a phone would show: the whole screen in the game's backdrop colour, the line in
    // its middle.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    SDL_Texture* t = r ? SDL_CreateTextureFromSurface(r, line) : nullptr;
    if (t) {
      SDL_SetRenderDrawColor(r, 26, 24, 30, 255);
      SDL_RenderClear(r);
      SDL_Rect at{(720 - line->w) / 2, (1280 - line->h) / 2, line->w, line->h};
      SDL_RenderCopy(r, t, nullptr, &at);
      SDL_RenderPresent(r);
      rc = eng::writeScreenshotPng(frame, out, why) ? 0 : 1;
      SDL_DestroyTexture(t);
    }
    if (r) SDL_DestroyRenderer(r);
    SDL_FreeSurface(frame);
  }
  if (rc != 0) std::fprintf(stderr, "no picture written: %s\n", why.c_str());
  SDL_FreeSurface(line);
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_Quit();
  return rc;
}
