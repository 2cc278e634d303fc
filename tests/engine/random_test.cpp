/*
 * Checks that two generators with one seed agree draw for draw and stay in range, and that a
 * scripted one hands out prepared answers in order and throws on a request that does not match.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

namespace {

TEST(SeededRandom, SameSeedSameSequenceAndRangesHold) {
  eng::SeededRandom a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    int x = a.nextInt(3, 7);
    EXPECT_EQ(x, b.nextInt(3, 7));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 7);
    float f = a.nextFloat(0.8f, 1.2f);
    EXPECT_EQ(f, b.nextFloat(0.8f, 1.2f));
    EXPECT_GE(f, 0.8f);
    EXPECT_LE(f, 1.2f);
  }
}

TEST(SeededRandom, EveryIntegerOfTheRangeComesUp) {
  eng::SeededRandom r(7);
  int seen[5] = {};
  // The upper bound is excluded, so the index stays within 0 to 4; 5000 draws average 1000 for
  // each.
  for (int i = 0; i < 5000; ++i) ++seen[r.nextInt(0, 5)];
  for (int n : seen) EXPECT_GT(n, 800);
}

TEST(ScriptedRandom, AnswersInOrderAndCatchesWrongKindOrRange) {
  eng::ScriptedRandom r;
  r.expectInt(0, 10, 4).expectChance(0.25f);
  EXPECT_EQ(r.nextInt(0, 10), 4);
  EXPECT_EQ(r.nextFloat(0.0f, 1.0f), 0.25f);
  EXPECT_TRUE(r.exhausted());
  EXPECT_THROW(r.nextFloat(0.0f, 1.0f), eng::ScriptedRandomError);

  eng::ScriptedRandom wrongKind;
  wrongKind.expectChance(0.5f);
  EXPECT_THROW(wrongKind.nextInt(0, 1), eng::ScriptedRandomError);
  eng::ScriptedRandom wrongRange;
  wrongRange.expectInt(0, 10, 1);
  // The kind is right, but an upper bound of 9 instead of 10 already counts as a mismatch.
  EXPECT_THROW(wrongRange.nextInt(0, 9), eng::ScriptedRandomError);
  EXPECT_FALSE(wrongRange.ok());
}

}  // namespace
