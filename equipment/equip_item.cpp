/*
 * Computes an item's prices, rolls its seal, averages statistics for synthesis and writes the card
 * text. Prices are worked out in float from rank and mix_num and turned into int32 by toPrice as
 * the last step, which absorbs NaN and overflow. The card text is built top to bottom in a fixed
 * order, and a statistic equal to zero gets no line. The seal roll is the one part that draws
 * random numbers and changes the item.
 */
#include "equipment/equip_item.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "equipment/number_text.h"
#include "equipment/rules.h"

namespace bv {

namespace {

// Nearest whole number, halves to the even neighbour, independent of the FPU rounding mode.
float roundHalfEven(float t) {
  // Infinity minus its own floor is NaN, which none of the comparisons below could sort out.
  if (!std::isfinite(t)) return t;
  const float fl = std::floor(t);
  const float diff = t - fl;
  if (diff > 0.5f) return fl + 1.0f;
  if (diff < 0.5f) return fl;
  // Only an exact half gets here: 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3 and
  // goes to 4; -2.5 has floor -3 and goes to -2.
  return std::fmod(fl, 2.0f) == 0.0f ? fl : fl + 1.0f;
}

// The power function of the price formulas, rounded once to single precision.
float power(float x, float y) {
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

// Prices of heavily upgraded items pass the int32 range; they stop at its top instead of
// wrapping to a negative charge.
int32_t toPrice(float p) {
  // Converting NaN or an out-of-range float to an integer is undefined in C++, so all three cases
  // are settled before the cast.
  if (std::isnan(p)) return 0;
  // The limit is 2 to the 31st because float holds it exactly; the int32 maximum, one less, has no
  // float of its own.
  if (p >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (p <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(p);
}

// Both workshop prices fall back to 12% once they pass 10000.
float workshopCut(float p) {
  // The callers round up first, so p is whole and 10001 is the first value past 10000. 10000 stays
  // as it is, while 10001 becomes 1200.12 and is rounded up to 1201.
  return p >= 10001.0f ? std::ceil(p * 0.12f) : p;
}

// Squared as float, so a large rank cannot overflow an integer product.
float rankSquared(int32_t rank) {
  const float r = static_cast<float>(rank);
  return r * r;
}

// Widened to 64 bits before the addition, so the largest mix_num does not overflow.
float levelPlusOne(int32_t mix_num) {
  return static_cast<float>(int64_t{mix_num} + 1);
}

std::string plain(float v) {
  return ChangeDataToD(generalText(v));
}

// Indexed by pos; each text brings its own line break.
constexpr std::array<std::string_view, 6> kSlotLine = {"武器\n", "盾牌\n", "防具\n",
                                                       "装饰\n", "携带\n", "材料\n"};

// "龙" stands twice, so it comes up in 2 of 11 draws and each other character in 1 of 11.
constexpr std::array<std::string_view, 11> kSeals = {"龙", "龙", "力", "石", "星", "风",
                                                     "邪", "天", "圣", "魔", "水"};

}  // namespace

// For example 0.125 becomes 12.5, rounds to the even 12 and returns 0.12.
float EquipItem::rounder(float x) {
  return roundHalfEven(x * 100.0f) / 100.0f;
}

// With 2 and 4 the product is 4.5, which rounds to 4; value_fix keeps the 4.5.
float EquipItem::round_fix(float a, float b) {
  return roundHalfEven((a + b) * 0.75f);
}

float EquipItem::value_fix(float a, float b) {
  return (a + b) * 0.75f;
}

// Grows with rank to the power 2.5 and the square root of the level plus one: rank 4 at mix_num 0
// gives 16 * 2 * 1 * 10 = 320, and at mix_num 3 it gives 640.
int32_t EquipItem::sell_price() const {
  const float r = static_cast<float>(rank);
  return toPrice(r * r * std::sqrt(r) * std::sqrt(levelPlusOne(mix_num)) * 10.0f);
}

// Quadratic in both factors: rank 3 at mix_num 1 costs 4 * 9 * 5 = 180.
int32_t EquipItem::mix_price() const {
  const float m = levelPlusOne(mix_num);
  return toPrice(m * m * rankSquared(rank) * 5.0f);
}

// At mix_num 0, rank 1 and level 1 the base is 2 to the power 1.6, about 3.03; times 5 is 15.16,
// charged as 16. A negative mix_num makes the inner power NaN, which passes through workshopCut
// and ends as price 0.
int32_t EquipItem::enchant_price(float level) const {
  const float m = static_cast<float>(mix_num);
  const float base = power(power(m, 3.6f) + 2.0f, 1.6f);
  return toPrice(workshopCut(std::ceil(base * rankSquared(rank) * level * 5.0f)));
}

// At mix_num 0 the base is exactly 1, so rank 2 at level 1 costs 4 * 5 = 20.
int32_t EquipItem::forge_price(float level) const {
  const float m = static_cast<float>(mix_num);
  const float base = power(power(m, 2.4f) + 1.0f, 2.4f);
  return toPrice(workshopCut(std::ceil(base * rankSquared(rank) * level * 5.0f)));
}

void EquipItem::set_seal(int level, int mode) {
  // Leaves before any draw, so a drop that does not qualify does not advance the shared random
  // sequence.
  if (!(mode == 1 || (mode == 2 && level > 40))) return;
  eng::Random& rnd = rules::random();
  if (rnd.nextInt(0, 10) != 0) return;
  ++mix_num;
  // A second draw, made only after the first succeeded. An existing seal is replaced, not added
  // to.
  seal = kSeals[static_cast<size_t>(rnd.nextInt(0, 11))];
}

std::string EquipItem::explain() const {
  std::string s;
  s.reserve(256 + name.size() + desc.size());
  s += name;
  if (!seal.empty()) s += " [" + seal + "]";
  if (!runic.empty()) s += " 【" + runic + "】";
  s += "\n";
  s += "等级:" + std::to_string(mix_num) + "\n";
  // A pos outside 0 to 5 prints no slot line instead of reading past the table.
  if (pos >= 0 && pos <= 5) s += kSlotLine[static_cast<size_t>(pos)];
  if (twohand) s += "双持\n";
  s += "星级　" + std::to_string(rank) + "\n\n";

  // label + P(G(v))
  auto plainLine = [&s](std::string_view label, float v) {
    s += label;
    s += plain(v);
    s += "\n";
  };
  // label + G(R(v * 100)) + "％"
  auto percentLine = [&s](std::string_view label, float v) {
    s += label;
    s += generalText(rounder(v * 100.0f));
    s += "％\n";
  };
  // label + P(G(R(v)))
  auto roundedLine = [&s](std::string_view label, float v) {
    s += label;
    s += plain(rounder(v));
    s += "\n";
  };
  // label + G(v)
  auto generalLine = [&s](std::string_view label, float v) {
    s += label;
    s += generalText(v);
    s += "\n";
  };

  // The test is for non-zero, not positive, so penalties such as a speed of -25 are shown too.
  if (damage != 0) plainLine("伤害 ", damage);
  if (ignorearmor) s += "攻击无视盾牌\n";
  if (ignoreresist) s += "攻击无视护甲・耐性\n";
  // An unknown non-zero element still prints a line, with the physical name that Element::name
  // falls back to.
  if (element != 0) s += Element::name(element) + "属性攻击\n";
  if (hit != 0) plainLine("命中 ", hit);
  if (speed != 0) plainLine("速度 ", speed);
  // Rates are stored as fractions: 0.05 is shown as 5 with a percent sign.
  if (crit_rate != 0) percentLine("暴击率 ", crit_rate);
  if (crit_dmg_rate != 0) percentLine("暴击伤害 ", crit_dmg_rate);
  if (poison != 0) percentLine("追加：毒 ", poison);
  if (stun != 0) percentLine("追加：晕眩 ", stun);
  if (paralyze != 0) percentLine("追加：麻痺 ", paralyze);
  if (blind != 0) percentLine("追加：失明 ", blind);
  if (fear != 0) percentLine("追加：恐惧 ", fear);
  if (slow != 0) percentLine("追加：迟缓 ", slow);
  if (dmg_break != 0) roundedLine("追加：武器破坏 ", dmg_break);
  if (armor_break != 0) roundedLine("追加：护甲破坏 ", armor_break);
  if (speed_break != 0) roundedLine("追加：速度破坏 ", speed_break);
  if (capture != 0) percentLine("捕获 ", capture);
  if (hp_drain != 0) plainLine("HP吸收 ", hp_drain);
  if (hp_defeat != 0) plainLine("击败时HP回复 ", hp_defeat);
  if (shield != 0) plainLine("格挡 ", shield);
  if (armor != 0) plainLine("护甲 ", armor);
  if (dmglimit != 0) plainLine("伤害上限 ", dmglimit);
  if (crit_red != 0) percentLine("暴击闪避 ", crit_red);
  if (avoid != 0) plainLine("闪避 ", avoid);
  // Written out because this percentage also passes through plain(), which percentLine does not
  // use; spikerate below does the same.
  if (counter != 0) {
    s += "反击 ";
    s += plain(rounder(counter * 100.0f));
    s += "％\n";
  }
  if (spike != 0) plainLine("伤害反射 ", spike);
  if (spikerate != 0) {
    s += "伤害比例反射 ";
    s += plain(rounder(spikerate * 100.0f));
    s += "％\n";
  }
  if (max_hp != 0) plainLine("最大HP ", max_hp);
  if (auto_heal != 0) plainLine("HP自动回复 ", auto_heal);
  if (heal_rate != 0) percentLine("HP回复率 ", heal_rate);
  if (exp_up != 0) percentLine("经验值获取率 ", exp_up);
  if (gold_up != 0) percentLine("金钱获取率 ", gold_up);
  if (drop_up != 0) percentLine("物品掉落率 ", drop_up);
  if (resist1 != 0) generalLine("火焰耐性 ", resist1);
  if (resist2 != 0) generalLine("自然耐性 ", resist2);
  if (resist3 != 0) generalLine("电击耐性 ", resist3);
  if (resist4 != 0) generalLine("神圣耐性 ", resist4);
  if (resist5 != 0) generalLine("灵气耐性 ", resist5);
  // Scaled like a percentage but printed without the sign: 0.1 is shown as 10.
  if (resistdebuff != 0) roundedLine("异常状态耐性 ", resistdebuff * 100.0f);

  s += "\n";
  s += desc;
  return s;
}

}  // namespace bv
