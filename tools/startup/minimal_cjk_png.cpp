// The yardstick of the game's start-up: the least an SDL2 + SDL2_ttf program does to show one
// line of Chinese, written to a PNG. It finds the same CJK face through fontconfig, opens
// video offscreen, renders the line and saves it. tools/startup/measure_startup.sh times the
// game against it and compares their resident memory.
//   bv_minimal_cjk OUT.png
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bv_minimal_cjk OUT.png\n");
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
  SDL_Surface* line =
      TTF_RenderUTF8_Blended(font, "勇者之剑 第10层", SDL_Color{255, 255, 255, 255});
  int rc = line && IMG_SavePNG(line, argv[1]) == 0 ? 0 : 1;
  SDL_FreeSurface(line);
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_Quit();
  return rc;
}
