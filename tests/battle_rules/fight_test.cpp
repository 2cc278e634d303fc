#include "battle_rules/fight.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle_rules/monster_catalog.h"
#include "engine/random.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"

namespace bv {
namespace {

// A victory's rules with both catalogs installed and a scripted random source, so every draw
// is checked for its kind and its place.
class FightTest : public ::testing::Test {
 protected:
  ItemCatalog items = ItemList();
  MonsterCatalog catalog = EnemyList(items);
  eng::ScriptedRandom rnd;
  TestRules rules{rnd, 0, &items, &catalog};

  float droprate = 0.0f;
  int32_t gold = 0;
  std::vector<ItemPtr> drops;
  fight::Loot loot{droprate, gold, drops};

  Battler hero;
  BattlerPtr foe = catalog.FindEnemy("骷髅射手", 2);

  void SetUp() override {
    ASSERT_NE(foe, nullptr);
    hero.isPlayer = true;
    hero.set_hp(hero.hp_max());
    foe->set_hp(0.0f);
  }
  // The next ordinary floor's enemy: the lucky-group draw and the pool draw.
  void expectNextEnemy() { rnd.expectChance(0.5f).expectChance(0.0f); }
  void TearDown() override {
    EXPECT_TRUE(rnd.ok());
    EXPECT_TRUE(rnd.exhausted());
  }
};

TEST(FightFloorEnd, EveryTenthFloorOffersTheWayHomeAndFloorHundredClears) {
  struct Case {
    int32_t floor;
    int mode;
    fight::FloorEnd end;
  } cases[] = {
      {1, 0, fight::FloorEnd::Next},       {9, 0, fight::FloorEnd::Next},
      {10, 0, fight::FloorEnd::OfferHome}, {90, 2, fight::FloorEnd::OfferHome},
      {99, 1, fight::FloorEnd::Next},      {100, 0, fight::FloorEnd::Cleared},
      {100, 2, fight::FloorEnd::Cleared},  {100, 3, fight::FloorEnd::OfferHome},
      {101, 3, fight::FloorEnd::Next},     {250, 3, fight::FloorEnd::OfferHome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "floor " << c.floor << " mode " << c.mode);
    EXPECT_EQ(fight::floorEnd(c.floor, c.mode), c.end);
  }
}

TEST(FightTurns, TheFasterStrikesAndTheHeroWinsATie) {
  eng::SeededRandom rnd(1);
  TestRules rules(rnd);
  Battler hero, foe;
  hero.isPlayer = true;
  EXPECT_TRUE(fight::heroStrikes(hero, foe));
  EXPECT_EQ(hero.speed_sum, 0.0f);
  EXPECT_GT(foe.speed_sum, 0.0f);
  // The foe's sum kept growing while the hero's started again: now the foe is ahead.
  EXPECT_FALSE(fight::heroStrikes(hero, foe));
  EXPECT_EQ(foe.speed_sum, 0.0f);
}

// Without a drop and without a level-up a victory draws three times before the next enemy:
// the drop, the chance heal; with a level-up the heal is not drawn. A boss heals a hurt hero
// whatever the draw.
TEST_F(FightTest, AVictoryDrawsInItsOrderAndHealsOnlyWithoutALevelUp) {
  struct Case {
    const char* what;
    float expBefore;
    bool boss;
    bool hurt;
    bool levelUp;
    bool healed;
  } cases[] = {
      {"no level-up, unhurt", 0.0f, false, false, false, false},
      {"no level-up, hurt, the draw misses", 0.0f, false, true, false, false},
      {"a boss heals a hurt hero", 0.0f, true, true, false, true},
      {"a level-up draws no heal", 99.5f, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hero.lv = 10;  // a level-1 foe gives a single point
    hero._exp = c.expBefore;
    hero.set_hp(c.hurt ? 10.0f : hero.hp_max());
    foe->boss = c.boss;
    droprate = 0.0f;
    rnd.expectChance(0.999f);                 // the drop misses
    if (!c.levelUp) rnd.expectChance(0.99f);  // the chance heal misses
    expectNextEnemy();
    const float carried = hero.drop_rate() * 0.1f * foe->drop_rate();
    const fight::Victory v = fight::win(2, 0, hero, *foe, loot);
    EXPECT_EQ(v.drop.item, nullptr);
    EXPECT_EQ(droprate, carried) << "the missed chance is carried to the next floor";
    EXPECT_EQ(v.experience.levelUp, c.levelUp);
    EXPECT_EQ(hero.lv, c.levelUp ? 11 : 10);
    EXPECT_EQ(v.experience.healed, c.healed);
    if (c.healed) {
      EXPECT_EQ(hero.hp(), 10.0f + static_cast<float>(v.experience.heal));
    }
    EXPECT_EQ(gold, v.gold);
    ASSERT_NE(v.next, nullptr);
    EXPECT_FLOAT_EQ(v.next->hp(), v.next->hp_max());
    EXPECT_EQ(v.end, fight::FloorEnd::Next);
    gold = 0;
  }
}

TEST_F(FightTest, ADropIsNewKeptInTheLootAndTheBookGetsItsOwnRecord) {
  // A chance carried past 1 makes the drop certain; the item's own draws come from a seeded
  // source.
  eng::SeededRandom seeded(3);
  rules.setRandom(seeded);
  droprate = 2.0f;
  const fight::Drop d = fight::rollDrop(5, hero, *foe, loot);
  rules.setRandom(rnd);
  ASSERT_NE(d.item, nullptr);
  EXPECT_TRUE(d.item->is_new);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0], d.item);
  ASSERT_NE(d.record, nullptr);
  EXPECT_NE(d.record, d.item);
  EXPECT_EQ(d.record->name, d.item->name);
  EXPECT_EQ(droprate, 0.0f) << "a drop starts the gathered chance again";
}

TEST_F(FightTest, PastFloorTenTheMissedChanceIsNotCarried) {
  droprate = 0.5f;
  rnd.expectChance(0.999f);
  fight::rollDrop(11, hero, *foe, loot);
  EXPECT_EQ(droprate, hero.drop_rate() * 0.1f * foe->drop_rate());
}

TEST(FightNextFloor, SlownessAndPoisonWearOffAndTheDeepestFloorHolds) {
  Battler hero;
  hero.slowed = hero.poisoned = hero.stuned = true;
  EXPECT_EQ(fight::nextFloor(hero, 4), 5);
  EXPECT_FALSE(hero.slowed);
  EXPECT_FALSE(hero.poisoned);
  EXPECT_TRUE(hero.stuned);
  EXPECT_EQ(fight::nextFloor(hero, INT32_MAX), INT32_MAX);
}

}  // namespace
}  // namespace bv
