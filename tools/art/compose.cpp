/*
 * Paints a square picture in layers on a floating-point canvas and converts it to 8-bit RGBA at
 * the end. compose() lays down the style's background, places the icon's alpha on a grid of the
 * picture's size, thickens it if asked, and hands it to paintIcon() for shadow, rim and tinted
 * shape; a boss's crown takes the same route last. The order matters because each layer covers
 * what is already there. Background shapes are computed per pixel as coverage from 0 to 1, which
 * gives them soft edges.
 */
#include "tools/art/compose.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bv::art {

namespace {

struct Px {
  float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

// A square grid that starts fully transparent. Colours are held multiplied by their alpha, so
// partly covered layers add up without the black of empty pixels darkening the edges.
class Canvas {
 public:
  explicit Canvas(int side) : s_(side), px_(static_cast<size_t>(side) * side) {}
  int side() const { return s_; }
  // Source-over of colour c at coverage a.
  void over(int x, int y, Rgb c, float a) {
    // Points off the canvas and coverage of zero or less change nothing, so callers can pass
    // computed values unchecked.
    if (x < 0 || y < 0 || x >= s_ || y >= s_ || a <= 0) return;
    a = std::min(a, 1.0f);
    Px& d = px_[static_cast<size_t>(y) * s_ + x];
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
  }
  eng::RgbaImage image() const {
    eng::RgbaImage out;
    out.w = out.h = s_;
    out.px.resize(static_cast<size_t>(s_) * s_ * 4);
    // Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128, and 1.0 stays 255.
    auto u8 = [](float v) {
      return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (size_t i = 0; i < px_.size(); ++i) {
      const Px& p = px_[i];
      // Dividing by alpha undoes the premultiplication for the output. An empty pixel divides by 1
      // instead, which avoids 0/0 and leaves it transparent black.
      float a = p.a > 0 ? p.a : 1.0f;
      out.px[i * 4 + 0] = u8(p.r / a);
      out.px[i * 4 + 1] = u8(p.g / a);
      out.px[i * 4 + 2] = u8(p.b / a);
      out.px[i * 4 + 3] = u8(p.a);
    }
    return out;
  }

 private:
  int s_;
  std::vector<Px> px_;
};

Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Only the top is capped, so k must not be negative. paintIcon() passes factors above 1, which
// could push a light tint past full brightness.
Rgb scaled(Rgb c, float k) {
  return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k)};
}
const Rgb kBlack{0, 0, 0};
const Rgb kWhite{1, 1, 1};
const Rgb kOutline{0.08f, 0.06f, 0.05f};
const Rgb kGold{0.98f, 0.8f, 0.3f};
const Rgb kGoldDark{0.55f, 0.36f, 0.08f};

// Coverage of a rounded square inset by `inset` pixels, 1-pixel soft edge.
float roundSquare(float x, float y, float side, float inset, float radius) {
  // Clamping the point to the square spanned by the corner centres finds the nearest point of that
  // square; the distance to it less the radius is negative inside the shape. With side 100, inset
  // 0 and radius 14, the pixel at (0.5, 50) gives -0.5 and full coverage, while the corner pixel
  // at (0.5, 0.5) gives about 5.1 and none.
  float lo = inset + radius, hi = side - inset - radius;
  float cx = std::clamp(x, lo, hi), cy = std::clamp(y, lo, hi);
  float d = std::hypot(x - cx, y - cy) - radius;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}
float disc(float x, float y, float cx, float cy, float r) {
  return std::clamp(0.5f - (std::hypot(x - cx, y - cy) - r), 0.0f, 1.0f);
}

// The alpha of `icon` placed with its top-left at (ox, oy) on a side x side grid.
std::vector<float> placedAlpha(const eng::RgbaImage& icon, int side, int ox, int oy) {
  std::vector<float> a(static_cast<size_t>(side) * side, 0.0f);
  for (int y = 0; y < icon.h; ++y)
    for (int x = 0; x < icon.w; ++x) {
      int tx = x + ox, ty = y + oy;
      // Parts that stick out are cropped, which happens to a crown placed above the top edge.
      if (tx < 0 || ty < 0 || tx >= side || ty >= side) continue;
      a[static_cast<size_t>(ty) * side + tx] = icon.at(x, y)[3] / 255.0f;
    }
  return a;
}

// Grows a silhouette by `radius` pixels (the largest coverage within a disc), which gives
// thin strokes a body and the whole shape a dark rim against any background.
std::vector<float> grown(const std::vector<float>& a, int side, float radius) {
  int r = static_cast<int>(std::ceil(radius));
  std::vector<std::pair<int, int>> offsets;
  std::vector<float> weights;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
      // The weight falls from 1 to 0 across one pixel around the radius, so fractional radii grow
      // smoothly. For a radius of 1.2 the direct neighbour gets 0.7, the diagonal one about 0.29,
      // and one two pixels away nothing.
      float w = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
      if (w > 0) {
        offsets.push_back({dx, dy});
        weights.push_back(w);
      }
    }
  // Written to a separate buffer, because growing in place would feed already grown pixels back
  // into the search.
  std::vector<float> out(a.size(), 0.0f);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float best = 0;
      // Stops once full coverage is found, since nothing can exceed it. This spares solid
      // interiors the walk over the whole disc.
      for (size_t k = 0; k < offsets.size() && best < 1.0f; ++k) {
        int sx = x + offsets[k].first, sy = y + offsets[k].second;
        if (sx < 0 || sy < 0 || sx >= side || sy >= side) continue;
        best = std::max(best, a[static_cast<size_t>(sy) * side + sx] * weights[k]);
      }
      out[static_cast<size_t>(y) * side + x] = best;
    }
  return out;
}

// Shadow, rim and the icon itself, lit from above.
void paintIcon(Canvas& c, const std::vector<float>& alpha, Rgb tint, float rim, float shadowAlpha) {
  int s = c.side();
  // The grown shape serves twice, as the shadow and as the dark rim. The icon is painted over it
  // last, so only the rim's outer margin stays visible.
  std::vector<float> rimmed = grown(alpha, s, rim);
  int sh = std::max(1, static_cast<int>(std::lround(rim * 0.9f)));
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Reading from up and to the left makes the shadow fall down and to the right. At a side of
      // 96 the rim is about 2.5, so sh is 2 and the shadow moves one pixel right and two down.
      int sx = x - sh / 2, sy = y - sh;
      if (sx >= 0 && sy >= 0)
        c.over(x, y, kBlack, rimmed[static_cast<size_t>(sy) * s + sx] * shadowAlpha);
    }
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) c.over(x, y, kOutline, rimmed[static_cast<size_t>(y) * s + x]);
  for (int y = 0; y < s; ++y) {
    // Brightness runs from 1.12 in the top row to just above 0.82 in the bottom one.
    float light = 1.12f - 0.3f * static_cast<float>(y) / static_cast<float>(s);
    Rgb col = scaled(tint, light);
    for (int x = 0; x < s; ++x) c.over(x, y, col, alpha[static_cast<size_t>(y) * s + x]);
  }
}

}  // namespace

bool parseColour(const std::string& text, Rgb& out) {
  if (text.size() != 7 || text[0] != '#') return false;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    int n = 0;
    for (int k = 0; k < 2; ++k) {
      char ch = text[1 + i * 2 + k];
      int d = ch >= '0' && ch <= '9'   ? ch - '0'
              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                       : -1;
      if (d < 0) return false;
      n = n * 16 + d;
    }
    v[i] = n;
  }
  // Assigned only after all six digits have passed, so a bad text leaves the caller's default
  // colour intact.
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f};
  return true;
}

// Callers need this before compose(), which does not resize: they rasterize the icon at this share
// of the side and pass the result in.
float iconShare(Style s) {
  switch (s) {
    case Style::Item:
    case Style::Treasure:
      return 0.78f;
    case Style::Monster:
      return 0.84f;
    case Style::Boss:
      return 0.74f;
    case Style::Portrait:
      return 0.74f;
    case Style::Plain:
      return 0.86f;
  }
  return 0.8f;
}

eng::RgbaImage compose(Style style, int size, const eng::RgbaImage& icon, Rgb tint, Rgb background,
                       const eng::RgbaImage* crown, float bold) {
  Canvas c(size);
  const float S = static_cast<float>(size);
  // The rim grows with the picture: about 2.5 pixels at the bag's cell size.
  const float rim = std::max(1.2f, S / 38.0f);

  switch (style) {
    case Style::Item:
    case Style::Treasure: {
      Rgb top = mix(background, kWhite, 0.22f), bottom = scaled(background, 0.55f);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
          float cov = roundSquare(fx, fy, S, 0.0f, S * 0.14f);
          if (cov <= 0) continue;
          Rgb col = mix(top, bottom, fy / S);
          // A soft glow behind the icon lifts it off the ground.
          float glow =
              std::max(0.0f, 1.0f - std::hypot(fx - S * 0.5f, fy - S * 0.45f) / (S * 0.5f));
          // Squaring the glow makes it fade quickly away from its centre, where the colour moves
          // 55 percent towards the lighter shade.
          col = mix(col, mix(background, kWhite, 0.45f), glow * glow * 0.55f);
          c.over(x, y, col, cov);
        }
      if (style == Style::Treasure)
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // A larger rounded square minus a smaller one leaves the ring. At a side of 96 it
            // starts 2.88 pixels in and is 2.88 pixels wide; on small pictures the width stays at
            // 1.5 or more.
            float ring = roundSquare(fx, fy, S, S * 0.03f, S * 0.12f) -
                         roundSquare(fx, fy, S, S * 0.03f + std::max(1.5f, S * 0.03f), S * 0.1f);
            c.over(x, y, kGold, ring);
          }
      break;
    }
    case Style::Monster:
    case Style::Boss: {
      bool boss = style == Style::Boss;
      Rgb centre = boss ? Rgb{0.62f, 0.12f, 0.1f} : mix(background, Rgb{0.2f, 0.22f, 0.26f}, 0.45f);
      Rgb edge = boss ? Rgb{0.12f, 0.02f, 0.03f} : Rgb{0.07f, 0.08f, 0.1f};
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
          float cov = roundSquare(fx, fy, S, 0.0f, S * 0.12f);
          if (cov <= 0) continue;
          // The top corners lie about 0.74 sides from this centre, beyond the 0.7 where the edge
          // colour is reached, so the distance is capped at 1.
          float d = std::min(1.0f, std::hypot(fx - S * 0.5f, fy - S * 0.55f) / (S * 0.7f));
          c.over(x, y, mix(centre, edge, d), cov);
        }
      if (boss) {
        float band = std::max(2.0f, S * 0.045f);
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            float ring = roundSquare(fx, fy, S, 0.0f, S * 0.12f) -
                         roundSquare(fx, fy, S, band, S * 0.12f - band * 0.5f);
            c.over(x, y, mix(kGold, kGoldDark, fy / S), ring);
          }
      }
      break;
    }
    case Style::Portrait: {
      Rgb centre = mix(background, kWhite, 0.25f), edge = scaled(background, 0.5f);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
          float cov = disc(fx, fy, S * 0.5f, S * 0.5f, S * 0.49f);
          if (cov <= 0) continue;
          float d = std::min(1.0f, std::hypot(fx - S * 0.5f, fy - S * 0.4f) / (S * 0.6f));
          c.over(x, y, mix(centre, edge, d), cov);
        }
      break;
    }
    case Style::Plain:
      break;
  }

  // The icon, centred; a boss's sits a little lower, under its crown.
  int ox = (size - icon.w) / 2, oy = (size - icon.h) / 2;
  // Applied to the offset before placement, so shadow, rim and shape all move together.
  if (style == Style::Boss) oy += static_cast<int>(S * 0.07f);
  std::vector<float> alpha = placedAlpha(icon, size, ox, oy);
  // Thickening comes before paintIcon() so that the rim is grown around the bolder strokes. The
  // scaling keeps the look equal across sizes: a bold of 2 is about 4.2 pixels at a side of 200.
  if (bold > 0) alpha = grown(alpha, size, bold * S / 96.0f);
  paintIcon(c, alpha, tint, rim, style == Style::Plain ? 0.35f : 0.5f);

  if (style == Style::Boss && crown) {
    // The negative offset pushes the crown slightly past the top edge, where placedAlpha() crops
    // it.
    int cx = (size - crown->w) / 2, cy = -static_cast<int>(S * 0.02f);
    paintIcon(c, placedAlpha(*crown, size, cx, cy), kGold, std::max(1.0f, rim * 0.8f), 0.4f);
  }
  return c.image();
}

}  // namespace bv::art
