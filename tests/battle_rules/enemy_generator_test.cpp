/*
 * Checks how a floor and a mode become one enemy: a fixed boss, a pick from the floor's pool, or
 * in mode 3 a row of the catalog itself. Tests script the random draws in the order the generator
 * takes them, a lucky chance first and then the pick, and compare the result with the catalog
 * rows. The teardown demands that every scripted draw was used and no other was asked for, so the
 * number of draws is part of what is tested. A last test without the fixture measures the odds
 * with a seeded source.
 */
#include "battle_rules/enemy_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_rules/monster_catalog.h"
#include "engine/random.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"

namespace bv {
namespace {

// The generator with both catalogs installed and a scripted random source.
class EnemyGeneratorTest : public ::testing::Test {
 protected:
  // The order of these members matters: the catalog is built from the items, and rules takes the
  // addresses of both along with the random source.
  ItemCatalog items = ItemList();
  MonsterCatalog catalog = EnemyList(items);
  eng::ScriptedRandom rnd;
  TestRules rules{rnd, 0, &items, &catalog};

  BattlerPtr generate(int floor, int mode) {
    // The mode is set in the rules as well as passed on, because the statistics read it from the
    // rules when a test later asks for hp_max() or speed().
    rules.mode = mode;
    return EnemyGenerator::get_rand(floor, mode);
  }
  void TearDown() override {
    EXPECT_TRUE(rnd.ok());
    EXPECT_TRUE(rnd.exhausted());
  }
};

TEST_F(EnemyGeneratorTest, BossFloorsBringTheirBossWithoutDrawing) {
  struct Case {
    int mode, floor;
    const char* name;
    int lv;
    bool treasure;
  } cases[] = {
      {0, 10, "发髻之蛇", 2, true},    {0, 20, "血婴", 5, true},
      {0, 40, "暗影魔术师", 13, true}, {0, 50, "星座法师", 20, true},
      {0, 60, "眼魔", 20, true},       {0, 80, "九尾狐", 25, true},
      {0, 98, "钉锤恶魔", 30, true},   {0, 99, "魔童", 30, true},
      {0, 100, "魔王", 35, true},      {1, 20, "大斧狼人", 15, true},
      {1, 40, "大斧狼人", 30, true},   {1, 60, "大斧狼人", 45, true},
      {1, 80, "大斧狼人", 60, true},   {1, 100, "黑龙", 100, false},
      {2, 9, "鱼人", 5, true},         {2, 10, "寻宝矮人", 10, true},
      {2, 20, "鬼面战士", 15, true},   {2, 39, "烈火凤凰", 20, true},
      {2, 40, "索命骑士团", 25, true}, {2, 69, "银马杀手", 35, true},
      {2, 70, "葵妹", 40, true},       {2, 98, "天照", 50, true},
      {2, 99, "蒙面大叔", 60, true},   {2, 100, "天使", 70, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " floor " << c.floor);
    // No draw is scripted for these floors, so a generator that drew before looking for a boss
    // would fail the test.
    BattlerPtr b = generate(c.floor, c.mode);
    EXPECT_EQ(b->name, c.name);
    EXPECT_EQ(b->lv, c.lv);
    EXPECT_TRUE(b->boss);
    EXPECT_EQ(b->treasure != nullptr, c.treasure);
    if (c.treasure) {
      // Compared by name, since the boss carries its own treasure record and not the catalog's.
      EXPECT_EQ(b->treasure->name, catalog.FindEnemy(c.name)->treasure->name);
    }
    // The std::string makes this a comparison of text; two const char pointers would compare
    // addresses.
    EXPECT_EQ(b->lastboss, c.name == std::string("魔王"));
    EXPECT_EQ(b->hp(), b->hp_max());
    EXPECT_NE(b, catalog.FindEnemy(c.name));  // a fresh record, not the catalog's
  }
}

TEST_F(EnemyGeneratorTest, EveryCallMakesFreshRecordsOutsideUnlimitedMode) {
  BattlerPtr a = generate(10, 0);
  BattlerPtr b = generate(10, 0);
  // The pointers differ, and so do the treasure and the items, so changing one enemy in a fight
  // cannot reach the next.
  EXPECT_NE(a, b);
  EXPECT_NE(a->treasure, b->treasure);
  EXPECT_NE(a->equips[0], b->equips[0]);
  // Two draws for each of the two calls. The compiler may evaluate the two arguments in either
  // order, which does no harm as both calls get the same values and pick the same monster.
  rnd.expectChance(0.5f).expectChance(0.0f).expectChance(0.5f).expectChance(0.0f);
  EXPECT_NE(generate(1, 0), generate(1, 0));
}

// The pool of a floor, read back position by position through the pick draw.
TEST_F(EnemyGeneratorTest, OrdinaryFloorsDrawFromTheirPool) {
  // The lucky monsters 36 to 38 join when the draw is below 0.1: 0.05 and 0.09 add them, 0.1
  // itself does not. Floor 1 still takes that draw but ignores it.
  struct Case {
    const char* what;
    int mode, floor;
    float lucky;
    int lv;
    std::vector<int> pool;  // monster numbers in pool order
  } cases[] = {
      {"easy floor 1, lucky never joins", 0, 1, 0.0f, 1, {1, 2, 3, 4, 5}},
      {"easy floor 11", 0, 11, 0.5f, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"easy floor 11 lucky", 0, 11, 0.05f, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 36, 37, 38}},
      {"easy floor 15", 0, 15, 0.1f, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"easy floor 30 is ordinary",
       0,
       30,
       0.9f,
       9,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"easy floor 45", 0, 45, 0.9f, 13, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"easy floor 97",
       0,
       97,
       0.9f,
       28,
       {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
      {"normal floor 5", 1, 5, 0.9f, 17, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"normal floor 10 is ordinary",
       1,
       10,
       0.9f,
       47,
       {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
      {"hard floor 1", 2, 1, 0.9f, 16, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"hard floor 21", 2, 21, 0.9f, 24, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                          21, 22, 23, 24, 25, 31, 32, 33, 34, 35}},
      {"hard floor 80 stays at v 100", 2, 80, 0.5f, 40, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                                         26, 27, 28, 29, 30, 31, 32, 33, 34, 35}},
      {"hard floor 60", 2, 60, 0.09f, 40, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                           28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float n = static_cast<float>(c.pool.size());
    for (size_t k = 0; k < c.pool.size(); ++k) {
      SCOPED_TRACE(k);
      // Aims at the middle of entry k's share of the range, away from the rounding at its borders:
      // with 5 entries and k = 2 the draw is 0.5, and 0.5 x 5 = 2.5 gives index 2.
      rnd.expectChance(c.lucky).expectChance((static_cast<float>(k) + 0.5f) / n);
      BattlerPtr b = generate(c.floor, c.mode);
      EXPECT_EQ(b->name, catalog.rows[monsters::monsterPosition(c.pool[k])]->name);
      EXPECT_EQ(b->lv, c.lv);
      EXPECT_FALSE(b->boss);
      EXPECT_EQ(b->hp(), b->hp_max());
    }
    // A pick of exactly 1 lands on the last entry.
    rnd.expectChance(c.lucky).expectChance(1.0f);
    // Scaling a draw of 1 by the pool size gives an index one past the end, 5 for a pool of 5, so
    // the generator has to hold it to the last entry.
    EXPECT_EQ(generate(c.floor, c.mode)->name,
              catalog.rows[monsters::monsterPosition(c.pool.back())]->name);
  }
}

TEST_F(EnemyGeneratorTest, HardModeMonstersAreScaledAtTheirLevel) {
  // A pick of 0 takes the first entry of the pool, which is monster number 6 on this floor.
  rnd.expectChance(0.5f).expectChance(0.0f);
  BattlerPtr b = generate(1, 2);  // "骷髅战士" at level 16 in hard mode
  EXPECT_EQ(b->name, "骷髅战士");
  EXPECT_EQ(b->hp(), 100 * 100);  // (100 - 60) x 2.5, x 100
  // Level 16 gives the factor 16 x 0.1 + 0.9 = 2.5, so speed is 150 x 2.5 x 100 = 37500.
  EXPECT_EQ(b->speed(), 150 * 2.5f * 100);
}

TEST_F(EnemyGeneratorTest, UnlimitedModeFightsTheCatalogRecordsThemselves) {
  struct Case {
    int floor;
    int pick;
    int lv;
  } cases[] = {{1, 0, 0}, {2, 58, 1}, {11, 21, 4}, {250, 10, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floor);
    rnd.expectChance(0.05f).expectInt(0, 59, c.pick);
    BattlerPtr b = generate(c.floor, 3);
    // Same pointer, so the level set for this floor is written into the catalog row and stays
    // there until the row is drawn again.
    EXPECT_EQ(b, catalog.rows[c.pick]);
    EXPECT_EQ(b->lv, c.lv);
    EXPECT_EQ(b->hp(), b->hp_max());
    EXPECT_EQ(b->hp_max(), catalog.rows[c.pick]->hpMaxInMode(3));
  }
  // Floors that are boss floors elsewhere are ordinary draws here; bosses keep their treasure.
  rnd.expectChance(0.5f).expectInt(0, 59, 8);
  BattlerPtr king = generate(100, 3);
  EXPECT_EQ(king->name, "魔王");
  EXPECT_EQ(king->lv, 40);
  EXPECT_TRUE(king->boss);
  EXPECT_EQ(king->treasure, catalog.rows[8]->treasure);
}

// On floor 11 of easy mode the lucky group joins one victory in ten and then holds three of
// the thirteen entries: about 2.3 % of the enemies are lucky ones.
TEST(EnemyGeneratorOdds, LuckyMonstersJoinOneFloorInTen) {
  ItemCatalog items = ItemList();
  MonsterCatalog catalog = EnemyList(items);
  // The fixed seed repeats the same draws on each run, so the measured share does not vary.
  eng::SeededRandom rnd(20240611);
  TestRules rules{rnd, 0, &items, &catalog};
  const int kDraws = 40000;
  int lucky = 0;
  for (int i = 0; i < kDraws; ++i) {
    const std::string name = EnemyGenerator::get_rand(11, 0)->name;
    // Copies the name, because the temporary pointer to the fresh enemy is gone at the end of this
    // statement.
    if (name == "章鱼海盗" || name == "富得流油的鸟" || name == "经验书") ++lucky;
  }
  // About 923 lucky enemies are expected in 40000. The standard deviation of the share is near
  // 0.00075, so 0.004 leaves more than five of them on either side.
  EXPECT_NEAR(static_cast<double>(lucky) / kDraws, 0.1 * 3 / 13, 0.004);
}

}  // namespace
}  // namespace bv
