#pragma once
// The yardstick of the drawing benchmarks: a frame that only clears a 720x1280 software
// renderer and presents it.
struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

class ClearPresentFrame {
 public:
  ClearPresentFrame();
  ~ClearPresentFrame();
  ClearPresentFrame(const ClearPresentFrame&) = delete;
  ClearPresentFrame& operator=(const ClearPresentFrame&) = delete;
  void frame();

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

}  // namespace eng
