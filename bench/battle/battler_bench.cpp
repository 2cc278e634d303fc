// Cost of deriving a combatant's whole set of statistics: the hero sheet and every blow read
// them afresh, since nothing is cached.
#include <benchmark/benchmark.h>

#include "battle_rules/battler.h"
#include "engine/random.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"

namespace {

// Builds one hero outside the timed loop, then reads its statistics in each iteration, so catalog
// construction and item lookups stay out of the figure.
void BM_HeroWithFiveItemsAllStatistics(benchmark::State& state) {
  eng::SeededRandom rnd(1);
  bv::TestRules rules(rnd, 2);
  bv::ItemCatalog items = bv::ItemList();
  bv::Battler hero;
  hero.isPlayer = true;
  // The level is set here but left at its default in the text benchmark below, so the two heroes
  // differ by more than what is measured.
  hero.lv = 37;
  // One worn item per slot: weapon, shield, armour, accessory, carried item.
  for (const char* name : {"碧玉剑", "宙斯盾", "大师铠", "珍珠戒指", "秘制药水"})
    hero.equips.push_back(items.FindEquip(name));
  for (auto _ : state) {
    // The total means nothing as a number; adding gives every getter's result a use. One iteration
    // makes 40 calls here and 7 below, so the reported time covers 47 reads, not one.
    float sum = hero.damage() + hero.hit() + hero.armor() + hero.shield() + hero.spike() +
                hero.spikerate() + hero.resist1() + hero.resist2() + hero.resist3() +
                hero.resist4() + hero.resist5() + hero.resistdebuff() + hero.avoid() +
                hero.counter() + hero.crit_rate() + hero.crit_dmg_rate() + hero.crit_red() +
                hero.poison() + hero.stun() + hero.paralyze() + hero.blind() + hero.fear() +
                hero.slow() + hero.dmg_break() + hero.armor_break() + hero.speed_break() +
                hero.hp_drain() + hero.hp_defeat() + hero.auto_heal() + hero.capture() +
                hero.heal_rate() + hero.exp_rate() + hero.gold_rate() + hero.drop_rate() +
                hero.hp_boost() + hero.dmg_boost() + hero.armor_boost() + hero.debuff_boost() +
                hero.speed() + hero.hp_max();
    int whole = hero.dmglimit() + hero.element() + hero.drop_gold() + hero.twohand() +
                hero.ignorearmor() + hero.ignoreresist() + hero.forcefield();
    // Without these two sinks the compiler could drop the sums, and with them any getter work it
    // can see has no side effects.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(whole);
  }
}
BENCHMARK(BM_HeroWithFiveItemsAllStatistics);

// Times explain() on a hero wearing the same five items, its returned value being made and
// discarded in each iteration.
void BM_HeroStatisticsText(benchmark::State& state) {
  eng::SeededRandom rnd(1);
  bv::TestRules rules(rnd, 0);
  bv::ItemCatalog items = bv::ItemList();
  bv::Battler hero;
  hero.isPlayer = true;
  for (const char* name : {"碧玉剑", "宙斯盾", "大师铠", "珍珠戒指", "秘制药水"})
    hero.equips.push_back(items.FindEquip(name));
  for (auto _ : state) benchmark::DoNotOptimize(hero.explain());
}
BENCHMARK(BM_HeroStatisticsText);

}  // namespace
