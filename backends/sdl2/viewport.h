#pragma once
// Where the portrait reference screen sits inside a window of any size: scaled to fit,
// centred, with bars on the two free sides.
#include "engine/geometry.h"

namespace eng {

// The letterboxed placement of the reference screen in a window, and the mapping both ways.
struct Viewport {
  float scale = 1.0f;
  float offsetX = 0.0f;  // window pixels left of the reference screen
  float offsetY = 0.0f;  // window pixels above it

  static Viewport fit(int windowW, int windowH);
  // Window pixels -> reference coordinates. Points in the bars map outside 0..720 x 0..1280,
  // where nothing can be hit.
  Vec2 toReference(float windowX, float windowY) const;
  Rect toWindow(const Rect& ref) const;
  bool insideReference(Vec2 ref) const {
    return ref.x >= 0 && ref.y >= 0 && ref.x < kRefWidth && ref.y < kRefHeight;
  }
};

}  // namespace eng
