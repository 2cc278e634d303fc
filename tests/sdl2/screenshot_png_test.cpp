// The screenshot writer: pictures small and large read back pixel for pixel
// by libpng with no complaint; files whose chunks and compressed stream check out; and failed
// writes that say why and leave nothing behind.
#include "backends/sdl2/screenshot_png.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// An ARGB8888 picture with `pad` spare bytes at the end of each row. Bands of noise (alpha
// too) that deflate cannot shrink alternate with smooth shading that it can.
struct Picture {
  int w, h;
  std::vector<uint8_t> bytes;
  SDL_Surface* s = nullptr;
  Picture(int width, int height, int pad) : w(width), h(height) {
    const int pitch = 4 * w + pad;
    bytes.assign(static_cast<size_t>(pitch) * static_cast<size_t>(h), 0xEE);
    s = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = expected(x, y);
  }
  ~Picture() { SDL_FreeSurface(s); }
  uint32_t& at(int x, int y) {
    return reinterpret_cast<uint32_t*>(bytes.data() + static_cast<size_t>(y) * s->pitch)[x];
  }
  static uint32_t expected(int x, int y) {
    if ((y / 8) % 2 == 0) {
      uint32_t v = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
      v ^= v >> 15;
      return v * 2246822519u;
    }
    return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 |
           static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
  }
};

uint32_t bigEndian(const std::string& d, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3]));
}

// Walks the file's chunks checking every CRC, and inflates the image data, which checks its
// Adler-32: the whole stream must hold exactly the picture's rows.
void expectSoundFile(const std::string& path, int w, int h) {
  std::ifstream in(path, std::ios::binary);
  const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(d.size(), 8u);
  ASSERT_EQ(d.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0);
  std::string idat, types;
  size_t at = 8;
  while (at + 12 <= d.size()) {
    const uint32_t length = bigEndian(d, at);
    ASSERT_LE(at + 12 + length, d.size()) << "a chunk runs past the end";
    const std::string type = d.substr(at + 4, 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(d.data() + at + 4), length + 4);
    EXPECT_EQ(crc, bigEndian(d, at + 8 + length)) << "the CRC of " << type;
    if (type == "IDAT") idat += d.substr(at + 8, length);
    if (types.empty() || types.substr(types.size() - 4) != type) types += type;
    at += 12 + length;
  }
  EXPECT_EQ(at, d.size()) << "nothing after the last chunk";
  EXPECT_EQ(types, "IHDRIDATIEND");
  std::vector<Bytef> rows(static_cast<size_t>(h) * (1 + 4 * static_cast<size_t>(w)) + 1);
  uLongf size = static_cast<uLongf>(rows.size());
  ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                       static_cast<uLong>(idat.size())),
            Z_OK)
      << "the image data inflates whole, its Adler-32 right";
  EXPECT_EQ(size, rows.size() - 1);
}

// Decodes with libpng's own reader, which checks CRCs and the stream as well; any warning
// fails the test. Pixels come back as 0xAARRGGBB.
std::vector<uint32_t> readBack(const std::string& path, int w, int h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "libpng does not read " << path << ": " << image.message;
    return out;
  }
  EXPECT_EQ(image.width, static_cast<png_uint_32>(w));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(h));
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
  EXPECT_TRUE(ok) << image.message;
  EXPECT_EQ(image.warning_or_error, 0u) << image.message;
  png_image_free(&image);
  if (!ok || rgba.size() != 4 * static_cast<size_t>(w) * static_cast<size_t>(h)) return out;
  for (size_t i = 0; i < rgba.size(); i += 4)
    out.push_back(static_cast<uint32_t>(rgba[i + 3]) << 24 | static_cast<uint32_t>(rgba[i]) << 16 |
                  static_cast<uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2]);
  return out;
}

TEST(ScreenshotPng, EverySizeReadsBackPixelForPixel) {
  test::useOffscreenSdl();
  struct Case {
    const char* what;
    int w, h, pad;
  };
  const Case cases[] = {
      {"one pixel", 1, 1, 0},
      {"an odd width", 333, 7, 0},
      {"rows longer than their pixels", 101, 50, 12},
      {"a tall narrow picture", 64, 5000, 0},
      {"a large picture with spare bytes per row", 721, 400, 8},
      {"a full screen", 720, 1280, 0},
  };
  fs::create_directories(BV_BINARY_DIR "/shots");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture pic(c.w, c.h, c.pad);
    std::vector<uint32_t> want;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) want.push_back(Picture::expected(x, y));
    const std::string path = BV_BINARY_DIR "/shots/sizes.png";
    std::string why;
    ASSERT_TRUE(writeScreenshotPng(pic.s, path, why)) << why;
    expectSoundFile(path, c.w, c.h);
    EXPECT_TRUE(readBack(path, c.w, c.h) == want) << "the pixels read back";
    bool unchanged = true;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) unchanged = unchanged && pic.at(x, y) == want[y * c.w + x];
    EXPECT_TRUE(unchanged) << "the frame is drawn on again: writing leaves it as it was";
    fs::remove(path);
  }
}

// A disk that fills up part way through: the write fails at the file size limit, and the
// part already written is taken away again.
TEST(ScreenshotPng, AFailedWriteSaysWhyAndLeavesNoFile) {
  test::useOffscreenSdl();
  struct Case {
    const char* what;
    int w, h;
    bool fullDisk;  // else the folder is missing
  };
  const Case cases[] = {
      {"a small picture, no folder", 37, 23, false},
      {"a full screen, no folder", 720, 1280, false},
      {"a small picture, the disk full", 37, 23, true},
      {"a full screen, the disk full", 720, 1280, true},
  };
  fs::create_directories(BV_BINARY_DIR "/shots");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture pic(c.w, c.h, 0);
    const std::string path = c.fullDisk ? BV_BINARY_DIR "/shots/cut_short.png"
                                        : BV_BINARY_DIR "/shots/no/such/folder/x.png";
    std::string why;
    bool ok;
    if (c.fullDisk) {
      rlimit was{};
      getrlimit(RLIMIT_FSIZE, &was);
      auto* onTooBig = std::signal(SIGXFSZ, SIG_IGN);
      rlimit small = was;
      small.rlim_cur = 1024;  // less than either picture needs
      setrlimit(RLIMIT_FSIZE, &small);
      ok = writeScreenshotPng(pic.s, path, why);
      setrlimit(RLIMIT_FSIZE, &was);
      std::signal(SIGXFSZ, onTooBig);
    } else {
      ok = writeScreenshotPng(pic.s, path, why);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(path)) << "no part-written picture is left";
  }
}

}  // namespace
}  // namespace eng
