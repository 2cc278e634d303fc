/*
 * Moves pictures between files, SDL surfaces and plain RGBA buffers. Both readers, for SVG text
 * and for picture files, pass their surface through fromSurface, which converts it and copies the
 * pixels out; writePng goes the other way, wrapping the caller's buffer in a surface. Surfaces are
 * freed before returning, and failures come back as text.
 */
#include "backends/sdl2/image_files.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "backends/sdl2/sdl_files.h"

namespace eng {

namespace {

// Copies any surface into straight RGBA bytes.
std::string fromSurface(SDL_Surface* s, RgbaImage& out) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return std::string("picture does not convert: ") + SDL_GetError();
  out.w = rgba->w;
  out.h = rgba->h;
  out.px.assign(static_cast<size_t>(out.w) * out.h * 4, 0);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be larger than its width times four.
  for (int y = 0; y < out.h; ++y)
    std::memcpy(out.at(0, y), static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(out.w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return {};
}

}  // namespace

std::string rasterizeSvg(const std::string& svg, int w, int h, RgbaImage& out) {
  if (w <= 0 || h <= 0) return "picture size must be positive";
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return std::string("no reader for the drawing: ") + SDL_GetError();
  SDL_Surface* drawn = IMG_LoadSizedSVG_RW(rw, w, h);
  // The SVG loader leaves the reader open, so it is closed here, whether or not the drawing
  // rendered.
  SDL_RWclose(rw);
  if (!drawn) return std::string("the drawing does not render: ") + IMG_GetError();
  RgbaImage fitted;
  std::string err = fromSurface(drawn, fitted);
  SDL_FreeSurface(drawn);
  if (!err.empty()) return err;
  // The renderer keeps the drawing's aspect; centre it on a canvas of exactly w x h.
  out.w = w;
  out.h = h;
  out.px.assign(static_cast<size_t>(w) * h * 4, 0);
  // A 2:1 drawing asked for at 100x100 comes out 100x50, so ox is 0 and oy 25; the rows above and
  // below stay transparent.
  int ox = (w - fitted.w) / 2, oy = (h - fitted.h) / 2;
  for (int y = 0; y < fitted.h; ++y)
    for (int x = 0; x < fitted.w; ++x) {
      int tx = x + ox, ty = y + oy;
      if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
      std::memcpy(out.at(tx, ty), fitted.at(x, y), 4);
    }
  return {};
}

std::string writePng(const std::string& path, const RgbaImage& img) {
  // The byte count must match the size, since SDL reads the buffer by width, height and pitch
  // alone.
  if (img.w <= 0 || img.h <= 0 || img.px.size() != static_cast<size_t>(img.w) * img.h * 4)
    return "picture for " + path + " is empty";
  // The surface borrows the pixels without copying them, so img must outlive it; freeing the
  // surface leaves them alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.px.data()), img.w,
                                                      img.h, 32, img.w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return std::string("no surface for ") + path + ": " + SDL_GetError();
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return "cannot write " + path + ": " + IMG_GetError();
  return {};
}

std::string readPicture(const std::string& path, RgbaImage& out) {
  SDL_Surface* s = IMG_Load_RW(openFile(path), 1);
  if (!s) return "cannot read " + path + ": " + IMG_GetError();
  std::string err = fromSurface(s, out);
  SDL_FreeSurface(s);
  return err;
}

}  // namespace eng
