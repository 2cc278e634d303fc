/*
 * Owns an in-memory surface and the software renderer that draws into it. When either cannot be
 * created, frame() does nothing.
 */
#include "backends/sdl2/clear_frame.h"

#include <SDL.h>

#include "engine/geometry.h"

namespace eng {

ClearPresentFrame::ClearPresentFrame()
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(kRefWidth),
                                              static_cast<int>(kRefHeight), 32,
                                              SDL_PIXELFORMAT_ARGB8888)),
      renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}

ClearPresentFrame::~ClearPresentFrame() {
  // The renderer draws into the surface, so it is destroyed first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void ClearPresentFrame::frame() {
  if (!renderer_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // SDL queues draw commands; the flush makes the clear really run inside frame().
  SDL_RenderFlush(renderer_);
}

}  // namespace eng
