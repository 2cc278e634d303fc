#include "backends/sdl2/scene_renderer.h"

#include <SDL_image.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>
#include <utility>

#include "backends/sdl2/placeholder.h"
#include "backends/sdl2/sdl_files.h"
#include "engine/ui.h"

namespace eng {

namespace {

Color parseHex(const std::string& s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
    throw std::runtime_error("colour \"" + s + "\" is not #rrggbb[aa]");
  auto hex = [&](size_t i) {
    return static_cast<unsigned char>(std::stoi(s.substr(i, 2), nullptr, 16));
  };
  Color c{hex(1), hex(3), hex(5), 255};
  if (s.size() == 9) c.a = hex(7);
  return c;
}

unsigned char mul(unsigned char a, unsigned char b) {
  return static_cast<unsigned char>((a * b + 127) / 255);
}
unsigned char mulf(unsigned char a, float k) {
  return static_cast<unsigned char>(std::clamp(a * k + 0.5f, 0.0f, 255.0f));
}

// The object's drawn rectangle in reference units and its opacity: its own and its
// ancestors' animator offsets, scales (about each one's centre) and fades applied.
struct Placed {
  Rect rect;
  float alpha = 1.0f;
  float scale = 1.0f;
};
Placed place(const Object& o) {
  Placed p{o.worldRect()};
  for (const Object* a = &o; a; a = a->parent()) {
    if (a->animScale != 1.0f || a->animOffset.x != 0.0f || a->animOffset.y != 0.0f) {
      Vec2 c = a->worldRect().center();
      float s = a->animScale;
      p.rect = {c.x + (p.rect.x - c.x) * s + a->animOffset.x,
                c.y + (p.rect.y - c.y) * s + a->animOffset.y, p.rect.w * s, p.rect.h * s};
      p.scale *= s;
    }
    p.alpha *= a->animAlpha;
  }
  return p;
}

SDL_FRect toF(const Rect& r) {
  return {r.x, r.y, r.w, r.h};
}

// Whether the renderer copies `src` to `dst` without scaling (it truncates the sizes).
bool unscaled(const SDL_FRect& dst, int srcW, int srcH) {
  return static_cast<int>(dst.w) == srcW && static_cast<int>(dst.h) == srcH;
}

}  // namespace

// ---- MaterialTable

std::string MaterialTable::load(const std::string& path, const FileSource& files) {
  std::string text;
  if (!files.read(path, text)) return "no material table at " + path;
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    for (auto& [name, v] : j.items()) {
      Material m;
      m.gray = v.value("gray", false);
      if (v.contains("tint")) m.tint = parseHex(v["tint"].get<std::string>());
      table_[name] = m;
    }
  } catch (const std::exception& e) {
    return path + ": " + e.what();
  }
  return {};
}

const Material* MaterialTable::find(const std::string& name) const {
  auto it = table_.find(name);
  return it == table_.end() ? nullptr : &it->second;
}

// ---- grey copies

namespace {

// Maps every pixel of an ARGB8888 surface through `f`; a run of one colour (the flat insides
// of panels) is mapped once.
template <class F>
void mapPixels(SDL_Surface* s, F f) {
  // The stand-ins' own surfaces need no lock, so making them calls nothing of SDL's.
  const bool lock = SDL_MUSTLOCK(s);
  if (lock) SDL_LockSurface(s);
  uint32_t in = 0, out = f(0u);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if (row[x] != in) {
        in = row[x];
        out = f(in);
      }
      row[x] = out;
    }
  }
  if (lock) SDL_UnlockSurface(s);
}

}  // namespace

void grayOut(SDL_Surface* s) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  mapPixels(s, [](uint32_t p) {
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    uint32_t l = (r * 77 + g * 150 + b * 29) >> 8;
    l = l * 200 / 255;  // a little darker than the lit picture
    return (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
  });
}

void tintSurface(SDL_Surface* s, Color t) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  if (t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255) return;
  mapPixels(s, [t](uint32_t p) {
    // The same rounding as the renderer's modulation, so a baked tint looks the same.
    uint32_t a = (p >> 24) * t.a / 255, r = ((p >> 16) & 0xFF) * t.r / 255,
             g = ((p >> 8) & 0xFF) * t.g / 255, b = (p & 0xFF) * t.b / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
  });
}

int opaqueCorner(const SDL_Surface* s) {
  return opaqueCorner(s, {}, s ? s->h : 0);
}

int opaqueCorner(const SDL_Surface* s, const PlaceholderRows& rows, int wholeH) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || s->w <= 0 || s->h <= 0) return -1;
  const bool kept = rows.tile > 0;
  const int w = s->w, h = kept ? wholeH : s->h;
  const int limit = std::min(w, h) / 4;
  int k = 0;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    // A kept middle row stands for every middle row, the one halfway down among them.
    const bool middle = kept && y >= rows.margin && y < rows.margin + rows.tile;
    const int wy = kept ? rows.wholeRow(y, h) : y;
    const int dy = std::min(wy + 1, h - wy);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) == 0xFF) continue;
      if (middle) return -1;
      const int need = std::max(std::min(x + 1, w - x), dy);
      if (need > limit) return -1;
      k = std::max(k, need);
    }
  }
  return k;
}

SDL_Rect opaqueCore(const SDL_Surface* s) {
  return opaqueCore(s, {}, s ? s->h : 0);
}

SDL_Rect opaqueCore(const SDL_Surface* s, const PlaceholderRows& rows, int wholeH) {
  SDL_Rect none{0, 0, 0, 0};
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || s->w <= 0 || s->h <= 0) return none;
  auto row = [s](int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
  };
  auto solid = [](uint32_t p) { return (p >> 24) == 0xFF; };
  const bool kept = rows.tile > 0;
  // The whole picture's middle row is one of the kept middle rows.
  const int cx = s->w / 2, cy = kept ? rows.margin : s->h / 2;
  const uint32_t* mid = row(cy);
  if (!solid(mid[cx])) return none;
  int x0 = cx, x1 = cx;
  while (x0 > 0 && solid(mid[x0 - 1])) --x0;
  while (x1 + 1 < s->w && solid(mid[x1 + 1])) ++x1;
  auto rowSolid = [&](int y) {
    const uint32_t* r = row(y);
    for (int x = x0; x <= x1; ++x)
      if (!solid(r[x])) return false;
    return true;
  };
  int y0 = cy, y1 = cy;
  while (y0 > 0 && rowSolid(y0 - 1)) --y0;
  while (y1 + 1 < s->h && rowSolid(y1 + 1)) ++y1;
  // Rows kept below the middle ones stand that much lower in the whole picture.
  if (kept) y1 += wholeH - rows.keptHeight();
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

SDL_Texture* uploadPicture(SDL_Renderer* r, SDL_Surface* s, bool readable) {
  // SDL's software copy of a rectangle whose rows start and end on 16-byte boundaries takes a
  // path with streaming stores that bypass the cache, several times slower than blending the
  // same pixels. A picture whose rows are a multiple of 16 bytes gets one column more, a copy
  // of its last one (never drawn: every copy names its source rectangle; a filtered stretch
  // that reaches it sees the picture's own edge), so its copies take the plain path.
  const bool pad = s->w % 4 == 0;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(s)) {
    // Straight into the texture, the spare column too, without a padded copy in between.
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                          readable ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                          s->w + (pad ? 1 : 0), s->h);
    if (!t) return nullptr;
    const SDL_Rect whole{0, 0, s->w, s->h}, beyond{s->w, 0, 1, s->h};
    if (SDL_UpdateTexture(t, &whole, s->pixels, s->pitch) != 0 ||
        (pad &&
         SDL_UpdateTexture(t, &beyond, static_cast<const uint8_t*>(s->pixels) + (s->w - 1) * 4,
                           s->pitch) != 0)) {
      SDL_DestroyTexture(t);
      return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }
  SDL_Surface* padded = nullptr;
  if (pad) {
    padded = SDL_CreateRGBSurfaceWithFormat(0, s->w + 1, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (padded) {
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(s, nullptr, padded, nullptr);
      SDL_Rect edge{s->w - 1, 0, 1, s->h}, beyond{s->w, 0, 1, s->h};
      SDL_BlitSurface(s, &edge, padded, &beyond);
    }
  }
  SDL_Surface* from = padded ? padded : s;
  SDL_Texture* t = nullptr;
  if (readable) {
    t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, from->w,
                          from->h);
    if (t && SDL_UpdateTexture(t, nullptr, from->pixels, from->pitch) != 0) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
  }
  if (!t) t = SDL_CreateTextureFromSurface(r, from);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(padded);
  return t;
}

SDL_Texture* lockedPicture(SDL_Renderer* r, int w, int h, const PlaceholderRows& rows,
                           SDL_Surface*& pixels, bool& spare) {
  w = std::max(w, 4);
  h = rows.tile > 0 ? rows.keptHeight() : std::max(h, 4);
  spare = w % 4 == 0;  // as uploadPicture pads it
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     w + (spare ? 1 : 0), h);
  if (!t) return nullptr;
  void* at = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &at, &pitch) == 0) {
    pixels = SDL_CreateRGBSurfaceWithFormatFrom(at, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (pixels) return t;
    SDL_UnlockTexture(t);
  }
  SDL_DestroyTexture(t);
  return nullptr;
}

#if defined(__SSE2__)
bool blendsLikeTheRenderer() {
  return true;
}

namespace {

// The renderer's blend of one pixel.
uint32_t blendOne(uint32_t p, uint32_t q) {
  const uint32_t a = p >> 24;
  if (a == 0) return q;
  if (a == 0xFF) return p;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((((p >> shift) & 0xFF) * a >> 8) + (((q >> shift) & 0xFF) * (255 - a) >> 8)) << shift;
  return out | (((a * 255 >> 8) + ((q >> 24) * (255 - a) >> 8)) << 24);
}

// Blue and red, and green and alpha, each pair in the two 16-bit halves of a pixel's lane: the
// product of a channel and a weight fits 16 bits. The colours are weighed by the source's alpha
// and its alpha by 255, the destination by the complement of the source's alpha. A clear source
// pixel leaves the destination, an opaque one replaces it.

// Four pixels at a time; returns how many it blended.
int blend4(uint32_t* dst, const uint32_t* src, int n) {
  const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi32(0x00FF00FF),
                fullA = _mm_set1_epi32(0x00FF0000),
                alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i sa = _mm_srli_epi32(s, 24), clear = _mm_cmpeq_epi32(sa, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i aa = _mm_or_si128(sa, _mm_slli_epi32(sa, 16));
    const __m128i inv = _mm_xor_si128(aa, low), wag = _mm_or_si128(sa, fullA);
    const __m128i rb =
        _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(s, low), aa), 8),
                      _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(d, low), inv), 8));
    const __m128i ag = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 8), wag), 8),
                                     _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), inv), 8));
    const __m128i mixed = _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
    const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask);
    __m128i out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, mixed));
    out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
  return i;
}

}  // namespace

void blendRow(uint32_t* dst, const uint32_t* src, int n) {
  int i = blend4(dst, src, n);
  for (; i < n; ++i) dst[i] = blendOne(src[i], dst[i]);
}
#else
// Elsewhere the renderer blends with other roundings: copies stay with it.
bool blendsLikeTheRenderer() {
  return false;
}
void blendRow(uint32_t*, const uint32_t*, int) {}
#endif

// ---- SceneRenderer

// The stand-ins of one pass, and the small pool of threads that draws them: started as the
// first passes need them, up to the threads allowed, kept from one pass to the next and
// stopped with the renderer. Each stand-in is drawn on its own surface and calls nothing of
// SDL's (the caller goes on with SDL meanwhile): its label is blended a row at a time the way
// SDL's blit blends it, or, where this build cannot, left to the caller.
struct SceneRenderer::StandInBatch {
  std::mutex m;
  std::condition_variable more;      // a stand-in to draw, or the pool is stopping
  std::condition_variable finished;  // a stand-in is drawn
  std::deque<StandIn> jobs;          // its elements stay where they are while more come
  size_t taken = 0, done = 0;
  bool quit = false;
  std::vector<std::thread> helpers;

  ~StandInBatch() { stop(); }

  // The next stand-in waiting to be drawn; null when none is (and, for a helper that waits,
  // when the pool stops).
  StandIn* take(bool wait) {
    std::unique_lock<std::mutex> lock(m);
    if (wait) more.wait(lock, [this] { return taken < jobs.size() || quit; });
    return taken < jobs.size() ? &jobs[taken++] : nullptr;
  }
  void drawn() {
    {
      std::lock_guard<std::mutex> lock(m);
      ++done;
    }
    finished.notify_all();
  }
  void help() {
    while (StandIn* s = take(true)) {
      draw(*s);
      drawn();
    }
  }
  // The caller draws what is left waiting, then waits for the helpers' last ones.
  void close() {
    while (StandIn* s = take(false)) {
      draw(*s);
      drawn();
    }
    std::unique_lock<std::mutex> lock(m);
    finished.wait(lock, [this] { return done == jobs.size(); });
  }
  // Ready for the next pass.
  void reset() {
    std::lock_guard<std::mutex> lock(m);
    jobs.clear();
    taken = done = 0;
  }
  void stop() {
    close();
    {
      std::lock_guard<std::mutex> lock(m);
      quit = true;
    }
    more.notify_all();
    for (std::thread& t : helpers) t.join();
    helpers.clear();
    {
      std::lock_guard<std::mutex> lock(m);
      quit = false;
    }
    for (StandIn& s : jobs) {
      SDL_FreeSurface(s.surf);
      if (s.tex) SDL_DestroyTexture(s.tex);
    }
    reset();
  }

  static void draw(StandIn& s) {
    try {
      drawPlaceholder(s.path, s.w, s.h, s.rows, s.surf);
      if (!blendsLikeTheRenderer() || !writePlaceholderLabel(s.surf, s.label, &blendRow)) {
        s.state = StandIn::State::Drawn;
        return;
      }
      finish(s);
    } catch (...) {
      s.state = StandIn::State::Failed;  // out of memory: shown as nothing
    }
  }
  // Grey, tint and the opaque parts, once the label is on.
  static void finish(StandIn& s) {
    if (s.gray) grayOut(s.surf);
    tintSurface(s.surf, s.tint);
    const int wholeH = s.rows.tile > 0 ? s.h : s.surf->h;
    s.opaqueCorner = opaqueCorner(s.surf, s.rows, wholeH);
    s.core = opaqueCore(s.surf, s.rows, wholeH);
    if (s.spare)
      for (int y = 0; y < s.surf->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.surf->pixels) +
                                                static_cast<ptrdiff_t>(y) * s.surf->pitch);
        row[s.surf->w] = row[s.surf->w - 1];
      }
    s.state = StandIn::State::Made;
  }
};

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontSet& fonts, const MaterialTable& materials,
                             std::string assetsDir, Log& log, std::string artDir,
                             const FileSource& files)
    : r_(renderer),
      fonts_(fonts),
      materials_(materials),
      assetsDir_(std::move(assetsDir)),
      log_(log),
      pictures_({assetsDir_, std::move(artDir)}, files),
      standIns_(std::make_unique<StandInBatch>()),
      standInThreads_(std::clamp(std::thread::hardware_concurrency(), 1u, kStandInThreads)) {}

SceneRenderer::~SceneRenderer() {
  dropCaches();
}

void SceneRenderer::dropCaches() {
  standIns_->stop();
  for (auto& [k, s] : sprites_)
    if (s.tex) SDL_DestroyTexture(s.tex);
  for (auto& [k, t] : texts_)
    if (t.tex) SDL_DestroyTexture(t.tex);
  sprites_.clear();
  texts_.clear();
  pictures_.forget();
  prevValid_ = false;  // what is on the output was drawn with textures now gone
}

namespace {

// The cache's key of a picture: its file (or, for a stand-in, its path), grey and tint.
std::string spriteKey(const std::string& fileOrPath, bool gray, Color tint) {
  std::string key = fileOrPath + (gray ? "|gray" : "");
  if (tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "|#%02x%02x%02x%02x", tint.r, tint.g, tint.b, tint.a);
    key += hex;
  }
  return key;
}

}  // namespace

const SceneRenderer::SpriteTex& SceneRenderer::sprite(const std::string& path, bool gray,
                                                      Color tint, int pxW, int pxH) {
  std::string file = pictures_.find(path, std::max(pxW, pxH));
  bool exists = !file.empty();
  std::string key = spriteKey(exists ? file : path, gray, tint);
  auto it = sprites_.find(key);
  if (it != sprites_.end()) {  // a picture from the assets or the art folder
    it->second.lastUsed = pass_;
    return it->second;
  }
  bool square = placeholderIsSquare(classifyPlaceholder(path).kind);
  // As large as the largest phone screens: a background stretched down a tall screen.
  int standW = std::clamp(pxW, 8, 4096), standH = std::clamp(pxH, 8, 4096);
  if (square) standW = standH = std::min(standW, standH);
  if (!exists) {
    // Stand-ins are made at the size they are shown at: corners stay round, and the copy
    // needs no scaling.
    // Appended piece by piece: GCC 12 reports a false overflow for "literal" + std::string.
    key += '|';
    key += std::to_string(standW);
    key += 'x';
    key += std::to_string(standH);
    it = sprites_.find(key);
    if (it != sprites_.end()) {
      it->second.lastUsed = pass_;
      return it->second;
    }
  }
  SpriteTex st;
  st.id = ++nextId_;
  st.lastUsed = pass_;
  if (exists && loadPicture(file, gray, tint, standH, st)) return sprites_[key] = st;
  return standIn(path, key, gray, tint, square, standW, standH, st);
}

bool SceneRenderer::loadPicture(const std::string& file, bool gray, Color tint, int standH,
                                SpriteTex& st) {
  SDL_Surface* surf = nullptr;
  if (SDL_Surface* raw = IMG_Load_RW(openFile(file), 1)) {
    surf = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
  } else {
    log_.warning("picture " + file + " does not load: " + IMG_GetError());
  }
  if (!surf) return false;
  if (gray) grayOut(surf);
  tintSurface(surf, tint);
  st.w = surf->w;
  st.h = st.rows.tile > 0 ? standH : surf->h;
  st.bytes = static_cast<size_t>(surf->w) * static_cast<size_t>(surf->h) * 4;
  st.opaqueCorner = opaqueCorner(surf, st.rows, st.h);
  st.core = opaqueCore(surf, st.rows, st.h);
  st.tex = uploadPicture(r_, surf, target_ != nullptr);
  SDL_FreeSurface(surf);
  return true;
}

const SceneRenderer::SpriteTex& SceneRenderer::standIn(const std::string& path,
                                                       const std::string& key, bool gray,
                                                       Color tint, bool square, int standW,
                                                       int standH, SpriteTex st) {
  // A stand-in: its size is known now (all that placing it needs); its pixels are drawn on a
  // helper thread while the pass goes on, and its texture is made before the pass draws.
  st.placeholder = true;
  st.square = square;
  st.rows = placeholderRows(path, standW, standH);
  StandIn job;
  job.path = path;
  job.w = standW;
  job.h = standH;
  job.rows = st.rows;
  job.gray = gray;
  job.tint = tint;
  // The number on a square stand-in keeps its share of the picture at any size.
  int numberPx = square ? std::max(8, (26 * standW + 64) / 128) : 20;
  job.label = placeholderLabel(path, fonts_.at(numberPx), st.rows);
  if (target_) job.tex = lockedPicture(r_, standW, standH, st.rows, job.surf, job.spare);
  if (!job.tex) job.surf = newPlaceholderSurface(standW, standH, st.rows);
  if (job.surf) {
    st.w = job.surf->w;
    st.h = st.rows.tile > 0 ? standH : job.surf->h;
    st.bytes = static_cast<size_t>(job.surf->w) * static_cast<size_t>(job.surf->h) * 4;
  }
  SpriteTex& kept = sprites_[key] = st;
  if (job.surf) {
    job.st = &kept;
    queueStandIn(std::move(job));
  }
  return kept;
}

void SceneRenderer::queueStandIn(StandIn job) {
  StandInBatch& b = *standIns_;
  size_t queued = 0;
  {
    std::lock_guard<std::mutex> lock(b.m);
    b.jobs.push_back(std::move(job));
    queued = b.jobs.size() - b.taken;
  }
  b.more.notify_one();
  // A stand-in alone in its pass is drawn by the caller; from the second on, the pool grows
  // by a helper for each one waiting, up to the threads allowed, and keeps them.
  if (b.jobs.size() >= 2 && queued > 0 && b.helpers.size() + 1 < standInThreads_) {
    try {
      b.helpers.emplace_back([&b] { b.help(); });
    } catch (const std::exception&) {
      // No more threads to be had: those there are and the caller share the work.
    }
  }
}

void SceneRenderer::makeStandIns() {
  StandInBatch& b = *standIns_;
  if (b.jobs.empty()) return;
  b.close();
  for (StandIn& s : b.jobs) {
    if (s.state == StandIn::State::Drawn) {
      writePlaceholderLabel(s.surf, s.label);
      StandInBatch::finish(s);
    }
    SpriteTex& st = *s.st;
    if (s.state == StandIn::State::Made) {
      st.opaqueCorner = s.opaqueCorner;
      st.core = s.core;
      if (s.tex) {
        SDL_UnlockTexture(s.tex);
        SDL_SetTextureBlendMode(s.tex, SDL_BLENDMODE_BLEND);
        st.tex = std::exchange(s.tex, nullptr);
      } else {
        st.tex = uploadPicture(r_, s.surf, target_ != nullptr);
      }
    } else {
      st.w = st.h = 0;
      st.bytes = 0;
    }
    if (s.tex) SDL_DestroyTexture(s.tex);
    SDL_FreeSurface(s.surf);
  }
  b.reset();
}

const SceneRenderer::SpriteTex& SceneRenderer::solid(Color c, int pxW, int pxH) {
  int w = std::clamp(pxW, 1, 4096), h = std::clamp(pxH, 1, 4096);
  char key[48];
  std::snprintf(key, sizeof key, "#%02x%02x%02x%02x|%dx%d", c.r, c.g, c.b, c.a, w, h);
  auto it = sprites_.find(key);
  if (it != sprites_.end()) {
    it->second.lastUsed = pass_;
    return it->second;
  }
  SpriteTex st;
  st.id = ++nextId_;
  st.lastUsed = pass_;
  st.placeholder = true;  // made at the size it is shown
  if (SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_FillRect(surf, nullptr, SDL_MapRGBA(surf->format, c.r, c.g, c.b, c.a));
    st.w = w;
    st.h = h;
    st.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    st.opaqueCorner = c.a == 255 ? 0 : -1;
    st.core = c.a == 255 ? SDL_Rect{0, 0, w, h} : SDL_Rect{0, 0, 0, 0};
    st.tex = uploadPicture(r_, surf, target_ != nullptr);
    SDL_FreeSurface(surf);
  }
  return sprites_[key] = st;
}

namespace {

// Lets go of the cached pictures or texts `drop` picks, textures and all.
template <typename Cache, typename Pick>
void dropTextures(Cache& cache, Pick drop) {
  std::erase_if(cache, [&](const auto& entry) {
    if (!drop(entry.second)) return false;
    if (entry.second.tex) SDL_DestroyTexture(entry.second.tex);
    return true;
  });
}

}  // namespace

void SceneRenderer::dropUnshownLarge() {
  // A big picture (a screen's background, a long text) of a screen that is hidden holds
  // hundreds of kilobytes for nothing; it is made again when its screen shows again.
  dropTextures(sprites_, [this](const SpriteTex& t) {
    return t.lastUsed != pass_ && t.bytes >= kLargeTextureBytes;
  });
  dropTextures(texts_, [this](const TextTex& t) {
    return t.lastUsed != pass_ && t.bytes() >= kLargeTextureBytes;
  });
}

size_t SceneRenderer::cachedBytes() const {
  size_t n = 0;
  for (const auto& [k, s] : sprites_) n += s.bytes;
  for (const auto& [k, t] : texts_) n += t.bytes();
  return n;
}

void SceneRenderer::evictSprites() {
  // Stand-ins made for a size no longer shown (a resized window) and tints no longer used go
  // once the cache grows.
  if (sprites_.size() < 512) return;
  dropTextures(sprites_, [this](const SpriteTex& t) { return pass_ - t.lastUsed > 600; });
}

namespace {

uint32_t packColor(Color c) {
  return (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a;
}

// One line of glyphs; with a rim, the glyphs sit inside a copy drawn with the font's outline.
SDL_Surface* renderLine(TTF_Font* font, const std::string& line, Color c, int rimPx, Color rim) {
  SDL_Color col{c.r, c.g, c.b, 255};
  if (rimPx <= 0) return TTF_RenderUTF8_Blended(font, line.c_str(), col);
  TTF_SetFontOutline(font, rimPx);
  SDL_Surface* back =
      TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{rim.r, rim.g, rim.b, 255});
  TTF_SetFontOutline(font, 0);
  SDL_Surface* front = TTF_RenderUTF8_Blended(font, line.c_str(), col);
  if (back && front) {
    SDL_SetSurfaceBlendMode(front, SDL_BLENDMODE_BLEND);
    SDL_Rect at{rimPx, rimPx, front->w, front->h};
    SDL_BlitSurface(front, nullptr, back, &at);
  }
  if (front) SDL_FreeSurface(front);
  return back;
}

}  // namespace

const SceneRenderer::TextTex& SceneRenderer::text(const std::string& s, int px, Color c, int wrapPx,
                                                  Align a, int rimPx, Color rim) {
  TextKey key{s, px, packColor(c), wrapPx, static_cast<int>(a), rimPx, packColor(rim)};
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.lastUsed = pass_;
    return it->second;
  }
  TextTex tt;
  tt.id = ++nextId_;
  tt.lastUsed = pass_;
  TTF_Font* font = fonts_.at(px);
  if (font) {
    std::vector<std::string> lines = fonts_.wrap(font, s, wrapPx);
    int skip = TTF_FontLineSkip(font) + 2 * rimPx;
    tt.lineHeight = skip;
    std::vector<SDL_Surface*> rendered;
    int w = 1;
    for (auto& line : lines) {
      SDL_Surface* ls = line.empty() ? nullptr : renderLine(font, line, c, rimPx, rim);
      rendered.push_back(ls);
      if (ls) w = std::max(w, ls->w);
    }
    int h = std::max(1, skip * static_cast<int>(lines.size()));
    SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (all) {
      SDL_FillRect(all, nullptr, 0);
      for (size_t i = 0; i < rendered.size(); ++i) {
        int lw = rendered[i] ? rendered[i]->w : 0;
        int x = a == Align::Left ? 0 : a == Align::Right ? w - lw : (w - lw) / 2;
        int y = static_cast<int>(i) * skip;
        if (rendered[i]) {
          SDL_SetSurfaceBlendMode(rendered[i], SDL_BLENDMODE_NONE);
          SDL_Rect at{x, y, rendered[i]->w, rendered[i]->h};
          SDL_BlitSurface(rendered[i], nullptr, all, &at);
        }
        if (i + 1 == rendered.size()) {
          tt.lastLineWidth = x + lw;
          tt.lastLineTop = y;
        }
      }
      tt.w = w;
      tt.h = h;
      tt.tex = uploadPicture(r_, all, target_ != nullptr);
      SDL_FreeSurface(all);
    }
    for (SDL_Surface* ls : rendered) SDL_FreeSurface(ls);
  }
  return texts_[key] = tt;
}

void SceneRenderer::evictTexts() {
  // Texts not drawn for a while go once the cache grows (counters, floating numbers).
  if (texts_.size() < 384) return;
  dropTextures(texts_, [this](const TextTex& t) { return pass_ - t.lastUsed > 60; });
}

SceneRenderer::ImageLook SceneRenderer::look(Object& o, const Image& img, const SDL_FRect& r,
                                             float alpha, float scale) {
  ImageLook l;
  Color c = img.color();
  const Material* mat = img.material().empty() ? nullptr : materials_.find(img.material());
  if (mat) c = {mul(c.r, mat->tint.r), mul(c.g, mat->tint.g), mul(c.b, mat->tint.b), c.a};
  if (auto* b = o.get<Button>(); b && (b->pressed() || b->held())) l.pressed = true;
  l.c = c;
  l.a = mulf(c.a, alpha);
  l.fade = mulf(255, alpha);
  l.dst = r;
  if (l.a == 0) return l;
  // Pictures are made at the object's own size; a scale animation stretches that picture
  // instead of making one per frame.
  float s = scale > 0.0f ? scale : 1.0f;
  int w = static_cast<int>(r.w / s + 0.5f), h = static_cast<int>(r.h / s + 0.5f);
  l.st = img.sprite().empty() ? &solid(c, w, h) : &sprite(img.sprite(), mat && mat->gray, c, w, h);
  const SpriteTex& st = *l.st;
  float fill = img.fillAmount();
  l.src = {0, 0, st.w, st.h};
  bool ownSize = st.placeholder ||
                 (st.w == static_cast<int>(r.w + 0.5f) && st.h == static_cast<int>(r.h + 0.5f));
  if (ownSize && s == 1.0f) {
    // Shown at its own size: whole pixels (as the renderer would truncate them), no scaling.
    SDL_FRect at{std::floor(r.x), std::floor(r.y), static_cast<float>(st.w),
                 static_cast<float>(st.h)};
    if (st.square && fill >= 1.0f)
      at = {std::floor(r.x + (r.w - static_cast<float>(st.w)) / 2),
            std::floor(r.y + (r.h - static_cast<float>(st.h)) / 2), at.w, at.h};
    if (fill < 1.0f) {
      // Bars fill from the left.
      l.src.w = static_cast<int>(static_cast<float>(st.w) * fill + 0.5f);
      at.w = static_cast<float>(l.src.w);
    }
    l.dst = at;
    l.oneToOne = true;
  } else if (fill < 1.0f) {
    l.src.w = static_cast<int>(static_cast<float>(st.w) * fill + 0.5f);
    l.dst = {r.x, r.y, r.w * fill, r.h};
  } else if (st.square) {
    // Square stand-ins keep their shape inside any rectangle.
    float side = std::min(r.w, r.h);
    l.dst = {r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side};
  }
  return l;
}

void SceneRenderer::drawDirectlyOn(SDL_Surface* target) {
  SDL_Surface* t =
      target && target->format->format == SDL_PIXELFORMAT_ARGB8888 && blendsLikeTheRenderer()
          ? target
          : nullptr;
  if (t == target_) return;
  // The pictures made so far cannot be read back: they are made again.
  dropCaches();
  target_ = t;
  prevValid_ = false;
}

void SceneRenderer::setClip(const SDL_Rect* clip) {
  clipped_ = clip != nullptr;
  if (clip) clip_ = *clip;
  SDL_RenderSetClipRect(r_, clip);
}

bool SceneRenderer::copyDirect(SDL_Texture* tex, const SDL_Rect& part, float x, float y,
                               bool blend) {
  if (!target_) return false;
  // Where the renderer would put it: it truncates the position.
  const int dx = static_cast<int>(x), dy = static_cast<int>(y);
  SDL_Rect bounds{0, 0, target_->w, target_->h};
  if (clipped_ && !SDL_IntersectRect(&bounds, &clip_, &bounds)) return true;
  SDL_Rect to{dx, dy, part.w, part.h}, seen;
  if (!SDL_IntersectRect(&to, &bounds, &seen)) return true;
  // What the renderer still has to draw goes first.
  SDL_RenderFlush(r_);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
  const auto* from = static_cast<const uint8_t*>(pixels) + (part.y + seen.y - dy) * pitch +
                     (part.x + seen.x - dx) * 4;
  auto* onto = static_cast<uint8_t*>(target_->pixels) + seen.y * target_->pitch + seen.x * 4;
  for (int row = 0; row < seen.h; ++row, from += pitch, onto += target_->pitch) {
    if (blend)
      blendRow(reinterpret_cast<uint32_t*>(onto), reinterpret_cast<const uint32_t*>(from), seen.w);
    else
      std::memcpy(onto, from, static_cast<size_t>(seen.w) * 4);
  }
  SDL_UnlockTexture(tex);
  return true;
}

void SceneRenderer::drawImage(const Image& img, const ImageLook& l) {
  if (l.a == 0 || !l.st || !l.st->tex || l.src.w <= 0) return;
  const SpriteTex& st = *l.st;
  // The steady colour is in the texture; only the short-lived press and fades modulate.
  unsigned char press = l.pressed ? 204 : 255;
  const bool plain = press == 255 && l.fade == 255;
  SDL_SetTextureColorMod(st.tex, press, press, press);
  SDL_SetTextureAlphaMod(st.tex, l.fade);
  auto copy = [&](SDL_Rect part, SDL_BlendMode mode) {
    if (part.w <= 0 || part.h <= 0) return;
    SDL_FRect at{l.dst.x + static_cast<float>(part.x), l.dst.y + static_cast<float>(part.y),
                 static_cast<float>(part.w), static_cast<float>(part.h)};
    copyPicture(st, part, at, mode, plain);
  };
  const SDL_Rect& core = st.core;
  if (l.fade == 255 && l.oneToOne && core.w > 0 && img.fillAmount() >= 1.0f) {
    // The opaque core is copied, only the rim around it is blended.
    copy(core, SDL_BLENDMODE_NONE);
    // Above and below a core as wide as the picture, a picture opaque but for its round
    // corners blends only the corners.
    const int k = st.opaqueCorner, below = st.h - core.y - core.h;
    const bool corners =
        k > 0 && core.x == 0 && core.w == st.w && 2 * k < st.w && core.y <= k && below <= k;
    for (SDL_Rect band :
         {SDL_Rect{0, 0, st.w, core.y}, SDL_Rect{0, core.y + core.h, st.w, below}}) {
      if (!corners) {
        copy(band, SDL_BLENDMODE_BLEND);
        continue;
      }
      copy({0, band.y, k, band.h}, SDL_BLENDMODE_BLEND);
      copy({k, band.y, st.w - 2 * k, band.h}, SDL_BLENDMODE_NONE);
      copy({st.w - k, band.y, k, band.h}, SDL_BLENDMODE_BLEND);
    }
    copy({0, core.y, core.x, core.h}, SDL_BLENDMODE_BLEND);
    copy({core.x + core.w, core.y, st.w - core.x - core.w, core.h}, SDL_BLENDMODE_BLEND);
    return;
  }
  bool opaque = l.fade == 255 && core.w == st.w && core.h == st.h;
  copyPicture(st, l.src, l.dst, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, plain);
}

void SceneRenderer::copyPicture(const SpriteTex& st, const SDL_Rect& src, const SDL_FRect& dst,
                                SDL_BlendMode mode, bool plain) {
  const bool blend = mode == SDL_BLENDMODE_BLEND;
  auto one = [&](const SDL_Rect& part, const SDL_FRect& at) {
    if (plain && unscaled(at, part.w, part.h) && copyDirect(st.tex, part, at.x, at.y, blend))
      return;
    SDL_SetTextureBlendMode(st.tex, mode);
    SDL_RenderCopyF(r_, st.tex, &part, &at);
  };
  const PlaceholderRows& k = st.rows;
  if (k.tile == 0) {
    one(src, dst);
    return;
  }
  // A panel kept short: its rows piece by piece, the middle ones repeated. Each piece lands on
  // whole output rows, so stretched pieces meet without gaps.
  SDL_Rect clip{0, 0, 0, 0};
  const bool clipped = SDL_RenderIsClipEnabled(r_) == SDL_TRUE;
  if (clipped) SDL_RenderGetClipRect(r_, &clip);
  const float sy = src.h > 0 ? dst.h / static_cast<float>(src.h) : 1.0f;
  auto outRow = [&](int y) {
    float at = dst.y + static_cast<float>(y - src.y) * sy;
    return sy == 1.0f ? at : std::floor(at);
  };
  const int end = src.y + src.h, middleEnd = st.h - k.margin;
  for (int y = src.y; y < end;) {
    int from, len;
    if (y < k.margin) {
      from = y;
      len = std::min(end, k.margin) - y;
    } else if (y < middleEnd) {
      from = k.margin;
      len = std::min({end, middleEnd, y + k.tile}) - y;
    } else {
      from = y - (st.h - k.keptHeight());
      len = end - y;
    }
    const float top = outRow(y), bottom = outRow(y + len);
    y += len;
    if (clipped &&
        (bottom <= static_cast<float>(clip.y) || top >= static_cast<float>(clip.y + clip.h)))
      continue;
    one({src.x, from, src.w, len}, {dst.x, top, dst.w, bottom - top});
  }
}

SceneRenderer::TextLook SceneRenderer::textLook(Object& o, const Text& t, const SDL_FRect& r,
                                                float alpha, float scale, const Viewport& vp) {
  // The glyphs are drawn at the base screen size and stretched by the animators' scale, so
  // a popping number does not make a texture per frame.
  TextLook l;
  float base = vp.scale;
  int px = std::max(4, static_cast<int>(static_cast<float>(t.shownSize()) * base + 0.5f));
  int wrapPx = t.singleLine() ? 0 : std::max(1, static_cast<int>(r.w / scale + 0.5f));
  const TextInput* editing = nullptr;
  if (Object* p = o.parent())
    if (auto* in = p->get<TextInput>(); in && in->editing() && o.name() == "Text") editing = in;
  bool showsText = !t.text().empty() && !(editing && editing->text().empty());
  const TextTex* tt = nullptr;
  float x = r.x, y = r.y + r.h / 2, w = 0, h = 0;
  if (showsText) {
    const int rimPx = t.outline > 0 ? std::max(1, static_cast<int>(t.outline * base + 0.5f)) : 0;
    tt = &text(t.linesPerPage > 0 ? t.pageText() : t.shownText(), px, t.color, wrapPx, t.align,
               rimPx, t.outlineColor);
    w = static_cast<float>(tt->w) * scale;
    h = static_cast<float>(tt->h) * scale;
    x = t.align == Align::Left    ? r.x
        : t.align == Align::Right ? r.x + r.w - w
                                  : r.x + (r.w - w) / 2;
    // A paged block reads from its top; other texts sit in the middle of their rectangle.
    y = t.linesPerPage > 0 ? r.y : r.y + (r.h - h) / 2;
    if (tt->tex) {
      l.tt = tt;
      l.a = mulf(t.color.a, alpha);
      l.dst = {x, y, w, h};
    }
  }
  if (editing) {
    // The caret sits after the last character typed.
    float lineH = static_cast<float>(t.size) * base * 1.2f * scale;
    float cx = t.align == Align::Left ? r.x : t.align == Align::Right ? r.x + r.w : r.x + r.w / 2;
    float cy = r.y + (r.h - lineH) / 2;
    if (tt && showsText) {
      cx = x + static_cast<float>(tt->lastLineWidth) * scale + 1;
      cy = y + static_cast<float>(tt->lastLineTop) * scale;
      lineH = static_cast<float>(tt->lineHeight) * scale;
    }
    l.caret = true;
    l.caretColor = {t.color.r, t.color.g, t.color.b, mulf(255, alpha)};
    l.caretAt = {cx, cy + lineH * 0.1f, std::max(2.0f, base * 3), lineH * 0.8f};
  }
  return l;
}

void SceneRenderer::drawText(const TextLook& l) {
  if (l.tt && l.a > 0) {
    const SDL_Rect whole{0, 0, l.tt->w, l.tt->h};
    const bool direct = l.a == 255 && unscaled(l.dst, l.tt->w, l.tt->h) &&
                        copyDirect(l.tt->tex, whole, l.dst.x, l.dst.y, true);
    if (!direct) {
      SDL_SetTextureAlphaMod(l.tt->tex, l.a);
      SDL_RenderCopyF(r_, l.tt->tex, &whole, &l.dst);
    }
  }
  if (l.caret) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, l.caretColor.r, l.caretColor.g, l.caretColor.b, l.caretColor.a);
    SDL_RenderFillRectF(r_, &l.caretAt);
  }
}

void SceneRenderer::drawOne(const Drawn& d) {
  if (d.img) drawImage(*d.img, d.look);
  if (d.txt) drawText(d.text);
}

bool SceneRenderer::coversScreen(const Drawn& d, const SDL_FRect& screen,
                                 std::vector<SDL_Rect>& holes) {
  holes.clear();
  if (!d.img || d.img->fillAmount() < 1.0f) return false;
  if (d.r.x > screen.x || d.r.y > screen.y || d.r.x + d.r.w < screen.x + screen.w ||
      d.r.y + d.r.h < screen.y + screen.h)
    return false;
  const ImageLook& l = d.look;
  if (l.a != 255 || l.fade != 255) return false;
  if (!l.st || !l.st->tex || l.st->square || l.st->opaqueCorner < 0) return false;
  const SDL_FRect& at = l.dst;
  if (at.x > screen.x || at.y > screen.y || at.x + at.w < screen.x + screen.w ||
      at.y + at.h < screen.y + screen.h)
    return false;
  int k = l.st->opaqueCorner;
  if (k == 0) return true;
  // A stretched picture's corners grow with it, and filtering reaches one pixel further.
  float stretch = std::max(at.w / static_cast<float>(l.st->w), at.h / static_cast<float>(l.st->h));
  int side = stretch == 1.0f ? k : static_cast<int>(std::ceil(static_cast<float>(k) * stretch)) + 1;
  SDL_Rect out{static_cast<int>(screen.x), static_cast<int>(screen.y),
               static_cast<int>(screen.w + 0.5f), static_cast<int>(screen.h + 0.5f)};
  int x0 = static_cast<int>(std::floor(at.x)), y0 = static_cast<int>(std::floor(at.y));
  int x1 = static_cast<int>(std::ceil(at.x + at.w)), y1 = static_cast<int>(std::ceil(at.y + at.h));
  for (SDL_Rect corner :
       {SDL_Rect{x0, y0, side, side}, SDL_Rect{x1 - side, y0, side, side},
        SDL_Rect{x0, y1 - side, side, side}, SDL_Rect{x1 - side, y1 - side, side, side}}) {
    SDL_Rect hole;
    if (SDL_IntersectRect(&corner, &out, &hole)) holes.push_back(hole);
  }
  return true;
}

SDL_Rect SceneRenderer::opaqueOnOutput(const Drawn& d) {
  const ImageLook& l = d.look;
  if (!d.img || !l.st || !l.st->tex || l.a != 255 || l.fade != 255 || !l.oneToOne ||
      d.img->fillAmount() < 1.0f || l.st->core.w <= 0)
    return {0, 0, 0, 0};
  return {static_cast<int>(l.dst.x) + l.st->core.x, static_cast<int>(l.dst.y) + l.st->core.y,
          l.st->core.w, l.st->core.h};
}

namespace {

// The output pixels a rectangle drawn at `f` may touch, with a pixel to spare each way for
// the renderer's rounding.
SDL_Rect touched(const SDL_FRect& f) {
  if (f.w <= 0.0f || f.h <= 0.0f) return {0, 0, 0, 0};
  int x0 = static_cast<int>(std::floor(f.x)) - 1, y0 = static_cast<int>(std::floor(f.y)) - 1;
  int x1 = static_cast<int>(std::ceil(f.x + f.w)) + 1,
      y1 = static_cast<int>(std::ceil(f.y + f.h)) + 1;
  return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

size_t mix(size_t h, uint64_t v) {
  return h ^ (std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
uint64_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
size_t mix(size_t h, const SDL_FRect& r) {
  return mix(mix(h, bits(r.x) << 32 | bits(r.y)), bits(r.w) << 32 | bits(r.h));
}
bool same(const SDL_FRect& a, const SDL_FRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool same(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

bool SceneRenderer::Mark::operator==(const Mark& o) const {
  return image == o.image && text == o.text && same(dst, o.dst) && same(textDst, o.textDst) &&
         same(caretAt, o.caretAt) && same(src, o.src) && caretColor == o.caretColor &&
         fill == o.fill && press == o.press && fade == o.fade && textAlpha == o.textAlpha &&
         caret == o.caret && same(box, o.box);
}

size_t SceneRenderer::Mark::hash() const {
  size_t h = mix(mix(0, image), text);
  h = mix(mix(h, dst), textDst);
  h = mix(h, uint64_t(uint32_t(src.x)) << 32 | uint32_t(src.y));
  h = mix(h, uint64_t(uint32_t(src.w)) << 32 | uint32_t(src.h));
  h = mix(h, uint64_t(press) << 24 | uint64_t(fade) << 16 | uint64_t(textAlpha) << 8 | caret);
  return mix(mix(h, bits(fill)), caretColor);
}

SceneRenderer::Mark SceneRenderer::mark(const Drawn& d) {
  Mark m;
  const ImageLook& l = d.look;
  if (d.img && l.a > 0 && l.st && l.st->tex && l.src.w > 0) {
    m.image = l.st->id;
    m.dst = l.dst;
    m.src = l.src;
    m.fill = d.img->fillAmount();
    m.press = l.pressed ? 1 : 0;
    m.fade = l.fade;
  }
  const TextLook& t = d.text;
  if (t.tt && t.a > 0) {
    m.text = t.tt->id;
    m.textDst = t.dst;
    m.textAlpha = t.a;
  }
  if (t.caret) {
    m.caret = true;
    m.caretAt = t.caretAt;
    m.caretColor = packColor(t.caretColor);
  }
  m.box = d.box;
  return m;
}

void SceneRenderer::keepFrameBetweenDraws(bool keep) {
  keepFrame_ = keep;
  prevValid_ = false;
}

void SceneRenderer::findDamage(const SDL_Rect& out) {
  damage_.clear();
  std::vector<Mark> marks;
  marks.reserve(drawn_.size());
  for (const Drawn& d : drawn_)
    if (d.box.w > 0) marks.push_back(mark(d));
  const bool whole = !keepFrame_ || !prevValid_ || !same(out, prevOut_) ||
                     vp_.scale != prevVp_.scale || vp_.offsetX != prevVp_.offsetX ||
                     vp_.offsetY != prevVp_.offsetY;
  if (whole) {
    damage_.push_back(out);
    prev_ = std::move(marks);
    return;
  }
  auto add = [&](const SDL_Rect& r) {
    SDL_Rect part;
    if (!SDL_IntersectRect(&r, &out, &part)) return;
    // The areas stay disjoint, so nothing is blended twice: overlapping ones become one.
    for (size_t i = 0; i < damage_.size();) {
      if (SDL_HasIntersection(&damage_[i], &part)) {
        part = unite(part, damage_[i]);
        damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    damage_.push_back(part);
  };
  // What is drawn the same, in the same order, as last time keeps its pixels; the rest is
  // redrawn where it was and where it is now.
  std::unordered_map<size_t, std::vector<size_t>> byLook;
  for (size_t i = 0; i < prev_.size(); ++i) byLook[prev_[i].hash()].push_back(i);
  std::vector<char> kept(prev_.size(), 0);
  size_t after = 0;  // old marks before this one can no longer be matched
  for (const Mark& m : marks) {
    bool found = false;
    if (auto it = byLook.find(m.hash()); it != byLook.end())
      for (auto k = std::lower_bound(it->second.begin(), it->second.end(), after);
           k != it->second.end(); ++k)
        if (prev_[*k] == m) {
          kept[*k] = 1;
          after = *k + 1;
          found = true;
          break;
        }
    if (!found) add(m.box);
  }
  for (size_t i = 0; i < prev_.size(); ++i)
    if (!kept[i]) add(prev_[i].box);
  // A stretched copy drawn in part may sample its picture differently from a whole one, so
  // an area that cuts one grows to hold all of it.
  for (bool grew = true; grew && !damage_.empty();) {
    grew = false;
    for (const Drawn& d : drawn_) {
      SDL_Rect box;
      if (d.exact || !SDL_IntersectRect(&d.box, &out, &box)) continue;
      for (const SDL_Rect& area : damage_) {
        SDL_Rect inside;
        if (SDL_IntersectRect(&box, &area, &inside) && !same(inside, box)) {
          add(box);
          grew = true;
          break;
        }
      }
      if (grew) break;
    }
  }
  prev_ = std::move(marks);
}

SceneRenderer::Shown SceneRenderer::shownParts(size_t i) const {
  const Drawn& d = drawn_[i];
  const SDL_Rect box{
      static_cast<int>(std::floor(d.look.dst.x)), static_cast<int>(std::floor(d.look.dst.y)),
      static_cast<int>(std::ceil(d.look.dst.w)) + 1, static_cast<int>(std::ceil(d.look.dst.h)) + 1};
  Shown shown;
  if (!d.exact) {
    // A stretched copy drawn in parts samples its picture afresh in each, so it is cut only
    // around the largest hidden part, and only when that hides a good share of it.
    SDL_Rect best{0, 0, 0, 0};
    for (size_t j = i + 1; j < drawn_.size(); ++j) {
      SDL_Rect core = opaqueOnOutput(drawn_[j]), hidden;
      if (SDL_IntersectRect(&core, &box, &hidden) && hidden.w * hidden.h > best.w * best.h)
        best = hidden;
    }
    if (best.w * best.h * 4 < box.w * box.h) return shown;
    shown.whole = false;
    for (SDL_Rect band :
         {SDL_Rect{box.x, box.y, box.w, best.y - box.y},
          SDL_Rect{box.x, best.y + best.h, box.w, box.y + box.h - best.y - best.h},
          SDL_Rect{box.x, best.y, best.x - box.x, best.h},
          SDL_Rect{best.x + best.w, best.y, box.x + box.w - best.x - best.w, best.h}})
      if (band.w > 0 && band.h > 0) shown.parts.push_back(band);
    return shown;
  }
  // A copy pixel for pixel is the same in any parts: what every later opaque middle hides is
  // left out (up to a few dozen parts; more are drawn over).
  std::vector<SDL_Rect> parts{box}, next;
  bool cut = false;
  for (size_t j = i + 1; j < drawn_.size() && parts.size() <= 24; ++j) {
    const SDL_Rect core = opaqueOnOutput(drawn_[j]);
    if (!SDL_HasIntersection(&core, &box)) continue;
    next.clear();
    for (const SDL_Rect& p : parts) {
      SDL_Rect h;
      if (!SDL_IntersectRect(&p, &core, &h)) {
        next.push_back(p);
        continue;
      }
      cut = true;
      for (SDL_Rect band : {SDL_Rect{p.x, p.y, p.w, h.y - p.y},
                            SDL_Rect{p.x, h.y + h.h, p.w, p.y + p.h - h.y - h.h},
                            SDL_Rect{p.x, h.y, h.x - p.x, h.h},
                            SDL_Rect{h.x + h.w, h.y, p.x + p.w - h.x - h.w, h.h}})
        if (band.w > 0 && band.h > 0) next.push_back(band);
    }
    parts.swap(next);
  }
  if (cut) {
    shown.whole = false;
    shown.parts = std::move(parts);
  }
  return shown;
}

void SceneRenderer::drawArea(const SDL_Rect& area, const SDL_Rect& clip, size_t first,
                             const std::vector<SDL_Rect>& holes) {
  // The bars beside a letterboxed screen; a screen that fills the output leaves none.
  if (clip.x > area.x || clip.y > area.y || clip.x + clip.w < area.x + area.w ||
      clip.y + clip.h < area.y + area.h) {
    setClip(&area);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, kBars.r, kBars.g, kBars.b, 255);
    SDL_RenderFillRect(r_, &area);
  }
  for (const SDL_Rect& h : holes) {
    SDL_Rect hole;
    if (!SDL_IntersectRect(&h, &area, &hole)) continue;
    setClip(&hole);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, kBackdrop.r, kBackdrop.g, kBackdrop.b, 255);
    SDL_RenderFillRect(r_, &hole);
    for (size_t i = 0; i < first; ++i)
      if (SDL_HasIntersection(&drawn_[i].box, &hole)) drawOne(drawn_[i]);
  }
  SDL_Rect inside;
  if (!SDL_IntersectRect(&clip, &area, &inside)) return;
  // Above it, a picture whose middle a later opaque core hides is drawn only around that core.
  setClip(&inside);
  for (size_t i = first; i < drawn_.size(); ++i) {
    const Drawn& d = drawn_[i];
    if (!SDL_HasIntersection(&d.box, &inside)) continue;
    const Shown& shown = shown_[i];
    if (shown.whole) {
      drawOne(d);
      continue;
    }
    for (const SDL_Rect& piece : shown.parts) {
      SDL_Rect part;
      if (!SDL_IntersectRect(&piece, &inside, &part)) continue;
      setClip(&part);
      drawOne(d);
    }
    setClip(&inside);
  }
}

void SceneRenderer::draw(const Engine& engine, const Viewport& vp) {
  ++pass_;
  vp_ = vp;
  SDL_FRect screen = toF(vp.toWindow(vp.screen()));
  SDL_Rect clip{static_cast<int>(screen.x), static_cast<int>(screen.y),
                static_cast<int>(screen.w + 0.5f), static_cast<int>(screen.h + 0.5f)};

  drawn_.clear();
  engine.forEachVisible([&](Object& o) {
    const Image* img = o.get<Image>();
    const Text* txt = o.get<Text>();
    if (!img && !txt) return;
    Placed p = place(o);
    if (p.alpha <= 0.0f) return;
    SDL_FRect r = toF(vp.toWindow(p.rect));
    Drawn d{&o, img, txt, p.alpha, p.scale, r, {}, {}, {0, 0, 0, 0}, true};
    if (img) d.look = look(o, *img, r, p.alpha, p.scale);
    if (txt) d.text = textLook(o, *txt, r, p.alpha, p.scale, vp);
    drawn_.push_back(d);
  });
  // Every stand-in this pass needs is drawn before the pass looks at any texture.
  makeStandIns();
  for (Drawn& d : drawn_) {
    const ImageLook& l = d.look;
    if (d.img && l.a > 0 && l.st && l.st->tex && l.src.w > 0) {
      d.box = touched(l.dst);
      d.exact = unscaled(l.dst, l.src.w, l.src.h);
    }
    const TextLook& t = d.text;
    if (d.txt && t.tt && t.a > 0) {
      d.box = unite(d.box, touched(t.dst));
      d.exact = d.exact && unscaled(t.dst, t.tt->w, t.tt->h);
    }
    if (d.txt && t.caret) d.box = unite(d.box, touched(t.caretAt));
  }

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(r_, &outW, &outH);
  const SDL_Rect out{0, 0, outW, outH};
  findDamage(out);
  prevValid_ = keepFrame_;
  prevOut_ = out;
  prevVp_ = vp;

  if (!damage_.empty()) {
    // Only the topmost fully opaque screen and what lies above it are drawn whole; what it
    // covers shows, if at all, through its corners.
    // The first thing drawn may be that screen too: then only its corners need the backdrop.
    size_t first = 0;
    bool covered = false;
    std::vector<SDL_Rect> holes;
    for (size_t i = drawn_.size(); i-- > 0 && !covered;)
      if (coversScreen(drawn_[i], screen, holes)) {
        first = i;
        covered = true;
      }
    if (!covered) holes = {clip};
    // Where each picture above it shows between the opaque middles of later ones.
    shown_.assign(drawn_.size(), Shown{});
    for (size_t i = first; i < drawn_.size(); ++i) {
      const Drawn& d = drawn_[i];
      if (!d.img || d.txt || !d.look.st) continue;
      bool touchesDamage = false;
      for (const SDL_Rect& area : damage_) touchesDamage |= SDL_HasIntersection(&d.box, &area);
      if (touchesDamage) shown_[i] = shownParts(i);
    }
    for (const SDL_Rect& area : damage_) drawArea(area, clip, first, holes);
    setClip(nullptr);
  }
  evictTexts();
  evictSprites();
  dropUnshownLarge();
}

}  // namespace eng
