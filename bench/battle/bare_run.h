#pragma once
// A whole run played on the rules alone: the blow's own steps (battle_rules/blow.h) and the fight's
// (battle_rules/fight.h) in the order the battle scene plays them, with no scene, no views, no save
// and no engine. It is the yardstick of what a run costs before any of the game around it,
// and, played on the same seed, it must reach what the headless game reaches.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_rules/blow.h"
#include "battle_rules/enemy_generator.h"
#include "battle_rules/fight.h"
#include "battle_rules/monster_catalog.h"
#include "battle_rules/stalemate.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"

namespace bv::bare {

// The catalogs, the mode and the random source a bare run reads its rules from, installed for
// its lifetime as the game manager installs itself in the game.
class BareRules final : public RulesContext {
 public:
  BareRules(eng::Random& rnd, int mode)
      : mode_(mode),
        rnd_(&rnd),
        items_(ItemList()),
        monsters_(EnemyList(items_)),
        prev_(rules::installed()) {
    rules::install(this);
  }
  ~BareRules() override { rules::install(prev_); }
  BareRules(const BareRules&) = delete;
  BareRules& operator=(const BareRules&) = delete;

  int hard() const override { return mode_; }
  eng::Random& random() override { return *rnd_; }
  ItemCatalog& items() override { return items_; }
  MonsterCatalog& monsters() override { return monsters_; }

 private:
  int mode_;
  eng::Random* rnd_;
  ItemCatalog items_;
  MonsterCatalog monsters_;
  RulesContext* prev_;
};

// The sturdy first sword the throughput runs wear (the golden lineage's): easy runs reach
// floor 50 with bosses and their treasures.
inline EquipItem sturdySword() {
  EquipItem sword;
  sword.name = "试炼之剑";
  sword.damage = 60;
  sword.max_hp = 600;
  sword.armor = 20;
  sword.auto_heal = 5;
  return sword;
}

// Where a bare run ended.
struct Result {
  int32_t floor = 1;  // the floor reached (where the hero fell, or the last one begun)
  int32_t gold = 0;
  float exp = 0.0f;
  int32_t lv = 1;
  uint64_t blows = 0;  // blows struck, counter-blows and lost (stunned) blows included
  std::vector<ItemPtr> drops;
  bool died = false;
  bool cleared = false;
  // The run ended in a fight neither side can win (a foe that heals more than the hero can
  // hurt it, against a hero it cannot hurt): the hero went home at its offer, or, fighting on,
  // the blow limit was reached.
  bool stalled = false;
  // Fights in which the stalemate offer came, and of those the ones that still ended (a fight
  // the watch took for endless that was not; none should).
  int stalemates = 0;
  int stalematesEnded = 0;
  // The longest stretch the watch counted in any fight that ended, in blows of both sides and
  // in the shut-out side's own blows.
  uint32_t longestEndedStretch = 0;
  uint32_t longestEndedOwn = 0;
};

// What the bare player answers to the offer of a fight that cannot end.
enum class AtStalemate {
  GoHome,   // the run ends there, as a return home (the simulator's player does the same)
  FightOn,  // the fight goes on, until it ends or the blow limit is reached
};

// One blow of `a` on `t`, then the counter-blow it may bring, step by step as the battle
// scene's routine plays them.
inline void strike(Battler& a, Battler& t, bool counter, uint64_t& blows,
                   fight::StalemateWatch* watch = nullptr, Battler* hero = nullptr) {
  eng::Random& rnd = rules::random();
  ++blows;
  if (watch && hero) watch->blowStarts(a, t, hero == &a);
  const bool stunned = blow::startTurn(a);
  float d = 0.0f;
  bool lands = false;
  if (!stunned && !blow::dodge(a, t, rnd)) {
    d = blow::damage(a, t, rnd);
    blow::critical(a, t, d, rnd);
    d = blow::block(a, t, d, rnd);
    if (d >= 1.0f) {
      lands = true;
      blow::hit(t, d);
    }
  }
  if (lands) {
    for (const blow::Effect& e : blow::effects()) {
      float amount = 0.0f;
      if (e.takes(a, t, rnd, amount)) e.apply(t, amount);
    }
    if (blow::drains(a)) blow::drain(a);
    if (blow::reflects(a, t)) blow::takeReflected(a, blow::reflected(t));
    if (blow::reflectsShare(a, t, d)) blow::takeReflected(a, blow::reflectedShare(t, d));
  }
  int32_t amount = 0;
  blow::regenerate(a, amount);
  blow::regenerate(t, amount);
  blow::poisonTick(a, amount);
  // The watch sees each blow as it ends, before its counter-blow, as the scene shows it.
  if (watch && hero) watch->blowEnds(*hero, hero == &a ? t : a);
  const bool countered = !counter && !stunned && blow::counters(a, t, rnd);
  // The striker's patience grows before the counter-blow, which reads it.
  blow::addPatience(a);
  if (countered) strike(t, a, true, blows, watch, hero);
}

// A new run from floor 1 in mode `mode` by a hero wearing `worn`, through the installed rules
// context: it goes on at every offer to go home and ends with the hero's death, the clear of
// the dungeon, once `floors` floors have been cleared, or at `maxBlows`. A fight that cannot
// end is offered its way out as the game offers it, and `atStalemate` answers.
inline Result play(const std::vector<ItemPtr>& worn, int mode, int32_t floors,
                   uint64_t maxBlows = 1'000'000, AtStalemate atStalemate = AtStalemate::GoHome) {
  Result r;
  fight::StalemateWatch watch;
  bool offered = false;
  float droprate = 0.0f;
  fight::Loot loot{droprate, r.gold, r.drops};
  BattlerPtr foe = EnemyGenerator::get_rand(1, mode);
  Battler hero;
  hero.isPlayer = true;
  hero.init(worn);
  for (;;) {
    if (r.blows >= maxBlows) {
      r.stalled = true;
      break;
    }
    if (!fight::over(hero, *foe)) {
      if (watch.due()) {
        if (!offered) ++r.stalemates;
        offered = true;
        if (atStalemate == AtStalemate::GoHome) {
          r.stalled = true;
          break;
        }
        watch.fightOn();
      }
      if (fight::heroStrikes(hero, *foe)) {
        strike(hero, *foe, false, r.blows, &watch, &hero);
      } else {
        strike(*foe, hero, false, r.blows, &watch, &hero);
      }
      continue;
    }
    // The fight ended: how long it went without a new low.
    if (offered) {
      ++r.stalematesEnded;
    } else {
      r.longestEndedStretch = std::max(r.longestEndedStretch, watch.longest());
      r.longestEndedOwn = std::max(r.longestEndedOwn, watch.longestOwn());
    }
    offered = false;
    watch.begin();
    if (!fight::heroWins(hero, *foe)) {
      r.died = true;
      break;
    }
    const fight::Victory v = fight::win(r.floor, mode, hero, *foe, loot);
    foe = v.next;
    if (v.end == fight::FloorEnd::Cleared) {
      r.cleared = true;
      break;
    }
    r.floor = fight::nextFloor(hero, r.floor);
    if (r.floor - 1 >= floors) break;
  }
  r.exp = hero._exp;
  r.lv = hero.lv;
  return r;
}

}  // namespace bv::bare
