// The launcher icons: every size each platform asks for, the iPhone's without transparency,
// Android's adaptive foreground inside the zone every launcher's mask shows.
#include "tools/art/app_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

namespace bv::art {
namespace {

// A filled disc as the icon's silhouette.
eng::RgbaImage disc(int side) {
  eng::RgbaImage img;
  img.w = img.h = side;
  // Starts wholly clear, and the loop sets alpha alone. The disc's colour stays black, so any gold
  // in the icons comes from the colour passed to drawAppIcon.
  img.px.assign(static_cast<size_t>(side) * side * 4, 0);
  // Pixels are tested at their centres: with side 4, the corner's centre is 1.5 from the middle
  // each way, and 4.5 exceeds 4, so it stays clear.
  const float r = side * 0.5f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if ((x + 0.5f - r) * (x + 0.5f - r) + (y + 0.5f - r) * (y + 0.5f - r) <= r * r)
        img.at(x, y)[3] = 255;
  return img;
}

const Rgb kGold{1.0f, 0.82f, 0.29f};
const Rgb kPlum{0.23f, 0.16f, 0.29f};

eng::RgbaImage draw(AppIconKind kind, int side) {
  // The silhouette is made at the size it takes up in this kind of icon, which appIconShare gives
  // as a part of the side.
  const int iconSide = static_cast<int>(std::lround(side * appIconShare(kind)));
  return drawAppIcon(kind, side, disc(iconSide), kGold, kPlum);
}

TEST(AppIcon, EveryDensityAndTheIPhoneGetTheirSize) {
  struct Case {
    const char* path;
    int side;
    AppIconKind kind;
  };
  // Both Android sets scale by 1, 1.5, 2, 3 and 4 from mdpi to xxxhdpi: the launcher from 48 and
  // the foreground from 108.
  const Case cases[] = {
      {"appicon/android/mipmap-mdpi/ic_launcher.png", 48, AppIconKind::Square},
      {"appicon/android/mipmap-hdpi/ic_launcher.png", 72, AppIconKind::Square},
      {"appicon/android/mipmap-xhdpi/ic_launcher.png", 96, AppIconKind::Square},
      {"appicon/android/mipmap-xxhdpi/ic_launcher.png", 144, AppIconKind::Square},
      {"appicon/android/mipmap-xxxhdpi/ic_launcher.png", 192, AppIconKind::Square},
      {"appicon/android/mipmap-mdpi/ic_launcher_foreground.png", 108, AppIconKind::Foreground},
      {"appicon/android/mipmap-hdpi/ic_launcher_foreground.png", 162, AppIconKind::Foreground},
      {"appicon/android/mipmap-xhdpi/ic_launcher_foreground.png", 216, AppIconKind::Foreground},
      {"appicon/android/mipmap-xxhdpi/ic_launcher_foreground.png", 324, AppIconKind::Foreground},
      {"appicon/android/mipmap-xxxhdpi/ic_launcher_foreground.png", 432, AppIconKind::Foreground},
      {"appicon/ios/AppIcon-1024.png", 1024, AppIconKind::Opaque},
  };
  const std::vector<AppIconFile> files = appIconFiles();
  // The paths above all differ, so equal counts plus finding each path below also rule out extra
  // files. The order of the list does not matter.
  ASSERT_EQ(files.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto it = std::find_if(files.begin(), files.end(),
                           [&](const AppIconFile& f) { return f.path == c.path; });
    ASSERT_NE(it, files.end());
    EXPECT_EQ(it->side, c.side);
    EXPECT_EQ(it->kind, c.kind);
  }
}

TEST(AppIcon, TheIPhoneIconIsOpaqueAndAndroidsSquareHasRoundCorners) {
  const eng::RgbaImage ios = draw(AppIconKind::Opaque, 256);
  // Alpha is every fourth byte. ASSERT stops at the first bad pixel instead of reporting up to
  // 65536 of them.
  for (size_t i = 3; i < ios.px.size(); i += 4) ASSERT_EQ(ios.px[i], 255) << "pixel " << i / 4;
  // Red tells the colours apart: the plum's 0.23 is about 59 of 255, while the gold's is full.
  EXPECT_LT(ios.at(2, 2)[0], 100) << "the plum backdrop in the corner";
  EXPECT_GT(ios.at(128, 128)[0], 240) << "the gold icon in the middle";

  const eng::RgbaImage square = draw(AppIconKind::Square, 96);
  EXPECT_EQ(square.at(0, 0)[3], 0) << "a rounded corner is clear";
  EXPECT_EQ(square.at(48, 1)[3], 255) << "the edge's middle is backdrop";
  EXPECT_GT(square.at(48, 48)[0], 240);
  EXPECT_GT(square.at(48, 48)[1], 180);
}

TEST(AppIcon, TheAdaptiveForegroundKeepsToTheSafeZone) {
  const int side = 216;
  const eng::RgbaImage fg = draw(AppIconKind::Foreground, side);
  // Without this, an empty picture would pass the count below.
  EXPECT_GT(fg.at(side / 2, side / 2)[3], 250) << "the icon is there";
  // Launchers mask the 108-unit layer down to as little as a 66-unit circle.
  const float safe = side * 33.0f / 108.0f, c = side / 2.0f;
  int outside = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (fg.at(x, y)[3] > 0 && std::hypot(x + 0.5f - c, y + 0.5f - c) > safe) ++outside;
  EXPECT_EQ(outside, 0) << "pixels a launcher's mask could cut";
}

// The adaptive icon's backdrop is a colour of Android's resources; it must be the one the art
// step draws the square icons and the iPhone's on.
TEST(AppIcon, AndroidsAdaptiveBackdropIsTheArtTablesColour) {
  std::ifstream ui(std::string(BV_SOURCE_DIR) + "/assets/art/ui.json");
  const nlohmann::json tables = nlohmann::json::parse(ui);
  const std::string wanted = tables.at("appIcon").at("background").get<std::string>();
  std::ifstream res(std::string(BV_SOURCE_DIR) +
                    "/app/android/app/src/main/res/values/ic_launcher_background.xml");
  std::ostringstream xml;
  xml << res.rdbuf();
  std::smatch m;
  // The match holds iterators into this string, so it must stay alive while `m` is read.
  const std::string text = xml.str();
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(name="ic_launcher_background">([^<]+)<)")));
  std::string colour = m[1];
  // Only the resource's colour is lowered, so the table has to spell its own in lower case to
  // match.
  for (char& c : colour) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(colour, wanted);
}

}  // namespace
}  // namespace bv::art
