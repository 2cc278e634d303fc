/*
 * Checks the three ways the workshop changes an item in place: mixture, forge and enchant. The
 * first two have a preview function that returns a separate item, so the tests build the preview
 * from unchanged input and compare it with the real result. Where the whole record matters, a test
 * copies the item, edits the fields that should change and expects diffFields to be empty, which
 * also catches a change to a field it did not name. The rolls of enchant are scripted, so the row
 * it picks is known beforehand.
 */
#include "equipment/workshop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/random.h"
#include "equipment/rules.h"
#include "tests/equipment/stat_fields.h"

namespace bv {
namespace {

using testing::diffFields;

EquipItem weapon(float damage, int mixNum = 0) {
  EquipItem e;
  e.name = "剑";
  e.pos = 0;
  e.damage = damage;
  e.mix_num = mixNum;
  return e;
}

// ---- Synthesis ----

TEST(Mixture, AveragesWholeNumbersHalfToEvenAndFractionsUnrounded) {
  // The average is (a + b) * 0.75, not half the sum. Damage gives (10 + 20) * 0.75 = 22.5, and the
  // expected 22 shows that a half goes to the even neighbour.
  EquipItem a = weapon(10);
  EquipItem b = weapon(20);
  a.crit_rate = 0.1f;
  b.crit_rate = 0.2f;
  a.speed = -25;  // (-25 + 0) * 0.75 = -18.75 -> -19
  a.hp_drain = 1;
  b.hp_drain = 2;  // 2.25 -> 2
  a.resist3 = 1;
  b.resist3 = 1;   // 1.5 -> 2
  b.dmglimit = 3;  // fractional group: 2.25 stays
  b.rank = 3;
  a.damage_rate = 0.5f;  // never touched by the workshop
  a.is_new = true;
  const EquipItem bBefore = b;

  // Taken before the mixture, which overwrites a; a later preview would average the result a
  // second time.
  ItemPtr preview = mixturePreview(a, b);
  a.mixture(b);

  EXPECT_EQ(a.damage, 22.0f);
  EXPECT_EQ(a.speed, -19.0f);
  EXPECT_EQ(a.hp_drain, 2.0f);
  EXPECT_EQ(a.resist3, 2.0f);
  EXPECT_EQ(a.dmglimit, 2.25f);
  EXPECT_EQ(a.crit_rate, (0.1f + 0.2f) * 0.75f);
  EXPECT_EQ(a.rank, 3);
  EXPECT_EQ(a.mix_num, 1);
  EXPECT_FALSE(a.is_new);
  EXPECT_EQ(a.damage_rate, 0.5f);
  EXPECT_EQ(a.name, "剑");
  EXPECT_EQ(diffFields(b, bBefore), "") << "the second item is left as it was";

  ASSERT_NE(preview, nullptr);
  for (StatField f : kWholeStats) EXPECT_EQ((*preview).*f, a.*f);
  for (StatField f : kFractionalStats) EXPECT_EQ((*preview).*f, a.*f);
  EXPECT_EQ(preview->rank, 3);
  EXPECT_EQ(preview->mix_num, 1);
  EXPECT_EQ(preview->name, "") << "the screen copies the identity itself";
  // a holds 0.5 here, so the 0 shows that the preview starts from a blank item and not from a copy
  // of a.
  EXPECT_EQ(preview->damage_rate, 0.0f);
}

TEST(Mixture, StatisticGroupsCoverTheWorkshopFieldsOnce) {
  // The 44 float fields less the seven named below leave 37. A new float field must go into a
  // group or into that list of exceptions.
  EXPECT_EQ(kWholeStats.size() + kFractionalStats.size(), 37u);
  EquipItem e;
  // Adding 1 instead of setting it exposes a field listed twice, which would end at 2, while a
  // field in neither group would stay at 0.
  for (StatField f : kWholeStats) e.*f += 1;
  for (StatField f : kFractionalStats) e.*f += 1;
  for (const auto& [name, f] : testing::kFloatFields) {
    SCOPED_TRACE(name);
    const std::string n = name;
    const bool untouched = n == "damage_rate" || n == "max_hp_rate" || n == "hp_boost" ||
                           n == "dmg_boost" || n == "armor_boost" || n == "debuff_boost" ||
                           n == "forgerate";
    EXPECT_EQ(e.*f, untouched ? 0.0f : 1.0f);
  }
}

// The result is two-handed when posA is 0 and at least one input is two-handed. b keeps pos 0
// throughout, so the rows with posA 1 and 3 show that the position of b does not count.
TEST(Mixture, TwoHandedOnlyWhenTheFirstItemIsAWeapon) {
  struct Case {
    int posA;
    bool twoA, twoB, expected;
  };
  const Case cases[] = {
      {0, false, true, true},   {0, true, false, true},  {0, true, true, true},
      {0, false, false, false}, {1, false, true, false}, {1, true, true, false},
      {3, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pos " + std::to_string(c.posA) + " " + std::to_string(c.twoA) +
                 std::to_string(c.twoB));
    EquipItem a = weapon(0);
    EquipItem b = weapon(0);
    a.pos = c.posA;
    a.twohand = c.twoA;
    b.twohand = c.twoB;
    EXPECT_EQ(mixturePreview(a, b)->twohand, c.expected);
    a.mixture(b);
    EXPECT_EQ(a.twohand, c.expected);
    EXPECT_EQ(a.pos, c.posA);
  }
}

TEST(Mixture, CombinesElementAndFlags) {
  struct Case {
    int elementA, elementB, expected;
    bool armorA, armorB, resistA, resistB, preciousA, preciousB;
  };
  // The element of A wins unless it is 0, and then B's is taken: 0 + 3 gives 3, while 2 + 3 gives
  // 2. Each flag is set in the result when either input has it, and the rows set it on different
  // sides to show this.
  const Case cases[] = {
      {0, 3, 3, false, false, false, false, false, false},
      {2, 3, 2, true, false, false, true, true, false},
      {2, 0, 2, false, true, true, false, false, true},
      {0, 0, 0, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.elementA) + " + " + std::to_string(c.elementB));
    EquipItem a = weapon(1);
    EquipItem b = weapon(1);
    a.element = c.elementA;
    b.element = c.elementB;
    a.ignorearmor = c.armorA;
    b.ignorearmor = c.armorB;
    a.ignoreresist = c.resistA;
    b.ignoreresist = c.resistB;
    a.is_precious = c.preciousA;
    b.is_precious = c.preciousB;
    ItemPtr preview = mixturePreview(a, b);
    a.mixture(b);
    for (const EquipItem* r : {&a, preview.get()}) {
      EXPECT_EQ(r->element, c.expected);
      EXPECT_EQ(r->ignorearmor, c.armorA || c.armorB);
      EXPECT_EQ(r->ignoreresist, c.resistA || c.resistB);
      EXPECT_EQ(r->is_precious, c.preciousA || c.preciousB);
      EXPECT_FALSE(r->is_new);
    }
  }
}

TEST(Mixture, SkyAndDragonSealsMakeFlightWithAnExtraLevel) {
  EquipItem a = weapon(10, 2);
  EquipItem b = weapon(20, 3);
  a.seal = "天";
  b.seal = "龙";
  a.avoid = 10;
  b.avoid = 20;  // averaged 22.5 -> 22
  a.exp_up = 0.2f;

  ItemPtr preview = mixturePreview(a, b);
  a.mixture(b);

  EXPECT_EQ(a.runic, "飞翔");
  EXPECT_EQ(a.seal, "");
  // The two levels are added, with one more for the mixture and another for the new rune: 2 + 3 +
  // 2 = 7.
  EXPECT_EQ(a.mix_num, 2 + 3 + 2);
  EXPECT_EQ(a.avoid, 22.0f + 20.0f) << "bonus on the averaged value";
  EXPECT_EQ(a.speed, 100.0f);
  // The average comes first and the bonus after it: 0.2 * 0.75 + 0.5 = 0.65. The preview below
  // gives 0.2 + 0.5 = 0.7 instead.
  EXPECT_EQ(a.exp_up, 0.2f * 0.75f + 0.5f);
  EXPECT_EQ(a.damage, 22.0f);
  EXPECT_EQ(b.seal, "龙");

  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->runic, "飞翔");
  EXPECT_EQ(preview->seal, "");
  EXPECT_EQ(preview->mix_num, 2 + 3 + 1) << "the preview does not count the rune's level";
  EXPECT_EQ(preview->avoid, 10.0f + 20.0f) << "the preview adds the bonus to A's own value";
  EXPECT_EQ(preview->exp_up, 0.2f + 0.5f);
  // This rune does not raise damage, so the preview shows the plain average, 22.5 rounded to 22,
  // just as the real mixture does.
  EXPECT_EQ(preview->damage, 22.0f);
}

TEST(Mixture, EveryRuneJoinsASealWithTheNextOfItsCycle) {
  struct Case {
    const char* first;
    const char* second;
    const char* runic;
    StatField field;
    float bonus;
  };
  // Two closed cycles of five seals: the last row of each joins its final seal to the first one
  // again, 星 with 天 and 邪 with 圣. Each row checks a single field, though a rune may raise more; 飞翔
  // also raises avoid and exp_up.
  const Case cases[] = {
      {"天", "龙", "飞翔", &EquipItem::speed, 100},
      {"龙", "力", "豪腕", &EquipItem::damage, 100},
      {"力", "石", "巨人", &EquipItem::shield, 70},
      {"石", "星", "不动", &EquipItem::dmglimit, 30},
      {"星", "天", "未来", &EquipItem::drop_up, 1},
      {"圣", "魔", "中庸", &EquipItem::hp_drain, 40},
      {"魔", "风", "疾驱", &EquipItem::slow, 0.75f},
      {"风", "水", "暴雨", &EquipItem::spikerate, 0.25f},
      {"水", "邪", "侵蚀", &EquipItem::armor_break, 25},
      {"邪", "圣", "正义", &EquipItem::armor, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + c.second);
    EquipItem a;
    EquipItem b;
    a.seal = c.first;
    b.seal = c.second;
    a.runic = "旧符";
    a.mixture(b);
    EXPECT_EQ(a.runic, c.runic) << "the new rune replaces the old one";
    // Both items are blank apart from seal and runic, so the averaged part is 0 and the field
    // holds the bare bonus.
    EXPECT_EQ(a.*c.field, c.bonus);
    // Two levels from nothing: one for the mixture and one for the rune.
    EXPECT_EQ(a.mix_num, 2);
    // Neither input has these flags, so they can come only from the rune, and 侵蚀 alone may set
    // both.
    EXPECT_EQ(a.ignorearmor && a.ignoreresist, std::string(c.runic) == "侵蚀");
  }
}

TEST(Mixture, SealsWithoutARuneAreLostAndRunesAreKept) {
  struct Case {
    const char* what;
    const char* sealA;
    const char* sealB;
    const char* runicA;
    const char* runicB;
    const char* expectedRunic;
  };
  // The order of the seals matters: 天 then 龙 makes 飞翔, but 龙 then 天 makes nothing. Without a new
  // rune, an old one from A comes before an old one from B.
  const Case cases[] = {
      {"reverse order", "龙", "天", "", "", ""},
      {"same seal", "石", "石", "", "", ""},
      {"only A sealed", "天", "", "", "", ""},
      {"B's rune passes to A", "", "", "", "巨人", "巨人"},
      {"A's rune wins", "龙", "天", "豪腕", "巨人", "豪腕"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EquipItem a = weapon(10, 1);
    EquipItem b = weapon(10, 1);
    a.seal = c.sealA;
    b.seal = c.sealB;
    a.runic = c.runicA;
    b.runic = c.runicB;
    ItemPtr preview = mixturePreview(a, b);
    a.mixture(b);
    EXPECT_EQ(a.seal, "");
    EXPECT_EQ(a.runic, c.expectedRunic);
    // 1 + 1 + 1: a rune that is merely carried over brings no extra level, unlike one newly made.
    EXPECT_EQ(a.mix_num, 3);
    // 飞翔 would have added 100 here, so 0 shows that the reversed pair brought no bonus either.
    EXPECT_EQ(a.speed, 0.0f);
    EXPECT_EQ(preview->runic, c.expectedRunic);
    EXPECT_EQ(preview->mix_num, 3);
  }
}

TEST(Mixture, MaterialFirstOnlyGainsLevelsAndHasNoPreview) {
  EquipItem a = weapon(10, 2);
  // With pos 5 the first item takes a much shorter path: the levels add up, is_new is cleared and
  // is_precious passes over from b. Statistics, twohand and seal stay as they were, even though 天
  // followed by 龙 would make a rune on other items.
  a.pos = 5;
  a.seal = "天";
  a.is_new = true;
  EquipItem b = weapon(30, 4);
  b.seal = "龙";
  b.twohand = true;
  b.is_precious = true;
  EXPECT_EQ(mixturePreview(a, b), nullptr);
  EquipItem expected = a;
  expected.mix_num = 2 + 4 + 1;
  expected.is_new = false;
  expected.is_precious = true;
  a.mixture(b);
  EXPECT_EQ(diffFields(a, expected), "");
}

TEST(Mixture, WithItselfAveragesTheItemWithItself) {
  EquipItem a = weapon(10, 2);
  a.seal = "天";
  // Both sides are the same object, so whatever mixture writes to the first is at once visible in
  // the second. The figures must still be those of two equal, separate items: (10 + 10) * 0.75 =
  // 15 and 2 + 2 + 1 = 5. Two equal seals make no rune.
  a.mixture(a);
  EXPECT_EQ(a.damage, 15.0f);
  EXPECT_EQ(a.mix_num, 5);
  EXPECT_EQ(a.seal, "");
}

// ---- Forging ----

TEST(Forge, ScalesEveryStatisticFromItsOwnValue) {
  struct Case {
    const char* what;
    int level;
    StatField field;
    float before, after;
  };
  // The factor is 1 + level / 10. Whole statistics go up to the next integer: 3 * 1.1 = 3.3
  // becomes 4, and -27.5 becomes -27, where the half-to-even rule of synthesis would give -28.
  // Fractional ones keep their decimals, as in 25 * 1.3 = 32.5.
  const Case cases[] = {
      {"damage at 1", 1, &EquipItem::damage, 10, 11},
      {"speed at 1 rounds up", 1, &EquipItem::speed, -25, -27},
      {"crit rate at 1", 1, &EquipItem::crit_rate, 0.05f, 0.05f * 1.1f},
      {"damage at 10 doubles", 10, &EquipItem::damage, 10, 20},
      {"hp_drain at 1", 1, &EquipItem::hp_drain, 3, 4},
      {"hp_defeat at 1", 1, &EquipItem::hp_defeat, 5, 6},
      {"hp_defeat at 10", 10, &EquipItem::hp_defeat, 25, 50},
      {"dmglimit is fractional", 1, &EquipItem::dmglimit, 30, 33},
      {"armor_break is fractional", 3, &EquipItem::armor_break, 25, 25 * 1.3f},
      {"zero stays zero", 5, &EquipItem::max_hp, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EquipItem a;
    a.*c.field = c.before;
    a.forge(c.level);
    EXPECT_FLOAT_EQ(a.*c.field, c.after);
    // Needs a fresh item with the old value, because a is already forged and would be scaled
    // twice.
    ItemPtr preview = forgePreview(
        [&] {
          EquipItem b;
          b.*c.field = c.before;
          return b;
        }(),
        c.level);
    EXPECT_EQ((*preview).*c.field, a.*c.field);
  }
  EquipItem crit;
  crit.crit_rate = 0.05f;
  crit.forge(1);
  // A literal result, so the check does not lean on the same formula as the table; the tolerance
  // covers float rounding.
  EXPECT_NEAR(crit.crit_rate, 0.055f, 1e-7f);
}

TEST(Forge, KeepsIdentityAndFlagsButMakesTheWeaponOneHanded) {
  EquipItem a = weapon(10, 3);
  a.image = "UI/Item/item002";
  a.desc = "desc";
  a.index = 7;
  a.rank = 4;
  a.element = 3;
  a.seal = "天";
  a.runic = "飞翔";
  // All five start true so that a cleared flag shows: twohand and is_new must fall, the other
  // three must survive.
  a.twohand = a.ignorearmor = a.ignoreresist = a.is_new = a.is_precious = true;
  a.damage_rate = 0.5f;
  a.max_hp_rate = 0.25f;
  a.hp_drain = 20;
  a.hp_defeat = 10;
  const EquipItem before = a;

  ItemPtr preview = forgePreview(a, 2);
  EXPECT_EQ(diffFields(a, before), "") << "the preview leaves the input alone";
  a.forge(2);

  EquipItem expected = before;
  // Level 2 means a factor of 1.2, so 10 becomes 12 and 20 becomes 24. damage_rate and max_hp_rate
  // are not scaled and keep their values from before.
  expected.damage = 12;
  expected.hp_drain = 24;
  expected.hp_defeat = 12;
  expected.twohand = false;
  expected.is_new = false;
  // Goes up by one from 3, not by the forge level of 2.
  expected.mix_num = 4;
  EXPECT_EQ(diffFields(a, expected), "");

  // The preview carries only the forged numbers and the next level.
  EquipItem shown;
  shown.damage = 12;
  shown.hp_drain = 24;
  shown.hp_defeat = 12;
  shown.mix_num = 4;
  EXPECT_EQ(diffFields(*preview, shown), "");
}

// ---- Enchanting ----

struct EnchantCase {
  // Used only to label a failure; the row itself is chosen by the first draw.
  int r;
  std::vector<float> draws;  // the roll, then the second roll of rows 10 and 29
  StatField field;
  float gainAtLevel2;
};

TEST(Enchant, EachRowRaisesItsStatistic) {
  // Aims at the middle of row r, so float rounding cannot push the roll into a neighbouring row: r
  // = 10 gives 10.5 / 35 = 0.3.
  auto mid = [](int r) { return (static_cast<float>(r) + 0.5f) / 35.0f; };
  // The row is the draw times 35 with the fraction dropped. The edges are covered too: 0.0 is row
  // 0, the largest float below 1 is still row 34, and exactly 1.0 reaches row 35. In rows 10 and
  // 29 a low second draw picks the rarer field and a higher one picks max_hp; in row 10 a draw of
  // 0.2 already counts as high.
  const std::vector<EnchantCase> cases = {
      {0, {mid(0)}, &EquipItem::damage, 20},
      {0, {0.0f}, &EquipItem::damage, 20},
      {1, {mid(1)}, &EquipItem::shield, 30},
      {2, {mid(2)}, &EquipItem::armor, 14},
      {3, {mid(3)}, &EquipItem::resist1, 24},
      {4, {mid(4)}, &EquipItem::resist2, 24},
      {5, {mid(5)}, &EquipItem::resist3, 24},
      {6, {mid(6)}, &EquipItem::resist4, 24},
      {7, {mid(7)}, &EquipItem::resist5, 24},
      {8, {mid(8)}, &EquipItem::hit, 20},
      {9, {mid(9)}, &EquipItem::avoid, 10},
      {10, {mid(10), 0.1f}, &EquipItem::counter, 0.1f},
      {10, {mid(10), 0.2f}, &EquipItem::max_hp, 20},
      {10, {mid(10), 0.9f}, &EquipItem::max_hp, 20},
      {11, {mid(11)}, &EquipItem::crit_rate, 0.1f},
      {12, {mid(12)}, &EquipItem::poison, 0.1f},
      {13, {mid(13)}, &EquipItem::stun, 0.1f},
      {14, {mid(14)}, &EquipItem::paralyze, 0.1f},
      {15, {mid(15)}, &EquipItem::blind, 0.1f},
      {16, {mid(16)}, &EquipItem::fear, 0.1f},
      {17, {mid(17)}, &EquipItem::slow, 0.1f},
      {18, {mid(18)}, &EquipItem::hp_drain, 6},
      {19, {mid(19)}, &EquipItem::hp_defeat, 10},
      {20, {mid(20)}, &EquipItem::max_hp, 20},
      {21, {mid(21)}, &EquipItem::auto_heal, 2},
      {22, {mid(22)}, &EquipItem::heal_rate, 0.3f},
      {23, {mid(23)}, &EquipItem::exp_up, 0.2f},
      {24, {mid(24)}, &EquipItem::gold_up, 0.2f},
      {25, {mid(25)}, &EquipItem::drop_up, 0.2f},
      {26, {mid(26)}, &EquipItem::resistdebuff, 0.15f},
      {27, {mid(27)}, &EquipItem::speed, 14},
      {28, {mid(28)}, &EquipItem::spikerate, 0.05f},
      {29, {mid(29), 0.0f}, &EquipItem::dmglimit, 6},
      {29, {mid(29), 0.5f}, &EquipItem::max_hp, 20},
      {30, {mid(30)}, &EquipItem::dmg_break, 6},
      {31, {mid(31)}, &EquipItem::armor_break, 6},
      {32, {mid(32)}, &EquipItem::speed_break, 6},
      {33, {mid(33)}, &EquipItem::crit_dmg_rate, 0.2f},
      {34, {mid(34)}, &EquipItem::crit_red, 0.1f},
      {34, {0.99999994f}, &EquipItem::crit_red, 0.1f},
      {35, {1.0f}, &EquipItem::spike, 10},
  };
  for (const EnchantCase& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.r) + " roll " + std::to_string(c.draws[0]));
    eng::ScriptedRandom rnd;
    for (float v : c.draws) rnd.expectChance(v);
    // enchant receives only a level, so the scripted rolls have to reach it through ctx, which
    // must be made before the call and stay in scope.
    TestRules ctx(rnd);
    EquipItem a = weapon(5, 1);
    // Damage and hit start above zero so that a gain which replaced the value would show: damage
    // must end at 5 + 20 = 25 and hit at 1 + 20 = 21.
    a.hit = 1;
    a.is_new = true;
    EquipItem expected = a;
    expected.*c.field += c.gainAtLevel2;
    expected.mix_num = 2;
    expected.is_new = false;
    EXPECT_NO_THROW(a.enchant(2));
    EXPECT_TRUE(rnd.ok());
    EXPECT_TRUE(rnd.exhausted()) << "rows other than 10 and 29 take one roll only";
    EXPECT_EQ(diffFields(a, expected), "");
  }
}

TEST(Enchant, AddsToTheCurrentValueAtTheGivenLevel) {
  eng::ScriptedRandom rnd;
  // Both draws fall in row 0. Damage gains 10 per level on top of the current value, without
  // compounding: 10 + 20 = 30, then 30 + 70 = 100. mix_num rises by one each time, whatever the
  // level.
  rnd.expectChance(0.0f).expectChance(0.5f / 35.0f);
  TestRules ctx(rnd);
  EquipItem a = weapon(10, 0);
  a.enchant(2);
  EXPECT_EQ(a.damage, 30.0f);
  EXPECT_EQ(a.mix_num, 1);
  a.enchant(7);
  EXPECT_EQ(a.damage, 100.0f);
  EXPECT_EQ(a.mix_num, 2);
}

}  // namespace
}  // namespace bv
