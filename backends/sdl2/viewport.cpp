/*
 * Converts between the layout's points and the renderer's pixels or the window's units, for one
 * placement worked out by fit(). The two directions mirror each other: toWindow() scales and then
 * shifts, toReference() takes the shift off and then divides.
 */
#include "backends/sdl2/viewport.h"

namespace eng {

Viewport Viewport::fit(int pixelW, int pixelH, const Insets& safe) {
  Viewport v;
  // With no area the defaults stand, so scale stays 1 and the conversions keep a usable divisor.
  if (pixelW <= 0 || pixelH <= 0) return v;
  const ScreenFit f = fitScreen(static_cast<float>(pixelW), static_cast<float>(pixelH), safe);
  v.scale = f.scale;
  v.offsetX = f.offsetX;
  v.offsetY = f.offsetY;
  v.space = f.space;
  return v;
}

Viewport Viewport::fitWindow(int windowW, int windowH, int pixelW, int pixelH,
                             const Insets& safePixels) {
  Viewport v = fit(pixelW, pixelH, safePixels);
  // SDL scales both ways alike; the width says by how much.
  if (windowW > 0 && windowH > 0 && pixelW > 0)
    v.pixelsPerUnit = static_cast<float>(pixelW) / static_cast<float>(windowW);
  return v;
}

Vec2 Viewport::toReference(float pixelX, float pixelY) const {
  return {(pixelX - offsetX) / scale, (pixelY - offsetY) / scale};
}

Rect Viewport::toWindow(const Rect& r) const {
  return {offsetX + r.x * scale, offsetY + r.y * scale, r.w * scale, r.h * scale};
}

Rect Viewport::toWindowUnits(const Rect& r) const {
  // Goes through pixels first: at 2 pixels per unit, an edge at pixel 300 becomes unit 150.
  Rect p = toWindow(r);
  return {p.x / pixelsPerUnit, p.y / pixelsPerUnit, p.w / pixelsPerUnit, p.h / pixelsPerUnit};
}

}  // namespace eng
