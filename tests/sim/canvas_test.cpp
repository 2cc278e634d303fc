// The simulator's canvas: clipped fills, lines of every direction, the bitmap font, and a PNG
// that reads back with its size and colours.
#include "tools/sim/canvas.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>

namespace bv::sim {
namespace {

const Rgb kBg{10, 20, 30}, kRed{200, 0, 0}, kBlue{0, 0, 250};

TEST(SimCanvas, FillsClipToTheCanvasAndLinesReachBothEnds) {
  Canvas c(8, 6, kBg);
  c.fill(-3, -3, 2, 2, kRed);
  EXPECT_EQ(c.at(0, 0), kRed);
  EXPECT_EQ(c.at(1, 1), kRed);
  EXPECT_EQ(c.at(2, 1), kBg);
  EXPECT_EQ(c.at(1, 2), kBg);
  EXPECT_EQ(c.at(-1, 0), kBg);  // outside reads as the background

  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{0, 5, 7, 5}, {7, 0, 0, 5}, {3, 5, 3, 0}, {0, 0, 7, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0 << " to " << k.x1 << "," << k.y1);
    Canvas l(8, 6, kBg);
    l.line(k.x0, k.y0, k.x1, k.y1, kBlue);
    EXPECT_EQ(l.at(k.x0, k.y0), kBlue);
    EXPECT_EQ(l.at(k.x1, k.y1), kBlue);
    // A line touches exactly one pixel per step of its longer axis.
    int n = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) n += l.at(x, y) == kBlue;
    EXPECT_EQ(n, std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0)) + 1);
  }
}

TEST(SimCanvas, DigitsAreDrawnFromTheirGlyphs) {
  Canvas c(16, 8, kBg);
  EXPECT_EQ(c.text(0, 0, "10", kRed, 1), Canvas::textWidth("10", 1));
  EXPECT_EQ(Canvas::textWidth("10", 1), 7);
  // "1": the stem in the middle column, the foot across; "0": a ring with a hollow middle.
  EXPECT_EQ(c.at(1, 0), kRed);
  EXPECT_EQ(c.at(0, 0), kBg);
  EXPECT_EQ(c.at(0, 4), kRed);
  EXPECT_EQ(c.at(4, 2), kRed);
  EXPECT_EQ(c.at(5, 2), kBg);
  EXPECT_EQ(c.at(6, 2), kRed);
  EXPECT_EQ(c.at(3, 2), kBg);  // the gap between characters
}

TEST(SimCanvas, ThePngReadsBackWithItsSizeAndColours) {
  Canvas c(5, 3, kBg);
  c.set(0, 0, kRed);
  c.set(4, 2, kBlue);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("bv-sim-canvas-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(c.writePng(path.string()));
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.string().c_str(), &w, &h, &n, 3);
  std::filesystem::remove(path);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  auto pixel = [&](int x, int y) {
    const unsigned char* p = px + (y * w + x) * 3;
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(0, 0), kRed);
  EXPECT_EQ(pixel(4, 2), kBlue);
  EXPECT_EQ(pixel(2, 1), kBg);
  stbi_image_free(px);
  EXPECT_FALSE(c.writePng("/nonexistent-folder/x.png"));
}

}  // namespace
}  // namespace bv::sim
