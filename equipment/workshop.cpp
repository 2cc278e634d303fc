// Synthesis, forging and enchanting, in place and as previews.
#include "equipment/workshop.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "equipment/rules.h"

namespace bv {

// clang-format off
const std::array<SealCombo, 10> kSealCombos = {{
    {"天", "龙", "飞翔", {{{&EquipItem::avoid, 20}, {&EquipItem::speed, 100}, {&EquipItem::exp_up, 0.5f}}}, false},
    {"龙", "力", "豪腕", {{{&EquipItem::crit_rate, 0.5f}, {&EquipItem::crit_dmg_rate, 0.5f}, {&EquipItem::damage, 100}}}, false},
    {"力", "石", "巨人", {{{&EquipItem::max_hp, 100}, {&EquipItem::shield, 70}, {&EquipItem::armor, 40}}}, false},
    {"石", "星", "不动", {{{&EquipItem::resistdebuff, 1}, {&EquipItem::dmglimit, 30}, {&EquipItem::spike, 25}}}, false},
    {"星", "天", "未来", {{{&EquipItem::heal_rate, 1}, {&EquipItem::exp_up, 1}, {&EquipItem::drop_up, 1}}}, false},
    {"圣", "魔", "中庸", {{{&EquipItem::counter, 0.25f}, {&EquipItem::hp_drain, 40}, {&EquipItem::dmg_break, 25}}}, false},
    {"魔", "风", "疾驱", {{{&EquipItem::speed, 150}, {&EquipItem::slow, 0.75f}, {&EquipItem::speed_break, 25}}}, false},
    {"风", "水", "暴雨", {{{&EquipItem::max_hp, 100}, {&EquipItem::damage, 50}, {&EquipItem::spikerate, 0.25f}}}, false},
    {"水", "邪", "侵蚀", {{{&EquipItem::armor_break, 25}, {nullptr, 0}, {nullptr, 0}}}, true},
    {"邪", "圣", "正义", {{{&EquipItem::hit, 100}, {&EquipItem::max_hp, 100}, {&EquipItem::armor, 100}}}, false},
}};
// clang-format on

const SealCombo* findSealCombo(std::string_view first, std::string_view second) {
  for (const SealCombo& c : kSealCombos) {
    if (c.first == first && c.second == second) return &c;
  }
  return nullptr;
}

namespace {

constexpr int kMaterial = 5;
constexpr int kWeapon = 0;

// The averaged statistics and the combined fields of a synthesis of a with b, written to r.
// a and b must not be r.
void combineInto(EquipItem& r, const EquipItem& a, const EquipItem& b) {
  for (StatField f : kWholeStats) r.*f = EquipItem::round_fix(a.*f, b.*f);
  for (StatField f : kFractionalStats) r.*f = EquipItem::value_fix(a.*f, b.*f);
  r.element = a.element > 0 ? a.element : b.element;
  r.twohand = (a.twohand || b.twohand) && a.pos == kWeapon;
  r.ignorearmor = a.ignorearmor || b.ignorearmor;
  r.ignoreresist = a.ignoreresist || b.ignoreresist;
  r.rank = std::max(a.rank, b.rank);
}

const std::string& keptRune(const EquipItem& a, const EquipItem& b) {
  return a.runic.empty() ? b.runic : a.runic;
}

float forgeFactor(int level) {
  return static_cast<float>(level) * 0.1f + 1.0f;
}

// The forged statistics of `from`, written to `to` (which may be the same record).
// hp_drain and hp_defeat are forged like every other whole-number statistic: each is scaled
// from its own value and rounded up, so a forge never takes from or mixes the two.
void forgeStatsInto(EquipItem& to, const EquipItem& from, int level) {
  const float f = forgeFactor(level);
  for (StatField s : kWholeStats) to.*s = std::ceil(f * (from.*s));
  for (StatField s : kFractionalStats) to.*s = f * (from.*s);
}

// One outcome of the enchant roll: `field` gains perLevel x level; where `rareField` is set, a
// second roll below 0.2 gives rareField its gain instead.
struct EnchantRow {
  StatField field;
  float perLevel;
  StatField rareField;
  float rarePerLevel;
};

// clang-format off
constexpr std::array<EnchantRow, 36> kEnchantRows = {{
    {&EquipItem::damage, 10, nullptr, 0},         // 0
    {&EquipItem::shield, 15, nullptr, 0},         // 1
    {&EquipItem::armor, 7, nullptr, 0},           // 2
    {&EquipItem::resist1, 12, nullptr, 0},        // 3
    {&EquipItem::resist2, 12, nullptr, 0},        // 4
    {&EquipItem::resist3, 12, nullptr, 0},        // 5
    {&EquipItem::resist4, 12, nullptr, 0},        // 6
    {&EquipItem::resist5, 12, nullptr, 0},        // 7
    {&EquipItem::hit, 10, nullptr, 0},            // 8
    {&EquipItem::avoid, 5, nullptr, 0},           // 9
    {&EquipItem::max_hp, 10, &EquipItem::counter, 0.05f},  // 10
    {&EquipItem::crit_rate, 0.05f, nullptr, 0},   // 11
    {&EquipItem::poison, 0.05f, nullptr, 0},      // 12
    {&EquipItem::stun, 0.05f, nullptr, 0},        // 13
    {&EquipItem::paralyze, 0.05f, nullptr, 0},    // 14
    {&EquipItem::blind, 0.05f, nullptr, 0},       // 15
    {&EquipItem::fear, 0.05f, nullptr, 0},        // 16
    {&EquipItem::slow, 0.05f, nullptr, 0},        // 17
    {&EquipItem::hp_drain, 3, nullptr, 0},        // 18
    {&EquipItem::hp_defeat, 5, nullptr, 0},       // 19
    {&EquipItem::max_hp, 10, nullptr, 0},         // 20
    {&EquipItem::auto_heal, 1, nullptr, 0},       // 21
    {&EquipItem::heal_rate, 0.15f, nullptr, 0},   // 22
    {&EquipItem::exp_up, 0.1f, nullptr, 0},       // 23
    {&EquipItem::gold_up, 0.1f, nullptr, 0},      // 24
    {&EquipItem::drop_up, 0.1f, nullptr, 0},      // 25
    {&EquipItem::resistdebuff, 0.075f, nullptr, 0},  // 26
    {&EquipItem::speed, 7, nullptr, 0},           // 27
    {&EquipItem::spikerate, 0.025f, nullptr, 0},  // 28
    {&EquipItem::max_hp, 10, &EquipItem::dmglimit, 3},  // 29
    {&EquipItem::dmg_break, 3, nullptr, 0},       // 30
    {&EquipItem::armor_break, 3, nullptr, 0},     // 31
    {&EquipItem::speed_break, 3, nullptr, 0},     // 32
    {&EquipItem::crit_dmg_rate, 0.1f, nullptr, 0},  // 33
    {&EquipItem::crit_red, 0.05f, nullptr, 0},    // 34
    {&EquipItem::spike, 5, nullptr, 0},           // 35: only a roll of exactly 1
}};
// clang-format on

}  // namespace

void EquipItem::mixture(const EquipItem& other) {
  // Copies, so that synthesising a record with itself reads the inputs, not the half-written
  // result.
  const EquipItem a = *this;
  const EquipItem b = other;
  if (a.pos != kMaterial) {
    combineInto(*this, a, b);
    seal.clear();
    if (const SealCombo* combo = findSealCombo(a.seal, b.seal)) {
      runic = std::string(combo->runic);
      for (const StatBonus& bonus : combo->bonuses) {
        if (bonus.field) this->*bonus.field += bonus.amount;
      }
      if (combo->ignoreAll) ignorearmor = ignoreresist = true;
      mix_num += 1;
    } else if (!a.runic.empty() || !b.runic.empty()) {
      runic = keptRune(a, b);
    }
  }
  is_new = false;
  is_precious = a.is_precious || b.is_precious;
  mix_num = mix_num + b.mix_num + 1;
}

ItemPtr mixturePreview(const EquipItem& item, const EquipItem& mixItem) {
  if (item.pos == kMaterial) return nullptr;
  auto r = std::make_shared<EquipItem>();
  combineInto(*r, item, mixItem);
  if (const SealCombo* combo = findSealCombo(item.seal, mixItem.seal)) {
    r->runic = std::string(combo->runic);
    // The preview adds the bonus to the first item's own value, not to the average.
    for (const StatBonus& bonus : combo->bonuses) {
      if (bonus.field) (*r).*bonus.field = item.*bonus.field + bonus.amount;
    }
    if (combo->ignoreAll) r->ignorearmor = r->ignoreresist = true;
  } else {
    r->runic = keptRune(item, mixItem);
  }
  r->is_new = false;
  r->is_precious = item.is_precious || mixItem.is_precious;
  r->mix_num = item.mix_num + mixItem.mix_num + 1;
  return r;
}

void EquipItem::forge(int level) {
  forgeStatsInto(*this, *this, level);
  twohand = false;
  is_new = false;
  mix_num += 1;
}

ItemPtr forgePreview(const EquipItem& equip, int level) {
  auto r = std::make_shared<EquipItem>();
  forgeStatsInto(*r, equip, level);
  r->twohand = false;
  r->is_new = false;
  r->mix_num = equip.mix_num + 1;
  return r;
}

void EquipItem::enchant(int level) {
  eng::Random& rnd = rules::random();
  const float v = rnd.nextFloat(0.0f, 1.0f);
  const float L = static_cast<float>(level);
  const int r = static_cast<int>(std::floor(v * 35.0f));
  if (r >= 0 && r < static_cast<int>(kEnchantRows.size())) {
    const EnchantRow& row = kEnchantRows[r];
    if (row.rareField && rnd.nextFloat(0.0f, 1.0f) < 0.2f) {
      this->*row.rareField += row.rarePerLevel * L;
    } else {
      this->*row.field += row.perLevel * L;
    }
  }
  is_new = false;
  mix_num += 1;
}

}  // namespace bv
