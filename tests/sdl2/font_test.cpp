// One face serves every size: asking for a size gives that size's metrics, whatever was
// asked before, and the face is opened only once.
#include "backends/sdl2/font.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

TEST(FontSetTest, OneFaceTakesEverySizeAskedFor) {
  test::useOffscreenSdl();
  FontSet fonts(findCjkFont());
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  TTF_Font* first = fonts.at(20);
  ASSERT_NE(first, nullptr);
  const int small = TTF_FontHeight(first);
  struct Case {
    int px;
    int expectedPx;  // after clamping to 4..400
  };
  const Case cases[] = {{40, 40}, {20, 20}, {64, 64}, {2, 4}, {1000, 400}, {20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.px);
    TTF_Font* f = fonts.at(c.px);
    EXPECT_EQ(f, first) << "the same face for every size";
    EXPECT_EQ(fonts.currentSize(), c.expectedPx);
    const int h = TTF_FontHeight(f);
    if (c.expectedPx == 20) {
      EXPECT_EQ(h, small) << "back to the first size's metrics";
    } else if (c.expectedPx > 20) {
      EXPECT_GT(h, small);
    } else {
      EXPECT_LT(h, small);
    }
    EXPECT_GT(fonts.width(f, "勇者"), 0);
  }
  // Measuring follows the size: the same text is wider at a larger size.
  const int narrow = fonts.width(fonts.at(20), "勇者之剑");
  const int wide = fonts.width(fonts.at(40), "勇者之剑");
  EXPECT_GT(wide, narrow * 3 / 2);
}

// The face opened beside the lookup is kept only when the lookup names it: whatever was
// guessed, the font is the one the lookup names, with the same faces and metrics.
TEST(FontSetTest, TheFontOpenedIsTheFaceTheLookupNamesAndANamedOneIsTakenAsNamed) {
  test::useOffscreenSdl();
  const FontFile named = findCjkFont();
  std::unique_ptr<FontSet> fonts = openCjkFont();
  ASSERT_TRUE(fonts->ok()) << fonts->error();
  EXPECT_EQ(fonts->file().path, named.path);
  EXPECT_EQ(fonts->file().index, named.index);
  EXPECT_GT(fonts->width(fonts->at(28), "勇者の剑 Lv.10"), 0);
  std::unique_ptr<FontSet> given = openCjkFont("/nonexistent/named.ttf");
  EXPECT_FALSE(given->ok());
  EXPECT_EQ(given->file().path, "/nonexistent/named.ttf");
}

}  // namespace
}  // namespace eng
