#include "engine/ui_layout.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Layout rectangles are whole points; half a point decides whether one touches an edge.
constexpr float kEdge = 0.5f;

}  // namespace

bool parseAnchor(std::string_view name, Anchor& out) {
  if (name == "top") {
    out = Anchor::Top;
  } else if (name == "bottom") {
    out = Anchor::Bottom;
  } else if (name == "stretch") {
    out = Anchor::Stretch;
  } else if (name == "center") {
    out = Anchor::Center;
  } else {
    return false;
  }
  return true;
}

VerticalPlace placeVertically(Anchor anchor, float y, float h, float parentH,
                              const LayoutSpan& span) {
  const bool atTop = y <= kEdge;
  const bool atBottom = y + h >= parentH - kEdge;
  if (anchor == Anchor::Auto) anchor = atTop && atBottom ? Anchor::Stretch : Anchor::Center;
  switch (anchor) {
    case Anchor::Stretch:
      return {y,
              h + span.grow,
              {span.grow, std::max(0.0f, span.top - y),
               std::max(0.0f, span.bottom - (parentH - y - h))}};
    case Anchor::Top:
      // A bar at the very top reaches up under the notch; what it holds moves down out of it.
      if (atTop) return {y, h + span.top, {span.top, span.top, 0.0f}};
      return {y + span.top, h, {}};
    case Anchor::Bottom:
      if (atBottom)
        return {y + span.grow - span.bottom, h + span.bottom, {span.bottom, 0.0f, span.bottom}};
      return {y + span.grow - span.bottom, h, {}};
    case Anchor::Center:
    case Anchor::Auto:
      break;
  }
  return {y + (span.grow + span.top - span.bottom) * 0.5f, h, {}};
}

HorizontalPlace placeHorizontally(float x, float w, float parentW, const LayoutSpan& span) {
  if (x <= kEdge && x + w >= parentW - kEdge)
    return {x, w + span.left + span.right, span.left, span.right};
  return {x + span.left, w, 0.0f, 0.0f};
}

ScreenFit fitScreen(float width, float height, const Insets& safe) {
  ScreenFit f;
  if (width <= 0.0f || height <= 0.0f) return f;
  const float safeW = std::max(1.0f, width - safe.left - safe.right);
  const float safeH = std::max(1.0f, height - safe.top - safe.bottom);
  f.scale = std::min(safeW / kRefWidth, safeH / kRefHeight);
  f.offsetX = safe.left + (safeW - kRefWidth * f.scale) * 0.5f;
  // The layout covers the whole height up to 21:9; a taller screen keeps bars, and the layout
  // sits in the middle of the safe area there, inside the screen.
  const float covered = std::min(height, kMaxLayoutHeight * f.scale);
  f.offsetY = std::clamp(safe.top + (safeH - covered) * 0.5f, 0.0f, height - covered);
  // A screen of the reference shape gives exactly the reference height, not a rounding of it.
  const float points = covered / f.scale;
  f.space.height = std::abs(points - kRefHeight) < 0.01f ? kRefHeight : points;
  f.space.safeTop = std::max(0.0f, safe.top - f.offsetY) / f.scale;
  f.space.safeBottom = std::max(0.0f, f.offsetY + covered - (height - safe.bottom)) / f.scale;
  f.space.sideLeft = f.offsetX / f.scale;
  f.space.sideRight = std::max(0.0f, width - f.offsetX - kRefWidth * f.scale) / f.scale;
  // Rounding leaves no sliver of a side on a screen exactly as wide as the column.
  if (f.space.sideLeft < 0.01f) f.space.sideLeft = 0.0f;
  if (f.space.sideRight < 0.01f) f.space.sideRight = 0.0f;
  return f;
}

}  // namespace eng
