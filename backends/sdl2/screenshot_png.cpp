#include "backends/sdl2/screenshot_png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef BV_SCREENSHOT_LIBPNG
#include <png.h>

#include <csetjmp>
#endif

namespace eng {

namespace {

#ifdef BV_SCREENSHOT_LIBPNG

// A picture that cannot be written is not left behind half-written (a device such as
// /dev/full is left alone).
void removePartWritten(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
}

struct PngFailure {
  char message[256] = "";
};

void onError(png_structp p, png_const_charp msg) {
  auto* f = static_cast<PngFailure*>(png_get_error_ptr(p));
  std::snprintf(f->message, sizeof f->message, "%s", msg);
  png_longjmp(p, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor: libpng reports an error by jumping back to the setjmp.
bool writeRows(std::FILE* file, SDL_Surface* s, PngFailure& failure) {
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return false;
  }
  png_init_io(p, file);
  png_set_compression_level(p, 1);
  png_set_filter(p, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(p, info, static_cast<png_uint_32>(s->w), static_cast<png_uint_32>(s->h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p, info);
  // An ARGB8888 pixel lies in memory as B, G, R, A (little endian) or A, R, G, B (big endian).
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
  png_set_swap_alpha(p);
#else
  png_set_bgr(p);
#endif
  for (int y = 0; y < s->h; ++y)
    png_write_row(p,
                  static_cast<png_const_bytep>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  return true;
}

bool writeWithLibpng(SDL_Surface* s, const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot open " + path + " for writing";
    return false;
  }
  PngFailure failure;
  bool ok = writeRows(file, s, failure);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    std::snprintf(failure.message, sizeof failure.message, "the file was not written whole");
  }
  if (!ok) {
    error = failure.message[0] ? failure.message : "the PNG writer did not start";
    removePartWritten(path);
  }
  return ok;
}

#endif  // BV_SCREENSHOT_LIBPNG

}  // namespace

bool writeScreenshotPng(SDL_Surface* s, const std::string& path, std::string& error) {
  if (!s) {
    error = "no picture";
    return false;
  }
#ifdef BV_SCREENSHOT_LIBPNG
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(s))
    return writeWithLibpng(s, path, error);
#endif
  if (IMG_SavePNG(s, path.c_str()) != 0) {
    error = IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace eng
