#pragma once
// Picture files for tools that make art: an SVG drawn at a given size, PNG files written and
// read back, all as plain RGBA pixels so the callers need no SDL of their own.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom.
struct RgbaImage {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> px;  // w * h * 4 bytes

  uint8_t* at(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Draws an SVG document so that it fits w x h (aspect kept, centred). Returns an error text,
// empty on success.
std::string rasterizeSvg(const std::string& svg, int w, int h, RgbaImage& out);
// Writes a PNG file (the folder must exist). Returns an error text, empty on success.
std::string writePng(const std::string& path, const RgbaImage& img);
// Reads any picture file SDL_image knows into RGBA. Returns an error text, empty on success.
std::string readPicture(const std::string& path, RgbaImage& out);

}  // namespace eng
