/*
 * Checks calendar date-times against their text form, their count of seconds and the differences
 * between them, then a clock that tests move by hand. The text cases pair a round trip over valid
 * dates with a list of near misses that parsing must refuse. The arithmetic cases run each
 * difference both ways, and the clock test shows the same carrying over month ends when time is
 * advanced or set back.
 */
#include "engine/clock.h"

#include <gtest/gtest.h>

namespace {

using eng::DateTime;

TEST(DateTimeTest, TextRoundTripsToTheSecond) {
  const DateTime cases[] = {
      {2026, 1, 1, 0, 0, 0},      {2026, 12, 31, 23, 59, 59}, {2024, 2, 29, 12, 30, 5},
      {1970, 1, 1, 0, 0, 0},      {1969, 12, 31, 23, 59, 59}, {2000, 2, 29, 8, 0, 1},
      {9999, 12, 31, 23, 59, 59},
  };
  for (const DateTime& t : cases) {
    std::string text = t.toText();
    SCOPED_TRACE(text);
    std::optional<DateTime> back = DateTime::parse(text);
    // Stops this test before the dereference below, which is undefined for an empty optional.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, t);
    // The second round trip goes through the number of seconds instead of the text, so the cases
    // on both sides of the start of 1970 matter here.
    EXPECT_EQ(DateTime::fromSeconds(t.toSeconds()), t);
  }
  EXPECT_EQ((DateTime{2026, 3, 7, 9, 5, 3}).toText(), "2026-03-07 09:05:03");
}

TEST(DateTimeTest, ParseRejectsAnythingButTheExactForm) {
  const char* bad[] = {
      "2026-02-30 10:00:00",  // no such day
      "2025-02-29 10:00:00",  // not a leap year
      "1900-02-29 00:00:00",  // century, not a leap year
      "2026-1-01 00:00:00",   // unpadded month
      "2026-13-01 00:00:00",
      "2026-00-10 00:00:00",
      "2026-01-00 00:00:00",
      "2026-01-01 24:00:00",
      "2026-01-01 23:60:00",
      "2026-01-01 23:59:60",
      "",
      "2026-01-01 00:00:00x",  // trailing garbage
      "2026-01-01 00:00:00 ",  // trailing space
      "2026-01-01T00:00:00",   // another separator
      "2026/01/01 00:00:00",
      "２026-01-01 00:00:00",  // a full-width digit
      "-026-01-01 00:00:00",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(DateTime::parse(text).has_value());
  }
  // The leap days that must pass: 2000 divides by 400 and keeps its 29 February, while 1900 above
  // does not.
  EXPECT_TRUE(DateTime::parse("2024-02-29 00:00:00").has_value());
  EXPECT_TRUE(DateTime::parse("2000-02-29 00:00:00").has_value());
}

TEST(DateTimeTest, SecondsBetweenCountsAcrossDaysAndGoesNegativeWhenSetBack) {
  struct Case {
    DateTime from, to;
    int64_t seconds;
  };
  const Case cases[] = {
      {{2026, 1, 1, 12, 0, 0}, {2026, 1, 1, 12, 0, 30}, 30},
      {{2026, 1, 1, 23, 59, 59}, {2026, 1, 2, 0, 0, 0}, 1},
      {{2024, 2, 28, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, 2 * 86400},
      {{2025, 12, 31, 0, 0, 0}, {2026, 1, 1, 0, 0, 0}, 86400},
      {{2026, 1, 2, 8, 0, 0}, {2026, 1, 1, 8, 0, 0}, -86400},  // the clock was set back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.toText() + " -> " + c.to.toText());
    EXPECT_EQ(eng::secondsBetween(c.from, c.to), c.seconds);
    // Adding the difference back must land on the end date. From 28 February to 1 March 2024 is
    // two days because the 29th lies between, and the negative case steps back one day.
    EXPECT_EQ(c.from.plusSeconds(c.seconds), c.to);
  }
}

TEST(FakeClockTest, MovesOnlyWhenTold) {
  eng::FakeClock clock({2026, 2, 28, 23, 59, 50});
  EXPECT_EQ(clock.now(), (DateTime{2026, 2, 28, 23, 59, 50}));
  // Ten seconds reach midnight and five remain, giving 1 March, as February 2026 has 28 days.
  clock.advance(15);
  EXPECT_EQ(clock.now(), (DateTime{2026, 3, 1, 0, 0, 5}));
  clock.advance(-3600);
  EXPECT_EQ(clock.now().toText(), "2026-02-28 23:00:05");
}

}  // namespace
