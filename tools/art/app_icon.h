#pragma once
// The app's own icon on the phones' launchers, drawn from one icon of the set like every other
// picture of the game: the Android launcher's square icon and adaptive foreground at each
// screen density, and the iPhone's one large opaque icon.
#include <string>
#include <vector>

#include "tools/art/compose.h"

namespace bv::art {

// How one file of the icon is drawn.
enum class AppIconKind {
  Square,      // Android's icon before adaptive icons: the backdrop as a rounded square
  Foreground,  // Android's adaptive foreground: the icon alone, inside the launcher's safe zone
  Opaque,      // iPhone: the backdrop fills every pixel (the store refuses transparency)
};

struct AppIconFile {
  std::string path;  // relative to the art folder
  int side = 0;
  AppIconKind kind = AppIconKind::Square;
};

// Every file of the icon, by platform: "appicon/android/mipmap-<density>/ic_launcher.png" and
// "ic_launcher_foreground.png" for mdpi to xxxhdpi, and "appicon/ios/AppIcon-1024.png".
std::vector<AppIconFile> appIconFiles();

// How large the icon sits in a file of that kind, as a share of its side (the adaptive
// foreground keeps to the inner 66 of its 108 units, which every launcher mask shows).
float appIconShare(AppIconKind kind);

// The picture: `icon` is the silhouette at round(side * appIconShare(kind)) pixels (its alpha
// is used), painted in `tint` over `background`.
eng::RgbaImage drawAppIcon(AppIconKind kind, int side, const eng::RgbaImage& icon, Rgb tint,
                           Rgb background);

}  // namespace bv::art
