/*
 * Settles everything around the blows: who strikes next, and what a victory gives the hero before
 * the next foe is brought in. The order inside win fixes the sequence of random draws, and each
 * step sees the hero as the previous one left it, so the experience heal can leave nothing for the
 * victory heal to do. Loot holds references, so the drop chance, gold and item list change
 * directly in the caller's variables. The floor count itself moves only in nextFloor, which win
 * does not call.
 */
#include "battle_rules/fight.h"

#include <algorithm>
#include <limits>

#include "battle_rules/enemy_generator.h"
#include "equipment/number_text.h"
#include "equipment/rules.h"

namespace bv::fight {

namespace {

float chance() {
  return rules::random().nextFloat(0.0f, 1.0f);
}

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void heal(Battler& hero, int32_t h) {
  hero.set_hp(hero.hp() + static_cast<float>(h));
}

}  // namespace

bool heroStrikes(Battler& hero, Battler& foe) {
  hero.add_speed();
  foe.add_speed();
  // Only the striker's sum is reset, so a slower side catches up. With speeds 10 and 6 from zero,
  // the hero strikes at 10 to 6, then the foe at 10 to 12.
  if (hero.speed_sum >= foe.speed_sum) {
    hero.speed_sum = 0.0f;
    return true;
  }
  foe.speed_sum = 0.0f;
  return false;
}

bool over(const Battler& hero, const Battler& foe) {
  return hero.hp() <= 0 || foe.hp() <= 0;
}

bool heroWins(const Battler& hero, const Battler& foe) {
  return hero.hp() > 0 && foe.hp() <= 0;
}

Drop rollDrop(int32_t level, const Battler& hero, const Battler& foe, Loot& loot) {
  // With both rates at 1, misses on the first floors raise the chance to 0.1, 0.2, 0.3 and so on.
  // Past floor 10 the stored chance is overwritten instead of added, so earlier misses no longer
  // count.
  float c = hero.drop_rate() * 0.1f * foe.drop_rate();
  if (level <= 10) c += loot.droprate;
  loot.droprate = c;
  if (!(chance() < loot.droprate)) return {};
  loot.droprate = 0.0f;
  ItemPtr item = EquipItem::get_rand(level, foe.rank, 0, 0, true);
  // The random item is already drawn by now, so its draws are spent even when the treasure
  // replaces it. The extra draw happens only for a foe that carries a treasure.
  if (foe.treasure && chance() < 0.1f) {
    // The treasure is the boss's own record: the bag gets a copy of it, equal in every value.
    item = std::make_shared<EquipItem>(*foe.treasure);
  }
  item->is_new = true;
  // The record is copied after the new mark is set but before the seal, so the seal reaches only
  // the bag's item.
  Drop drop{item, std::make_shared<EquipItem>(*item)};
  item->set_seal(level, 0);
  loot.drops.push_back(item);
  return drop;
}

Experience gainExperience(Battler& hero, const Battler& foe) {
  Experience e;
  const float g = std::min(foe.get_exp(hero), 200.0f);
  hero.set_exp(hero._exp + g);
  // lvup is cleared here so that the next victory does not report the same level again. Returning
  // early also skips the heal and its draw.
  if (hero.lvup >= 1) {
    hero.lvup = 0;
    e.levelUp = true;
    return e;
  }
  // Drawn before the boss test, so a boss victory uses up a draw too, although its heal does not
  // depend on it.
  const float r = chance();
  if ((r < hero.heal_rate() * 0.1f || foe.boss) && hero.hp() < hero.hp_max()) {
    e.healed = true;
    e.heal = roundEven(hero.hp_max() * 0.3f * hero.heal_rate());
    heal(hero, e.heal);
  }
  return e;
}

int64_t gainGold(const Battler& hero, const Battler& foe, int mode, Loot& loot) {
  // Rounding comes before the factor of ten, so the gold is a multiple of ten: a product of 12.4
  // gives 120. The multiplication is done in 64 bits so it cannot overflow before the cap.
  const int64_t gold =
      static_cast<int64_t>(
          roundEven(hero.gold_rate() * static_cast<float>(foe.drop_gold()) * foe.gold_rate())) *
      10;
  const int64_t cap = mode == 0 ? 1600 : mode == 1 ? 10000 : 50000;
  const int64_t won = std::min(gold, cap);
  // Sums of the run are taken in 64 bits and held to the int32 range the run keeps.
  loot.gold = clampToInt32(static_cast<int64_t>(loot.gold) + won);
  return won;
}

bool healOnVictory(Battler& hero, int32_t& healed) {
  if (!(hero.hp_defeat() > 0 && hero.hp() < hero.hp_max())) return false;
  healed = roundEven(hero.hp_defeat() * hero.heal_rate());
  heal(hero, healed);
  return true;
}

FloorEnd floorEnd(int32_t level, int mode) {
  const bool tenth = level % 10 == 0;
  // Floor 110 in mode 3 still offers the way home, while floor 100 in mode 0 falls through to
  // Cleared.
  if (tenth && (level <= 99 || mode == 3)) return FloorEnd::OfferHome;
  if (tenth && level >= 100) return FloorEnd::Cleared;
  return FloorEnd::Next;
}

Victory win(int32_t level, int mode, Battler& hero, const Battler& foe, Loot& loot) {
  Victory v;
  v.drop = rollDrop(level, hero, foe, loot);
  v.experience = gainExperience(hero, foe);
  v.gold = gainGold(hero, foe, mode, loot);
  v.victoryHealed = healOnVictory(hero, v.victoryHeal);
  ItemSort(loot.drops);
  v.next = EnemyGenerator::get_rand(level + 1, mode);
  v.end = floorEnd(level, mode);
  return v;
}

int32_t nextFloor(Battler& hero, int32_t level) {
  hero.slowed = false;
  hero.poisoned = false;
  return level < std::numeric_limits<int32_t>::max() ? level + 1 : level;
}

}  // namespace bv::fight
