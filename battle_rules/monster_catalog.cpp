#include "battle_rules/monster_catalog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "equipment/equip_fields.h"
#include "equipment/item_catalog.h"

namespace bv {

namespace monsters {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

[[noreturn]] void bad(const std::string& who, std::string_view entry, const char* why) {
  throw std::logic_error("monster \"" + who + "\": statistic \"" + std::string(entry) +
                         "\": " + why);
}

float parseNumber(const std::string& who, std::string_view entry, std::string_view text) {
  float v = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) bad(who, entry, "not a number");
  return v;
}

}  // namespace

void applyStats(EquipItem& item, std::string_view stats, const std::string& who) {
  while (!stats.empty()) {
    const size_t comma = stats.find(',');
    const std::string_view entry = trim(stats.substr(0, comma));
    stats = comma == std::string_view::npos ? std::string_view() : stats.substr(comma + 1);
    if (entry.empty()) continue;
    const size_t space = entry.find(' ');
    const std::string_view field = entry.substr(0, space);
    if (space == std::string_view::npos) {
      bool EquipItem::*flag = equip_fields::find(equip_fields::kFlags, field);
      if (!flag) bad(who, entry, "unknown flag");
      item.*flag = true;
      continue;
    }
    const float value = parseNumber(who, entry, trim(entry.substr(space + 1)));
    if (field == "element") {
      item.element = static_cast<int32_t>(value);
      continue;
    }
    float EquipItem::*number = equip_fields::find(equip_fields::kFloats, field);
    if (!number) bad(who, entry, "unknown field");
    item.*number = value;
  }
}

BattlerPtr make(const MonsterDef& def, const ItemCatalog* items, bool treasure) {
  auto b = std::make_shared<Battler>();
  b->name = def.name;
  char number[8];
  std::snprintf(number, sizeof number, "%03d", def.number);
  b->image = std::string(def.boss ? "UI/Enemy/Boss/Boss" : "UI/Enemy/Monster/Enemy") + number;
  b->desc = def.desc;
  b->rank = def.rank;
  std::string_view records = def.stats;
  while (true) {
    const size_t semi = records.find(';');
    auto record = std::make_shared<EquipItem>();
    applyStats(*record, records.substr(0, semi), b->name);
    b->equips.push_back(std::move(record));
    if (semi == std::string_view::npos) break;
    records.remove_prefix(semi + 1);
  }
  b->_hp_max = def.hp_base;
  b->boss = def.boss;
  b->lastboss = def.lastboss;
  if (def.boss && treasure) {
    if (!items) throw std::logic_error("monster \"" + b->name + "\": no item catalog for treasure");
    ItemPtr row = items->FindEquip(def.treasure);
    if (!row)
      throw std::logic_error("monster \"" + b->name + "\": treasure \"" + def.treasure +
                             "\" is not in the item catalog");
    // The boss's own copy: a treasure handed out and then forged must not change the catalog.
    b->treasure = std::make_shared<EquipItem>(*row);
  }
  return b;
}

const BossFloor* bossFloor(int mode, int floor) {
  for (const BossFloor& row : bossSchedule())
    if (row.mode == mode && row.floor == floor) return &row;
  return nullptr;
}

int bossLevel(const BossFloor& row, int floor) {
  switch (row.rule) {
    case BossLevel::ThreeQuartersOfFloor:
      return roundEven(static_cast<float>(floor) * 0.75f);
    case BossLevel::Floor:
      return floor;
    case BossLevel::Fixed:
      break;
  }
  return row.level;
}

int bossPosition(int n) {
  return n - 1;
}
int monsterPosition(int n) {
  return 21 + n - 1;
}

}  // namespace monsters

MonsterCatalog EnemyList(const ItemCatalog& items, int level) {
  MonsterCatalog catalog;
  for (const monsters::MonsterDef& def : monsters::definitions()) {
    BattlerPtr b = monsters::make(def, &items, true);
    if (def.boss) {
      // A boss takes the level of its first boss floor, scaled ones read at the given floor.
      for (const monsters::BossFloor& row : monsters::bossSchedule()) {
        if (row.boss != def.number) continue;
        b->lv = monsters::bossLevel(row, level);
        break;
      }
    }
    // The catalog is built before any run, in easy mode.
    b->setHpInMode(b->hpMaxInMode(0), 0);
    catalog.rows.push_back(std::move(b));
  }
  return catalog;
}

BattlerPtr MonsterCatalog::FindEnemy(const std::string& name) const {
  for (const BattlerPtr& b : rows)
    if (b->name == name) return b;
  return nullptr;
}

BattlerPtr MonsterCatalog::FindEnemy(const std::string& name, int level_) const {
  BattlerPtr b = FindEnemy(name);
  if (!b) return nullptr;
  b->lv = std::max(1, level_ / 5 + level_ / 10);
  b->set_hp(b->hp_max());
  return b;
}

}  // namespace bv
