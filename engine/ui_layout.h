#pragma once
// How the layout, written for the 720x1280 reference screen, fills a phone of another shape:
// the column stays 720 points wide and its height follows the screen, each object keeps to the
// top, to the bottom, stretches with the screen or stays centred, and what matters stays clear
// of a notch and of the home indicator (the safe area). A screen wider than 9:16 (a tablet)
// keeps the 720x1280 column, centred; what spans the column's whole width (pages, bars,
// backgrounds) reaches on to the screen's sides, and what it holds stays in the column.
#include <string_view>

#include "engine/geometry.h"

namespace eng {

// The tallest layout the screen is filled to: 21:9, the tallest phones made. A taller window
// keeps bars above and below.
inline constexpr float kMaxLayoutHeight = kRefWidth * 21.0f / 9.0f;

// Which edge an object keeps to when its screen is taller than the reference screen.
enum class Anchor : unsigned char {
  Auto,     // Stretch when the object fills its parent's height, else Center
  Top,      // keeps its distance from the safe area's top (an object at the very top grows up
            // under the notch, and its contents move down out of it)
  Bottom,   // keeps its distance from the safe area's bottom (likewise at the very bottom)
  Stretch,  // keeps its distance from both edges: grows by the screen's extra height
  Center,   // stays centred in the safe area
};

// Reads a layout's "anchor" value ("top", "bottom", "stretch", "center"); false for others.
bool parseAnchor(std::string_view name, Anchor& out);

// Parts of a screen's edges the game must not put anything important under, in the units of
// the size they go with (pixels, or points).
struct Insets {
  float top = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
  float right = 0.0f;
  friend bool operator==(const Insets&, const Insets&) = default;
};

// The screen as the layout sees it, in points: the kRefWidth column, `height` tall, with the
// safe area's top and bottom insets and the screen beside the column on a wide screen.
struct ScreenSpace {
  float height = kRefHeight;
  float safeTop = 0.0f;
  float safeBottom = 0.0f;
  float sideLeft = 0.0f;   // screen left of the column
  float sideRight = 0.0f;  // and right of it
  // The reference screen itself: every object stays exactly where its layout puts it.
  bool isReference() const {
    return height == kRefHeight && safeTop == 0.0f && safeBottom == 0.0f && sideLeft == 0.0f &&
           sideRight == 0.0f;
  }
  float safeHeight() const { return height - safeTop - safeBottom; }
  friend bool operator==(const ScreenSpace&, const ScreenSpace&) = default;
};

// What a parent's placement hands its children: how much taller than its layout it was made,
// how far its top and bottom reach under the screen's insets, and how much wider it was made
// on the left and on the right.
struct LayoutSpan {
  float grow = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
  float right = 0.0f;
};
// The span of a scene root: the screen's extra height, its insets and its sides (a root's
// parent is the whole screen, whose left edge lies `sideLeft` left of the column).
inline LayoutSpan rootSpan(const ScreenSpace& s) {
  return {s.height - kRefHeight, s.safeTop, s.safeBottom, s.sideLeft, s.sideRight};
}

// Where an object laid out at `y` with height `h` in a parent of layout height `parentH`
// goes: its place and height in the parent, and the span its own children are laid out in.
struct VerticalPlace {
  float y = 0.0f;
  float h = 0.0f;
  LayoutSpan inner;
};
VerticalPlace placeVertically(Anchor anchor, float y, float h, float parentH,
                              const LayoutSpan& span);

// The same across: an object spanning its parent's whole width widens with it (`left` and
// `right` of the span it hands on); anything else keeps its place in the column.
struct HorizontalPlace {
  float x = 0.0f;
  float w = 0.0f;
  float left = 0.0f;
  float right = 0.0f;
};
HorizontalPlace placeHorizontally(float x, float w, float parentW, const LayoutSpan& span);

// The layout's place on a screen of `width` x `height` pixels with the safe-area insets `safe`
// (pixels): `scale` pixels a point, the layout's top-left corner at (offsetX, offsetY), and
// the screen in points. The 720-point column fits the safe area's width and at least 1280
// points fit its height; the layout then takes the screen's whole height, up to 21:9.
struct ScreenFit {
  float scale = 1.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  ScreenSpace space;
};
ScreenFit fitScreen(float width, float height, const Insets& safe = {});

}  // namespace eng
