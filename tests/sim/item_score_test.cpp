// The simulated player's item score plays the battle rules, so an item that makes the hero
// strike harder but hardly ever land a blow is not taken for a better one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle_rules/battler.h"
#include "tools/sim/lineage.h"

namespace bv::sim {
namespace {

ItemPtr item(const char* name, int pos, void (*fill)(EquipItem&)) {
  auto e = std::make_shared<EquipItem>();
  e->name = name;
  e->pos = pos;
  e->rank = 3;
  fill(*e);
  return e;
}

// What a lineage's hero wore before the forged hammer: a forged hand axe, leather armour that
// slows him and an iron helmet that costs him hit.
std::vector<ItemPtr> wornBeforeTheHammer() {
  return {item("手斧", 0,
               [](EquipItem& e) {
                 e.damage = 44;
                 e.speed = -48;
                 e.crit_rate = 0.0253125f;
                 e.stun = 0.028125f;
                 e.element = 5;
                 e.twohand = e.ignorearmor = true;
               }),
          item("皮甲", 2,
               [](EquipItem& e) {
                 e.armor = 29;
                 e.max_hp = 29;
                 e.speed = -61;
               }),
          item("铁盔", 3, [](EquipItem& e) {
            e.hit = -27;
            e.max_hp = 37;
            e.speed = 4;
            e.resist2 = 10;
            e.resistdebuff = 0.19875f;
          })};
}

// The giant hammer forged once: more than twice the damage, but with the helmet the hero's hit
// falls to 46, so a fast, patient monster dodges nearly every blow.
ItemPtr forgedHammer() {
  return item("巨锤", 0, [](EquipItem& e) {
    e.damage = 110;
    e.hit = -27;
    e.avoid = -27;
    e.crit_rate = 0.11f;
    e.speed = -88;
    e.ignorearmor = true;
  });
}

float damageTimesHp(const std::vector<ItemPtr>& worn, const ItemPtr& candidate) {
  Battler hero;
  hero.isPlayer = true;
  for (const ItemPtr& it : worn)
    if (it->pos != candidate->pos) hero.equips.push_back(it);
  hero.equips.push_back(candidate);
  return hero.damage() * hero.hp_max();
}

TEST(SimItemScore, AHeavierBlowThatRarelyLandsScoresBelowTheWornWeapon) {
  const std::vector<ItemPtr> worn = wornBeforeTheHammer();
  const ItemPtr hammer = forgedHammer();
  // Damage times hit points alone takes the hammer for more than twice as strong.
  EXPECT_GT(damageTimesHp(worn, hammer), 2.0f * damageTimesHp(worn, worn[0]));
  EXPECT_LT(itemScore(worn, hammer), itemScore(worn, nullptr));
}

TEST(SimItemScore, PlainlyBetterGearScoresHigherAndTheScoreIsRepeatable) {
  const std::vector<ItemPtr> worn = wornBeforeTheHammer();
  struct Case {
    const char* what;
    ItemPtr better;
  } cases[] = {
      {"the same axe, sharper", item("手斧", 0,
                                     [](EquipItem& e) {
                                       e.damage = 80;
                                       e.speed = -48;
                                       e.element = 5;
                                       e.twohand = e.ignorearmor = true;
                                     })},
      {"armour without the slowness", item("皮甲", 2,
                                           [](EquipItem& e) {
                                             e.armor = 29;
                                             e.max_hp = 29;
                                           })},
      {"a helmet without the lost hit", item("铁盔", 3, [](EquipItem& e) { e.max_hp = 37; })},
  };
  const double now = itemScore(worn, nullptr);
  EXPECT_EQ(now, itemScore(worn, nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(itemScore(worn, c.better), now);
  }
  // With nothing worn, a weapon beats the bare hands. Gear that clears the whole dungeon in
  // every run is ordered by damage times hit points.
  const ItemPtr dagger = item("短剑", 0, [](EquipItem& e) { e.damage = 10; });
  EXPECT_GT(itemScore({}, dagger), itemScore({}, nullptr));
  const ItemPtr mail = item("神甲", 2, [](EquipItem& e) {
    e.max_hp = 1e6f;
    e.armor = 1e5f;
  });
  const ItemPtr blade = item("神剑", 0, [](EquipItem& e) {
    e.damage = 1e5f;
    e.hit = 1e5f;
  });
  const ItemPtr sharper = item("神剑", 0, [](EquipItem& e) {
    e.damage = 2e5f;
    e.hit = 1e5f;
  });
  const double cleared = itemScore({mail}, blade);
  EXPECT_GE(cleared, 101.0);
  EXPECT_LT(cleared, 101.0 + 1.0 / kScoreRuns);
  EXPECT_GT(itemScore({mail, blade}, sharper), cleared);
}

}  // namespace
}  // namespace bv::sim
