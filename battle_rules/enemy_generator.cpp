/*
 * Picks a floor's foe from one of three sources: the boss schedule, the shared catalog records in
 * mode 3, or a pool of ordinary monster numbers. A scheduled boss returns before any draw, so boss
 * floors leave the random sequence untouched. Other floors draw the lucky number first, even in
 * mode 3, where the pool is built but not used. On each path the level is set before the health,
 * because the maximum depends on the level.
 */
#include "battle_rules/enemy_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle_rules/monster_catalog.h"
#include "equipment/rules.h"

namespace bv {

namespace {

// The pool value of an ordinary floor: the floor itself, or the band a harder mode fights in.
int poolValue(int level, int hard) {
  // Floor 5 in mode 1 gives 35, which opens groups 1 to 3; floor 30 in mode 2 gives 70, which
  // opens groups 3, 4, 5 and 7.
  switch (hard) {
    case 1:
      return level < 10 ? 35 : 95;
    case 2:
      return std::min(level + 40, 100);
    default:
      return level;
  }
}

// Monster numbers of the pool, group by group in number order.
std::vector<int> buildPool(int v, int hard) {
  std::vector<int> pool;
  auto add = [&pool](int g) {
    const monsters::Group range = monsters::group(g);
    for (int n = range.first; n <= range.last; ++n) pool.push_back(n);
  };
  // The bands overlap, so 40 opens groups 1 to 4. Any value is at most 40 or at least 40, so the
  // pool is never empty, which the index clamp in get_rand relies on.
  if (v <= 40) add(1);
  if (10 <= v && v <= 60) add(2);
  if (20 <= v && v <= 80) add(3);
  if (v >= 40) add(4);
  if (v >= 60) add(5);
  if (v >= 80) add(6);
  if (v >= 60 && hard == 2) add(7);
  return pool;
}

int monsterLevel(int v, int hard) {
  // A value of 37 in mode 0 gives 7 + 3 = 10, as each division truncates; 95 in mode 1 gives 47
  // and 70 in mode 2 gives 28.
  switch (hard) {
    case 2:
      return roundEven(static_cast<float>(v) / 2.5f);
    case 1:
      return v / 2;
    default:
      return std::max(1, v / 5 + v / 10);
  }
}

}  // namespace

BattlerPtr EnemyGenerator::get_rand(int level, int hard) {
  const std::vector<monsters::MonsterDef>& defs = monsters::definitions();
  if (hard != 3) {
    if (const monsters::BossFloor* row = monsters::bossFloor(hard, level)) {
      // make throws when a treasure is wanted without a catalog, so the pointer is null only for
      // rows that carry none.
      const ItemCatalog* items = row->treasure ? &rules::context().items() : nullptr;
      BattlerPtr b = monsters::make(defs[monsters::bossPosition(row->boss)], items, row->treasure);
      b->lv = monsters::bossLevel(*row, level);
      b->set_hp(b->hp_max());
      return b;
    }
  }

  const int v = poolValue(level, hard);
  std::vector<int> pool = buildPool(v, hard);
  eng::Random& rnd = rules::random();
  const float lucky = rnd.nextFloat(0.0f, 1.0f);
  if (v >= 11 && lucky < 0.1f) {
    const monsters::Group range = monsters::group(monsters::kLuckyGroup);
    for (int n = range.first; n <= range.last; ++n) pool.push_back(n);
  }

  if (hard == 3) {
    MonsterCatalog& catalog = rules::context().monsters();
    const int i = rnd.nextInt(0, static_cast<int>(catalog.rows.size()));
    // This is the catalog's shared record, not a copy, so the level and health written next stay
    // in the catalog.
    BattlerPtr b = catalog.rows.at(static_cast<size_t>(i));
    b->lv = roundEven(static_cast<float>(v) / 2.5f);
    b->set_hp(b->hp_max());
    return b;
  }

  const float r = rnd.nextFloat(0.0f, 1.0f);
  const int size = static_cast<int>(pool.size());
  // With 20 entries, a draw of 0.5 picks index 10; the clamp keeps a draw at the very top on the
  // last entry.
  const int at =
      std::clamp(static_cast<int>(std::floor(r * static_cast<float>(size))), 0, size - 1);
  BattlerPtr b = monsters::make(defs[monsters::monsterPosition(pool[at])], nullptr, false);
  b->lv = monsterLevel(v, hard);
  b->set_hp(b->hp_max());
  return b;
}

}  // namespace bv
