/*
 * Pairs the stored name of each listed equipment field with a pointer to the member that holds it,
 * in one table per value type. A loop over a table reads or writes an item through item.*f.member,
 * so the same loop body serves every field of that type. A field left out of these tables is not
 * written by the JSON code and comes back with its default after a reload.
 */
#pragma once
// Every data field of an equipment record by its stored name: what the stored form, the
// monster tables and the tests walk instead of listing the fields again.
#include <cstdint>
#include <string>
#include <string_view>

#include "equipment/equip_item.h"

namespace bv::equip_fields {

// T ties an entry to one member type: a float member cannot be listed in an int table, so each
// loop can use a single conversion for all its entries.
template <typename T>
struct Field {
  // The text is the key in stored records. After a rename, older records still hold the old key,
  // which the reader ignores, and the field falls back to its default.
  const char* key;
  // A pointer to member belongs to the class, not to one object; it needs an item on its left
  // before it gives a value.
  T EquipItem::*member;
};

inline constexpr Field<std::string> kTexts[] = {
    {"name", &EquipItem::name}, {"image", &EquipItem::image}, {"desc", &EquipItem::desc},
    {"seal", &EquipItem::seal}, {"runic", &EquipItem::runic},
};

// These go through the int32 range check on reading, so a fraction or a value such as 3000000000
// is refused.
inline constexpr Field<int32_t> kInts[] = {
    {"index", &EquipItem::index}, {"mix_num", &EquipItem::mix_num}, {"rank", &EquipItem::rank},
    {"pos", &EquipItem::pos},     {"element", &EquipItem::element},
};

inline constexpr Field<float> kFloats[] = {
    {"damage", &EquipItem::damage},
    {"damage_rate", &EquipItem::damage_rate},
    {"shield", &EquipItem::shield},
    {"armor", &EquipItem::armor},
    {"dmglimit", &EquipItem::dmglimit},
    {"spike", &EquipItem::spike},
    {"spikerate", &EquipItem::spikerate},
    {"resist1", &EquipItem::resist1},
    {"resist2", &EquipItem::resist2},
    {"resist3", &EquipItem::resist3},
    {"resist4", &EquipItem::resist4},
    {"resist5", &EquipItem::resist5},
    {"resistdebuff", &EquipItem::resistdebuff},
    {"hit", &EquipItem::hit},
    {"avoid", &EquipItem::avoid},
    {"counter", &EquipItem::counter},
    {"crit_rate", &EquipItem::crit_rate},
    {"crit_dmg_rate", &EquipItem::crit_dmg_rate},
    {"crit_red", &EquipItem::crit_red},
    {"poison", &EquipItem::poison},
    {"stun", &EquipItem::stun},
    {"paralyze", &EquipItem::paralyze},
    {"blind", &EquipItem::blind},
    {"fear", &EquipItem::fear},
    {"slow", &EquipItem::slow},
    {"dmg_break", &EquipItem::dmg_break},
    {"armor_break", &EquipItem::armor_break},
    {"speed_break", &EquipItem::speed_break},
    {"hp_drain", &EquipItem::hp_drain},
    {"hp_defeat", &EquipItem::hp_defeat},
    {"max_hp", &EquipItem::max_hp},
    {"max_hp_rate", &EquipItem::max_hp_rate},
    {"auto_heal", &EquipItem::auto_heal},
    {"capture", &EquipItem::capture},
    {"heal_rate", &EquipItem::heal_rate},
    {"exp_up", &EquipItem::exp_up},
    {"gold_up", &EquipItem::gold_up},
    {"drop_up", &EquipItem::drop_up},
    {"speed", &EquipItem::speed},
    {"hp_boost", &EquipItem::hp_boost},
    {"dmg_boost", &EquipItem::dmg_boost},
    {"armor_boost", &EquipItem::armor_boost},
    {"debuff_boost", &EquipItem::debuff_boost},
    {"forgerate", &EquipItem::forgerate},
};

inline constexpr Field<bool> kFlags[] = {
    {"twohand", &EquipItem::twohand},
    {"ignorearmor", &EquipItem::ignorearmor},
    {"ignoreresist", &EquipItem::ignoreresist},
    {"forcefield", &EquipItem::forcefield},
    {"startdebuff", &EquipItem::startdebuff},
    {"resistturn", &EquipItem::resistturn},
    {"enemyresistturn", &EquipItem::enemyresistturn},
    {"abs_init", &EquipItem::abs_init},
    {"one_rebirth", &EquipItem::one_rebirth},
    {"is_new", &EquipItem::is_new},
    {"is_precious", &EquipItem::is_precious},
    {"isEquip", &EquipItem::isEquip},
};

// The member with this name, or nullptr.
template <typename T, size_t N>
constexpr T EquipItem::*find(const Field<T> (&table)[N], std::string_view key) {
  // Compares the characters, not the pointers, and the first match wins. Only the table passed in
  // is searched: "damage" is found in kFloats but gives nullptr for kInts.
  for (const auto& f : table)
    if (key == f.key) return f.member;
  // A null member pointer must be tested for before it is applied to an item.
  return nullptr;
}

}  // namespace bv::equip_fields
