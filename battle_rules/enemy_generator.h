#pragma once
#include "battle_rules/battler.h"

namespace bv {

// Brings the enemy of each floor: the fixed boss of a boss floor, otherwise a monster drawn
// from the floor's pool, or in unlimited mode any record of the monster catalog itself.
class EnemyGenerator {
 public:
  // The enemy for floor `level` in mode `hard`, at its level and full health. Draws through
  // bv::rules::random(); boss treasures are copied from bv::rules::context().items() and the
  // unlimited mode takes bv::rules::context().monsters().
  static BattlerPtr get_rand(int level, int hard);
};

}  // namespace bv
