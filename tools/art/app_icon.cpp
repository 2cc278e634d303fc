#include "tools/art/app_icon.h"

#include <algorithm>
#include <cmath>

namespace bv::art {

namespace {

uint8_t u8(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Coverage of a rounded square of side `side` with corner radius `r` at pixel (x, y).
float roundedSquare(int x, int y, int side, float r) {
  const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
  const float s = static_cast<float>(side);
  const float cx = std::clamp(px, r, s - r), cy = std::clamp(py, r, s - r);
  const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
  return std::clamp(r + 0.5f - d, 0.0f, 1.0f);
}

}  // namespace

std::vector<AppIconFile> appIconFiles() {
  // Launcher icons are 48 dp, adaptive layers 108 dp; densities scale one dp by these.
  struct Density {
    const char* name;
    float scale;
  };
  const Density densities[] = {
      {"mdpi", 1.0f}, {"hdpi", 1.5f}, {"xhdpi", 2.0f}, {"xxhdpi", 3.0f}, {"xxxhdpi", 4.0f}};
  std::vector<AppIconFile> files;
  for (const Density& d : densities) {
    const std::string folder = std::string("appicon/android/mipmap-") + d.name + "/";
    files.push_back(
        {folder + "ic_launcher.png", static_cast<int>(48 * d.scale), AppIconKind::Square});
    files.push_back({folder + "ic_launcher_foreground.png", static_cast<int>(108 * d.scale),
                     AppIconKind::Foreground});
  }
  files.push_back({"appicon/ios/AppIcon-1024.png", 1024, AppIconKind::Opaque});
  return files;
}

float appIconShare(AppIconKind kind) {
  switch (kind) {
    case AppIconKind::Square:
      return 0.66f;
    case AppIconKind::Foreground:
      return 0.5f;  // within the 66/108 safe circle, with room to spare for its corners
    case AppIconKind::Opaque:
      return 0.62f;
  }
  return 0.6f;
}

eng::RgbaImage drawAppIcon(AppIconKind kind, int side, const eng::RgbaImage& icon, Rgb tint,
                           Rgb background) {
  eng::RgbaImage out;
  out.w = out.h = side;
  out.px.assign(static_cast<size_t>(side) * side * 4, 0);
  const float radius = static_cast<float>(side) * 0.18f;
  const int ox = (side - icon.w) / 2, oy = (side - icon.h) / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float backA = kind == AppIconKind::Opaque       ? 1.0f
                    : kind == AppIconKind::Foreground ? 0.0f
                                                      : roundedSquare(x, y, side, radius);
      // A light from the top: the backdrop is a little brighter there.
      const float lift = 1.0f + 0.18f * (1.0f - static_cast<float>(y) / static_cast<float>(side));
      Rgb back{std::min(1.0f, background.r * lift), std::min(1.0f, background.g * lift),
               std::min(1.0f, background.b * lift)};
      float iconA = 0;
      const int ix = x - ox, iy = y - oy;
      if (ix >= 0 && iy >= 0 && ix < icon.w && iy < icon.h) iconA = icon.at(ix, iy)[3] / 255.0f;
      // Source-over of the tinted icon on the backdrop.
      const float a = iconA + backA * (1 - iconA);
      uint8_t* p = out.at(x, y);
      if (a <= 0) continue;
      auto over = [&](float fg, float bg) { return (fg * iconA + bg * backA * (1 - iconA)) / a; };
      p[0] = u8(over(tint.r, back.r));
      p[1] = u8(over(tint.g, back.g));
      p[2] = u8(over(tint.b, back.b));
      p[3] = u8(a);
    }
  return out;
}

}  // namespace bv::art
