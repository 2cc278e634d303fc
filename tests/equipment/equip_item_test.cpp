// EquipItem: prices, roundings, the item text, the seal roll and Element.
#include "equipment/equip_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/random.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"

namespace bv {
namespace {

// The expected prices follow from these two fields and, for the workshop prices, the level; the
// other fields keep their defaults.
EquipItem itemOf(int rank, int mix_num) {
  EquipItem e;
  e.rank = rank;
  e.mix_num = mix_num;
  return e;
}

// The level is a float because some cases sit just beside a limit, such as 659.73 and 659.78.
// Selling and mixing take no level, so their rows hold 0 there.
struct PriceCase {
  int rank;
  int mix_num;
  float level;
  int32_t expected;
};

TEST(EquipItemPrice, SellPrice) {
  // The values follow 10 * rank^2.5 * sqrt(mix_num + 1) with the fraction cut off. Rank 5 with
  // mix_num 1 gives 790.57 and sells for 790, so the price is not rounded to the nearest number.
  const PriceCase cases[] = {
      {1, 0, 0, 10},   {1, 1, 0, 14},   {1, 2, 0, 17},  {1, 3, 0, 20},  {1, 4, 0, 22},
      {1, 5, 0, 24},   {5, 0, 0, 559},  {5, 1, 0, 790}, {5, 2, 0, 968}, {5, 3, 0, 1118},
      {5, 4, 0, 1250}, {5, 5, 0, 1369}, {3, 0, 0, 155}, {2, 3, 0, 113},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.rank) + " mix_num " + std::to_string(c.mix_num));
    EXPECT_EQ(itemOf(c.rank, c.mix_num).sell_price(), c.expected);
  }
}

TEST(EquipItemPrice, MixPrice) {
  // The values follow 5 * rank^2 * (mix_num + 1)^2. Rank 5 with mix_num 2 costs 5 * 25 * 9 = 1125,
  // the same as rank 3 with mix_num 4, which is 5 * 9 * 25.
  const PriceCase cases[] = {
      {1, 0, 0, 5}, {5, 2, 0, 1125}, {2, 1, 0, 80}, {3, 4, 0, 1125}, {1, 9, 0, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.rank) + " mix_num " + std::to_string(c.mix_num));
    EXPECT_EQ(itemOf(c.rank, c.mix_num).mix_price(), c.expected);
  }
}

TEST(EquipItemPrice, EnchantPrice) {
  // The first row is 2^1.6 * 5 = 15.16, rounded up to 16. A price above 10000 is multiplied by
  // 0.12 and rounded up again, so the 1801 of mix_num 4 stands for a price slightly over 15000.
  const PriceCase cases[] = {
      // Rank 1 at workshop level 1: the price falls back once it passes 10000 (2974 -> 1801).
      {1, 0, 1, 16},
      {1, 1, 1, 29},
      {1, 2, 1, 346},
      {1, 3, 1, 2974},
      {1, 4, 1, 1801},
      {1, 5, 1, 6434},
      // 2^1.6 * 5 * level is 9999.73 here: ceil gives exactly 10000, which is kept.
      {1, 0, 659.73f, 10000},
      // ... and 10000.49 here: ceil gives 10001, which is cut to ceil(10001 * 0.12).
      {1, 0, 659.78f, 1201},
      {2, 1, 3, 348},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.rank) + " mix_num " + std::to_string(c.mix_num) +
                 " level " + std::to_string(c.level));
    EXPECT_EQ(itemOf(c.rank, c.mix_num).enchant_price(c.level), c.expected);
  }
}

TEST(EquipItemPrice, ForgePrice) {
  // The cut is made once: the 60275 of mix_num 5 is still above 10000 and stays. The levels near
  // 2000 probe the limit from above: 2001 gives 10005, then 1200.6, which rounds up to 1201.
  const PriceCase cases[] = {
      // Rank 3 at workshop level 1: 29758 is cut to 3571, below the 3699 of mix_num 2.
      {3, 0, 1, 45},
      {3, 1, 1, 238},
      {3, 2, 1, 3699},
      {3, 3, 1, 3571},
      {3, 4, 1, 17260},
      {3, 5, 1, 60275},
      // mix_num 0 makes the base exactly 1, so the price is rank^2 * level * 5.
      {1, 0, 2000, 10000},
      {1, 0, 2000.2f, 1201},
      {2, 0, 500, 10000},
      {1, 0, 2000.4f, 1201},
      {1, 0, 2001, 1201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.rank) + " mix_num " + std::to_string(c.mix_num) +
                 " level " + std::to_string(c.level));
    EXPECT_EQ(itemOf(c.rank, c.mix_num).forge_price(c.level), c.expected);
  }
}

// Dearer upgrades can cost less, and callers must not count on rising prices. In the last check
// level 2000 costs exactly 10000, while level 8000 starts from 40000 and is cut to about 4800.
TEST(EquipItemPrice, WorkshopPricesAreNotMonotonicAcrossTheCut) {
  EXPECT_LT(itemOf(1, 4).enchant_price(1), itemOf(1, 3).enchant_price(1));
  EXPECT_LT(itemOf(3, 3).forge_price(1), itemOf(3, 2).forge_price(1));
  // Just below the cut is dearer than far above it.
  EXPECT_GT(itemOf(1, 0).forge_price(2000), itemOf(1, 0).forge_price(8000));
}

TEST(EquipItemPrice, HugeUpgradeLevelsStopAtTheTopOfTheRange) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  // (100001^2 * 25 * 5) and the workshop prices of mix_num 100 are far beyond int32: they
  // must not wrap to a negative charge.
  EXPECT_EQ(itemOf(5, 100000).mix_price(), kTop);
  EXPECT_EQ(itemOf(5, 100).enchant_price(10), kTop);
  EXPECT_EQ(itemOf(5, 100).forge_price(10), kTop);
  // The sell price itself stays far inside int32, at about 25.9 million. The danger is the mix_num
  // + 1 under the root, which would overflow if it were added as int32.
  EXPECT_GT(itemOf(5, std::numeric_limits<int32_t>::max()).sell_price(), 0);
}

TEST(EquipItemRounding, RoundFixSendsHalvesToEven) {
  struct Case {
    float a, b, expected;
  };
  const Case cases[] = {
      {1, 1, 2},     // 1.5
      {3, 0, 2},     // 2.25
      {10, 20, 22},  // 22.5
      {14, 0, 10},   // 10.5
      {2, 0, 2},     // 1.5
      {-1, -1, -2},  // -1.5
      {5, 5, 8},     // 7.5
      {1, 0, 1},     // 0.75
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
    EXPECT_EQ(EquipItem::round_fix(c.a, c.b), c.expected);
  }
}

TEST(EquipItemRounding, ValueFixIsUnrounded) {
  EXPECT_EQ(EquipItem::value_fix(10, 20), 22.5f);
  // The expected value is the same float expression rather than 0.075f, because the check is exact
  // and the literal could differ in the last bit.
  EXPECT_EQ(EquipItem::value_fix(0.05f, 0.05f), (0.05f + 0.05f) * 0.75f);
  EXPECT_EQ(EquipItem::value_fix(-1, 0), -0.75f);
}

// The two-decimal rounding shows in the item text, where the weapon-break line prints it.
TEST(EquipItemRounding, TwoDecimalRoundingShowsInTheBreakLine) {
  struct Case {
    float v;
    const char* shown;
  };
  // The value is scaled by 100, rounded with ties to even and scaled back. Trailing zeros are not
  // printed, so 2.0 shows as "2", and a negative value still gets its line.
  const Case cases[] = {
      {0.125f, "0.12"},  // 12.5 -> 12
      {0.145f, "0.14"},  // 14.5 in single precision -> 14
      {0.375f, "0.38"},  // 37.5 -> 38
      {3.333f, "3.33"}, {2.0f, "2"}, {-0.125f, "-0.12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EquipItem e;
    e.dmg_break = c.v;
    EXPECT_EQ(e.explain(),
              std::string("\n等级:0\n武器\n星级　1\n\n追加：武器破坏 ") + c.shown + "\n\n");
  }
}

TEST(EquipItemExplain, FreshRecord) {
  const EquipItem e;
  // The name is empty, so the text starts with a line break. The star line is followed by one
  // blank line before the stats and one after them; without any stats the two stand together, and
  // the empty description adds nothing.
  EXPECT_EQ(e.explain(), "\n等级:0\n武器\n星级　1\n\n\n");
}

TEST(EquipItemExplain, FirstCatalogWeapon) {
  const ItemCatalog catalog = ItemList();
  const ItemPtr sword = catalog.FindEquip("短剑");
  // ASSERT ends the test here, so a missing weapon is reported instead of being dereferenced
  // below.
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(sword->explain(), "短剑\n等级:0\n武器\n星级　1\n\n伤害 10\n\n最基本的武器。");
}

TEST(EquipItemExplain, SlotLines) {
  struct Case {
    int pos;
    const char* line;
  };
  // Slots outside 0 to 5 leave the line out altogether, without an empty line in its place.
  const Case cases[] = {{0, "武器\n"}, {1, "盾牌\n"}, {2, "防具\n"}, {3, "装饰\n"},
                        {4, "携带\n"}, {5, "材料\n"}, {6, ""},       {-1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos);
    EquipItem e;
    e.pos = c.pos;
    EXPECT_EQ(e.explain(), std::string("\n等级:0\n") + c.line + "星级　1\n\n\n");
  }
}

TEST(EquipItemExplain, SingleLines) {
  struct Case {
    const char* what;
    void (*set)(EquipItem&);
    const char* line;
  };
  // Rates are shown times 100 with a percent sign, so 0.05 reads 5％. resistdebuff is also
  // multiplied by 100 but has no sign, while resist3 is printed as stored. Floats keep seven
  // significant digits, which turns 12345678 into 12345680. An element out of range still gets a
  // line, under the name of element 0.
  const Case cases[] = {
      {"crit_rate", [](EquipItem& e) { e.crit_rate = 0.05f; }, "暴击率 5％\n"},
      {"resistdebuff", [](EquipItem& e) { e.resistdebuff = 0.1f; }, "异常状态耐性 10\n"},
      {"resist3", [](EquipItem& e) { e.resist3 = 25; }, "电击耐性 25\n"},
      {"damage plain", [](EquipItem& e) { e.damage = 12345678; }, "伤害 12345680\n"},
      // Element resistances print the general form, without the plain rewrite.
      {"resist1 general", [](EquipItem& e) { e.resist1 = 12345678; }, "火焰耐性 1.234568E+07\n"},
      {"element", [](EquipItem& e) { e.element = 4; }, "神圣属性攻击\n"},
      {"element out of range", [](EquipItem& e) { e.element = 9; }, "物理属性攻击\n"},
      {"negative speed", [](EquipItem& e) { e.speed = -25; }, "速度 -25\n"},
      {"tiny hit", [](EquipItem& e) { e.hit = 0.000001f; }, "命中 0.000001\n"},
      {"counter", [](EquipItem& e) { e.counter = 0.25f; }, "反击 25％\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh item per case, compared as a whole text, proves that the one field adds its line and
    // no other.
    EquipItem e;
    c.set(e);
    EXPECT_EQ(e.explain(), std::string("\n等级:0\n武器\n星级　1\n\n") + c.line + "\n");
  }
}

// Fixes the order of the lines, which is not the order of the fields in the stored record: the
// element resistances, for example, come near the end. The numbers are mostly distinct so that a
// line printing the wrong field is noticed. The level line shows mix_num and the star line shows
// rank.
TEST(EquipItemExplain, EveryLineInOrder) {
  EquipItem e;
  e.name = "试作剑";
  e.seal = "龙";
  e.runic = "豪腕";
  e.mix_num = 3;
  e.pos = 0;
  e.twohand = true;
  e.rank = 4;
  e.damage = 125;
  e.ignorearmor = true;
  e.ignoreresist = true;
  e.element = 1;
  e.hit = 30;
  e.speed = -25;
  e.crit_rate = 0.15f;
  e.crit_dmg_rate = 0.5f;
  e.poison = 0.05f;
  e.stun = 0.1f;
  e.paralyze = 0.2f;
  e.blind = 0.25f;
  e.fear = 0.3f;
  e.slow = 0.75f;
  // The three break values are amounts, not rates: they are rounded to two decimals and get no
  // percent sign, unlike the status chances above them.
  e.dmg_break = 3.333f;
  e.armor_break = 25;
  e.speed_break = 1.5f;
  e.capture = 0.01f;
  e.hp_drain = 40;
  e.hp_defeat = 5;
  e.shield = 70;
  e.armor = 40;
  e.dmglimit = 30;
  e.crit_red = 0.05f;
  e.avoid = 20;
  e.counter = 0.25f;
  e.spike = 25;
  e.spikerate = 0.025f;
  e.max_hp = 100;
  e.auto_heal = 3;
  e.heal_rate = 0.15f;
  e.exp_up = 0.5f;
  e.gold_up = 0.1f;
  e.drop_up = 1;
  e.resist1 = 12;
  e.resist2 = 24;
  e.resist3 = 36;
  e.resist4 = 48;
  e.resist5 = 60;
  // Shown as 7.5: the scaling by 100 must keep the decimal instead of rounding to a whole number.
  e.resistdebuff = 0.075f;
  e.desc = "说明。";
  // Fields without a line: they must not show.
  e.damage_rate = 0.5f;
  e.max_hp_rate = 0.5f;
  e.hp_boost = 1;
  e.forgerate = 1;

  EXPECT_EQ(e.explain(),
            "试作剑 [龙] 【豪腕】\n"
            "等级:3\n"
            "武器\n"
            "双持\n"
            "星级　4\n"
            "\n"
            "伤害 125\n"
            "攻击无视盾牌\n"
            "攻击无视护甲・耐性\n"
            "火焰属性攻击\n"
            "命中 30\n"
            "速度 -25\n"
            "暴击率 15％\n"
            "暴击伤害 50％\n"
            "追加：毒 5％\n"
            "追加：晕眩 10％\n"
            "追加：麻痺 20％\n"
            "追加：失明 25％\n"
            "追加：恐惧 30％\n"
            "追加：迟缓 75％\n"
            "追加：武器破坏 3.33\n"
            "追加：护甲破坏 25\n"
            "追加：速度破坏 1.5\n"
            "捕获 1％\n"
            "HP吸收 40\n"
            "击败时HP回复 5\n"
            "格挡 70\n"
            "护甲 40\n"
            "伤害上限 30\n"
            "暴击闪避 5％\n"
            "闪避 20\n"
            "反击 25％\n"
            "伤害反射 25\n"
            "伤害比例反射 2.5％\n"
            "最大HP 100\n"
            "HP自动回复 3\n"
            "HP回复率 15％\n"
            "经验值获取率 50％\n"
            "金钱获取率 10％\n"
            "物品掉落率 100％\n"
            "火焰耐性 12\n"
            "自然耐性 24\n"
            "电击耐性 36\n"
            "神圣耐性 48\n"
            "灵气耐性 60\n"
            "异常状态耐性 7.5\n"
            "\n"
            "说明。");
}

TEST(Element, NamesAndColours) {
  struct Case {
    int e;
    const char* name;
    const char* color;
  };
  // Numbers outside 0 to 5, negative ones included, fall back to the name and colour of element 0,
  // so a bad value in a record still gives something to show.
  const Case cases[] = {
      {0, "物理", "Materical/White"},  {1, "火焰", "Materical/Red"},
      {2, "自然", "Materical/Green"},  {3, "电击", "Materical/Blue"},
      {4, "神圣", "Materical/Yellow"}, {5, "灵气", "Materical/Black"},
      {6, "物理", "Materical/White"},  {7, "物理", "Materical/White"},
      {-1, "物理", "Materical/White"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e);
    EXPECT_EQ(Element::name(c.e), c.name);
    EXPECT_EQ(Element::dmgColor(c.e), c.color);
  }
}

class SetSealTest : public ::testing::Test {
 protected:
  // rnd has to be declared before ctx, which is built from it. set_seal is handed neither of them,
  // yet its draws are the ones scripted in rnd.
  eng::ScriptedRandom rnd;
  TestRules ctx{rnd};
  EquipItem item = itemOf(2, 4);
};

TEST_F(SetSealTest, EachDrawGivesItsSeal) {
  const char* seals[] = {"龙", "龙", "力", "石", "星", "风", "邪", "天", "圣", "魔", "水"};
  for (int k = 0; k < 11; ++k) {
    SCOPED_TRACE(k);
    EquipItem e = itemOf(1, 0);
    // The order of the draws matters: first the chance, where 0 is the hit, then the seal by its
    // position in the list. 龙 holds positions 0 and 1, so two of the eleven results lead to it.
    rnd.expectInt(0, 10, 0).expectInt(0, 11, k);
    e.set_seal(1, 1);
    EXPECT_EQ(e.seal, seals[k]);
    // A seal also raises the upgrade level by one, here from 0 to 1.
    EXPECT_EQ(e.mix_num, 1);
    EXPECT_TRUE(rnd.exhausted());
  }
  EXPECT_TRUE(rnd.ok());
}

TEST_F(SetSealTest, MissedChanceChangesNothing) {
  for (int miss = 1; miss < 10; ++miss) {
    // Scripts the chance draw alone. A miss must not go on to draw a seal, as that draw would find
    // nothing scripted. The values 1 to 9 are tried in turn, which leaves 0 as the single hit.
    rnd.expectInt(0, 10, miss);
    item.set_seal(5, 1);
  }
  EXPECT_TRUE(rnd.exhausted());
  EXPECT_EQ(item.mix_num, 4);
  EXPECT_EQ(item.seal, "");
}

TEST_F(SetSealTest, HardModeRollsOnlyBelowFloor40) {
  item.set_seal(40, 2);  // no draw scripted: any draw would fail
  EXPECT_EQ(item.mix_num, 4);
  // In mode 2 the roll begins at level 41, since 40 above drew nothing. Mode 1 has no such limit:
  // the tests before this one roll at levels 1 and 5.
  rnd.expectInt(0, 10, 0).expectInt(0, 11, 10);
  item.set_seal(41, 2);
  EXPECT_EQ(item.seal, "水");
  EXPECT_EQ(item.mix_num, 5);
  EXPECT_TRUE(rnd.exhausted());
  EXPECT_TRUE(rnd.ok());
}

TEST_F(SetSealTest, OtherModesNeverRoll) {
  for (int mode : {0, 3, -1}) {
    // Levels 41 and 100 are included because mode 2 would roll there, so it must be the mode that
    // prevents it.
    for (int level : {1, 41, 100}) {
      item.set_seal(level, mode);
    }
  }
  EXPECT_EQ(item.mix_num, 4);
  EXPECT_EQ(item.seal, "");
  // Unchanged fields alone could also come from a missed chance. The count of zero shows that the
  // generator was not touched, so these modes do not shift the later random sequence.
  EXPECT_EQ(rnd.drawsTaken(), 0u);
  EXPECT_TRUE(rnd.ok());
}

}  // namespace
}  // namespace bv
