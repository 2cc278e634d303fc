#include "backends/sdl2/screenshot_png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#ifdef BV_SCREENSHOT_LIBPNG
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>
#endif

namespace eng {

namespace {

// A strip below this many bytes of rows costs more in starting a thread than it saves.
constexpr size_t kLeastStripBytes = 256 * 1024;
// Eight strips at most: a full screen is then written in about an eighth of its time where
// the cores are free, and more strips would only add threads waiting for a core.
constexpr int kMostStrips = 8;
#ifdef BV_SCREENSHOT_LIBPNG
// Each strip's deflate state is kept small, about 100 KiB instead of zlib's 260 KiB, so that
// eight of them at once add little to the game's memory: an 8 KiB window still reaches the row
// above across a 720-pixel screen, and the rest of a frame is flat colour repeating close by.
constexpr int kWindowBits = 13;
constexpr int kMemLevel = 7;
// Rows are packed and handed to deflate this many bytes at a time (at least one row).
constexpr size_t kBatchBytes = 16 * 1024;
#endif

size_t rowBytes(int width) {
  return 1 + 4 * static_cast<size_t>(width);  // the filter byte, then R, G, B, A
}

#ifdef BV_SCREENSHOT_LIBPNG

// A picture that cannot be written is not left behind half-written (a device such as
// /dev/full is left alone).
void removePartWritten(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
}

struct PngFailure {
  char message[256] = "";
};

void onError(png_structp p, png_const_charp msg) {
  auto* f = static_cast<PngFailure*>(png_get_error_ptr(p));
  std::snprintf(f->message, sizeof f->message, "%s", msg);
  png_longjmp(p, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor: libpng reports an error by jumping back to the setjmp.
bool writeRows(std::FILE* file, SDL_Surface* s, PngFailure& failure) {
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return false;
  }
  png_init_io(p, file);
  png_set_compression_level(p, 1);
  png_set_filter(p, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(p, info, static_cast<png_uint_32>(s->w), static_cast<png_uint_32>(s->h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p, info);
  // An ARGB8888 pixel lies in memory as B, G, R, A (little endian) or A, R, G, B (big endian).
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
  png_set_swap_alpha(p);
#else
  png_set_bgr(p);
#endif
  for (int y = 0; y < s->h; ++y)
    png_write_row(p,
                  static_cast<png_const_bytep>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  return true;
}

bool writeWithLibpng(SDL_Surface* s, const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot open " + path + " for writing";
    return false;
  }
  PngFailure failure;
  bool ok = writeRows(file, s, failure);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    std::snprintf(failure.message, sizeof failure.message, "the file was not written whole");
  }
  if (!ok) {
    error = failure.message[0] ? failure.message : "the PNG writer did not start";
    removePartWritten(path);
  }
  return ok;
}

// --- The strips writer -------------------------------------------------------------------
// Each strip is deflated on its own as raw deflate data. Every strip but the last ends in a
// sync flush, which closes its blocks on a byte boundary without ending the stream, so the
// strips laid end to end are one valid deflate stream; the last strip ends it. A strip's
// back-references never reach into the strip before it, which costs a few bytes at each seam.
// The zlib header goes in front and the Adler-32 of all rows, combined from the strips' own,
// behind. Each strip becomes one IDAT chunk, its CRC combined from the strip's own as well.

struct FreeBytes {
  void operator()(unsigned char* p) const { std::free(p); }
};

// One strip's rows, deflate state and output. Everything it needs is taken on the calling
// thread, before the helpers start: they only compute, and memory freed by earlier frames is
// used again instead of each helper thread's heap taking fresh pages. Never moved once begun:
// the deflate state points back at its z_stream.
struct Strip {
  int firstRow = 0, endRow = 0;
  z_stream z{};
  bool begun = false;
  std::unique_ptr<unsigned char, FreeBytes> batch;
  int batchRows = 0;
  // Taken with malloc and never cleared: pages deflate does not reach stay out of memory.
  std::unique_ptr<unsigned char, FreeBytes> out;
  size_t room = 0, size = 0;
  uLong adler = 1;  // Adler-32 of no bytes
  uLong crc = 0;    // CRC-32 of the compressed bytes
  size_t rawSize = 0;
  bool ok = false;

  Strip() = default;
  Strip(const Strip&) = delete;
  Strip& operator=(const Strip&) = delete;
  ~Strip() {
    if (begun) deflateEnd(&z);
  }
};

// Copies rows [first, end) as PNG rows: filter byte 0, then R, G, B, A per pixel.
void packRows(const SDL_Surface* s, int first, int end, unsigned char* to) {
  const size_t stride = rowBytes(s->w);
  for (int y = first; y < end; ++y, to += stride) {
    const auto* from =
        static_cast<const unsigned char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    to[0] = 0;
    unsigned char* px = to + 1;
    for (int x = 0; x < s->w; ++x) {
      uint32_t v;  // 0xAARRGGBB
      std::memcpy(&v, from + 4 * static_cast<size_t>(x), 4);
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
      const uint32_t rgba = v << 8 | v >> 24;
#else
      const uint32_t rgba = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
#endif
      std::memcpy(px + 4 * static_cast<size_t>(x), &rgba, 4);
    }
  }
}

bool prepareStrip(const SDL_Surface* s, Strip& strip) {
  if (deflateInit2(&strip.z, 1, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  strip.begun = true;
  const size_t stride = rowBytes(s->w);
  const int rows = strip.endRow - strip.firstRow;
  strip.rawSize = stride * static_cast<size_t>(rows);
  strip.batchRows = std::clamp(static_cast<int>(kBatchBytes / stride), 1, rows);
  strip.batch.reset(
      static_cast<unsigned char*>(std::malloc(stride * static_cast<size_t>(strip.batchRows))));
  // Room for the worst case and the flush's marker, so deflate does not run short.
  strip.room = deflateBound(&strip.z, static_cast<uLong>(strip.rawSize)) + 64;
  strip.out.reset(static_cast<unsigned char*>(std::malloc(strip.room)));
  return strip.batch && strip.out;
}

void deflateStrip(const SDL_Surface* s, Strip& strip, bool last) {
  z_stream& z = strip.z;
  const size_t stride = rowBytes(s->w);
  const int batchRows = strip.batchRows;
  size_t& room = strip.room;
  bool ok = true;
  z.next_out = strip.out.get();
  z.avail_out = static_cast<uInt>(room);
  for (int y = strip.firstRow; ok && y < strip.endRow; y += batchRows) {
    const int end = std::min(y + batchRows, strip.endRow);
    packRows(s, y, end, strip.batch.get());
    const size_t n = stride * static_cast<size_t>(end - y);
    strip.adler = adler32(strip.adler, strip.batch.get(), static_cast<uInt>(n));
    z.next_in = strip.batch.get();
    z.avail_in = static_cast<uInt>(n);
    const int flush = end < strip.endRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      if (z.avail_out == 0) {  // not expected with deflateBound's room, but never overrun
        const size_t used = room - z.avail_out;
        auto* grown = static_cast<unsigned char*>(std::realloc(strip.out.get(), room * 2));
        if (!grown) {
          ok = false;
          break;
        }
        static_cast<void>(strip.out.release());
        strip.out.reset(grown);
        z.next_out = grown + used;
        z.avail_out = static_cast<uInt>(room * 2 - used);
        room *= 2;
      }
      const int rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0) break;
    }
  }
  strip.size = room - z.avail_out;
  if (!ok) return;
  strip.crc = crc32(0, strip.out.get(), static_cast<uInt>(strip.size));
  strip.ok = true;
}

void putBigEndian(unsigned char* to, uint32_t v) {
  to[0] = static_cast<unsigned char>(v >> 24);
  to[1] = static_cast<unsigned char>(v >> 16);
  to[2] = static_cast<unsigned char>(v >> 8);
  to[3] = static_cast<unsigned char>(v);
}

// Writes one chunk whose data is `head`, `body` (of CRC `bodyCrc`) and `tail`.
bool writeChunk(std::FILE* f, const char type[4], const unsigned char* head, size_t headSize,
                const unsigned char* body, size_t bodySize, uLong bodyCrc,
                const unsigned char* tail, size_t tailSize) {
  const size_t length = headSize + bodySize + tailSize;
  if (length > 0x7FFFFFFFu) return false;
  unsigned char start[8];
  putBigEndian(start, static_cast<uint32_t>(length));
  std::memcpy(start + 4, type, 4);
  // (crc32 of no buffer starts a CRC again, so empty parts are left out.)
  uLong crc = crc32(0, start + 4, 4);
  if (headSize) crc = crc32(crc, head, static_cast<uInt>(headSize));
  if (bodySize) crc = crc32_combine(crc, bodyCrc, static_cast<z_off_t>(bodySize));
  if (tailSize) crc = crc32(crc, tail, static_cast<uInt>(tailSize));
  unsigned char end[4];
  putBigEndian(end, static_cast<uint32_t>(crc));
  return std::fwrite(start, 1, 8, f) == 8 &&
         (headSize == 0 || std::fwrite(head, 1, headSize, f) == headSize) &&
         (bodySize == 0 || std::fwrite(body, 1, bodySize, f) == bodySize) &&
         (tailSize == 0 || std::fwrite(tail, 1, tailSize, f) == tailSize) &&
         std::fwrite(end, 1, 4, f) == 4;
}

// Rows per strip: the picture's rows shared out evenly, the last strip perhaps shorter.
int rowsPerStrip(const SDL_Surface* s) {
  const int n = screenshotPngStrips(s->w, s->h);
  return (s->h + n - 1) / n;
}

// Compresses `s` in strips, one for each `rowsPerStrip` rows. False, with nothing written,
// when the strips cannot be made.
bool compressStrips(SDL_Surface* s, std::vector<Strip>& strips) {
  const int perStrip = rowsPerStrip(s);
  for (size_t i = 0; i < strips.size(); ++i) {
    strips[i].firstRow = static_cast<int>(i) * perStrip;
    strips[i].endRow = std::min(strips[i].firstRow + perStrip, s->h);
    if (!prepareStrip(s, strips[i])) return false;
  }
  // Every thread, the calling one too, takes the next strip nobody has taken yet, so on a
  // busy machine whose helpers wait for a core the calling thread simply does more of them.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < strips.size();)
      deflateStrip(s, strips[i], i + 1 == strips.size());
  };
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < strips.size(); ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those there are do the rest
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  return std::all_of(strips.begin(), strips.end(), [](const Strip& st) { return st.ok; });
}

bool writeStrips(std::FILE* f, SDL_Surface* s, const std::vector<Strip>& strips) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char header[13];
  putBigEndian(header, static_cast<uint32_t>(s->w));
  putBigEndian(header + 4, static_cast<uint32_t>(s->h));
  header[8] = 8;   // bits per channel
  header[9] = 6;   // red, green, blue and alpha
  header[10] = 0;  // deflate
  header[11] = 0;  // the one filter method
  header[12] = 0;  // not interlaced
  // The zlib header: deflate with the strips' window, the quickest level, and the check bits
  // that make the pair a multiple of 31.
  constexpr unsigned cmf = (kWindowBits - 8) << 4 | 8;
  static const unsigned char kZlibHeader[2] = {
      static_cast<unsigned char>(cmf), static_cast<unsigned char>((31 - cmf * 256 % 31) % 31)};
  uLong adler = strips[0].adler;
  for (size_t i = 1; i < strips.size(); ++i)
    adler = adler32_combine(adler, strips[i].adler, static_cast<z_off_t>(strips[i].rawSize));
  unsigned char trailer[4];
  putBigEndian(trailer, static_cast<uint32_t>(adler));
  if (std::fwrite(kSignature, 1, 8, f) != 8 ||
      !writeChunk(f, "IHDR", header, sizeof header, nullptr, 0, 0, nullptr, 0))
    return false;
  for (size_t i = 0; i < strips.size(); ++i) {
    const bool first = i == 0, last = i + 1 == strips.size();
    if (!writeChunk(f, "IDAT", kZlibHeader, first ? 2 : 0, strips[i].out.get(), strips[i].size,
                    strips[i].crc, trailer, last ? 4 : 0))
      return false;
  }
  return writeChunk(f, "IEND", nullptr, 0, nullptr, 0, 0, nullptr, 0);
}

#endif  // BV_SCREENSHOT_LIBPNG

}  // namespace

int screenshotPngStrips(int width, int height) {
  if (width <= 0 || height <= 0) return 1;
  const size_t bytes = rowBytes(width) * static_cast<size_t>(height);
  const size_t byBytes = bytes / kLeastStripBytes;
  return static_cast<int>(std::clamp<size_t>(std::min(byBytes, static_cast<size_t>(height)), 1,
                                             static_cast<size_t>(kMostStrips)));
}

bool writeScreenshotPngOneThread(SDL_Surface* s, const std::string& path, std::string& error) {
  if (!s) {
    error = "no picture";
    return false;
  }
#ifdef BV_SCREENSHOT_LIBPNG
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(s))
    return writeWithLibpng(s, path, error);
#endif
  if (IMG_SavePNG(s, path.c_str()) != 0) {
    error = IMG_GetError();
    return false;
  }
  return true;
}

bool writeScreenshotPng(SDL_Surface* s, const std::string& path, std::string& error) {
#ifdef BV_SCREENSHOT_LIBPNG
  if (s && s->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(s) && s->w > 0 &&
      s->h > 0) {
    const int perStrip = rowsPerStrip(s);
    std::vector<Strip> strips(static_cast<size_t>((s->h + perStrip - 1) / perStrip));
    // Out of memory or threads for the strips: the single-threaded writer still has a go.
    if (!compressStrips(s, strips)) return writeWithLibpng(s, path, error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      error = "cannot open " + path + " for writing";
      return false;
    }
    bool ok = writeStrips(file, s, strips);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
      error = "the file was not written whole";
      removePartWritten(path);
    }
    return ok;
  }
#endif
  return writeScreenshotPngOneThread(s, path, error);
}

}  // namespace eng
