// The steps of one blow on two bare combatants, without any view: what each step decides and
// exactly which draws it takes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle_rules/blow.h"
#include "engine/random.h"
#include "equipment/rules.h"

namespace bv {
namespace {

using Stat = std::pair<float EquipItem::*, float>;

Battler fighter(const std::vector<Stat>& stats = {}) {
  Battler b;
  auto item = std::make_shared<EquipItem>();
  for (const Stat& s : stats) (*item).*s.first = s.second;
  b.equips.push_back(item);
  b.set_hp(b.hp_max());
  return b;
}

class BlowSteps : public ::testing::Test {
 protected:
  eng::ScriptedRandom rnd;
  TestRules rules{rnd, 0};
};

// Dodge, damage, critical and block of a hero with the base damage 10, hit 100 and critical
// factor 3.
TEST_F(BlowSteps, StrikeTakesItsDrawsInOrder) {
  struct Case {
    const char* name;
    std::vector<Stat> foe;
    std::function<void(Battler&)> prepare;
    std::vector<float> draws;  // dodge, spread, critical, block r1, block r2
    bool dodged;
    bool crit;
    float damage;
  };
  const Case cases[] = {
      {"plain hit, spread 1", {}, {}, {0.9f, 0.5f, 0.9f, 0.0f, 0.0f}, false, false, 10},
      {"lowest spread", {}, {}, {0.9f, 0.0f, 0.9f, 0.0f, 0.0f}, false, false, 8},
      {"highest spread", {}, {}, {0.9f, 1.0f, 0.9f, 0.0f, 0.0f}, false, false, 12},
      {"armour above damage still deals 1",
       {{&EquipItem::armor, 50}},
       {},
       {0.9f, 0.5f, 0.9f, 0.0f, 0.0f},
       false,
       false,
       1},
      {"critical", {}, {}, {0.9f, 0.5f, 0.0f, 0.0f, 0.0f}, false, true, 30},
      {"blocked by the shield",
       {{&EquipItem::shield, 100}},
       {},
       {0.9f, 0.5f, 0.9f, 0.5f, 0.3f},
       false,
       false,
       0},
      {"shield fails on a low second draw",
       {{&EquipItem::shield, 100}},
       {},
       {0.9f, 0.5f, 0.9f, 0.5f, 0.25f},
       false,
       false,
       10},
      {"dodged: one draw only", {}, [](Battler& f) { f.avoid_sum = 50; }, {0.4f}, true, false, 0},
      {"feared never dodges",
       {},
       [](Battler& f) {
         f.avoid_sum = 1000;
         f.feared = true;
       },
       {0.0f, 0.5f, 0.9f, 0.0f, 0.0f},
       false,
       false,
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::ScriptedRandom draws;
    for (float d : c.draws) draws.expectChance(d);
    rules.setRandom(draws);
    Battler hero = fighter();
    Battler foe = fighter(c.foe);
    if (c.prepare) c.prepare(foe);

    const bool dodged = blow::dodge(hero, foe, draws);
    EXPECT_EQ(dodged, c.dodged);
    bool crit = false;
    float d = 0.0f;
    if (!dodged) {
      d = blow::damage(hero, foe, draws);
      crit = blow::critical(hero, foe, d, draws);
      d = blow::block(hero, foe, d, draws);
    } else {
      EXPECT_FLOAT_EQ(foe.avoid_sum, 0.0f);
    }
    EXPECT_EQ(crit, c.crit);
    EXPECT_FLOAT_EQ(d, c.damage);
    EXPECT_TRUE(draws.ok()) << draws.errors().front();
    EXPECT_TRUE(draws.exhausted());
  }
}

// The six marks each take one draw whether or not they can apply; the breaks take none and
// stack with every landed blow.
TEST_F(BlowSteps, EffectsDrawOncePerMarkAndBreaksStack) {
  Battler hero = fighter({{&EquipItem::poison, 1},
                          {&EquipItem::paralyze, 1},
                          {&EquipItem::dmg_break, 5},
                          {&EquipItem::speed_break, 2.9f}});
  Battler foe = fighter();
  foe.poisoned = true;  // already poisoned: never poisoned again
  foe.speed_sum = 40;
  std::vector<std::string> shown;
  for (int blowNo = 0; blowNo < 2; ++blowNo) {
    rnd.chances({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    for (const blow::Effect& e : blow::effects()) {
      float amount = 0.0f;
      if (!e.takes(hero, foe, rnd, amount)) continue;
      e.apply(foe, amount);
      if (blowNo == 0) shown.push_back(e.text);
    }
    EXPECT_TRUE(rnd.exhausted());
  }
  EXPECT_TRUE(rnd.ok()) << rnd.errors().front();
  EXPECT_EQ(shown, (std::vector<std::string>{"麻痺!", "武器破坏!", "速度破坏!"}));
  EXPECT_TRUE(foe.paralysed);
  EXPECT_FLOAT_EQ(foe.speed_sum, 0.0f);
  EXPECT_FALSE(foe.stuned);
  EXPECT_EQ(foe.breaked_dmg, 10);
  EXPECT_EQ(foe.breaked_speed, 4);  // 2.9 truncated, twice
}

// A target killed by the damage takes no effect, yet the attacker still drains, still takes
// reflected damage, and the counter draw is still taken.
TEST_F(BlowSteps, FallenTargetTakesNoEffectButStillReflects) {
  Battler hero = fighter({{&EquipItem::poison, 1},
                          {&EquipItem::armor_break, 3},
                          {&EquipItem::hp_drain, 7},
                          {&EquipItem::heal_rate, 0}});
  Battler foe =
      fighter({{&EquipItem::spike, 1000}, {&EquipItem::spikerate, 0.5f}, {&EquipItem::counter, 1}});
  hero.set_hp(50);
  blow::hit(foe, foe.hp_max());
  ASSERT_LE(foe.hp(), 0.0f);

  rnd.chances({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  for (const blow::Effect& e : blow::effects()) {
    float amount = 0.0f;
    EXPECT_FALSE(e.takes(hero, foe, rnd, amount)) << e.text;
  }
  EXPECT_TRUE(rnd.exhausted());

  ASSERT_TRUE(blow::drains(hero));
  const float before = hero.hp();
  const int32_t won = blow::drain(hero);
  EXPECT_FLOAT_EQ(hero.hp(), before + static_cast<float>(won));

  ASSERT_TRUE(blow::reflects(hero, foe));
  EXPECT_EQ(blow::reflected(foe), 100);  // held to the target's maximum
  ASSERT_TRUE(blow::reflectsShare(hero, foe, 30.0f));
  EXPECT_FALSE(blow::reflectsShare(hero, foe, 0.0f));
  EXPECT_EQ(blow::reflectedShare(foe, 31.0f), 15);
  blow::takeReflected(hero, 15);
  EXPECT_FLOAT_EQ(hero.hp(), before + static_cast<float>(won) - 15.0f);

  rnd.expectChance(0.0f);
  EXPECT_FALSE(blow::counters(hero, foe, rnd));
  EXPECT_TRUE(rnd.exhausted());
  EXPECT_TRUE(rnd.ok()) << rnd.errors().front();
}

TEST_F(BlowSteps, TurnStartRegenerationAndPoison) {
  Battler hero = fighter({{&EquipItem::auto_heal, 9}});
  hero.stuned = true;
  hero.paralysed = true;
  EXPECT_TRUE(blow::startTurn(hero));
  EXPECT_FALSE(hero.stuned);
  EXPECT_FALSE(hero.paralysed);
  EXPECT_FALSE(blow::startTurn(hero));

  int32_t healed = -1;
  EXPECT_FALSE(blow::regenerate(hero, healed));  // already at full health
  hero.set_hp(50);
  ASSERT_TRUE(blow::regenerate(hero, healed));
  EXPECT_EQ(healed, 9);
  EXPECT_FLOAT_EQ(hero.hp(), 59.0f);

  int32_t lost = -1;
  EXPECT_FALSE(blow::poisonTick(hero, lost));
  hero.poisoned = true;  // a poisoned combatant heals by nothing, and loses a twentieth
  ASSERT_TRUE(blow::regenerate(hero, healed));
  EXPECT_EQ(healed, 0);
  ASSERT_TRUE(blow::poisonTick(hero, lost));
  EXPECT_EQ(lost, 5);
  EXPECT_FLOAT_EQ(hero.hp(), 54.0f);

  const float sum = hero.avoid_sum;
  blow::addPatience(hero);
  EXPECT_FLOAT_EQ(hero.avoid_sum, sum + hero.avoid());
}

}  // namespace
}  // namespace bv
