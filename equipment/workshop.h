#pragma once
// The workshop rules: the statistic groups, the seal combinations and the previews of
// synthesis and forging. The in-place operations are EquipItem::mixture, forge and enchant.
#include <array>
#include <string_view>

#include "equipment/equip_item.h"

namespace bv {

using StatField = float EquipItem::*;

// Statistics the workshop keeps as whole numbers: synthesis rounds their average, forging
// rounds them up.
inline constexpr std::array<StatField, 16> kWholeStats = {
    &EquipItem::damage,    &EquipItem::shield,  &EquipItem::armor,     &EquipItem::spike,
    &EquipItem::resist1,   &EquipItem::resist2, &EquipItem::resist3,   &EquipItem::resist4,
    &EquipItem::resist5,   &EquipItem::hit,     &EquipItem::avoid,     &EquipItem::hp_drain,
    &EquipItem::hp_defeat, &EquipItem::max_hp,  &EquipItem::auto_heal, &EquipItem::speed,
};

// Statistics the workshop keeps unrounded.
inline constexpr std::array<StatField, 21> kFractionalStats = {
    &EquipItem::counter,       &EquipItem::crit_rate,   &EquipItem::poison,
    &EquipItem::stun,          &EquipItem::paralyze,    &EquipItem::blind,
    &EquipItem::fear,          &EquipItem::slow,        &EquipItem::heal_rate,
    &EquipItem::exp_up,        &EquipItem::gold_up,     &EquipItem::drop_up,
    &EquipItem::resistdebuff,  &EquipItem::spikerate,   &EquipItem::dmglimit,
    &EquipItem::dmg_break,     &EquipItem::armor_break, &EquipItem::speed_break,
    &EquipItem::crit_dmg_rate, &EquipItem::crit_red,    &EquipItem::capture,
};

// One fixed bonus of a rune.
struct StatBonus {
  StatField field;
  float amount;
};

// A rune: synthesising an item sealed `first` with one sealed `second` (in this order).
struct SealCombo {
  std::string_view first;
  std::string_view second;
  std::string_view runic;
  std::array<StatBonus, 3> bonuses;  // entries with a null field are unused
  bool ignoreAll;                    // the rune sets ignorearmor and ignoreresist
};

// The ten runes: each seal joined with the next one of its cycle, the last with the first
// ("天" "龙" "力" "石" "星" and "圣" "魔" "风" "水" "邪").
extern const std::array<SealCombo, 10> kSealCombos;

// The rune row for this ordered pair of seals, or nullptr.
const SealCombo* findSealCombo(std::string_view first, std::string_view second);

// What synthesising `mixItem` into `item` would give, as a new record; nullptr when `item`
// is a material. Inputs stay untouched.
ItemPtr mixturePreview(const EquipItem& item, const EquipItem& mixItem);

// What forging `equip` at `level` would give, as a new record holding only the forged
// statistics and the next level.
ItemPtr forgePreview(const EquipItem& equip, int level);

}  // namespace bv
