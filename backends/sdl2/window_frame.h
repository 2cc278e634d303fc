#pragma once
// The frame a window shows, kept from one frame to the next so that a frame redraws only what
// changed since the last and presents nothing when nothing did. The software renderer draws
// on the window's own surface, which keeps its pixels, and only the parts redrawn are sent to
// the screen; any other renderer may hand back another buffer at each present, so there the
// scene is drawn on a texture of its own that is kept, and copied whole to the window.
#include <SDL.h>

namespace eng {

class Engine;
class SceneRenderer;
struct Viewport;

class WindowFrame {
 public:
  WindowFrame() = default;
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;
  ~WindowFrame() { release(); }

  // Draws the scene on the kept frame, redrawing only what changed (`whole`: everything, as
  // after the window was uncovered or resized), and presents it. False when nothing on the
  // frame changed, so nothing was presented.
  bool present(SDL_Window* window, SDL_Renderer* renderer, SceneRenderer& scene,
               const Engine& engine, const Viewport& vp, bool whole);
  // Lets go of the kept texture; called before its renderer goes.
  void release();

  // Before the software renderer is made for a window: its frame goes to the screen through
  // the window system's own shared pixels rather than a GL texture (unless the environment
  // says otherwise). The renderer already draws every pixel on the CPU; a GL texture then
  // costs a whole upload a frame, and where GL is itself drawn in software it costs more
  // than the drawing.
  static void preferNativeSurfaceForSoftware();

 private:
  SDL_Renderer* checked_ = nullptr;  // the renderer the choice below was made for
  bool software_ = false;
  SDL_Texture* kept_ = nullptr;
  int keptW_ = 0, keptH_ = 0;
};

}  // namespace eng
