/*
 * Pairs the name of an EquipItem member with a pointer to that member, so that one loop can visit
 * the fields of one type. diffFields walks the two tables, then compares the remaining members one
 * by one, adding to a single string that stays empty when nothing differs.
 */
#pragma once
// Every number and flag of an equipment record by name, so tests can compare whole records
// and name the field that differs.
#include <array>
#include <string>
#include <utility>

#include "equipment/equip_item.h"

namespace bv::testing {

using FloatField = std::pair<const char*, float EquipItem::*>;
using BoolField = std::pair<const char*, bool EquipItem::*>;

#define BV_F(f)       \
  FloatField {        \
#f, &EquipItem::f \
  }
// The size is written out by hand. An extra entry fails to compile, but a missing one leaves a
// null name and a null member pointer that the loops would still use, so change 44 together with
// the list.
inline const std::array<FloatField, 44> kFloatFields = {
    BV_F(damage),    BV_F(damage_rate), BV_F(shield),        BV_F(armor),     BV_F(dmglimit),
    BV_F(spike),     BV_F(spikerate),   BV_F(resist1),       BV_F(resist2),   BV_F(resist3),
    BV_F(resist4),   BV_F(resist5),     BV_F(resistdebuff),  BV_F(hit),       BV_F(avoid),
    BV_F(counter),   BV_F(crit_rate),   BV_F(crit_dmg_rate), BV_F(crit_red),  BV_F(poison),
    BV_F(stun),      BV_F(paralyze),    BV_F(blind),         BV_F(fear),      BV_F(slow),
    BV_F(dmg_break), BV_F(armor_break), BV_F(speed_break),   BV_F(hp_drain),  BV_F(hp_defeat),
    BV_F(max_hp),    BV_F(max_hp_rate), BV_F(auto_heal),     BV_F(capture),   BV_F(heal_rate),
    BV_F(exp_up),    BV_F(gold_up),     BV_F(drop_up),       BV_F(speed),     BV_F(hp_boost),
    BV_F(dmg_boost), BV_F(armor_boost), BV_F(debuff_boost),  BV_F(forgerate),
};
#undef BV_F

#define BV_B(f)       \
  BoolField {         \
#f, &EquipItem::f \
  }
inline const std::array<BoolField, 12> kBoolFields = {
    BV_B(twohand),     BV_B(ignorearmor), BV_B(ignoreresist),    BV_B(forcefield),
    BV_B(startdebuff), BV_B(resistturn),  BV_B(enemyresistturn), BV_B(abs_init),
    BV_B(one_rebirth), BV_B(is_new),      BV_B(is_precious),     BV_B(isEquip),
};
#undef BV_B

// The names of the fields where a and b differ (numbers compared exactly), with both values.
inline std::string diffFields(const EquipItem& a, const EquipItem& b) {
  std::string out;
  for (const auto& [n, f] : kFloatFields) {
    // std::to_string prints six decimals, so two floats that differ only further down are reported
    // although they print alike.
    if (a.*f != b.*f)
      out += std::string(n) + " " + std::to_string(a.*f) + " vs " + std::to_string(b.*f) + "; ";
  }
  for (const auto& [n, f] : kBoolFields) {
    if (a.*f != b.*f) out += std::string(n) + "; ";
  }
  // Generic because the members below differ in type; it adds the name only, without the values.
  auto cmp = [&](const char* n, const auto& x, const auto& y) {
    if (x != y) out += std::string(n) + "; ";
  };
  cmp("name", a.name, b.name);
  cmp("index", a.index, b.index);
  cmp("image", a.image, b.image);
  cmp("desc", a.desc, b.desc);
  cmp("mix_num", a.mix_num, b.mix_num);
  cmp("rank", a.rank, b.rank);
  cmp("seal", a.seal, b.seal);
  cmp("runic", a.runic, b.runic);
  cmp("pos", a.pos, b.pos);
  cmp("element", a.element, b.element);
  return out;
}

}  // namespace bv::testing
