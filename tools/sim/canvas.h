#pragma once
// A small RGB canvas for the simulator's plots: filled rectangles, lines, a 3x5 bitmap font
// for digits and a few capitals, and a PNG writer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bv::sim {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgb background);

  int width() const { return w_; }
  int height() const { return h_; }
  // The colour at (x, y); outside the canvas, the background.
  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb c);
  // The rectangle [x0, x1) x [y0, y1), clipped to the canvas.
  void fill(int x0, int y0, int x1, int y1, Rgb c);
  // A one-pixel line between two points, both ends drawn.
  void line(int x0, int y0, int x1, int y1, Rgb c);
  // Text in the bitmap font with its top-left corner at (x, y), each font pixel `scale`
  // canvas pixels wide. Characters the font lacks leave a blank. Returns the width drawn.
  int text(int x, int y, std::string_view s, Rgb c, int scale = 2);
  static int textWidth(std::string_view s, int scale = 2);

  // Writes the canvas as an 8-bit RGB PNG. False when the file cannot be written.
  bool writePng(const std::string& path) const;

 private:
  int w_, h_;
  Rgb bg_;
  std::vector<uint8_t> px_;
};

}  // namespace bv::sim
