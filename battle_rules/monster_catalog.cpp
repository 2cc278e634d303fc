#include "battle_rules/monster_catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <sstream>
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

// A decimal number as the tables write it: an optional "-", digits with an optional fraction,
// and an optional exponent ("0.15", "-50", "2.5e3"), read to the nearest float. (The phones'
// C++ libraries do not all read floats from text, and strtof would follow the C locale.)
// Numbers of at most seven digits with at most ten places are exact in one float operation;
// anything longer goes through the classic locale's stream, which rounds just as well.
bool readDecimal(std::string_view text, float& out) {
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  uint32_t mantissa = 0;
  int digits = 0;  // significant digits in mantissa
  int scale = 0;   // the value is mantissa * 10^scale
  bool anyDigit = false;
  bool exactSoFar = true;
  const auto digit = [&](char c, bool fraction) {
    anyDigit = true;
    if (digits == 0 && c == '0') {
      if (fraction) --scale;
      return;
    }
    if (digits < 7) {
      mantissa = mantissa * 10 + static_cast<uint32_t>(c - '0');
      ++digits;
      if (fraction) --scale;
    } else {
      exactSoFar = false;
    }
  };
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') digit(text[i++], false);
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') digit(text[i++], true);
  }
  if (!anyDigit) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool expNegative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return false;
    int exp = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exp = std::min(exp * 10 + (text[i] - '0'), 100000);
    }
    scale += expNegative ? -exp : exp;
  }
  if (i != text.size()) return false;

  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  float v = 0.0f;
  if (mantissa == 0) {
    v = 0.0f;
  } else if (exactSoFar && scale >= -10 && scale <= 10) {
    // Both operands are exact floats, so the one rounding is that of the operation.
    const float m = static_cast<float>(mantissa);
    v = scale < 0 ? m / kPowers[-scale] : m * kPowers[scale];
  } else {
    std::istringstream in{std::string(text.substr(negative ? 1 : 0))};
    in.imbue(std::locale::classic());
    in >> v;
    if (in.fail() || !(in >> std::ws).eof()) return false;
  }
  if (std::isinf(v)) return false;
  out = negative ? -v : v;
  return true;
}

float parseNumber(const std::string& who, std::string_view entry, std::string_view text) {
  float v = 0.0f;
  if (!readDecimal(text, v)) bad(who, entry, "not a number");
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
