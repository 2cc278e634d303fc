/*
 * Draws into a row-major buffer of three bytes per pixel and hands that buffer to stb to be
 * written as a PNG. Text is drawn as filled squares, and fills and lines both end in set, which
 * drops points outside the canvas, so callers may pass coordinates that run over the edge. The
 * size is fixed at construction, and the index arithmetic relies on the buffer matching it.
 */
#include "tools/sim/canvas.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>

namespace bv::sim {

namespace {

// 3x5 glyphs, one row per entry, the high bit of the three on the left.
struct Glyph {
  char c;
  uint8_t rows[5];
};
// The A reads 2, 5, 7, 5, 5, which is 010, 101, 111, 101, 101 from top to bottom. B, J, Q, X and Z
// have no glyph.
constexpr Glyph kFont[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {'-', {0, 0, 7, 0, 0}},
    {'%', {5, 1, 2, 4, 5}}, {'A', {2, 5, 7, 5, 5}}, {'C', {7, 4, 4, 4, 7}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {7, 4, 5, 5, 7}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}},
    {'N', {6, 5, 5, 5, 5}}, {'O', {7, 5, 5, 5, 7}}, {'P', {7, 5, 7, 4, 4}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {7, 4, 7, 1, 7}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'/', {1, 1, 2, 4, 4}}, {' ', {0, 0, 0, 0, 0}},
};

// Small letters share the glyphs of the capitals. Null means the font lacks the character.
const Glyph* glyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

// A width or height below 1 becomes 1, so the buffer is never empty.
Canvas::Canvas(int width, int height, Rgb background)
    : w_(std::max(width, 1)), h_(std::max(height, 1)), bg_(background) {
  px_.resize(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 3);
  for (size_t i = 0; i < px_.size(); i += 3) {
    px_[i] = bg_.r;
    px_[i + 1] = bg_.g;
    px_[i + 2] = bg_.b;
  }
}

Rgb Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return bg_;
  // On a canvas 10 wide, (2, 1) starts at byte (1 * 10 + 2) * 3 = 36. Widening before multiplying
  // keeps large sizes from overflowing int.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3;
  return {px_[i], px_[i + 1], px_[i + 2]};
}

void Canvas::set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3;
  px_[i] = c.r;
  px_[i + 1] = c.g;
  px_[i + 2] = c.b;
}

void Canvas::fill(int x0, int y0, int x1, int y1, Rgb c) {
  // Clipping first keeps the loops short for huge rectangles. An empty or reversed one draws
  // nothing.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w_);
  y1 = std::min(y1, h_);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) set(x, y, c);
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgb c) {
  // Bresenham's walk, which covers every quadrant with integers alone.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  // dy is kept negative, so err balances both axes in one sum. From (0, 0) to (2, 1) err starts at
  // 2 - 1 = 1, and the walk sets (0, 0), (1, 1) and (2, 1).
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Taken once per step, so both tests judge the same error; when both pass, the step is
    // diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

int Canvas::textWidth(std::string_view s, int scale) {
  // Each character takes three columns and a gap, less the gap after the last: two characters at
  // scale 2 give 2 * 4 * 2 - 2 = 14.
  return s.empty() ? 0 : static_cast<int>(s.size()) * 4 * scale - scale;
}

int Canvas::text(int x, int y, std::string_view s, Rgb c, int scale) {
  int cx = x;
  for (char ch : s) {
    if (const Glyph* g = glyph(ch)) {
      // 4 >> col tests the bits 4, 2 and 1, so column 0 is the leftmost.
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (g->rows[row] & (4 >> col))
            fill(cx + col * scale, y + row * scale, cx + (col + 1) * scale, y + (row + 1) * scale,
                 c);
    }
    // Moves on even without a glyph, which keeps the drawing in step with textWidth. Both count
    // bytes, so a multi-byte UTF-8 character leaves several blanks.
    cx += 4 * scale;
  }
  return textWidth(s, scale);
}

bool Canvas::writePng(const std::string& path) const {
  return stbi_write_png(path.c_str(), w_, h_, 3, px_.data(), w_ * 3) != 0;
}

}  // namespace bv::sim
