/*
 * Plain value types for layout and hit testing, compared member by member; sizes are taken as
 * given, with nothing normalising a negative one.
 */
#pragma once
// Points and rectangles in the portrait reference resolution the layout is written in.

namespace eng {

inline constexpr float kRefWidth = 720.0f;
inline constexpr float kRefHeight = 1280.0f;

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  // Right and bottom edges are outside: with x 0 and w 10, 9.9 hits and 10 misses, so neighbours
  // never share a point.
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool overlaps(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  unsigned char r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace eng
