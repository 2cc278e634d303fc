#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "equipment/equip_item.h"

namespace bv {

// Nearest whole number with halves to the even neighbour (2.5 -> 2, 3.5 -> 4), as int32;
// values beyond the int32 range are held at its ends and NaN gives 0.
int32_t roundEven(float x);
// Drops the fraction (toward zero) into an int32, holding values beyond the range at its ends
// and NaN at 0, so that no conversion of a huge statistic is undefined.
int32_t truncToInt32(float x);

// One combatant (the hero, a monster or a boss): the little state that changes in play plus
// the equipment records every fighting statistic is derived from on each read.
class Battler {
 public:
  Battler() = default;

  std::string name;
  std::string image;
  std::string dmgSound = "damage7.mp3";
  float _exp = 0.0f;
  int32_t lv = 1;
  int32_t lvup = 0;
  std::vector<ItemPtr> equips;
  float _hp = 100.0f;
  bool is_dead = false;
  float _hp_max = 100.0f;
  float speed_sum = 0.0f;
  float avoid_sum = 0.0f;
  bool poisoned = false;
  bool stuned = false;
  bool paralysed = false;
  bool blinded = false;
  bool feared = false;
  bool slowed = false;
  int32_t breaked_dmg = 0;
  int32_t breaked_armor = 0;
  int32_t breaked_speed = 0;
  bool captured = false;
  float boosted_hp = 0.0f;
  float boosted_dmg = 0.0f;
  float boosted_armor = 0.0f;
  float boost_debuff = 0.0f;
  bool forcefielded = false;
  float rebirth_num = 0.0f;
  int32_t rank = 1;
  bool boss = false;
  bool lastboss = false;
  std::string desc;
  ItemPtr treasure;
  bool isPlayer = false;

  // Derived statistics, computed from `equips`, the level and the current mode on every read.
  float damage() const;
  float hit() const;
  float armor() const;
  float shield() const;
  int32_t dmglimit() const;
  float spike() const;
  float spikerate() const;
  float resist1() const;
  float resist2() const;
  float resist3() const;
  float resist4() const;
  float resist5() const;
  // resist1() to resist5() by element number; 0 for any other number.
  float resist(int element) const;
  float resistdebuff() const;
  float avoid() const;
  float counter() const;
  float crit_rate() const;
  float crit_dmg_rate() const;
  float crit_red() const;
  int32_t element() const;
  float poison() const;
  float stun() const;
  float paralyze() const;
  float blind() const;
  float fear() const;
  float slow() const;
  float dmg_break() const;
  float armor_break() const;
  float speed_break() const;
  float hp_drain() const;
  float hp_defeat() const;
  float auto_heal() const;
  float capture() const;
  float heal_rate() const;
  float exp_rate() const;
  float gold_rate() const;
  float drop_rate() const;
  bool twohand() const;
  bool ignorearmor() const;
  bool ignoreresist() const;
  bool forcefield() const;
  float hp_boost() const;
  float dmg_boost() const;
  float armor_boost() const;
  float debuff_boost() const;
  float speed() const;
  int32_t drop_gold() const;

  // Hit points: a write is held to [0, hp_max] and marks the combatant dead at 0.
  float hp() const { return _hp; }
  void set_hp(float v);
  // Maximum hit points; a write changes the base `_hp_max` unless the result already equals v.
  float hp_max() const;
  void set_hp_max(float v);
  // The maximum and the hit point write in a given mode, for builders that must not depend on
  // the mode being played.
  float hpMaxInMode(int mode) const;
  void setHpInMode(float v, int mode);
  // Experience toward the next level; a write of 100 or more levels up and heals to full.
  float exp() const { return _exp; }
  void set_exp(float v);

  // Level factor and mode multiplier of this combatant.
  float levelFactor() const;
  float modeMultiplier() const;
  float modeMultiplierIn(int mode) const;

  float get_exp(const Battler& chara_) const;
  bool has_element(int e) const;
  float get_min_armor(const Battler& target) const;
  void add_speed();
  // Carries the hero's worn items (in slot order) and heals to full: a stand-alone copy of
  // the hero's statistics for the hero sheet.
  void init(const std::vector<ItemPtr>& worn);
  std::string explain() const;

 private:
  static float rounder(float x);
  float sum(float EquipItem::*field) const;
  bool any(bool EquipItem::*field) const;
  float product(float value, float EquipItem::*field) const;
};

using BattlerPtr = std::shared_ptr<Battler>;

}  // namespace bv
