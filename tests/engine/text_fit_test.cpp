#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::place;

// A text with best fit keeps its size while it fits, shrinks until it does, and never goes
// below its floor; a text without it keeps its size whatever it holds.
class TextFitTest : public ::testing::Test {
 protected:
  eng::Text* text(bool fit, float width) {
    eng::Object* o = place(eng.createRoot("UI"), "txt", {0, 0, width, 40});
    auto* t = o->add<eng::Text>();
    t->size = 28;
    t->minSize = 14;
    t->bestFit = fit;
    return t;
  }
  eng::HeadlessHost host;
  eng::Engine& eng = host.engine();
};

TEST_F(TextFitTest, ShrinksToTheLargestSizeThatFitsAndStopsAtTheFloor) {
  struct Case {
    const char* text;
    bool fit;
    int want;
    bool oneLine;
  };
  // 200 units wide; digits are 0.6 of the size, Chinese characters the whole size.
  const Case cases[] = {
      {"12345678", true, 28, true},       // 8 x 16.8 = 134: fits as it is
      {"1234567890123", true, 25, true},  // 13 digits: 13 x 0.6 x 25 = 195 <= 200 < 13 x 0.6 x 26
      {"勇者阿明勇者阿明", true, 25, true},  // 8 x 25 = 200 fits exactly
      // Would need 11: held at the floor, and broken into lines there rather than run out.
      {"12345678901234567890123456789", true, 14, false},
      {"1234567890123", false, 28, false},  // without best fit the size stays, and it wraps
      {"", true, 28, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    eng::Text* t = text(c.fit, 200);
    t->setText(c.text);
    EXPECT_EQ(t->shownSize(), c.want);
    EXPECT_EQ(t->singleLine(), c.oneLine);
    t->object().destroy();
    host.step();
  }
}

TEST_F(TextFitTest, UsesTheMeasureTheBackendInstalls) {
  // A font twice as wide as the estimate: the text shrinks twice as far.
  eng.setTextMeasure([](const std::string& s, int size) {
    return 2.0f * eng::Engine::estimateTextWidth(s, size);
  });
  eng::Text* t = text(true, 200);
  t->setText("12345678");  // 8 x 0.6 x 2 x s <= 200: s = 20
  EXPECT_EQ(t->shownSize(), 20);
}

TEST_F(TextFitTest, EstimateCountsCharactersNotBytesAndTakesTheWidestLine) {
  EXPECT_FLOAT_EQ(eng::Engine::estimateTextWidth("ab", 10), 12.0f);
  EXPECT_FLOAT_EQ(eng::Engine::estimateTextWidth("金币", 10), 20.0f);
  EXPECT_FLOAT_EQ(eng::Engine::estimateTextWidth("a\n金币金", 10), 30.0f);
}

}  // namespace

namespace {

// A paged block shows its lines a page at a time, and its text stays whole.
TEST(TextPagesTest, PagesCountLinesAndShowOnePageAtATime) {
  eng::HeadlessHost host;
  eng::Object* o = enginetest::place(host.engine().createRoot("UI"), "txt", {0, 0, 300, 200});
  auto* t = o->add<eng::Text>();
  t->linesPerPage = 2;
  struct Case {
    const char* text;
    int page;  // asked for
    int pages;
    int shown;  // the page it lands on
    const char* want;
  };
  const Case cases[] = {
      {"a\nb\nc\nd\ne", 0, 3, 0, "a\nb"},
      {"a\nb\nc\nd\ne", 1, 3, 1, "c\nd"},
      {"a\nb\nc\nd\ne", 2, 3, 2, "e"},
      {"a\nb\nc\nd\ne", 7, 3, 2, "e"},    // beyond the last page: the last page
      {"a\nb\nc\nd\n", 1, 2, 1, "c\nd"},  // a closing line break opens no page
      {"a\nb", -1, 1, 0, "a\nb"},
      {"", 0, 1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " page " + std::to_string(c.page));
    t->setText(c.text);
    t->setPage(c.page);
    EXPECT_EQ(t->pageCount(), c.pages);
    EXPECT_EQ(t->page(), c.shown);
    EXPECT_EQ(t->pageText(), c.want);
    EXPECT_EQ(t->text(), c.text);
    t->setPage(0);
  }
  // A shorter text pulls the page back within it.
  t->setText("1\n2\n3\n4\n5\n6");
  t->setPage(2);
  t->setText("1\n2");
  EXPECT_EQ(t->page(), 0);
}

}  // namespace
