/*
 * Pins down the arithmetic by which a combatant's statistics come out of base values, worn items,
 * level, status flags and the current mode. The fixture shares one rules context with the
 * combatant, so a test changes the mode or a field and reads the getter again, with no refresh
 * call between. Expected values follow the order of the steps: sum the items, scale by level, take
 * off breaks, clamp, then multiply by the mode for monsters. Later tests cover the writes with
 * side effects (hit points, experience, init), the lookups between two combatants, the statistics
 * text and the behaviour at the int32 limit.
 */
#include "battle_rules/battler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/random.h"
#include "equipment/rules.h"

namespace bv {
namespace {

// Starts from a default EquipItem and lets the callback set just the fields a case cares about.
// The record is shared, so a test that keeps the pointer can change the item while it is worn.
ItemPtr item(std::function<void(EquipItem&)> set) {
  auto e = std::make_shared<EquipItem>();
  set(*e);
  return e;
}

// A combatant test with a rules context whose mode the case sets; no draw is expected.
class BattlerTest : public ::testing::Test {
 protected:
  // Must stay above rules: members are constructed in declaration order, and the initialiser of
  // rules uses rnd.
  eng::ScriptedRandom rnd;
  TestRules rules{rnd, 0};
  Battler b;
  void TearDown() override { EXPECT_TRUE(rnd.ok()); }
};

// The float statistics are compared exactly, so a base value that picks up rounding on its way
// through the level factor of 1 fails here.
TEST_F(BattlerTest, BareCombatantHasTheBaseValues) {
  struct Case {
    const char* stat;
    float got;
    float want;
  } cases[] = {
      {"damage", b.damage(), 10},          {"hit", b.hit(), 100},
      {"speed", b.speed(), 100},           {"avoid", b.avoid(), 1},
      {"crit_rate", b.crit_rate(), 0.01f}, {"crit_dmg_rate", b.crit_dmg_rate(), 3},
      {"hp_max", b.hp_max(), 100},         {"armor", b.armor(), 0},
      {"heal_rate", b.heal_rate(), 1},     {"counter", b.counter(), 0},
      {"exp_rate", b.exp_rate(), 1},       {"dmglimit", static_cast<float>(b.dmglimit()), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stat);
    EXPECT_EQ(c.got, c.want);
  }
  EXPECT_EQ(b.element(), 0);
  EXPECT_EQ(b.dmgSound, "damage7.mp3");
}

// The factor is level x 0.1 + 0.9, so level 1 is neutral. It applies to base and items together:
// at level 10, damage is (10 + 10) x 1.9 = 38. Negative sums grow as well, resist2 from -20 to
// -38.
TEST_F(BattlerTest, LevelFactorScalesTheSummedStatistics) {
  b.equips = {item([](EquipItem& e) {
    e.damage = 10;
    e.armor = 10;
    e.resist2 = -20;
  })};
  struct Case {
    int lv;
    float factor;
  } cases[] = {{1, 1.0f}, {10, 1.9f}, {0, 0.9f}, {5, 5 * 0.1f + 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lv);
    b.lv = c.lv;
    EXPECT_FLOAT_EQ(b.levelFactor(), c.factor);
    // Expectations use the combatant's own factor, since the exact comparisons below would not
    // tolerate a last-bit difference from the table's value.
    const float f = b.levelFactor();
    EXPECT_EQ(b.damage(), 20.0f * f);
    EXPECT_EQ(b.armor(), 10.0f * f);
    EXPECT_EQ(b.resist2(), -20.0f * f);
    EXPECT_EQ(b.hit(), 100.0f * f);
  }
}

TEST_F(BattlerTest, ModeMultiplierAppliesToMonstersAtTheMomentOfReading) {
  struct Case {
    int mode;
    float m;
  } cases[] = {{0, 1}, {1, 10}, {2, 100}, {3, 2000}};
  // Worn by no mode: isPlayer keeps the multiplier away, while b, left at the default, counts as a
  // monster.
  Battler hero;
  hero.isPlayer = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    rules.mode = c.mode;  // the same record, read again after the mode changed
    EXPECT_EQ(b.damage(), 10 * c.m);
    EXPECT_EQ(b.speed(), 100 * c.m);
    EXPECT_EQ(b.hp_max(), 100 * c.m);
    EXPECT_EQ(b.hit(), 100);  // hit, armour and chances never scale with the mode
    EXPECT_EQ(b.avoid(), 1);
    EXPECT_EQ(hero.damage(), 10);
    EXPECT_EQ(hero.speed(), 100);
    EXPECT_EQ(hero.hp_max(), 100);
  }
}

// The order shows in the 55.9 case: truncating first gives 55 x 10 = 550, whereas multiplying
// first would give 559.
TEST_F(BattlerTest, MaximumHitPointsTruncateBeforeTheModeMultiplier) {
  b._hp_max = 50;
  b.lv = 2;
  EXPECT_EQ(b.hp_max(), 55);  // 50 x 1.1
  b._hp_max = 55.9f;
  b.lv = 1;
  rules.mode = 0;
  EXPECT_EQ(b.hp_max(), 55);
  rules.mode = 1;
  EXPECT_EQ(b.hp_max(), 550);
  // Flat points join the base before the rate applies, and the rate is added to 1, so 1.0 doubles
  // the sum.
  b.equips = {item([](EquipItem& e) {
    e.max_hp = 4.1f;
    e.max_hp_rate = 1.0f;
  })};
  EXPECT_EQ(b.hp_max(), 1200);  // (55.9 + 4.1) x 2 = 120, x 10
}

TEST_F(BattlerTest, HpMaxWriteSetsTheBaseOnlyWhenTheResultDiffers) {
  b.lv = 2;
  // At level 2 the maximum reads 110, which differs from 50, so 50 is stored as the base and then
  // reads back as 50 x 1.1 = 55. A written value is therefore not always the value read.
  b.set_hp_max(50);
  EXPECT_EQ(b._hp_max, 50);
  EXPECT_EQ(b.hp_max(), 55);
  b.set_hp_max(55);  // already the result: the base stays
  EXPECT_EQ(b._hp_max, 50);
}

// The floor of 20 comes before the mode multiplier: a break of 500 in mode 2 gives 20 x 100 =
// 2000, not 20. Slowing alone halves 100 to 50, and a break is subtracted, 100 - 30 = 70.
TEST_F(BattlerTest, SpeedStatusesAndBreaksStopAtTwenty) {
  struct Case {
    bool paralysed, slowed;
    int breaked;
    int mode;
    float want;
  } cases[] = {
      {true, false, 0, 0, 20},  {false, true, 0, 0, 50},   {true, true, 0, 0, 20},
      {true, true, 500, 0, 20}, {false, false, 30, 0, 70}, {true, true, 500, 2, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paralysed << c.slowed << " " << c.breaked);
    rules.mode = c.mode;
    b.paralysed = c.paralysed;
    b.slowed = c.slowed;
    b.breaked_speed = c.breaked;
    EXPECT_EQ(b.speed(), c.want);
  }
}

TEST_F(BattlerTest, BreaksAndBlindnessLowerTheirStatistics) {
  b.equips = {item([](EquipItem& e) { e.armor = 10; })};
  b.breaked_dmg = 4;
  b.breaked_armor = 25;
  b.blinded = true;
  rules.mode = 1;
  EXPECT_EQ(b.damage(), 60);  // the break comes off before the multiplier
  // 10 - 25 would be negative; armour lost to breaks stops at 0.
  EXPECT_EQ(b.armor(), 0);
  EXPECT_EQ(b.hit(), 20);
  b.breaked_dmg = 50;
  EXPECT_EQ(b.damage(), 0);
}

TEST_F(BattlerTest, CounterAndChancesAreClamped) {
  struct Case {
    float counter, want;
  } cases[] = {{1.5f, 1}, {-0.2f, 0}, {0.3f, 0.3f}, {1.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    // Half on each of two items, so the clamp has to act on the sum: 0.75 + 0.75 = 1.5 is held to
    // 1.
    b.equips = {item([&](EquipItem& e) { e.counter = c.counter / 2; }),
                item([&](EquipItem& e) { e.counter = c.counter / 2; })};
    EXPECT_FLOAT_EQ(b.counter(), c.want);
  }
  // Each penalty outweighs its base, for example 0.01 - 1 for crit_rate and 3 - 5 for
  // crit_dmg_rate, so zero can come only from the lower clamp.
  b.equips = {item([](EquipItem& e) {
    e.crit_rate = -1;
    e.crit_dmg_rate = -5;
    e.spikerate = -1;
    e.crit_red = -1;
  })};
  EXPECT_EQ(b.crit_rate(), 0);
  EXPECT_EQ(b.crit_dmg_rate(), 0);
  EXPECT_EQ(b.spikerate(), 0);
  EXPECT_EQ(b.crit_red(), 0);
}

// A positive sum is taken off the maximum hit points, 100 - 30 = 70, but the result is held to a
// quarter of them: 100 - 90 = 10 becomes 25. Zero or a negative sum is returned as it is. In mode
// 1 the maximum is 1000, hence 970.
TEST_F(BattlerTest, DamageLimitLeavesAtLeastAQuarter) {
  struct Case {
    float sum;
    int mode;
    int32_t want;
  } cases[] = {{30, 0, 70}, {90, 0, 25}, {0, 0, 0}, {-10, 0, -10}, {30, 1, 970}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sum);
    rules.mode = c.mode;
    b.equips = {item([&](EquipItem& e) { e.dmglimit = c.sum; })};
    EXPECT_EQ(b.dmglimit(), c.want);
  }
}

TEST_F(BattlerTest, PoisonStopsHealing) {
  b.equips = {item([](EquipItem& e) { e.heal_rate = 0.5f; })};
  EXPECT_EQ(b.heal_rate(), 1.5f);
  b.poisoned = true;
  EXPECT_EQ(b.heal_rate(), 0);
}

TEST_F(BattlerTest, HitPointWritesStayWithinZeroAndTheMaximum) {
  struct Case {
    float write, hp;
    bool dead;
  } cases[] = {{150, 100, false}, {-5, 0, true}, {40, 40, false}, {0, 0, true}};
  // One combatant runs through all the rows, so writing 40 after -5 also proves that is_dead is
  // cleared again by a positive write.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    b.set_hp(c.write);
    EXPECT_EQ(b.hp(), c.hp);
    EXPECT_EQ(b.is_dead, c.dead);
  }
  b.set_hp(100);
  b.lv = 5;  // a higher maximum does not raise hit points by itself
  EXPECT_EQ(b.hp(), 100);
}

// Each level costs 100, and what is left shrinks by (old level / new level) squared: 299 leaves
// 199, x 1/4 = 49.75. With 600, the remaining 500 / 4 = 125 pays for another level, and 25 x 4/9
// is kept.
TEST_F(BattlerTest, ExperienceLevelsUpAndCarriesAShrinkingRemainder) {
  struct Case {
    int lv;
    float write;
    int wantLv, wantLvup;
    float wantExp;
  } cases[] = {
      {1, 299, 2, 1, 49.75f}, {1, 250, 2, 1, 37.5f}, {1, 99, 1, 0, 99},
      {1, 100, 2, 1, 0},      {3, 172, 4, 1, 40.5f}, {1, 600, 3, 2, 25.0f * 4 / 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    Battler hero;
    hero.isPlayer = true;
    hero.lv = c.lv;
    hero.set_hp(10);
    hero.set_exp(c.write);
    EXPECT_EQ(hero.lv, c.wantLv);
    EXPECT_EQ(hero.lvup, c.wantLvup);
    EXPECT_FLOAT_EQ(hero.exp(), c.wantExp);
    // Gaining a level heals to the new maximum; without one the 10 hit points stay.
    EXPECT_EQ(hero.hp(), c.wantLvup ? hero.hp_max() : 10.0f);
  }
}

TEST_F(BattlerTest, EndlessExperienceDoesNotHang) {
  // Taking 100 from infinity leaves infinity, so a plain level-up loop would never end. The write
  // leaves the level alone and resets experience to 0.
  b.set_exp(std::numeric_limits<float>::infinity());
  EXPECT_EQ(b.lv, 1);
  EXPECT_EQ(b.exp(), 0);
}

// element() reports one element, has_element() looks through all the items, so 2 is found although
// 4 comes first.
TEST_F(BattlerTest, ElementIsTheFirstNonZeroInCarryingOrder) {
  b.equips = {item([](EquipItem& e) { e.element = 0; }), item([](EquipItem& e) { e.element = 4; }),
              item([](EquipItem& e) { e.element = 2; })};
  EXPECT_EQ(b.element(), 4);
  EXPECT_TRUE(b.has_element(2));
  EXPECT_FALSE(b.has_element(1));
}

// Armour counts only when the attacker has no valid element. Otherwise the lowest matching
// resistance replaces it, even when that is 0 against an armour of 100. Resistances carry the
// target's level factor: -50 x 1.9 = -95 at level 10.
TEST_F(BattlerTest, MinimumArmorIsTheWeakestResistanceToTheAttackersElements) {
  Battler target;
  target.equips = {item([](EquipItem& e) {
    e.resist1 = 25;
    e.resist3 = -50;
    e.armor = 100;
  })};
  struct Case {
    const char* what;
    std::vector<int> elements;
    int targetLv;
    float want;
  } cases[] = {
      {"fire and thunder", {1, 3}, 1, -50},
      {"no element meets armour", {}, 1, 100},
      {"fire only", {1}, 1, 25},
      {"holy only meets no resistance", {4}, 1, 0},
      {"thunder at level 10", {3}, 10, -95},
      {"outside 1 to 5 is no element", {7}, 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Battler attacker;
    // An item holds a single element, so several elements need several items.
    for (int e : c.elements) attacker.equips.push_back(item([e](EquipItem& i) { i.element = e; }));
    target.lv = c.targetLv;
    EXPECT_FLOAT_EQ(attacker.get_min_armor(target), c.want);
  }
}

TEST_F(BattlerTest, NegativeFireResistanceLowersProtectionBelowZero) {
  Battler attacker, target;
  attacker.equips = {item([](EquipItem& e) { e.element = 1; })};
  target.equips = {item([](EquipItem& e) {
    e.resist1 = -50;
    e.armor = 30;
  })};
  EXPECT_EQ(attacker.get_min_armor(target), -50);
  EXPECT_EQ(attacker.damage() - attacker.get_min_armor(target), 60);  // 50 more than damage
}

TEST_F(BattlerTest, ExperienceAndGoldAMonsterIsWorth) {
  Battler monster;
  monster.lv = 5;
  monster.rank = 3;
  Battler hero;
  hero.isPlayer = true;
  EXPECT_FLOAT_EQ(monster.get_exp(hero), 500 * std::sqrt(3.0f));
  hero.lv = 10;
  // A hero ten times the level earns a hundredth: 500 falls to 5.
  EXPECT_FLOAT_EQ(monster.get_exp(hero), 5 * std::sqrt(3.0f));
  monster.equips = {item([](EquipItem& e) { e.exp_up = 4; })};
  hero.equips = {item([](EquipItem& e) { e.exp_up = 0.5f; })};
  // The two bonuses multiply, each added to 1: 1.5 from the hero and 5 from the monster.
  EXPECT_FLOAT_EQ(monster.get_exp(hero), 5 * std::sqrt(3.0f) * 1.5f * 5);
  monster.lv = 4;
  EXPECT_EQ(monster.drop_gold(), 10);  // sqrt(3) x 3 x 2 = 10.39
  monster.rank = 1;
  monster.lv = 1;
  EXPECT_EQ(monster.drop_gold(), 1);
}

TEST_F(BattlerTest, InitCarriesTheWornItemsAndHealsToFull) {
  std::vector<ItemPtr> worn = {item([](EquipItem& e) { e.max_hp = 20; }),
                               item([](EquipItem& e) { e.damage = 5; })};
  Battler hero;
  hero.isPlayer = true;
  hero.set_hp(1);
  hero.init(worn);
  ASSERT_EQ(hero.equips.size(), 2u);
  EXPECT_EQ(hero.equips[0], worn[0]);  // the same records, so changes show at once
  EXPECT_EQ(hero.hp(), 120);
  worn[1]->damage = 15;
  EXPECT_EQ(hero.damage(), 25);
}

// Compared as a whole, so it also fixes what is left out: armour, counter, resistances and
// critical damage have no line for a bare hero.
TEST_F(BattlerTest, StatisticsTextOfABareHero) {
  Battler hero;
  hero.isPlayer = true;
  EXPECT_EQ(hero.explain(),
            "伤害 10\n命中 100\n速度 100\n暴击率 1％\n闪避 1\n最大HP 100\nHP回复率 100％\n"
            "经验值获取率 100％\n金钱获取率 100％\n物品掉落率 100％\n");
}

TEST_F(BattlerTest, StatisticsTextShowsEquipmentLines) {
  Battler hero;
  hero.isPlayer = true;
  hero.equips = {item([](EquipItem& e) {
    e.crit_dmg_rate = 0.25f;
    e.element = 3;
    e.resist1 = -12.5f;
    e.resistdebuff = 0.1f;
    e.dmglimit = 30;
    e.counter = 0.5f;
  })};
  const std::string text = hero.explain();
  // The line break at the end of each entry pins the end of the number, so 70 cannot match a
  // longer value such as 700. Critical damage is the total, (3 + 0.25) x 100.
  for (const char* line : {"暴击伤害 325％\n", "电击属性攻击\n", "火焰耐性 -12.5\n",
                           "异常状态耐性 10\n", "伤害上限 70\n", "反击 50％\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos);
  }
  EXPECT_LT(text.find("反击"), text.find("最大HP"));
  EXPECT_LT(text.find("物品掉落率"), text.find("火焰耐性"));
}

// Unlimited mode multiplies the whole maximum by 2000; at huge levels that product passes
// the int32 range and must saturate rather than wrap to a negative maximum.
TEST_F(BattlerTest, MaximumHitPointsSaturateInUnlimitedModeAtHugeLevels) {
  rules.mode = 3;
  // The cast rounds 2147483647 up to 2147483648, the nearest float, which is also what a saturated
  // maximum becomes when read as float.
  constexpr float kTop = static_cast<float>(std::numeric_limits<int32_t>::max());
  struct Case {
    int32_t lv;
    float want;
  } cases[] = {
      {10000, static_cast<float>(int64_t{100090} * 2000)},  // 100 x 1000.9, within range
      {2000000, kTop},
      {std::numeric_limits<int32_t>::max(), kTop},  // even the base product is past int32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lv);
    b.lv = c.lv;
    EXPECT_EQ(b.hp_max(), c.want);
    b.set_hp(b.hp_max());
    EXPECT_EQ(b.hp(), c.want);
    EXPECT_FALSE(b.is_dead);
    // The limit is derived from the saturated maximum, so it must stay positive too. The item is
    // removed afterwards to start the next row bare.
    b.equips = {item([](EquipItem& e) { e.dmglimit = 1; })};
    EXPECT_GT(b.dmglimit(), 0);
    b.equips.clear();
  }
  // The conversions saturate at both ends, and exact halves go to the even neighbour.
  EXPECT_EQ(roundEven(1e20f), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(truncToInt32(-1e20f), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(roundEven(2.5f), 2);
  EXPECT_EQ(roundEven(3.5f), 4);
}

}  // namespace
}  // namespace bv
