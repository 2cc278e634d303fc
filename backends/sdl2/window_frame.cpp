/*
 * Draws a window's frame and decides how it reaches the screen. present() first settles what the
 * renderer can do, then readies the kept texture, lets the scene draw, and last skips, sends the
 * changed parts or presents the whole.
 */
#include "backends/sdl2/window_frame.h"

#include <vector>

#include "backends/sdl2/scene_renderer.h"

namespace eng {

void WindowFrame::preferNativeSurfaceForSoftware() {
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

void WindowFrame::release() {
  if (kept_) SDL_DestroyTexture(kept_);
  kept_ = nullptr;
  // Forgetting the renderer makes the next present() examine it again and redraw everything.
  checked_ = nullptr;
}

bool WindowFrame::present(SDL_Window* window, SDL_Renderer* renderer, SceneRenderer& scene,
                          const Engine& engine, const Viewport& vp, bool whole) {
  if (checked_ != renderer) {
    release();
    checked_ = renderer;
    SDL_RendererInfo info{};
    software_ =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    scene.keepFrameBetweenDraws(software_ || SDL_RenderTargetSupported(renderer) == SDL_TRUE);
    whole = true;
  }
  if (!software_ && SDL_RenderTargetSupported(renderer) == SDL_TRUE) {
    int w = 0, h = 0;
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (kept_ && (keptW_ != w || keptH_ != h)) {
      SDL_DestroyTexture(kept_);
      kept_ = nullptr;
    }
    if (!kept_) {
      // If this fails, kept_ stays null: the scene is drawn straight to the window, and the next
      // frame tries again with a full redraw.
      kept_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      keptW_ = w;
      keptH_ = h;
      whole = true;
    }
  }
  if (whole) scene.redrawAll();
  if (kept_) SDL_SetRenderTarget(renderer, kept_);
  scene.draw(engine, vp);
  if (kept_) {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, kept_, nullptr, nullptr);
  }
  const std::vector<SDL_Rect>& parts = scene.lastRedrawn();
  if (!whole && parts.empty()) return false;
  if (software_ && !whole) {
    // Batched drawing has to reach the surface before its rectangles are sent; if sending fails,
    // the full present below takes over.
    SDL_RenderFlush(renderer);
    if (SDL_UpdateWindowSurfaceRects(window, parts.data(), static_cast<int>(parts.size())) == 0)
      return true;
  }
  SDL_RenderPresent(renderer);
  return true;
}

}  // namespace eng
