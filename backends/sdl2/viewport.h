#pragma once
// Where the layout sits in a window or picture of any size: a column 720 points wide, as tall
// as the screen allows up to 21:9 (engine/ui_layout.h), centred on a wider screen. Drawing
// is in the renderer's pixels; the mouse and the finger come in window units, which a HiDPI
// window has fewer of than pixels.
#include "engine/geometry.h"
#include "engine/ui_layout.h"

namespace eng {

// The layout's placement in a window, and the mapping both ways.
struct Viewport {
  float scale = 1.0f;    // renderer pixels per point
  float offsetX = 0.0f;  // renderer pixels left of the layout
  float offsetY = 0.0f;  // renderer pixels above it
  // Renderer pixels per window unit (2 on a HiDPI window of a Retina screen, 1 elsewhere).
  float pixelsPerUnit = 1.0f;
  // The screen in points (its height and safe area), as the engine lays the scene out on it.
  ScreenSpace space;

  // The layout on a renderer of `pixelW` x `pixelH` pixels with `safe` insets in pixels.
  static Viewport fit(int pixelW, int pixelH, const Insets& safe = {});
  // The same for a window of `windowW` x `windowH` units drawn on `pixelW` x `pixelH` pixels.
  static Viewport fitWindow(int windowW, int windowH, int pixelW, int pixelH,
                            const Insets& safePixels = {});
  // Renderer pixels -> points. Points in the bars map outside the layout, where nothing can
  // be hit.
  Vec2 toReference(float pixelX, float pixelY) const;
  // Window units (the mouse, the finger) -> points.
  Vec2 fromWindow(float windowX, float windowY) const {
    return toReference(windowX * pixelsPerUnit, windowY * pixelsPerUnit);
  }
  // Points -> renderer pixels.
  Rect toWindow(const Rect& ref) const;
  // Points -> window units (where SDL wants a place on the window, as for the text input).
  Rect toWindowUnits(const Rect& ref) const;
  // The whole screen in points: the 720-point column with the screen beside it, and the
  // screen's height.
  Rect screen() const {
    return {-space.sideLeft, 0.0f, kRefWidth + space.sideLeft + space.sideRight, space.height};
  }
  bool insideReference(Vec2 ref) const {
    return ref.x >= 0 && ref.y >= 0 && ref.x < kRefWidth && ref.y < space.height;
  }
};

}  // namespace eng
