// Cost of building one item card text for an item with most statistic lines present.
#include <benchmark/benchmark.h>

#include "equipment/equip_item.h"

namespace {

// The timed work is a single explain() call per iteration on one item filled in beforehand, so
// neither the assignments nor the item's own strings are counted. Fields not assigned here, such
// as damage_rate and image, keep EquipItem's defaults.
bv::EquipItem richItem() {
  bv::EquipItem e;
  e.name = "碧玉剑";
  e.seal = "龙";
  e.runic = "豪腕";
  e.mix_num = 7;
  e.rank = 5;
  e.twohand = true;
  e.damage = 12345678;
  e.ignorearmor = true;
  e.element = 3;
  e.hit = 25;
  e.speed = 70;
  e.crit_rate = 0.2f;
  e.crit_dmg_rate = 0.55f;
  e.poison = 0.05f;
  e.stun = 0.1f;
  e.paralyze = 0.7f;
  e.blind = 0.15f;
  e.fear = 0.3f;
  e.slow = 0.75f;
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
  e.max_hp = 1234.5f;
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
  e.resistdebuff = 0.075f;
  e.desc = "亵渎的旧神的召唤仪式中使用到的短剑。";
  return e;
}

void BM_ExplainRichItem(benchmark::State& state) {
  const bv::EquipItem item = richItem();
  for (auto _ : state) {
    // The string is local to the iteration, so the time includes destroying it as well as building
    // it; no buffer carries over to the next pass.
    std::string text = item.explain();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ExplainRichItem);

}  // namespace
