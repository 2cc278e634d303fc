#include "backends/sdl2/placeholder.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/stand_in.h"

namespace eng {

namespace {

using K = PlaceholderKind;

// Slots of the ordinary item pictures, by picture number ("UI/Item/item019" is 19). Numbers
// run consecutively within each rank block; gaps between blocks are unused numbers.
struct NumberRange {
  int from, to;
  K kind;
};
constexpr NumberRange kItemSlots[] = {
    {1, 5, K::Weapon},      {6, 7, K::Shield},      {8, 9, K::Armour},      {10, 13, K::Accessory},
    {14, 16, K::Carried},   {19, 25, K::Weapon},    {26, 27, K::Shield},    {28, 29, K::Armour},
    {30, 33, K::Accessory}, {34, 36, K::Carried},   {39, 44, K::Weapon},    {45, 46, K::Shield},
    {47, 48, K::Armour},    {49, 52, K::Accessory}, {53, 55, K::Carried},   {58, 63, K::Weapon},
    {64, 65, K::Shield},    {66, 67, K::Armour},    {68, 71, K::Accessory}, {72, 74, K::Carried},
    {80, 85, K::Weapon},    {86, 87, K::Shield},    {88, 89, K::Armour},    {90, 94, K::Accessory},
    {95, 97, K::Carried},
};
// Slots of the boss treasure pictures, by "B" number.
constexpr NumberRange kBossItemSlots[] = {
    {1, 1, K::Carried},   {2, 2, K::Weapon},   {3, 4, K::Armour},      {5, 5, K::Carried},
    {6, 6, K::Weapon},    {7, 7, K::Armour},   {8, 8, K::Weapon},      {9, 9, K::Armour},
    {10, 12, K::Carried}, {13, 13, K::Weapon}, {14, 15, K::Carried},   {16, 16, K::Shield},
    {17, 17, K::Carried}, {18, 18, K::Weapon}, {19, 19, K::Accessory}, {20, 20, K::Carried},
    {21, 21, K::Weapon},
};

// Path prefixes and what a sprite under them stands for; the first match wins. A number
// after the prefix is the picture's number. Items with a number outside their table are
// shown as material.
enum class Rule { Item, BossItem, Fixed };
struct PathRule {
  const char* prefix;
  Rule rule;
  K kind;
};
constexpr PathRule kPathRules[] = {
    {"UI/Item/Boss/ItemB", Rule::BossItem, K::Material},
    {"UI/Item/item", Rule::Item, K::Material},
    {"UI/UI/NewlyIncreasedAt0826/Xing", Rule::Fixed, K::RankFrame},
    {"UI/UI/NewlyIncreasedAt0826/GeneralEquipment", Rule::Fixed, K::EmptySlot},
    {"UI/Enemy/Boss/Boss", Rule::Fixed, K::Boss},
    {"UI/Enemy/Monster/Enemy", Rule::Fixed, K::Monster},
    {"UI/Head/Head", Rule::Fixed, K::Portrait},
};

// Rank frame colours, rank 1 to 5: grey, green, blue, purple, orange.
constexpr SDL_Color kRankColors[] = {
    {150, 150, 150, 255}, {70, 190, 80, 255},  {60, 130, 235, 255},
    {170, 80, 220, 255},  {245, 150, 30, 255},
};

int leadingNumber(std::string_view s) {
  int n = 0;
  bool any = false;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    any = true;
    if (n > 1000000) break;
  }
  return any ? n : 0;
}

K slotOf(const NumberRange* begin, const NumberRange* end, int n) {
  for (const NumberRange* r = begin; r != end; ++r)
    if (n >= r->from && n <= r->to) return r->kind;
  return K::Material;
}

// ---- A small software canvas with shapes sampled four times a pixel.

struct Rgba {
  float r, g, b, a;
};

Rgba hsv(float h, float s, float v, float a = 1.0f) {
  h = std::fmod(h, 360.0f) / 60.0f;
  int i = static_cast<int>(h);
  float f = h - static_cast<float>(i);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p, a};
    case 1:
      return {q, v, p, a};
    case 2:
      return {p, v, t, a};
    case 3:
      return {p, q, v, a};
    case 4:
      return {t, p, v, a};
    default:
      return {v, p, q, a};
  }
}
SDL_Color toSdl(Color c) {
  return {c.r, c.g, c.b, c.a};
}
Rgba rgb(SDL_Color c, float a = 1.0f) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, a};
}

// A filled shape in canvas units (0..w, 0..h). Besides the point test it gives, row by row,
// the runs of x inside it, so a fill visits only the pixels it covers instead of testing
// four samples of every pixel of the canvas.
struct Span {
  float a, b;  // inside for a <= x <= b
};
class Shape {
 public:
  enum class Kind { RoundRect, Circle, Capsule, Polygon, Minus, Both };

  static Shape roundRect(float x0, float y0, float x1, float y1, float r) {
    Shape s(Kind::RoundRect);
    s.v_ = {x0, y0, x1, y1, std::max(0.0f, std::min({r, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f}))};
    s.box_ = {x0, y0, x1, y1};
    return s;
  }
  static Shape circle(float cx, float cy, float r) {
    Shape s(Kind::Circle);
    s.v_ = {cx, cy, r};
    s.box_ = {cx - r, cy - r, cx + r, cy + r};
    return s;
  }
  static Shape capsule(float ax, float ay, float bx, float by, float width) {
    Shape s(Kind::Capsule);
    float h = width * 0.5f;
    s.v_ = {ax, ay, bx, by, width};
    s.box_ = {std::min(ax, bx) - h, std::min(ay, by) - h, std::max(ax, bx) + h,
              std::max(ay, by) + h};
    // The band between the two round ends, as a polygon of four corners.
    float dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
    float nx = len > 0 ? -dy / len * h : 0, ny = len > 0 ? dx / len * h : 0;
    s.pts_ = {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
    return s;
  }
  static Shape polygon(std::vector<std::pair<float, float>> pts) {
    Shape s(Kind::Polygon);
    s.box_ = {1e9f, 1e9f, -1e9f, -1e9f};
    for (auto [x, y] : pts)
      s.box_ = {std::min(s.box_[0], x), std::min(s.box_[1], y), std::max(s.box_[2], x),
                std::max(s.box_[3], y)};
    s.pts_ = std::move(pts);
    return s;
  }
  static Shape both(Shape a, Shape b) {
    Shape s(Kind::Both);
    s.box_ = {std::max(a.box_[0], b.box_[0]), std::max(a.box_[1], b.box_[1]),
              std::min(a.box_[2], b.box_[2]), std::min(a.box_[3], b.box_[3])};
    s.parts_ = {std::move(a), std::move(b)};
    return s;
  }
  static Shape minus(Shape a, Shape b) {
    Shape s(Kind::Minus);
    s.box_ = a.box_;
    s.parts_ = {std::move(a), std::move(b)};
    return s;
  }

  // The bounding box: x0, y0, x1, y1.
  const std::array<float, 4>& box() const { return box_; }

  bool operator()(float x, float y) const {
    switch (kind_) {
      case Kind::RoundRect: {
        auto [x0, y0, x1, y1, r] = rr();
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
      }
      case Kind::Circle:
        return (x - v_[0]) * (x - v_[0]) + (y - v_[1]) * (y - v_[1]) <= v_[2] * v_[2];
      case Kind::Capsule: {
        float ax = v_[0], ay = v_[1], bx = v_[2], by = v_[3], width = v_[4];
        float dx = bx - ax, dy = by - ay;
        float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        float ex = ax + t * dx - x, ey = ay + t * dy - y;
        return ex * ex + ey * ey <= width * width * 0.25f;
      }
      case Kind::Polygon:
        return evenOdd(pts_, x, y);
      case Kind::Minus:
        return parts_[0](x, y) && !parts_[1](x, y);
      case Kind::Both:
        return parts_[0](x, y) && parts_[1](x, y);
    }
    return false;
  }

  // Appends the runs inside the shape on row y, sorted and apart.
  void spans(float y, std::vector<Span>& out) const {
    switch (kind_) {
      case Kind::RoundRect: {
        auto [x0, y0, x1, y1, r] = rr();
        if (y < y0 || y > y1) return;
        float dy = y < y0 + r ? y0 + r - y : y > y1 - r ? y - (y1 - r) : 0.0f;
        float dx = std::sqrt(std::max(0.0f, r * r - dy * dy));
        out.push_back({x0 + r - dx, x1 - r + dx});
        return;
      }
      case Kind::Circle: {
        float d = y - v_[1], r2 = v_[2] * v_[2] - d * d;
        if (r2 < 0) return;
        float dx = std::sqrt(r2);
        out.push_back({v_[0] - dx, v_[0] + dx});
        return;
      }
      case Kind::Capsule: {
        // A convex shape: one run, the union of the two ends' and the band's.
        float h = v_[4] * 0.5f, lo = 1e9f, hi = -1e9f;
        for (int end = 0; end < 2; ++end) {
          float d = y - v_[1 + 2 * end], r2 = h * h - d * d;
          if (r2 < 0) continue;
          float dx = std::sqrt(r2);
          lo = std::min(lo, v_[2 * end] - dx);
          hi = std::max(hi, v_[2 * end] + dx);
        }
        std::vector<Span> band;
        crossings(pts_, y, band);
        for (const Span& s : band) {
          lo = std::min(lo, s.a);
          hi = std::max(hi, s.b);
        }
        if (lo <= hi) out.push_back({lo, hi});
        return;
      }
      case Kind::Polygon:
        crossings(pts_, y, out);
        return;
      case Kind::Minus: {
        std::vector<Span> a, b;
        parts_[0].spans(y, a);
        parts_[1].spans(y, b);
        for (Span s : a) {
          for (const Span& cut : b) {
            if (cut.b < s.a || cut.a > s.b) continue;
            if (cut.a > s.a) out.push_back({s.a, std::nextafter(cut.a, -1e9f)});
            s.a = std::nextafter(cut.b, 1e9f);
            if (s.a > s.b) break;
          }
          if (s.a <= s.b) out.push_back(s);
        }
        return;
      }
      case Kind::Both: {
        std::vector<Span> a, b;
        parts_[0].spans(y, a);
        parts_[1].spans(y, b);
        for (const Span& s : a)
          for (const Span& t : b)
            if (std::max(s.a, t.a) <= std::min(s.b, t.b))
              out.push_back({std::max(s.a, t.a), std::min(s.b, t.b)});
        return;
      }
    }
  }

 private:
  explicit Shape(Kind k) : kind_(k) {}
  std::array<float, 5> rr() const { return {v_[0], v_[1], v_[2], v_[3], v_[4]}; }
  static bool evenOdd(const std::vector<std::pair<float, float>>& pts, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  }
  // The even-odd runs of a polygon on row y.
  static void crossings(const std::vector<std::pair<float, float>>& pts, float y,
                        std::vector<Span>& out) {
    float xs[32];
    int n = 0;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size() && n < 32; j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      if ((yi > y) != (yj > y)) xs[n++] = (xj - xi) * (y - yi) / (yj - yi) + xi;
    }
    std::sort(xs, xs + n);
    for (int k = 0; k + 1 < n; k += 2) out.push_back({xs[k], std::nextafter(xs[k + 1], -1e9f)});
  }

  Kind kind_;
  std::array<float, 5> v_{};
  std::array<float, 4> box_{};
  std::vector<std::pair<float, float>> pts_;
  std::vector<Shape> parts_;
};

// The fills are kept and rasterised a band of rows at a time when the picture is made, so a
// full-screen stand-in needs under two hundred kilobytes of working memory, not sixteen bytes a
// pixel of the whole picture. A picture may also be made of chosen rows of the whole one only
// (see toSurface), each pixel exactly as it is in the whole picture.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {}
  int w() const { return w_; }
  int h() const { return h_; }

  // Fills a shape, each pixel covered by the share of its four samples inside it.
  void fill(Shape shape, Rgba c) { fills_.push_back({std::move(shape), c}); }

  // The whole picture, or when `rows` is given, a picture of those rows of it (row i of the
  // result is row rows[i] of the whole picture), as ARGB pixels `pitch` bytes a row apart.
  void toPixels(void* pixels, int pitch, const std::vector<int>& rows = {}) {
    const int outH = rows.empty() ? h_ : static_cast<int>(rows.size());
    // A band of 16 rows of a full-width picture is 180 KB of working colours; it is kept from
    // one picture to the next, so making a picture does not fault in fresh pages for it.
    constexpr int kBand = 16;
    cover_.assign(static_cast<size_t>(w_) + 1, 0);
    for (int top = 0; top < outH; top += kBand) {
      const int bottom = std::min(outH, top + kBand);
      px_.assign(static_cast<size_t>(w_) * static_cast<size_t>(bottom - top), Rgba{0, 0, 0, 0});
      for (const auto& [shape, c] : fills_) raster(shape, c, top, bottom, rows);
      for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                static_cast<ptrdiff_t>(y) * pitch);
        const Rgba* p = &px_[static_cast<size_t>(y - top) * w_];
        // Runs of one colour (the flat insides of panels) are converted once.
        Rgba last{-1, -1, -1, -1};
        uint32_t packed = 0;
        for (int x = 0; x < w_; ++x) {
          if (p[x].r != last.r || p[x].g != last.g || p[x].b != last.b || p[x].a != last.a) {
            last = p[x];
            auto u = [](float v) {
              return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
            };
            float a = last.a > 0 ? last.a : 1.0f;
            packed =
                (u(last.a) << 24) | (u(last.r / a) << 16) | (u(last.g / a) << 8) | u(last.b / a);
          }
          row[x] = packed;
        }
      }
    }
  }

 private:
  // The output rows [top, bottom) of one fill, into the band that starts at `top`.
  void raster(const Shape& shape, Rgba c, int top, int bottom, const std::vector<int>& rows) {
    const auto& box = shape.box();
    const int by0 = static_cast<int>(std::floor(box[1])) - 1, by1 = static_cast<int>(box[3]) + 2;
    for (int out = top; out < bottom; ++out) {
      const int y = rows.empty() ? out : rows[static_cast<size_t>(out)];
      if (y < by0 || y >= by1) continue;
      int lo = w_, hi = -1;
      for (float sub : {0.25f, 0.75f}) {
        runs_.clear();
        shape.spans(static_cast<float>(y) + sub, runs_);
        for (const Span& sp : runs_)
          for (float col : {0.25f, 0.75f}) {
            int a = std::max(0, static_cast<int>(std::ceil(sp.a - col)));
            int b = std::min(w_ - 1, static_cast<int>(std::floor(sp.b - col)));
            // Each sample's span is counted at its ends only; the running sum below gives
            // every pixel its samples, so a wide fill costs one addition a pixel, not four.
            if (a <= b) {
              ++cover_[static_cast<size_t>(a)];
              --cover_[static_cast<size_t>(b) + 1];
              lo = std::min(lo, a);
              hi = std::max(hi, b);
            }
          }
      }
      int n = 0;
      for (int x = lo; x <= hi; ++x) {
        n += cover_[static_cast<size_t>(x)];
        cover_[static_cast<size_t>(x)] = 0;
        if (n) blend(x, out - top, c, static_cast<float>(n) / 4.0f);
      }
      if (hi >= lo) cover_[static_cast<size_t>(hi) + 1] = 0;
    }
  }
  // Premultiplied source-over. A fill that covers a pixel whole with an opaque colour leaves
  // exactly that colour, so it is written as it is.
  void blend(int x, int y, Rgba c, float cover) {
    Rgba& d = px_[static_cast<size_t>(y) * w_ + x];
    float a = c.a * cover;
    if (a == 1.0f) {
      d = {c.r, c.g, c.b, 1.0f};
      return;
    }
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
  }
  int w_, h_;
  std::vector<std::pair<Shape, Rgba>> fills_;
  // Working memory, shared by the canvases of a thread (one picture is made at a time).
  static thread_local std::vector<Rgba> px_;
  static thread_local std::vector<int> cover_;
  static thread_local std::vector<Span> runs_;
};

thread_local std::vector<Rgba> Canvas::px_;
thread_local std::vector<int> Canvas::cover_;
thread_local std::vector<Span> Canvas::runs_;

Shape roundRect(float x0, float y0, float x1, float y1, float r) {
  return Shape::roundRect(x0, y0, x1, y1, r);
}
Shape circle(float cx, float cy, float r) {
  return Shape::circle(cx, cy, r);
}
Shape minus(Shape a, Shape b) {
  return Shape::minus(std::move(a), std::move(b));
}
Shape both(Shape a, Shape b) {
  return Shape::both(std::move(a), std::move(b));
}
// A thick segment with round ends.
Shape stroke(float ax, float ay, float bx, float by, float width) {
  return Shape::capsule(ax, ay, bx, by, width);
}
// Even-odd polygon.
Shape polygon(std::vector<std::pair<float, float>> pts) {
  return Shape::polygon(std::move(pts));
}

// Draws in unit coordinates of a square area of side `s` at (ox, oy).
struct Unit {
  float ox, oy, s;
  float X(float u) const { return ox + u * s; }
  float Y(float v) const { return oy + v * s; }
  float L(float d) const { return d * s; }
  std::vector<std::pair<float, float>> pts(std::initializer_list<std::pair<float, float>> p) const {
    std::vector<std::pair<float, float>> out;
    for (auto [u, v] : p) out.push_back({X(u), Y(v)});
    return out;
  }
};

const Rgba kWhite{1, 1, 1, 1};
const Rgba kInk{0.12f, 0.1f, 0.1f, 1};

void drawSlotGlyph(Canvas& c, const Unit& u, K kind) {
  switch (kind) {
    case K::Weapon:
      c.fill(stroke(u.X(0.32f), u.Y(0.68f), u.X(0.78f), u.Y(0.22f), u.L(0.11f)), kWhite);
      c.fill(stroke(u.X(0.22f), u.Y(0.56f), u.X(0.44f), u.Y(0.78f), u.L(0.08f)), kInk);
      c.fill(stroke(u.X(0.32f), u.Y(0.68f), u.X(0.2f), u.Y(0.8f), u.L(0.08f)), kInk);
      break;
    case K::Shield:
      c.fill(polygon(u.pts(
                 {{0.24f, 0.2f}, {0.76f, 0.2f}, {0.76f, 0.5f}, {0.5f, 0.84f}, {0.24f, 0.5f}})),
             kWhite);
      c.fill(polygon(u.pts(
                 {{0.44f, 0.24f}, {0.56f, 0.24f}, {0.56f, 0.74f}, {0.5f, 0.8f}, {0.44f, 0.74f}})),
             kInk);
      break;
    case K::Armour:
      c.fill(polygon(u.pts({{0.3f, 0.2f},
                            {0.42f, 0.2f},
                            {0.5f, 0.3f},
                            {0.58f, 0.2f},
                            {0.7f, 0.2f},
                            {0.84f, 0.36f},
                            {0.72f, 0.46f},
                            {0.72f, 0.82f},
                            {0.28f, 0.82f},
                            {0.28f, 0.46f},
                            {0.16f, 0.36f}})),
             kWhite);
      c.fill(stroke(u.X(0.5f), u.Y(0.36f), u.X(0.5f), u.Y(0.78f), u.L(0.04f)), kInk);
      break;
    case K::Accessory:
      c.fill(minus(circle(u.X(0.5f), u.Y(0.58f), u.L(0.24f)),
                   circle(u.X(0.5f), u.Y(0.58f), u.L(0.15f))),
             kWhite);
      c.fill(polygon(u.pts({{0.5f, 0.16f}, {0.62f, 0.3f}, {0.5f, 0.42f}, {0.38f, 0.3f}})), kInk);
      break;
    case K::Carried:
      c.fill(circle(u.X(0.5f), u.Y(0.62f), u.L(0.22f)), kWhite);
      c.fill(roundRect(u.X(0.42f), u.Y(0.24f), u.X(0.58f), u.Y(0.46f), u.L(0.03f)), kWhite);
      c.fill(roundRect(u.X(0.39f), u.Y(0.18f), u.X(0.61f), u.Y(0.27f), u.L(0.03f)), kInk);
      break;
    case K::Material:
    default:
      c.fill(polygon(u.pts({{0.5f, 0.18f}, {0.8f, 0.5f}, {0.5f, 0.82f}, {0.2f, 0.5f}})), kWhite);
      c.fill(polygon(u.pts({{0.5f, 0.18f}, {0.8f, 0.5f}, {0.5f, 0.5f}})), Rgba{0, 0, 0, 0.25f});
      break;
  }
}

void drawCreature(Canvas& c, const Unit& u, bool boss, Rgba body) {
  if (boss) {
    c.fill(polygon(u.pts({{0.26f, 0.36f}, {0.2f, 0.08f}, {0.42f, 0.28f}})), kInk);
    c.fill(polygon(u.pts({{0.74f, 0.36f}, {0.8f, 0.08f}, {0.58f, 0.28f}})), kInk);
  }
  c.fill(circle(u.X(0.5f), u.Y(0.52f), u.L(0.28f)), body);
  c.fill(roundRect(u.X(0.22f), u.Y(0.52f), u.X(0.78f), u.Y(0.84f), u.L(0.06f)), body);
  for (float ex : {0.4f, 0.6f}) {
    c.fill(circle(u.X(ex), u.Y(0.48f), u.L(0.065f)), kWhite);
    c.fill(circle(u.X(ex), u.Y(0.49f), u.L(0.03f)), boss ? Rgba{0.85f, 0.1f, 0.1f, 1} : kInk);
  }
}

// The number written on the stand-in: the picture's number, a boss treasure's "B" number, a
// monster's; none on frames, slots and panels.
std::string numberOf(const PlaceholderInfo& info) {
  char num[16] = "";
  switch (info.kind) {
    case K::Weapon:
    case K::Shield:
    case K::Armour:
    case K::Accessory:
    case K::Carried:
    case K::Material:
      std::snprintf(num, sizeof num, info.bossItem ? "B%02d" : "%03d", info.number);
      break;
    case K::Monster:
    case K::Boss:
      std::snprintf(num, sizeof num, "#%d", info.number);
      break;
    case K::Portrait:
      std::snprintf(num, sizeof num, "%d", info.number);
      break;
    case K::RankFrame:
    case K::EmptySlot:
    case K::Panel:
      break;
  }
  return num;
}

}  // namespace

PlaceholderLabel::~PlaceholderLabel() {
  SDL_FreeSurface(text_);
  SDL_FreeSurface(shadow_);
}

PlaceholderLabel::PlaceholderLabel(PlaceholderLabel&& o) noexcept
    : text_(std::exchange(o.text_, nullptr)),
      shadow_(std::exchange(o.shadow_, nullptr)),
      bottomRight_(o.bottomRight_),
      plain_(o.plain_) {}

PlaceholderLabel& PlaceholderLabel::operator=(PlaceholderLabel&& o) noexcept {
  if (this != &o) {
    SDL_FreeSurface(text_);
    SDL_FreeSurface(shadow_);
    text_ = std::exchange(o.text_, nullptr);
    shadow_ = std::exchange(o.shadow_, nullptr);
    bottomRight_ = o.bottomRight_;
    plain_ = o.plain_;
  }
  return *this;
}

PlaceholderLabel placeholderLabel(std::string_view path, TTF_Font* font, PlaceholderRows rows) {
  PlaceholderLabel l;
  // A short picture is a plain panel: nothing is written on it.
  if (!font || rows.tile > 0) return l;
  const PlaceholderInfo info = classifyPlaceholder(path);
  const std::string label = numberOf(info);
  if (label.empty()) return l;
  SDL_Color white{255, 255, 255, 255}, shadow{0, 0, 0, 200};
  l.shadow_ = TTF_RenderUTF8_Blended(font, label.c_str(), shadow);
  l.text_ = TTF_RenderUTF8_Blended(font, label.c_str(), white);
  l.bottomRight_ = info.kind != K::Portrait;
  if (l.empty()) return PlaceholderLabel{};  // both or nothing
  // The font's pictures of a text are ARGB with their alpha in each pixel: blending them a row
  // at a time gives the blit's pixels.
  const auto plain = [](SDL_Surface* p) {
    Uint8 a = 0, r = 0, g = 0, b = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    return p->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(p) &&
           SDL_GetSurfaceAlphaMod(p, &a) == 0 && a == 255 &&
           SDL_GetSurfaceColorMod(p, &r, &g, &b) == 0 && r == 255 && g == 255 && b == 255 &&
           SDL_GetSurfaceBlendMode(p, &mode) == 0 && mode == SDL_BLENDMODE_BLEND &&
           !SDL_HasColorKey(p);
  };
  l.plain_ = plain(l.text_) && plain(l.shadow_);
  return l;
}

namespace {

// Blends all of `from` over `to` at (x, y), cut to `to`'s edges as SDL's blit cuts it.
void blendAt(SDL_Surface* to, const SDL_Surface* from, int x, int y,
             void (*blendRow)(uint32_t*, const uint32_t*, int)) {
  int sx = 0, sy = 0, w = from->w, h = from->h;
  if (x < 0) {
    sx = -x;
    w += x;
    x = 0;
  }
  if (y < 0) {
    sy = -y;
    h += y;
    y = 0;
  }
  w = std::min(w, to->w - x);
  h = std::min(h, to->h - y);
  for (int row = 0; row < h; ++row)
    blendRow(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to->pixels) +
                                         static_cast<ptrdiff_t>(y + row) * to->pitch) +
                 x,
             reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from->pixels) +
                                               static_cast<ptrdiff_t>(sy + row) * from->pitch) +
                 sx,
             w);
}

}  // namespace

bool writePlaceholderLabel(SDL_Surface* s, const PlaceholderLabel& l,
                           void (*blendRow)(uint32_t*, const uint32_t*, int)) {
  if (!s || l.empty()) return true;
  SDL_Surface* fg = l.text_;
  int margin = std::max(2, s->w / 24);
  SDL_Rect at{l.bottomRight_ ? s->w - fg->w - margin : (s->w - fg->w) / 2,
              s->h - fg->h - margin / 2, fg->w, fg->h};
  SDL_Rect sat{at.x + 2, at.y + 2, at.w, at.h};
  if (blendRow) {
    if (!l.plain_ || s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(s)) return false;
    blendAt(s, l.shadow_, sat.x, sat.y, blendRow);
    blendAt(s, fg, at.x, at.y, blendRow);
    return true;
  }
  SDL_BlitSurface(l.shadow_, nullptr, s, &sat);
  SDL_BlitSurface(fg, nullptr, s, &at);
  return true;
}

uint32_t placeholderHash(std::string_view s) {
  return standInHash(s);
}

const char* placeholderKindName(PlaceholderKind k) {
  switch (k) {
    case K::Weapon:
      return "weapon";
    case K::Shield:
      return "shield";
    case K::Armour:
      return "armour";
    case K::Accessory:
      return "accessory";
    case K::Carried:
      return "carried";
    case K::Material:
      return "material";
    case K::RankFrame:
      return "rank frame";
    case K::EmptySlot:
      return "empty slot";
    case K::Monster:
      return "monster";
    case K::Boss:
      return "boss";
    case K::Portrait:
      return "portrait";
    case K::Panel:
      return "panel";
  }
  return "?";
}

bool placeholderIsSquare(PlaceholderKind k) {
  return k != K::Panel;
}

PlaceholderInfo classifyPlaceholder(std::string_view path) {
  for (const auto& r : kPathRules) {
    std::string_view prefix(r.prefix);
    if (path.substr(0, prefix.size()) != prefix) continue;
    int n = leadingNumber(path.substr(prefix.size()));
    switch (r.rule) {
      case Rule::Item:
        return {slotOf(std::begin(kItemSlots), std::end(kItemSlots), n), n, false};
      case Rule::BossItem:
        return {slotOf(std::begin(kBossItemSlots), std::end(kBossItemSlots), n), n, true};
      case Rule::Fixed:
        return {r.kind, n, false};
    }
  }
  return {K::Panel, 0, false};
}

namespace {

// The corner radius and rim of a plain panel stand-in of that size.
float panelRadius(float side) {
  return std::min(24.0f, side * 0.12f);
}
float panelRim(float side) {
  return std::max(2.0f, std::min(6.0f, side * 0.04f));
}

}  // namespace

namespace {

// The rows of a plain panel that are alike: `margin` rows at each end differ, every row between
// them is the same (kept as `tile` of them). None when the panel has no such rows.
PlaceholderRows panelRowsAlike(std::string_view path, int w, int h, int tile) {
  if (classifyPlaceholder(path).kind != K::Panel || standInLocked(path)) return {};
  // Below the round corners every row of both round rectangles covers the same columns, so
  // those rows are alike. One row more than the corners is kept at each end.
  const float side = static_cast<float>(std::min(w, h));
  const float r = panelRadius(side), b = panelRim(side);
  const float cornerEnd = std::max(r, b + std::max(1.0f, r - b));  // the inner one's corners
  const int margin = static_cast<int>(std::ceil(cornerEnd)) + 1;
  if (h - 2 * margin < tile) return {};
  return {margin, tile};
}

}  // namespace

PlaceholderRows placeholderRows(std::string_view path, int w, int h) {
  w = std::max(w, 4);
  h = std::max(h, 4);
  // 64 middle rows: a full-screen panel is drawn in about twenty pieces.
  constexpr int kTile = 64;
  PlaceholderRows rows = panelRowsAlike(path, w, h, kTile);
  if (rows.tile > 0 && 2 * rows.keptHeight() >= h) return {};  // not worth keeping short
  return rows;
}

SDL_Surface* newPlaceholderSurface(int w, int h, PlaceholderRows rows) {
  w = std::max(w, 4);
  h = std::max(h, 4);
  return SDL_CreateRGBSurfaceWithFormat(0, w, rows.tile > 0 ? rows.keptHeight() : h, 32,
                                        SDL_PIXELFORMAT_ARGB8888);
}

SDL_Surface* makePlaceholder(std::string_view path, int w, int h, TTF_Font* font,
                             PlaceholderRows rows) {
  PlaceholderLabel label = placeholderLabel(path, font, rows);
  SDL_Surface* s = newPlaceholderSurface(w, h, rows);
  if (!s) return nullptr;
  drawPlaceholder(path, w, h, rows, s);
  writePlaceholderLabel(s, label);
  return s;
}

namespace {

// An item's tile: its colour, a gold rim for a boss's treasure, the glyph of its slot.
void drawItemTile(Canvas& c, const Unit& u, const PlaceholderInfo& info, float hue) {
  c.fill(roundRect(u.X(0.04f), u.Y(0.04f), u.X(0.96f), u.Y(0.96f), u.L(0.14f)),
         hsv(hue, 0.5f, 0.72f));
  if (info.bossItem)
    c.fill(minus(roundRect(u.X(0.04f), u.Y(0.04f), u.X(0.96f), u.Y(0.96f), u.L(0.14f)),
                 roundRect(u.X(0.1f), u.Y(0.1f), u.X(0.9f), u.Y(0.9f), u.L(0.1f))),
           Rgba{0.95f, 0.78f, 0.2f, 1});
  drawSlotGlyph(c, u, info.kind);
}

// A rank frame: the rank's colour as a border with a soft band inside, one pip per rank.
void drawRankFrame(Canvas& c, const Unit& u, const PlaceholderInfo& info) {
  int rank = std::clamp(info.number, 1, 5);
  Rgba col = rgb(kRankColors[rank - 1]);
  Shape outer = roundRect(u.X(0.0f), u.Y(0.0f), u.X(1.0f), u.Y(1.0f), u.L(0.12f));
  Shape inner = roundRect(u.X(0.08f), u.Y(0.08f), u.X(0.92f), u.Y(0.92f), u.L(0.08f));
  // A soft band inside the border only: where a screen lays the frame over the picture
  // (the hero sheet), the picture keeps its own colours.
  Shape core = roundRect(u.X(0.13f), u.Y(0.13f), u.X(0.87f), u.Y(0.87f), u.L(0.06f));
  c.fill(minus(inner, core), Rgba{col.r, col.g, col.b, 0.3f});
  c.fill(minus(outer, inner), col);
  // One pip per rank along the top edge, white with a dark rim so the count reads on any
  // frame colour, greyed or not, at the bag's cell size.
  for (int i = 0; i < rank; ++i) {
    float x = 0.5f + (static_cast<float>(i) - (rank - 1) / 2.0f) * 0.15f;
    c.fill(circle(u.X(x), u.Y(0.045f), u.L(0.062f)), kInk);
    c.fill(circle(u.X(x), u.Y(0.045f), u.L(0.045f)), kWhite);
  }
}

// An empty cell: a dark well in a grey rim.
void drawEmptySlot(Canvas& c, const Unit& u) {
  Shape outer = roundRect(u.X(0.02f), u.Y(0.02f), u.X(0.98f), u.Y(0.98f), u.L(0.12f));
  Shape inner = roundRect(u.X(0.07f), u.Y(0.07f), u.X(0.93f), u.Y(0.93f), u.L(0.08f));
  c.fill(inner, Rgba{0.15f, 0.13f, 0.12f, 0.45f});
  c.fill(minus(outer, inner), Rgba{0.55f, 0.52f, 0.48f, 1});
}

// A monster or a boss on its backdrop.
void drawMonsterTile(Canvas& c, const Unit& u, const PlaceholderInfo& info, float hue) {
  c.fill(roundRect(u.X(0.02f), u.Y(0.02f), u.X(0.98f), u.Y(0.98f), u.L(0.1f)),
         info.kind == K::Boss ? Rgba{0.3f, 0.06f, 0.08f, 1} : hsv(hue, 0.35f, 0.3f));
  drawCreature(c, u, info.kind == K::Boss, hsv(hue, 0.6f, 0.85f));
}

// A portrait: a head and shoulders in a round frame.
void drawPortrait(Canvas& c, const Unit& u, float hue) {
  c.fill(roundRect(u.X(0.02f), u.Y(0.02f), u.X(0.98f), u.Y(0.98f), u.L(0.5f)),
         hsv(hue, 0.3f, 0.55f));
  c.fill(circle(u.X(0.5f), u.Y(0.4f), u.L(0.18f)), hsv(hue + 180, 0.25f, 0.95f));
  c.fill(both(circle(u.X(0.5f), u.Y(1.02f), u.L(0.38f)),
              roundRect(u.X(0.02f), u.Y(0.02f), u.X(0.98f), u.Y(0.98f), u.L(0.5f))),
         hsv(hue + 180, 0.25f, 0.95f));
}

// A panel: its rim and its fill, with a padlock on a locked one.
void drawPanel(Canvas& c, std::string_view path, float W, float H, float side) {
  float r = panelRadius(side);
  float b = panelRim(side);
  c.fill(roundRect(0, 0, W, H, r), rgb(toSdl(standInPanelRim(path))));
  c.fill(roundRect(b, b, W - b, H - b, std::max(1.0f, r - b)), rgb(toSdl(standInPanelFill(path))));
  // A locked picture ("…Lock") is grey with a padlock, so it reads as locked at a glance.
  if (standInLocked(path)) {
    const float cx = W * 0.5f, cy = H * 0.46f, k = side * 0.16f;
    Shape shackle =
        minus(circle(cx, cy - k * 0.55f, k * 0.75f), circle(cx, cy - k * 0.55f, k * 0.45f));
    c.fill(shackle, Rgba{0.86f, 0.86f, 0.86f, 1});
    c.fill(roundRect(cx - k, cy - k * 0.35f, cx + k, cy + k * 1.1f, k * 0.2f),
           Rgba{0.9f, 0.9f, 0.9f, 1});
  }
}

// The drawn canvas into `into`: the rows of `rows` (all of them without a tile), a plain panel's
// alike rows drawn once and copied.
void writeRows(Canvas& c, std::string_view path, int w, int h, int outH, PlaceholderRows rows,
               SDL_Surface* into) {
  // A plain panel (no number on it) is drawn row for row only where its rows differ.
  auto keptRows = [h](PlaceholderRows k) {
    std::vector<int> kept(static_cast<size_t>(k.keptHeight()));
    for (int i = 0; i < k.keptHeight(); ++i) kept[static_cast<size_t>(i)] = k.wholeRow(i, h);
    return kept;
  };
  // Its rows alike are drawn once and copied: over the whole picture, or over the short one
  // of `rows`, whose middle rows are all alike too.
  if (PlaceholderRows alike = panelRowsAlike(path, w, h, 1); alike.tile > 0) {
    std::vector<uint32_t> few(static_cast<size_t>(w) * static_cast<size_t>(alike.keptHeight()));
    c.toPixels(few.data(), w * 4, keptRows(alike));
    for (int y = 0; y < outH; ++y) {
      const int from = y < alike.margin          ? y
                       : y < outH - alike.margin ? alike.margin
                                                 : y - (outH - alike.keptHeight());
      std::memcpy(static_cast<uint8_t*>(into->pixels) + static_cast<ptrdiff_t>(y) * into->pitch,
                  &few[static_cast<size_t>(from) * static_cast<size_t>(w)],
                  static_cast<size_t>(w) * 4);
    }
    return;
  }
  c.toPixels(into->pixels, into->pitch, rows.tile > 0 ? keptRows(rows) : std::vector<int>{});
}

}  // namespace

void drawPlaceholder(std::string_view path, int w, int h, PlaceholderRows rows, SDL_Surface* into) {
  w = std::max(w, 4);
  h = std::max(h, 4);
  const int outH = rows.tile > 0 ? rows.keptHeight() : h;
  if (!into || into->w != w || into->h != outH || into->format->format != SDL_PIXELFORMAT_ARGB8888)
    return;
  PlaceholderInfo info = classifyPlaceholder(path);
  uint32_t hash = placeholderHash(path);
  float hue = static_cast<float>(hash % 360);
  Canvas c(w, h);
  float W = static_cast<float>(w), H = static_cast<float>(h);
  float side = std::min(W, H);
  Unit u{(W - side) / 2, (H - side) / 2, side};

  switch (info.kind) {
    case K::Weapon:
    case K::Shield:
    case K::Armour:
    case K::Accessory:
    case K::Carried:
    case K::Material:
      drawItemTile(c, u, info, hue);
      break;
    case K::RankFrame:
      drawRankFrame(c, u, info);
      break;
    case K::EmptySlot:
      drawEmptySlot(c, u);
      break;
    case K::Monster:
    case K::Boss:
      drawMonsterTile(c, u, info, hue);
      break;
    case K::Portrait:
      drawPortrait(c, u, hue);
      break;
    case K::Panel:
      drawPanel(c, path, W, H, side);
      break;
  }
  writeRows(c, path, w, h, outH, rows, into);
}

}  // namespace eng
