/*
 * Checks EquipItem::get_rand, which picks an item for an enemy level, a source flag and a mode.
 * Scripted generators answer each nextInt request in a fixed order, so a case fixes which tiers
 * join the candidate list and which position is taken, then compares the item's name. TestRules is
 * built before each call, because get_rand is given neither the generator nor the catalog as an
 * argument. The last test replaces the script with a seeded generator and compares rank shares
 * with the odds that the gate draws and list sizes imply.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/random.h"
#include "equipment/equip_item.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"
#include "tests/equipment/stat_fields.h"

namespace bv {
namespace {

// GoogleTest builds a new fixture object for each test, so changes a test makes to catalog records
// don't reach the next one.
class GetRandTest : public ::testing::Test {
 protected:
  ItemCatalog catalog = ItemList();
};

// One scripted call: the integer draws nextInt(0, n) it must take, in order, and the answers.
struct Draw {
  // The upper bound is exclusive: a list of 38 candidates has 37 as its last possible answer.
  int n;
  int result;
};
// One call with its full script. adv is true for an ordinary source and false for a video reward.
// The gate draws come first, then Draw(100), then the pick, whose n is the length of the candidate
// list.
struct DrawCase {
  const char* what;
  int enemyLevel;
  bool adv;
  int mode;
  std::vector<Draw> draws;
  const char* expectedName;
};

// The pick's bound shows which tiers joined, since the tiers add 18, 20, 19, 19 and 20 entries in
// rank order. At level 4 with tiers 1, 2, 3 and 5 the bound is 18 + 20 + 19 + 20 = 77, and
// position 57 is the first entry of tier 5. With tier 4 in place of tier 3, the bound is 57 and
// position 38 opens tier 4.
TEST_F(GetRandTest, TakesItsDrawsInOrderOnlyOnThePathsThatReachThem) {
  const std::vector<DrawCase> cases = {
      // L = 1: Draw(2) decides tier 2, then nothing but the pick.
      {"L1 tier 2 joins, first of tier 1", 1, true, 0, {{2, 0}, {100, 0}, {38, 0}}, "短剑"},
      {"L1 tier 2 joins, first of tier 2", 1, true, 0, {{2, 0}, {100, 7}, {38, 18}}, "宽剑"},
      {"L1 tier 2 joins, last entry", 1, true, 0, {{2, 0}, {100, 99}, {38, 37}}, "修炼之书"},
      {"L1 tier 2 stays out", 1, true, 0, {{2, 1}, {100, 1}, {18, 17}}, "幸运币"},
      // L = 2: no draw for tier 2, Draw(4) for tier 3.
      {"L2 tier 3 joins", 2, true, 0, {{4, 0}, {100, 3}, {57, 56}}, "幸运石"},
      {"L2 tier 3 stays out", 2, true, 0, {{4, 3}, {100, 3}, {38, 37}}, "修炼之书"},
      // L = 3: Draw(3), its check, Draw(10); tier 5 never opens for ordinary sources.
      {"L3 tier 3 by the check, tier 4",
       3,
       true,
       0,
       {{3, 2}, {4, 0}, {10, 0}, {100, 4}, {76, 75}},
       "蓝皮书"},
      {"L3 tier 3 at once, no tier 4", 3, true, 0, {{3, 1}, {10, 9}, {100, 4}, {57, 38}}, "断玉剑"},
      // L = 4: Draw(6) misses, Draw(10) misses, Draw(20) opens tier 5.
      {"L4 tier 5 by the open draw",
       4,
       true,
       0,
       {{3, 0}, {6, 5}, {10, 3}, {20, 0}, {100, 0}, {77, 57}},
       "月神斧"},
      {"L4 Draw(6) hit skips Draw(10)",
       4,
       true,
       0,
       {{3, 2}, {4, 1}, {6, 0}, {20, 1}, {100, 0}, {57, 38}},
       "重剑"},
      // L = 5 and 9: no tier 1; Draw(19) before Draw(20).
      {"L5 every tier", 5, true, 0, {{3, 0}, {6, 0}, {19, 0}, {100, 0}, {78, 0}}, "宽剑"},
      {"L5 no tier 3, tier 4 by Draw(10), tier 5 by Draw(20)",
       5,
       true,
       0,
       {{3, 2}, {4, 1}, {6, 3}, {10, 0}, {19, 5}, {20, 0}, {100, 50}, {59, 58}},
       "十字旗"},
      {"L5 every gate misses",
       5,
       true,
       0,
       {{3, 1}, {6, 1}, {10, 1}, {19, 1}, {20, 1}, {100, 1}, {39, 20}},
       "断玉剑"},
      {"L9 like L5",
       9,
       true,
       0,
       {{3, 1}, {6, 1}, {10, 1}, {19, 1}, {20, 1}, {100, 1}, {39, 38}},
       "幸运石"},
      // Video reward: tiers 3 to 5 whatever the gates say.
      {"video, mode 0, Draw(100) of 1 is an ordinary pick",
       3,
       false,
       0,
       {{3, 2}, {4, 3}, {10, 4}, {100, 1}, {58, 57}},
       "十字旗"},
      {"video, mode 2, other Draw(100)",
       3,
       false,
       2,
       {{3, 0}, {10, 0}, {100, 2}, {58, 0}},
       "断玉剑"},
      {"video at L1 still takes Draw(2)", 1, false, 0, {{2, 1}, {100, 0}, {58, 19}}, "重剑"},
      // An ordinary source in mode 2 never gets the stomach.
      {"ordinary, mode 2, Draw(100) of 1", 1, true, 2, {{2, 1}, {100, 1}, {18, 7}}, "布制护甲"},
  };
  // An ASSERT failure in this loop leaves the whole test, so later cases don't run; an EXPECT
  // failure lets them continue.
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.what);
    eng::ScriptedRandom rnd;
    // The whole script is queued before the call, in the order get_rand must ask.
    for (const Draw& d : c.draws) rnd.expectInt(0, d.n, d.result);
    TestRules ctx(rnd, c.mode, &catalog);
    ItemPtr item;
    EXPECT_NO_THROW(item = EquipItem::get_rand(1, c.enemyLevel, 0, 0, c.adv));
    // The script is checked from two sides: ok() reports requests that differ from it, and
    // exhausted() reports answers left over because a path ended early. The name alone would miss
    // a changed draw order that happens to reach the same item.
    EXPECT_TRUE(rnd.ok()) << (rnd.errors().empty() ? "" : rnd.errors().front());
    EXPECT_TRUE(rnd.exhausted()) << rnd.remaining() << " scripted draws not taken";
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, c.expectedName);
  }
}

// Every position of the longest list: each tier in catalog order, two entries per tier twice.
TEST_F(GetRandTest, CandidateListHoldsTheTiersWithTheirDoubledEntries) {
  // The keys sample the 78 positions: the first and last entry of each tier, and the doubled
  // entries with their neighbours. Tiers 2 to 5 start at 0, 20, 39 and 58, so position 38 closes
  // tier 3 and 39 opens tier 4.
  const std::map<int, const char*> expected = {
      {0, "宽剑"},      {8, "塔盾"},      {9, "胸甲"},      {10, "胸甲"},       {11, "火焰袍"},
      {12, "金属手套"}, {13, "金属手套"}, {14, "金属护具"}, {19, "修炼之书"},   {20, "断玉剑"},
      {27, "方盾"},     {28, "皮甲"},     {29, "皮甲"},     {30, "斗篷"},       {31, "斗篷"},
      {32, "盗贼手套"}, {38, "幸运石"},   {39, "重剑"},     {46, "圣盾"},       {47, "白银铠"},
      {48, "白银铠"},   {49, "黑铁铠"},   {50, "黑铁铠"},   {51, "食人魔手套"}, {57, "蓝皮书"},
      {58, "月神斧"},   {65, "能量盾"},   {66, "大师铠"},   {67, "大师铠"},     {68, "霸王铠"},
      {69, "霸王铠"},   {70, "圣人之手"}, {77, "十字旗"},
  };
  for (const auto& [position, name] : expected) {
    SCOPED_TRACE(position);
    eng::ScriptedRandom rnd;
    // Zeros open every gate by its shortest path: Draw(3) admits tier 3 without Draw(4), Draw(6)
    // admits tier 4 without Draw(10), and Draw(19) admits tier 5 without Draw(20).
    rnd.expectInt(0, 3, 0).expectInt(0, 6, 0).expectInt(0, 19, 0).expectInt(0, 100, 0);
    rnd.expectInt(0, 78, position);
    TestRules ctx(rnd, 0, &catalog);
    EXPECT_EQ(EquipItem::get_rand(1, 5, 0, 0, true)->name, name);
  }
  // Tier 1 doubles its two robes.
  const std::map<int, const char*> tier1 = {{6, "风筝盾牌"}, {7, "布制护甲"}, {8, "布制护甲"},
                                            {9, "长袍"},     {10, "长袍"},    {11, "皮制手套"}};
  for (const auto& [position, name] : tier1) {
    SCOPED_TRACE(position);
    eng::ScriptedRandom rnd;
    // Answering 1 to Draw(2) keeps tier 2 out, which leaves the 16 rows of tier 1 plus two
    // repeats: 18 candidates.
    rnd.expectInt(0, 2, 1).expectInt(0, 100, 0).expectInt(0, 18, position);
    TestRules ctx(rnd, 0, &catalog);
    EXPECT_EQ(EquipItem::get_rand(1, 1, 0, 0, true)->name, name);
  }
}

// The stomach needs three things together: mode 2, adv false and a 1 from Draw(100). The gate
// draws are still taken first, but no draw for a list position follows, so the script ends at
// Draw(100).
TEST_F(GetRandTest, HardModeVideoRewardCanGiveTheStomachWithoutAPick) {
  eng::ScriptedRandom rnd;
  rnd.expectInt(0, 3, 2).expectInt(0, 4, 0).expectInt(0, 10, 3).expectInt(0, 100, 1);
  TestRules ctx(rnd, 2, &catalog);
  ItemPtr item = EquipItem::get_rand(1, 3, 0, 0, false);
  EXPECT_TRUE(rnd.ok());
  EXPECT_TRUE(rnd.exhausted());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->name, "黏糊糊的胃");
  EXPECT_EQ(item->rank, 5);
  EXPECT_EQ(item->pos, 4);
  EXPECT_EQ(item->damage, 100.0f);
  EXPECT_EQ(item->max_hp, 100.0f);
  EXPECT_EQ(item->speed, 100.0f);
  EXPECT_EQ(item->resistdebuff, 2.0f);
  EXPECT_TRUE(item->ignorearmor);
  EXPECT_EQ(item->image, "UI/Item/Boss/ItemB011");
  EXPECT_NE(item, catalog.FindEquip("黏糊糊的胃")) << "a copy, not the catalog row";
  EXPECT_EQ(testing::diffFields(*item, *catalog.FindEquip("黏糊糊的胃")), "");
}

TEST_F(GetRandTest, ReturnsAFreshCopyEachTime) {
  eng::SeededRandom rnd(7);
  TestRules ctx(rnd, 0, &catalog);
  ItemPtr a = EquipItem::get_rand(1, 1, 0, 0, true);
  ItemPtr b = EquipItem::get_rand(1, 1, 0, 0, true);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Both pointers are still held here, so they differ even if the two calls picked the same
  // catalog row.
  EXPECT_NE(a, b);
  ItemPtr row = catalog.FindEquip(a->name);
  ASSERT_NE(row, nullptr);
  EXPECT_NE(row, a);
  EXPECT_EQ(testing::diffFields(*a, *row), "");
  // Saved before the copy is changed, so the later comparison would expose a damage field shared
  // with the catalog row.
  const float before = row->damage;
  a->damage += 1000;
  a->mix_num = 9;
  EXPECT_EQ(row->damage, before);
  EXPECT_EQ(row->mix_num, 0);
}

// Rank frequencies over many draws with a fixed seed, against the odds the tiers give.
TEST_F(GetRandTest, RankFrequenciesFollowTheTierOdds) {
  struct Odds {
    int enemyLevel;
    bool adv;
    int mode;
    // Index r holds the share of rank r + 1.
    double rank[5];  // percent
    double stomach;  // percent
  };
  // Each share sums, over the possible lists, the chance of a list times the tier's part of it. At
  // level 1, tier 2 joins half the time with 20 of 38 entries: 0.5 * 20 / 38 = 26.32 percent. At
  // level 3, tier 3 joins with 2/3 + 1/3 * 1/4 = 3/4. A video list has 19 + 19 + 20 = 58 entries,
  // so rank 5 gets 34.48 percent; mode 2 scales that by 0.99 because one call in a hundred gives
  // the stomach.
  const Odds cases[] = {
      {1, true, 0, {73.68, 26.32, 0, 0, 0}, 0},
      {2, true, 0, {43.42, 48.25, 8.33, 0, 0}, 0},
      {3, true, 0, {34.54, 38.38, 24.38, 2.71, 0}, 0},
      {4, true, 0, {32.60, 36.23, 23.15, 6.69, 1.33}, 0},
      {5, true, 0, {0, 55.08, 32.46, 8.93, 3.54}, 0},
      {9, true, 2, {0, 55.08, 32.46, 8.93, 3.54}, 0},
      {3, false, 0, {0, 0, 32.76, 32.76, 34.48}, 0},
      {3, false, 2, {0, 0, 32.76 * 0.99, 32.76 * 0.99, 34.48 * 0.99}, 1},
  };
  constexpr int kCalls = 100000;
  // About four standard deviations of the widest share at this many calls.
  constexpr double kTolerance = 0.6;
  // One generator runs through all the cases, so reordering them or changing kCalls changes the
  // numbers that later cases see.
  eng::SeededRandom rnd(20240601);
  TestRules ctx(rnd, 0, &catalog);
  for (const Odds& c : cases) {
    SCOPED_TRACE("L " + std::to_string(c.enemyLevel) + (c.adv ? " ordinary" : " video") + " mode " +
                 std::to_string(c.mode));
    ctx.mode = c.mode;
    int counts[5] = {};
    int stomach = 0;
    for (int i = 0; i < kCalls; ++i) {
      ItemPtr item = EquipItem::get_rand(1, c.enemyLevel, 0, 0, c.adv);
      // The stomach has rank 5 itself, so it is counted apart by name; otherwise it would raise
      // the rank 5 share by about one point.
      if (item->name == "黏糊糊的胃") {
        ++stomach;
      } else {
        // The rank becomes an array index below, so a value outside 1 to 5 has to stop the test
        // first.
        ASSERT_GE(item->rank, 1);
        ASSERT_LE(item->rank, 5);
        ++counts[item->rank - 1];
      }
    }
    for (int r = 0; r < 5; ++r) {
      const double percent = 100.0 * counts[r] / kCalls;
      EXPECT_NEAR(percent, c.rank[r], kTolerance) << "rank " << r + 1;
      // The tolerance alone would let up to 600 of the 100000 items through at a rank that should
      // be absent, so an expected zero is also checked exactly.
      if (c.rank[r] == 0) {
        EXPECT_EQ(counts[r], 0) << "rank " << r + 1 << " must never occur";
      }
    }
    // A share of 1 percent varies far less than the rank shares, with a standard deviation near
    // 0.03 points, hence the tighter limit.
    EXPECT_NEAR(100.0 * stomach / kCalls, c.stomach, 0.15);
  }
}

}  // namespace
}  // namespace bv
