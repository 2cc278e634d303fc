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

namespace {

// A purse too long for its header is shown in the units of the player's language before it
// would shrink below its floor; the text itself keeps every digit.
TEST(ShortNumbersTest, UnitsOfEachLanguageTruncatedToFourDigits) {
  struct Case {
    const char* digits;
    const char* units;
    const char* want;
  };
  const Case cases[] = {
      {"9876543210", "8:亿,4:万", "98.76亿"},
      {"9876543210", "8:億,4:万", "98.76億"},
      {"9876543210", "9:B,6:M,3:K", "9.876B"},
      {"123456", "8:亿,4:万", "12.34万"},
      {"123456", "9:B,6:M,3:K", "123.4K"},
      {"100000000", "8:亿,4:万", "1亿"},      // trailing zeros go
      {"199999999", "8:亿,4:万", "1.999亿"},  // truncated, never rounded up to 2亿
      {"12345678901234", "8:亿,4:万", "123456亿"},
      {"9999", "8:亿,4:万", "9999"},  // no unit applies
      {"-1234567", "9:B,6:M,3:K", "-1.234M"},
      {"12a45", "8:亿,4:万", "12a45"},  // not a number: as it is
      {"", "8:亿,4:万", ""},
      {"9876543210", "", "9876543210"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + " in " + c.units);
    EXPECT_EQ(eng::Text::shortNumber(c.digits, c.units), c.want);
  }
}

TEST(ShortNumbersTest, AHeaderShortensOnlyWhatWouldGoBelowItsFloor) {
  eng::HeadlessHost host;
  eng::Engine& e = host.engine();
  e.localization().set("zh", "number.units", "8:亿,4:万");
  e.localization().set("en", "number.units", "9:B,6:M,3:K");
  // 130 units wide at size 30 with a floor of 22 (a digit is 0.6 of the size).
  eng::Object* o = enginetest::place(e.createRoot("UI"), "txtCoin", {0, 0, 130, 60});
  auto* t = o->add<eng::Text>();
  t->size = 30;
  t->minSize = 22;
  t->bestFit = true;
  t->shortNumbers = true;
  struct Case {
    const char* lang;
    const char* gold;
    const char* shown;
    int size;
  };
  const Case cases[] = {
      {"zh", "12345", "12345", 30},          // fits as it is
      {"zh", "123456789", "123456789", 24},  // shrinks, still above the floor
      {"zh", "9876543210", "98.76亿", 30},   // at the floor it would not fit: shortened
      {"en", "9876543210", "9.876B", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.gold);
    e.localization().setLanguage(c.lang);
    t->setText(c.gold);
    EXPECT_EQ(t->text(), c.gold);
    EXPECT_EQ(t->shownText(), c.shown);
    EXPECT_EQ(t->shownSize(), c.size);
    EXPECT_GE(t->shownSize(), t->minSize);
    EXPECT_TRUE(t->singleLine());
  }
}

// Titles and button labels fit themselves, with a floor; a layout can still say no.
TEST(LabelFitTest, TitlesAndButtonLabelsFitThemselvesAboveAFloor) {
  eng::HeadlessHost host;
  eng::Engine& e = host.engine();
  eng::Object* ui = e.createRoot("UI");
  auto make = [&](eng::Object* parent, const char* name, bool button, int size) {
    e.beginBuild();
    eng::Object* o = enginetest::place(parent, name, {0, 0, 200, 60});
    if (button) o->add<eng::Button>();
    eng::Object* label = enginetest::place(o, button ? "txtLabel" : "inner", {0, 0, 200, 60});
    auto* t = (button ? label : o)->add<eng::Text>();
    t->size = size;
    e.endBuild();
    return t;
  };
  eng::Text* title = make(ui, "txtTitle", false, 40);
  eng::Text* label = make(ui, "btnGo", true, 32);
  eng::Text* plain = make(ui, "txtBody", false, 30);
  EXPECT_TRUE(title->bestFit);
  EXPECT_EQ(title->minSize, 24);
  EXPECT_TRUE(label->bestFit);
  EXPECT_EQ(label->minSize, 19);
  EXPECT_FALSE(plain->bestFit);
  // "舍弃放不下的装备" (8 characters) no longer wraps on a 200-wide button: it shrinks to 25.
  label->setText("舍弃放不下的装备");
  EXPECT_EQ(label->shownSize(), 25);
  EXPECT_TRUE(label->singleLine());
}

}  // namespace
