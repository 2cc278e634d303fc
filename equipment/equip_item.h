#pragma once
// One piece of equipment, and at the same time the bundle of statistics combatants draw on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "equipment/element.h"

namespace bv {

class EquipItem;
// Equipment records are shared by reference: bag, slots, drop list and collection book.
using ItemPtr = std::shared_ptr<EquipItem>;

// A piece of equipment: identity, upgrade state, statistics, flags, texts and prices.
class EquipItem {
 public:
  std::string name;
  int32_t index = 0;
  std::string image;
  std::string desc;
  int32_t mix_num = 0;
  int32_t rank = 1;
  std::string seal;
  std::string runic;
  int32_t pos = 0;
  float damage = 0;
  float damage_rate = 0;
  float shield = 0;
  float armor = 0;
  float dmglimit = 0;
  float spike = 0;
  float spikerate = 0;
  float resist1 = 0;
  float resist2 = 0;
  float resist3 = 0;
  float resist4 = 0;
  float resist5 = 0;
  float resistdebuff = 0;
  float hit = 0;
  float avoid = 0;
  float counter = 0;
  float crit_rate = 0;
  float crit_dmg_rate = 0;
  float crit_red = 0;
  int32_t element = 0;
  float poison = 0;
  float stun = 0;
  float paralyze = 0;
  float blind = 0;
  float fear = 0;
  float slow = 0;
  float dmg_break = 0;
  float armor_break = 0;
  float speed_break = 0;
  float hp_drain = 0;
  float hp_defeat = 0;
  float max_hp = 0;
  float max_hp_rate = 0;
  float auto_heal = 0;
  float capture = 0;
  float heal_rate = 0;
  float exp_up = 0;
  float gold_up = 0;
  float drop_up = 0;
  bool twohand = false;
  bool ignorearmor = false;
  bool ignoreresist = false;
  float speed = 0;
  float hp_boost = 0;
  float dmg_boost = 0;
  float armor_boost = 0;
  float debuff_boost = 0;
  bool forcefield = false;
  bool startdebuff = false;
  bool resistturn = false;
  bool enemyresistturn = false;
  bool abs_init = false;
  bool one_rebirth = false;
  float forgerate = 0;
  bool is_new = false;
  bool is_precious = false;
  bool isEquip = false;
  // Kept for the record's shape; nothing sets or raises it, and it is not stored.
  std::function<void(EquipItem&, EquipItem&)> sort;

  // The item card text: name line, level, slot, rank, one line per statistic, description.
  std::string explain() const;

  // Gold paid when the item is sold.
  int32_t sell_price() const;
  // Gold charged for this item when it enters a synthesis.
  int32_t mix_price() const;
  // Gold charged to forge / enchant this item at the given workshop level.
  int32_t forge_price(float level) const;
  int32_t enchant_price(float level) const;

  // Synthesis averaging: (a + b) * 0.75 rounded half to even, and unrounded.
  static float round_fix(float a, float b);
  static float value_fix(float a, float b);

  // The seal roll on a fresh drop: in mode 1, or mode 2 above floor 40, one chance in ten to
  // gain a level and a seal character. Draws through bv::rules::random().
  void set_seal(int level, int mode);

  // A new random record copied from a catalog row. Only enemyLevel and adv matter; the other
  // two numbers are accepted as the callers pass them. Defined in equip_random.cpp.
  static ItemPtr get_rand(int param1, int enemyLevel, int param3, int param4, bool adv);

  // Workshop operations in place (workshop.cpp): synthesis with `other` (left unchanged),
  // forging at the forge level, enchanting at the enchant level.
  void mixture(const EquipItem& other);
  void forge(int level);
  void enchant(int level);

 private:
  // x rounded to two decimals, halves to even.
  static float rounder(float x);
};

}  // namespace bv
