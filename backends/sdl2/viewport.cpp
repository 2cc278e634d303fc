/*
 * Computes the letterbox placement of the reference screen and converts points and rectangles with
 * it.
 */
#include "backends/sdl2/viewport.h"

#include <algorithm>

namespace eng {

Viewport Viewport::fit(int windowW, int windowH) {
  Viewport v;
  // An empty window keeps scale 1, so toReference does not divide by zero.
  if (windowW <= 0 || windowH <= 0) return v;
  float w = static_cast<float>(windowW);
  float h = static_cast<float>(windowH);
  // The tighter side decides: 1000x1280 gives min(1.39, 1) = 1 and bars of 140 left and right.
  v.scale = std::min(w / kRefWidth, h / kRefHeight);
  v.offsetX = (w - kRefWidth * v.scale) * 0.5f;
  v.offsetY = (h - kRefHeight * v.scale) * 0.5f;
  return v;
}

Vec2 Viewport::toReference(float windowX, float windowY) const {
  return {(windowX - offsetX) / scale, (windowY - offsetY) / scale};
}

Rect Viewport::toWindow(const Rect& r) const {
  return {offsetX + r.x * scale, offsetY + r.y * scale, r.w * scale, r.h * scale};
}

}  // namespace eng
