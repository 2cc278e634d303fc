#pragma once
// The rules of a fight around its blows: who strikes next, when the fight is over, what a
// victory brings (the drop, experience and a level, the gold, the heals, the next floor's
// enemy) and where the floor leads. The battle scene calls them and shows and saves what they
// decided; a bare loop (a benchmark, a tool) calls the same functions with no scene at all.
// Every draw goes through bv::rules::random(), in the order of the steps below.
#include <cstdint>
#include <vector>

#include "battle_rules/battler.h"
#include "equipment/equip_item.h"

namespace bv::fight {

// Turn order, no draw: both speed sums grow by their speed, and the greater strikes (the hero
// on a tie), its sum starting again from 0. Returns whether the hero strikes.
bool heroStrikes(Battler& hero, Battler& foe);

// A fight is over once either side has no hit points left; the hero wins it standing.
bool over(const Battler& hero, const Battler& foe);
bool heroWins(const Battler& hero, const Battler& foe);

// What a run carries from victory to victory besides the two combatants. The caller keeps it
// (the battle scene beside the save, a bare loop on its own) and lends it to the rules.
struct Loot {
  // The drop chance gathered over the first ten floors; it starts again from 0 after a drop.
  float& droprate;
  // The run's gold, held to the int32 range.
  int32_t& gold;
  // The items found, in the loot order.
  std::vector<ItemPtr>& drops;
};

// Where a floor leads once its enemy is defeated.
enum class FloorEnd {
  Next,       // straight on to the next floor
  OfferHome,  // every tenth floor (in the unlimited mode past 100 too): the way home is offered
  Cleared,    // floor 100 of the other modes: the dungeon is cleared
};

// The drop of a victory on floor `level`: one draw for the chance; on a drop, the draws of a
// random item of the floor and the foe's rank, then one more for a boss's own treasure. The
// item is marked new and added to `loot.drops`; `record` is the collection book's own copy of
// it as it dropped, so the book and the bag never share one record.
struct Drop {
  ItemPtr item;  // null: nothing dropped
  ItemPtr record;
};
Drop rollDrop(int32_t level, const Battler& hero, const Battler& foe, Loot& loot);

// Experience from the foe (at most 200 a victory) and the level it may bring. Without a
// level-up, one draw for the chance heal of 30% (a boss always heals while the hero is hurt).
struct Experience {
  bool levelUp = false;
  bool healed = false;
  int32_t heal = 0;
};
Experience gainExperience(Battler& hero, const Battler& foe);

// The victory's gold in mode `mode`, no draw: capped by the mode and added to `loot.gold`.
// Returns the gold won.
int64_t gainGold(const Battler& hero, const Battler& foe, int mode, Loot& loot);

// The victory heal of a hero that heals on defeating an enemy while hurt, no draw. Returns
// whether it applied; `healed` gets the hit points won.
bool healOnVictory(Battler& hero, int32_t& healed);

// Where floor `level` leads in mode `mode`, no draw.
FloorEnd floorEnd(int32_t level, int mode);

// A whole victory on floor `level` in mode `mode`, in its order: the drop, experience, gold,
// the victory heal, the loot order, the next floor's enemy (the draws of EnemyGenerator), and
// where the floor leads. The defeated foe is left as it fell, for the collection book.
struct Victory {
  Drop drop;
  Experience experience;
  int64_t gold = 0;
  bool victoryHealed = false;
  int32_t victoryHeal = 0;
  BattlerPtr next;  // the next floor's enemy, at its level and full health
  FloorEnd end = FloorEnd::Next;
};
Victory win(int32_t level, int mode, Battler& hero, const Battler& foe, Loot& loot);

// The next floor begins, no draw: the hero's slowness and poison wear off. Returns the floor,
// one deeper unless already at the deepest the count can hold.
int32_t nextFloor(Battler& hero, int32_t level);

}  // namespace bv::fight
