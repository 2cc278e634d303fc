// How a picture is put together: what tells a boss from a monster, a treasure from an item,
// and the chrome from framed pictures, seen in the pixels.
#include "tools/art/compose.h"

#include <gtest/gtest.h>

#include "tools/art/art_plan.h"

namespace bv::art {
namespace {

// A filled disc as the icon's silhouette.
eng::RgbaImage discIcon(int side) {
  eng::RgbaImage img;
  img.w = img.h = side;
  img.px.assign(static_cast<size_t>(side) * side * 4, 0);
  float r = side * 0.4f, c = side * 0.5f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if ((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c) <= r * r)
        img.at(x, y)[3] = 255;
  return img;
}

// Warm and bright: red well above blue, green between (the border darkens towards the bottom).
bool goldish(const uint8_t* p) {
  return p[3] > 200 && p[0] > 120 && p[0] > p[2] + 80 && p[1] > p[2] + 40;
}

TEST(Compose, BossesWearGoldAndACrownWhereMonstersAreDark) {
  const int side = 100;
  eng::RgbaImage icon = discIcon(static_cast<int>(side * iconShare(Style::Boss)));
  eng::RgbaImage crown = discIcon(static_cast<int>(side * 0.3f));
  Rgb light{0.9f, 0.9f, 0.9f};
  eng::RgbaImage boss = compose(Style::Boss, side, icon, light, monsterBackground(0), &crown);
  eng::RgbaImage plain =
      compose(Style::Monster, side, discIcon(static_cast<int>(side * iconShare(Style::Monster))),
              light, monsterBackground(0), nullptr);
  ASSERT_EQ(boss.w, side);
  ASSERT_EQ(plain.w, side);
  struct Probe {
    const char* what;
    int x, y;
  };
  // The middle of each edge: the boss's gold border, the monster's dark ground.
  for (Probe p :
       {Probe{"left edge", 1, 60}, Probe{"right edge", 98, 60}, Probe{"bottom edge", 50, 98}}) {
    SCOPED_TRACE(p.what);
    EXPECT_TRUE(goldish(boss.at(p.x, p.y)));
    EXPECT_FALSE(goldish(plain.at(p.x, p.y)));
    EXPECT_LT(plain.at(p.x, p.y)[0], 90);
  }
  // The crown over the top edge is gold too.
  const uint8_t* top = boss.at(50, 12);
  EXPECT_TRUE(goldish(top)) << int(top[0]) << "," << int(top[1]) << "," << int(top[2]) << ","
                            << int(top[3]);
}

TEST(Compose, TreasuresCarryAGoldRingAndChromeLeavesItsCornersClear) {
  const int side = 96;
  eng::RgbaImage icon = discIcon(static_cast<int>(side * iconShare(Style::Item)));
  Rgb ivory{0.97f, 0.94f, 0.87f};
  eng::RgbaImage item = compose(Style::Item, side, icon, ivory, itemBackground(0, 0), nullptr);
  eng::RgbaImage treasure =
      compose(Style::Treasure, side, icon, ivory, itemBackground(0, 0), nullptr);
  eng::RgbaImage coin =
      compose(Style::Plain, side, discIcon(static_cast<int>(side * iconShare(Style::Plain))),
              Rgb{1.0f, 0.82f, 0.3f}, Rgb{}, nullptr);
  // Just inside the edge, halfway down: a gold ring on the treasure only.
  EXPECT_TRUE(goldish(treasure.at(4, 48)));
  EXPECT_FALSE(goldish(item.at(4, 48)));
  // Framed pictures fill their square; the coin sits on transparency.
  EXPECT_GE(item.at(48, 1)[3], 250);
  EXPECT_EQ(coin.at(1, 1)[3], 0);
  EXPECT_GE(coin.at(48, 48)[3], 250);
}

TEST(Compose, BoldThickensThinStrokes) {
  // A one-pixel-wide vertical line as the icon.
  const int side = 96, iconSide = static_cast<int>(side * iconShare(Style::Plain));
  eng::RgbaImage line;
  line.w = line.h = iconSide;
  line.px.assign(static_cast<size_t>(iconSide) * iconSide * 4, 0);
  for (int y = 10; y < iconSide - 10; ++y) line.at(iconSide / 2, y)[3] = 255;
  Rgb white{1, 1, 1};
  auto lightPixels = [](const eng::RgbaImage& img) {
    int n = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        const uint8_t* p = img.at(x, y);
        n += p[3] > 200 && p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
    return n;
  };
  int thin = lightPixels(compose(Style::Plain, side, line, white, Rgb{}, nullptr, 0.0f));
  int bold = lightPixels(compose(Style::Plain, side, line, white, Rgb{}, nullptr, 1.5f));
  EXPECT_GT(thin, 0);
  EXPECT_GE(bold, thin * 3) << "the line should grow about 1.5 pixels on each side";
}

TEST(Compose, AnElementOutranksTheSlotInTheBackground) {
  // Every element has a colour of its own, none of them a slot's colour.
  for (int e = 1; e <= 5; ++e)
    for (int pos = 0; pos < 5; ++pos) {
      SCOPED_TRACE(testing::Message() << "element " << e << ", slot " << pos);
      EXPECT_EQ(itemBackground(e, pos), itemBackground(e, 0));
      EXPECT_NE(itemBackground(e, pos), itemBackground(0, pos));
    }
  for (int a = 0; a < 5; ++a)
    for (int b = a + 1; b < 5; ++b) EXPECT_NE(itemBackground(0, a), itemBackground(0, b));
}

TEST(Compose, ReadsColoursAsHashAndSixHexDigits) {
  struct Case {
    const char* text;
    bool ok;
    Rgb want;
  };
  const Case cases[] = {{"#ff0000", true, {1, 0, 0}}, {"#00FF80", true, {0, 1, 128 / 255.0f}},
                        {"ff0000", false, {}},        {"#ff00", false, {}},
                        {"#gg0000", false, {}},       {"", false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rgb got{0.5f, 0.5f, 0.5f};
    EXPECT_EQ(parseColour(c.text, got), c.ok);
    if (c.ok) {
      EXPECT_NEAR(got.r, c.want.r, 1e-6f);
      EXPECT_NEAR(got.g, c.want.g, 1e-6f);
      EXPECT_NEAR(got.b, c.want.b, 1e-6f);
    } else {
      EXPECT_EQ(got, (Rgb{0.5f, 0.5f, 0.5f})) << "a bad colour leaves the old one";
    }
  }
}

}  // namespace
}  // namespace bv::art
