#include "backends/sdl2/placeholder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "backends/sdl2/font.h"
#include "backends/sdl2/scene_renderer.h"
#include "engine/stand_in.h"
#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

using K = PlaceholderKind;

struct PathCase {
  const char* path;
  PlaceholderInfo want;
};

TEST(PlaceholderTest, KindAndNumberComeFromThePath) {
  const PathCase cases[] = {
      // Each rank block runs weapon, shield, armour, accessory, carried.
      {"UI/Item/item001", {K::Weapon, 1, false}},
      {"UI/Item/item005", {K::Weapon, 5, false}},
      {"UI/Item/item006", {K::Shield, 6, false}},
      {"UI/Item/item009", {K::Armour, 9, false}},
      {"UI/Item/item012", {K::Accessory, 12, false}},
      {"UI/Item/item016", {K::Carried, 16, false}},
      {"UI/Item/item019", {K::Weapon, 19, false}},
      {"UI/Item/item036", {K::Carried, 36, false}},
      {"UI/Item/item045", {K::Shield, 45, false}},
      {"UI/Item/item071", {K::Accessory, 71, false}},
      {"UI/Item/item086", {K::Shield, 86, false}},
      {"UI/Item/item097", {K::Carried, 97, false}},
      // Numbers between blocks are not item pictures.
      {"UI/Item/item017", {K::Material, 17, false}},
      {"UI/Item/item077", {K::Material, 77, false}},
      // Boss treasures have their own order.
      {"UI/Item/Boss/ItemB001", {K::Carried, 1, true}},
      {"UI/Item/Boss/ItemB002", {K::Weapon, 2, true}},
      {"UI/Item/Boss/ItemB004", {K::Armour, 4, true}},
      {"UI/Item/Boss/ItemB016", {K::Shield, 16, true}},
      {"UI/Item/Boss/ItemB019", {K::Accessory, 19, true}},
      {"UI/Item/Boss/ItemB021", {K::Weapon, 21, true}},
      {"UI/UI/NewlyIncreasedAt0826/Xing1ZhuangBei", {K::RankFrame, 1, false}},
      {"UI/UI/NewlyIncreasedAt0826/Xing5ZhuangBei", {K::RankFrame, 5, false}},
      {"UI/UI/NewlyIncreasedAt0826/GeneralEquipment", {K::EmptySlot, 0, false}},
      {"UI/Enemy/Monster/Enemy038", {K::Monster, 38, false}},
      {"UI/Enemy/Boss/Boss009", {K::Boss, 9, false}},
      {"UI/Head/Head3", {K::Portrait, 3, false}},
      {"UI/Panel/bgBagPanel", {K::Panel, 0, false}},
      {"", {K::Panel, 0, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PlaceholderInfo got = classifyPlaceholder(c.path);
    EXPECT_EQ(placeholderKindName(got.kind), std::string(placeholderKindName(c.want.kind)));
    EXPECT_EQ(got.number, c.want.number);
    EXPECT_EQ(got.bossItem, c.want.bossItem);
  }
}

// Reads the pixel at (x, y) of an ARGB8888 surface.
uint32_t pixel(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

TEST(PlaceholderTest, PicturesOfDifferentThingsLookDifferent) {
  // Same slot, different items: the background colour differs. Different slots: the glyph
  // differs. Rank frames differ by colour and keep their centre see-through.
  const char* paths[] = {"UI/Item/item001", "UI/Item/item002", "UI/Item/item006",
                         "UI/Enemy/Monster/Enemy001", "UI/Head/Head1"};
  std::set<std::vector<uint32_t>> seen;
  for (const char* p : paths) {
    SCOPED_TRACE(p);
    SDL_Surface* s = makePlaceholder(p, 64, 64, nullptr);
    ASSERT_NE(s, nullptr);
    std::vector<uint32_t> px(static_cast<size_t>(64 * 64));
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) px[static_cast<size_t>(y * 64 + x)] = pixel(s, x, y);
    EXPECT_TRUE(seen.insert(px).second) << "same picture as an earlier path";
    SDL_FreeSurface(s);
  }

  std::set<uint32_t> frameColours;
  for (int rank = 1; rank <= 5; ++rank) {
    SCOPED_TRACE(rank);
    std::string p = "UI/UI/NewlyIncreasedAt0826/Xing" + std::to_string(rank) + "ZhuangBei";
    SDL_Surface* s = makePlaceholder(p, 100, 100, nullptr);
    ASSERT_NE(s, nullptr);
    uint32_t border = pixel(s, 2, 50);
    uint32_t centre = pixel(s, 50, 50);
    EXPECT_EQ(border >> 24, 255u) << "the frame is opaque";
    EXPECT_LT(centre >> 24, 128u) << "the item shows through the middle";
    // Laid over a picture, the frame leaves the middle untinted.
    EXPECT_EQ(pixel(s, 30, 60) >> 24, 0u);
    EXPECT_EQ(pixel(s, 50, 50) >> 24, 0u);
    frameColours.insert(border);
    SDL_FreeSurface(s);
  }
  EXPECT_EQ(frameColours.size(), 5u);
}

// A locked picture ("…Lock") is grey all over, whatever hue its path hashes to, and carries a
// light padlock in its middle; the unlocked picture of the same tab is coloured.
TEST(PlaceholderTest, LockedPicturesAreGreyWithAPadlock) {
  auto grey = [](uint32_t p) {
    const uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return r == g && g == b;
  };
  for (const char* p : {"UI/EquipShop/ForgingLock", "UI/EquipShop/EnchantLock"}) {
    SCOPED_TRACE(p);
    SDL_Surface* s = makePlaceholder(p, 200, 200, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(grey(pixel(s, 20, 180)));
    const uint32_t lock = pixel(s, 100, 100);
    EXPECT_TRUE(grey(lock));
    EXPECT_GT(lock & 0xff, pixel(s, 20, 180) & 0xff) << "the padlock is lighter than the panel";
    SDL_FreeSurface(s);
  }
  SDL_Surface* open = makePlaceholder("UI/EquipShop/ForgingUnClick", 200, 200, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(grey(pixel(open, 20, 180)));
  SDL_FreeSurface(open);
}

// The layout checks read what a text sits on from the engine's stand-in colours: the picture
// drawn must be exactly that colour inside its rim, and stretch exactly when they say so.
TEST(PlaceholderTest, PanelsAreDrawnInTheColoursTheLayoutChecksRead) {
  const char* paths[] = {"UI/Panel/bgBagPanel",   "UI/UI/btnClose",
                         "UI/Button/btnNormal",   "UI/EquipShop/ForgingLock",
                         "UI/Item/item001",       "UI/Head/Head3",
                         "UI/Enemy/Boss/Boss002", "UI/UI/NewlyIncreasedAt0826/GeneralEquipment"};
  for (const char* p : paths) {
    SCOPED_TRACE(p);
    const bool stretches = standInStretches(p);
    EXPECT_EQ(stretches, !placeholderIsSquare(classifyPlaceholder(p).kind));
    if (!stretches) continue;
    SDL_Surface* s = makePlaceholder(p, 300, 120, nullptr);
    ASSERT_NE(s, nullptr);
    const Color fill = standInPanelFill(p);
    const Color rim = standInPanelRim(p);
    const uint32_t inside = pixel(s, 150, 100), edge = pixel(s, 150, 1);
    EXPECT_EQ((inside >> 16) & 0xff, fill.r);
    EXPECT_EQ((inside >> 8) & 0xff, fill.g);
    EXPECT_EQ(inside & 0xff, fill.b);
    EXPECT_EQ((edge >> 16) & 0xff, rim.r);
    EXPECT_EQ(edge & 0xff, rim.b);
    SDL_FreeSurface(s);
  }
}

TEST(PlaceholderTest, HashIsStable) {
  EXPECT_EQ(placeholderHash("UI/Item/item001"), placeholderHash("UI/Item/item001"));
  EXPECT_NE(placeholderHash("UI/Item/item001"), placeholderHash("UI/Item/item002"));
  EXPECT_EQ(placeholderHash(""), 2166136261u);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// The rank reads without colour: along the frame's top edge there is one white pip per rank,
// each wide enough to see at the bag's cell size, even when the frame is greyed out.
TEST(PlaceholderTest, RankFramesCarryOnePipPerRankThatReadsInGrey) {
  const int side = 120;  // the bag's cell
  for (int rank = 1; rank <= 5; ++rank) {
    SCOPED_TRACE(rank);
    std::string p = "UI/UI/NewlyIncreasedAt0826/Xing" + std::to_string(rank) + "ZhuangBei";
    SDL_Surface* s = makePlaceholder(p, side, side, nullptr);
    ASSERT_NE(s, nullptr);
    grayOut(s);
    int pips = 0, widest = 0, run = 0;
    const int row = side * 45 / 1000;
    for (int x = 0; x < side; ++x) {
      uint32_t px = pixel(s, x, row);
      bool light = (px >> 24) == 255u && (px & 0xff) >= 150;
      if (light) {
        ++run;
      } else if (run) {
        ++pips;
        widest = std::max(widest, run);
        run = 0;
      }
    }
    EXPECT_EQ(pips, rank);
    EXPECT_GE(widest, side * 9 / 100) << "pips too small to count in a cell";
    SDL_FreeSurface(s);
  }
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// A plain panel's rows alike are drawn once, and a tall panel kept short holds exactly the whole
// picture's rows: its top and bottom rows as they are, and middle rows equal to every middle
// row of the whole one. What the renderer
// reads from it (how opaque it is, its opaque core) is what it reads from the whole picture,
// tinted half-transparent or not.
TEST(PlaceholderTest, ATallPanelKeptShortHoldsTheWholePicturesRows) {
  struct Case {
    const char* path;
    int w, h;
    Color tint;
    bool kept;
  };
  const Case cases[] = {
      {"UI/Panel/bgGamePanel", 720, 1280, {255, 255, 255, 255}, true},
      {"UI/Battle/bgBattle", 720, 700, {110, 110, 110, 255}, true},
      {"UI/UI/game/bottomBar", 720, 300, {61, 48, 70, 255}, true},
      {"UI/UI/game/guideGame", 720, 1280, {0, 0, 0, 216}, true},
      {"UI/Panel/bgNarrow", 30, 600, {255, 255, 255, 255}, true},
      {"UI/Panel/bgOdd", 401, 517, {200, 180, 255, 255}, true},
      {"UI/UI/game/topBar", 720, 200, {255, 255, 255, 255}, false},
      {"UI/EquipShop/ForgingLock", 720, 1280, {255, 255, 255, 255}, false},
      {"UI/Item/item001", 600, 600, {255, 255, 255, 255}, false},
      {"UI/UI/menu/btnBag", 200, 200, {255, 255, 255, 255}, false},
      {"UI/UI/game/speed1", 220, 110, {90, 138, 90, 255}, false},
      {"UI/Panel/thinBar", 300, 9, {255, 255, 255, 255}, false},
      {"UI/Panel/oddButton", 97, 61, {255, 255, 255, 255}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    // The whole picture as the renderer gets it (rows alike are drawn once and copied) is the
    // picture drawn row for row.
    SDL_Surface* rowByRow = makePlaceholder(c.path, c.w, c.h, nullptr, PlaceholderRows{0, c.h});
    SDL_Surface* asGiven = makePlaceholder(c.path, c.w, c.h, nullptr);
    ASSERT_NE(rowByRow, nullptr);
    ASSERT_NE(asGiven, nullptr);
    int differ = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) differ += pixel(rowByRow, x, y) != pixel(asGiven, x, y);
    EXPECT_EQ(differ, 0);
    SDL_FreeSurface(rowByRow);
    SDL_FreeSurface(asGiven);

    const PlaceholderRows rows = placeholderRows(c.path, c.w, c.h);
    ASSERT_EQ(rows.tile > 0, c.kept);
    if (!c.kept) continue;
    SDL_Surface* whole = makePlaceholder(c.path, c.w, c.h, nullptr, PlaceholderRows{0, c.h});
    SDL_Surface* kept = makePlaceholder(c.path, c.w, c.h, nullptr, rows);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(kept, nullptr);
    tintSurface(whole, c.tint);
    tintSurface(kept, c.tint);
    ASSERT_EQ(kept->w, c.w);
    ASSERT_EQ(kept->h, rows.keptHeight());
    EXPECT_LT(kept->h * 2, c.h) << "kept short enough to pay";
    int wrongRows = 0;
    for (int y = 0; y < c.h; ++y) {
      const bool top = y < rows.margin, bottom = y >= c.h - rows.margin;
      const int from = top ? y : bottom ? y - (c.h - rows.keptHeight()) : rows.margin;
      for (int x = 0; x < c.w; ++x)
        if (pixel(whole, x, y) != pixel(kept, x, from)) {
          ++wrongRows;
          break;
        }
    }
    EXPECT_EQ(wrongRows, 0);
    // Every kept middle row is a middle row of the whole picture.
    for (int y = rows.margin; y < rows.margin + rows.tile; ++y)
      for (int x = 0; x < c.w; x += 7) ASSERT_EQ(pixel(kept, x, y), pixel(whole, x, c.h / 2));
    EXPECT_EQ(opaqueCorner(kept, rows, c.h), opaqueCorner(whole));
    SDL_Rect a = opaqueCore(kept, rows, c.h), b = opaqueCore(whole);
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h)
        << a.x << "," << a.y << " " << a.w << "x" << a.h << " against " << b.x << "," << b.y << " "
        << b.w << "x" << b.h;
    SDL_FreeSurface(whole);
    SDL_FreeSurface(kept);
  }
}

// A stand-in drawn in steps, its number blended a row at a time off the main thread, is the one
// drawn whole with SDL's blit, pixel for pixel: numbers at the edge of small pictures (cut
// there), boss treasures, monsters, faces.
TEST(PlaceholderTest, ANumberBlendedRowByRowIsTheBlitsNumber) {
  if (!blendsLikeTheRenderer()) GTEST_SKIP() << "this build leaves the numbers to SDL's blit";
  test::useOffscreenSdl();
  FontSet fonts(findCjkFont());
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  struct Case {
    const char* path;
    int side, fontPx;
  };
  const Case cases[] = {
      {"UI/Item/item019", 100, 20},
      {"UI/Item/item019", 8, 8},
      {"UI/Item/item001", 12, 30},
      {"UI/Item/Boss/ItemB002", 140, 29},
      {"UI/Enemy/Monster/Enemy038", 300, 61},
      {"UI/Enemy/Boss/Boss009", 64, 13},
      {"UI/Head/Head3", 160, 33},
      {"UI/Head/Head3", 10, 40},
  };
  const auto rowBlend = &blendRow;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.side));
    SDL_Surface* whole = makePlaceholder(c.path, c.side, c.side, fonts.at(c.fontPx));
    ASSERT_NE(whole, nullptr);
    PlaceholderLabel label = placeholderLabel(c.path, fonts.at(c.fontPx));
    ASSERT_FALSE(label.empty());
    SDL_Surface* steps = newPlaceholderSurface(c.side, c.side);
    ASSERT_NE(steps, nullptr);
    drawPlaceholder(c.path, c.side, c.side, {}, steps);
    SDL_Surface* bare = SDL_ConvertSurface(steps, steps->format, 0);
    ASSERT_TRUE(writePlaceholderLabel(steps, label, rowBlend));
    int differ = 0, labelled = 0;
    for (int y = 0; y < whole->h; ++y)
      for (int x = 0; x < whole->w; ++x) {
        differ += pixel(whole, x, y) != pixel(steps, x, y);
        labelled += pixel(bare, x, y) != pixel(steps, x, y);
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(labelled, 0) << "the number is on the picture";
    SDL_FreeSurface(whole);
    SDL_FreeSurface(steps);
    SDL_FreeSurface(bare);
  }
  // Frames, slots and panels carry no number.
  for (const char* path : {"UI/UI/NewlyIncreasedAt0826/Xing3ZhuangBei", "UI/Panel/bgMenuPanel"})
    EXPECT_TRUE(placeholderLabel(path, fonts.at(20)).empty()) << path;
}

}  // namespace
}  // namespace eng
