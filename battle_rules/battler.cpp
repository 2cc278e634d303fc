/*
 * Derives a combatant's fighting statistics from its equipment, level, status flags and the game
 * mode. Nothing is cached, so a change of gear or level shows on the next read. Most getters add
 * up one item field through sum(), any() or product(), and many then apply the level factor;
 * breaks and the mode multiplier come last where they count. Hit point writes end in
 * setHpInMode(), which holds them to the derived maximum, so equipment, level and isPlayer have to
 * be in place before a combatant is filled up.
 */
#include "battle_rules/battler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "equipment/element.h"
#include "equipment/number_text.h"
#include "equipment/rules.h"

namespace bv {

namespace {
constexpr float kInt32Top = 2147483648.0f;  // 2^31, the first float past INT32_MAX

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t truncToInt32(float x) {
  if (std::isnan(x)) return 0;
  // INT32_MAX has no exact float, so the test is against 2^31 itself. The lower end, -2^31, is
  // exact and may go through the cast; anything past either end would make the cast undefined.
  if (x >= kInt32Top) return std::numeric_limits<int32_t>::max();
  if (x < -kInt32Top) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

int32_t roundEven(float x) {
  // nearbyint follows the current rounding mode; halves go to the even neighbour as long as the
  // default mode is in force.
  return truncToInt32(std::nearbyint(x));
}

// The field is chosen by a pointer to member, so one loop serves all the getters. No equipment
// gives 0.
float Battler::sum(float EquipItem::*field) const {
  float s = 0.0f;
  for (const ItemPtr& e : equips) s += (*e).*field;
  return s;
}

bool Battler::any(bool EquipItem::*field) const {
  for (const ItemPtr& e : equips)
    if ((*e).*field) return true;
  return false;
}

float Battler::product(float value, float EquipItem::*field) const {
  // Rates compound instead of adding up: two items of 0.5 turn 100 into 150 and then 225, not 200.
  for (const ItemPtr& e : equips) value *= 1.0f + (*e).*field;
  return value;
}

float Battler::levelFactor() const {
  // Level 1 gives 1.0 and level 11 gives 2.0, a tenth more per level.
  return static_cast<float>(lv) * 0.1f + 0.9f;
}

float Battler::modeMultiplierIn(int mode) const {
  if (isPlayer) return 1.0f;
  switch (mode) {
    case 1:
      return 10.0f;
    case 2:
      return 100.0f;
    case 3:
      return 2000.0f;
    default:
      return 1.0f;
  }
}

// The hero never reads the mode, so a hero can be derived without a running game.
float Battler::modeMultiplier() const {
  return isPlayer ? 1.0f : modeMultiplierIn(rules::hard());
}

float Battler::damage() const {
  // Flat bonuses join the base of 10 before the level and the rates apply. At level 11, an item
  // with damage 40 and rate 0.2 gives 50 * 2 * 1.2 = 120.
  float d = product((10.0f + sum(&EquipItem::damage)) * levelFactor(), &EquipItem::damage_rate);
  // The break comes off before the mode multiplier, so in mode 1 a break of 20 costs an enemy 200:
  // 120 becomes 100, then 1000.
  return std::max(0.0f, d - static_cast<float>(breaked_dmg)) * modeMultiplier();
}

float Battler::hit() const {
  float h = (100.0f + sum(&EquipItem::hit)) * levelFactor();
  if (blinded) h /= 5.0f;
  return std::max(0.0f, h);
}

float Battler::armor() const {
  // The break is taken from the levelled armor, and no mode multiplier follows: 30 armor at level
  // 11 is 60, and a break of 25 leaves 35.
  return std::max(0.0f, sum(&EquipItem::armor) * levelFactor() - static_cast<float>(breaked_armor));
}

float Battler::shield() const {
  return std::max(0.0f, sum(&EquipItem::shield) * levelFactor());
}

int32_t Battler::dmglimit() const {
  float v = sum(&EquipItem::dmglimit) * levelFactor();
  // A positive sum is turned from a reduction into a cap below the maximum, never under a quarter
  // of it. With 1000 hit points, 300 gives 700 and 900 gives 250. A sum of 0 stays 0, which
  // explain() shows as no limit.
  if (v > 0.0f) {
    const float top = hp_max();
    v = std::max(top * 0.25f, top - v);
  }
  return truncToInt32(v);
}

float Battler::spike() const {
  return sum(&EquipItem::spike) * levelFactor();
}
float Battler::spikerate() const {
  return std::max(0.0f, sum(&EquipItem::spikerate));
}
float Battler::resist1() const {
  return sum(&EquipItem::resist1) * levelFactor();
}
float Battler::resist2() const {
  return sum(&EquipItem::resist2) * levelFactor();
}
float Battler::resist3() const {
  return sum(&EquipItem::resist3) * levelFactor();
}
float Battler::resist4() const {
  return sum(&EquipItem::resist4) * levelFactor();
}
float Battler::resist5() const {
  return sum(&EquipItem::resist5) * levelFactor();
}

float Battler::resist(int element) const {
  switch (element) {
    case 1:
      return resist1();
    case 2:
      return resist2();
    case 3:
      return resist3();
    case 4:
      return resist4();
    case 5:
      return resist5();
    default:
      return 0.0f;
  }
}

float Battler::resistdebuff() const {
  return sum(&EquipItem::resistdebuff);
}

float Battler::avoid() const {
  return std::max(0.0f, (1.0f + sum(&EquipItem::avoid)) * levelFactor());
}

float Battler::counter() const {
  // Used as a chance against a draw between 0 and 1, hence held to that range.
  return std::min(std::max(0.0f, sum(&EquipItem::counter)), 1.0f);
}

float Battler::crit_rate() const {
  return std::max(0.0f, 0.01f + sum(&EquipItem::crit_rate));
}
float Battler::crit_dmg_rate() const {
  return std::max(0.0f, 3.0f + sum(&EquipItem::crit_dmg_rate));
}
float Battler::crit_red() const {
  return std::max(0.0f, sum(&EquipItem::crit_red));
}

int32_t Battler::element() const {
  // The first item with an element decides, so the order of `equips` matters here; has_element()
  // looks at all of them.
  for (const ItemPtr& e : equips)
    if (e->element != 0) return e->element;
  return 0;
}

float Battler::poison() const {
  // From here to speed_break() the sums take neither a level factor nor a floor, so callers have
  // to cope with negative values.
  return sum(&EquipItem::poison);
}
float Battler::stun() const {
  return sum(&EquipItem::stun);
}
float Battler::paralyze() const {
  return sum(&EquipItem::paralyze);
}
float Battler::blind() const {
  return sum(&EquipItem::blind);
}
float Battler::fear() const {
  return sum(&EquipItem::fear);
}
float Battler::slow() const {
  return sum(&EquipItem::slow);
}
float Battler::dmg_break() const {
  return sum(&EquipItem::dmg_break);
}
float Battler::armor_break() const {
  return sum(&EquipItem::armor_break);
}
float Battler::speed_break() const {
  return sum(&EquipItem::speed_break);
}
float Battler::hp_drain() const {
  return sum(&EquipItem::hp_drain) * levelFactor();
}
float Battler::hp_defeat() const {
  return sum(&EquipItem::hp_defeat) * levelFactor();
}
float Battler::auto_heal() const {
  return sum(&EquipItem::auto_heal) * levelFactor();
}
float Battler::capture() const {
  return sum(&EquipItem::capture);
}
float Battler::heal_rate() const {
  // Poison brings the rate to 0, so draining and regeneration, which multiply by it, restore
  // nothing.
  return poisoned ? 0.0f : 1.0f + sum(&EquipItem::heal_rate);
}
float Battler::exp_rate() const {
  return 1.0f + sum(&EquipItem::exp_up);
}
float Battler::gold_rate() const {
  return 1.0f + sum(&EquipItem::gold_up);
}
float Battler::drop_rate() const {
  return 1.0f + sum(&EquipItem::drop_up);
}
bool Battler::twohand() const {
  return any(&EquipItem::twohand);
}
bool Battler::ignorearmor() const {
  return any(&EquipItem::ignorearmor);
}
bool Battler::ignoreresist() const {
  return any(&EquipItem::ignoreresist);
}
bool Battler::forcefield() const {
  return any(&EquipItem::forcefield);
}
float Battler::hp_boost() const {
  return sum(&EquipItem::hp_boost);
}
float Battler::dmg_boost() const {
  return sum(&EquipItem::dmg_boost);
}
float Battler::armor_boost() const {
  return sum(&EquipItem::armor_boost);
}
float Battler::debuff_boost() const {
  return sum(&EquipItem::debuff_boost);
}

float Battler::speed() const {
  float s = (100.0f + sum(&EquipItem::speed)) * levelFactor();
  // Paralysis and slowness stack: 100 falls to 20 and then to 10, before the floor below lifts it
  // back to 20.
  if (paralysed) s /= 5.0f;
  if (slowed) s *= 0.5f;
  s = std::max(20.0f, s - static_cast<float>(breaked_speed));
  // The multiplier follows the floor, so the slowest enemy in mode 1 still has a speed of 200.
  return s * modeMultiplier();
}

int32_t Battler::drop_gold() const {
  const float r = static_cast<float>(rank);
  // This is rank to the power 1.5 times the root of the level: rank 4 at level 9 gives 2 * 4 * 3 =
  // 24.
  return truncToInt32(std::sqrt(r) * r * std::sqrt(static_cast<float>(lv)));
}

// The whole maximum is an int32 in the rules; its product with the mode multiplier is taken in
// 64 bits and held at the int32 ends, so unlimited mode at huge levels saturates instead of
// overflowing.
float Battler::hpMaxInMode(int mode) const {
  const float x =
      product((_hp_max + sum(&EquipItem::max_hp)) * levelFactor(), &EquipItem::max_hp_rate);
  // The fraction goes before the mode applies: 105.7 in mode 2 becomes 105 * 100 = 10500, not
  // 10570.
  const int64_t whole = truncToInt32(x);
  const int64_t m = static_cast<int64_t>(modeMultiplierIn(mode));
  return static_cast<float>(clampToInt32(whole * m));
}

float Battler::hp_max() const {
  return hpMaxInMode(isPlayer ? 0 : rules::hard());
}

void Battler::set_hp_max(float v) {
  // Only the base is stored, so hp_max() reads back as v only where level, equipment and mode
  // leave the base unchanged.
  if (hp_max() != v) _hp_max = v;
}

void Battler::set_hp(float v) {
  setHpInMode(v, isPlayer ? 0 : rules::hard());
}

void Battler::setHpInMode(float v, int mode) {
  // The argument order makes a NaN come out as 0, which counts as dead.
  _hp = std::max(0.0f, std::min(v, hpMaxInMode(mode)));
  // Recomputed on every write, so healing above 0 also clears the mark.
  is_dead = _hp <= 0.0f;
}

void Battler::set_exp(float v) {
  // An endless value would level up forever; no gain the game makes is one.
  _exp = std::isfinite(v) ? v : 0.0f;
  // One write can raise several levels. From level 1, 500 experience gives level 2 with 400 * 1 /
  // 4 = 100 left, which is enough for level 3 with 0 left.
  while (_exp >= 100.0f) {
    lv += 1;
    lvup += 1;
    // Follows the level increase, so the refill uses the new level's maximum.
    set_hp(hp_max());
    const float prev = static_cast<float>(lv - 1) * static_cast<float>(lv - 1);
    const float cur = static_cast<float>(lv) * static_cast<float>(lv);
    // get_exp() divides by the square of the receiver's level, so the surplus is rescaled from the
    // old level's square to the new one's.
    _exp = (_exp - 100.0f) * prev / cur;
  }
}

float Battler::get_exp(const Battler& chara_) const {
  // `chara_` is the one who gains. A rank 4 battler of level 10 is worth 1000 / 5 / 5 * 2 = 80 to
  // a level 5 receiver when neither has an experience bonus.
  float e = static_cast<float>(lv) * 100.0f;
  e = e / static_cast<float>(chara_.lv);
  e = e / static_cast<float>(chara_.lv);
  return e * std::sqrt(static_cast<float>(rank)) * chara_.exp_rate() * exp_rate();
}

bool Battler::has_element(int e) const {
  for (const ItemPtr& item : equips)
    if (item->element == e) return true;
  return false;
}

float Battler::get_min_armor(const Battler& target) const {
  if (element() == 0) return target.armor();
  // Tells "nothing found yet" from a real resistance of 0 or below, which `best` alone could not.
  bool taken = false;
  float best = 0.0f;
  for (int n = 1; n <= 5; ++n) {
    if (!has_element(n)) continue;
    const float r = target.resist(n);
    // The target's weakest resistance among the carried elements counts: with elements 2 and 4
    // against 30 and 12, the result is 12. Resistances have no floor, so it may be negative and
    // then adds to the damage.
    best = taken ? std::min(best, r) : r;
    taken = true;
  }
  // An element number outside 1 to 5 is no element at all (as in its name and colour).
  return taken ? best : target.armor();
}

void Battler::add_speed() {
  speed_sum = speed_sum + speed();
}

void Battler::init(const std::vector<ItemPtr>& worn) {
  // Items are appended to those already there, so a second call would count the same equipment
  // twice.
  for (const ItemPtr& item : worn) equips.push_back(item);
  set_hp(hp_max());
}

float Battler::rounder(float x) {
  // Keeps two decimals: 1.239 becomes 1.24.
  return std::nearbyint(x * 100.0f) / 100.0f;
}

std::string Battler::explain() const {
  std::string s;
  auto line = [&s](const char* label, float v) { s += label + generalText(rounder(v)) + "\n"; };
  auto percent = [&s](const char* label, float fraction) {
    // Scaled before rounding, so the percentage itself keeps two decimals: 0.1234 shows as 12.34.
    s += label + generalText(rounder(fraction * 100.0f)) + "％\n";
  };
  if (damage() != 0.0f) line("伤害 ", damage());
  if (ignorearmor()) s += "攻击无视盾牌\n";
  if (ignoreresist()) s += "攻击无视护甲・耐性\n";
  for (int e = 1; e <= 5; ++e)
    if (has_element(e)) s += Element::name(e) + "属性攻击\n";
  if (hit() != 0.0f) line("命中 ", hit());
  if (speed() != 0.0f) line("速度 ", speed());
  if (crit_rate() != 0.0f) percent("暴击率 ", crit_rate());
  // Compared with 3, the multiplier without equipment, so the line appears only when items change
  // it.
  if (crit_dmg_rate() != 3.0f) percent("暴击伤害 ", crit_dmg_rate());
  if (poison() != 0.0f) percent("追加：毒 ", poison());
  if (stun() != 0.0f) percent("追加：晕眩 ", stun());
  if (paralyze() != 0.0f) percent("追加：麻痺 ", paralyze());
  if (blind() != 0.0f) percent("追加：失明 ", blind());
  if (fear() != 0.0f) percent("追加：恐惧 ", fear());
  if (slow() != 0.0f) percent("追加：迟缓 ", slow());
  if (dmg_break() != 0.0f) line("追加：武器破坏 ", dmg_break());
  if (armor_break() != 0.0f) line("追加：护甲破坏 ", armor_break());
  if (speed_break() != 0.0f) line("追加：速度破坏 ", speed_break());
  if (capture() != 0.0f) percent("捕获 ", capture());
  if (hp_drain() != 0.0f) line("HP吸收 ", hp_drain());
  if (hp_defeat() != 0.0f) line("击败时HP回复 ", hp_defeat());
  if (shield() != 0.0f) line("格挡 ", shield());
  if (armor() != 0.0f) line("护甲 ", armor());
  if (dmglimit() != 0) s += "伤害上限 " + std::to_string(dmglimit()) + "\n";
  if (crit_red() != 0.0f) percent("暴击闪避 ", crit_red());
  if (avoid() != 0.0f) line("闪避 ", avoid());
  if (counter() != 0.0f) percent("反击 ", counter());
  if (spike() != 0.0f) line("伤害反射 ", spike());
  if (spikerate() != 0.0f) percent("伤害比例反射 ", spikerate());
  if (hp_max() != 0.0f) s += "最大HP " + std::to_string(truncToInt32(hp_max())) + "\n";
  if (auto_heal() != 0.0f) line("HP自动回复 ", auto_heal());
  if (heal_rate() != 0.0f) percent("HP回复率 ", heal_rate());
  if (exp_rate() != 0.0f) percent("经验值获取率 ", exp_rate());
  if (gold_rate() != 0.0f) percent("金钱获取率 ", gold_rate());
  if (drop_rate() != 0.0f) percent("物品掉落率 ", drop_rate());
  for (int n = 1; n <= 5; ++n)
    if (resist(n) != 0.0f) s += Element::name(n) + "耐性 " + generalText(rounder(resist(n))) + "\n";
  if (resistdebuff() != 0.0f) line("异常状态耐性 ", resistdebuff() * 100.0f);
  return s;
}

}  // namespace bv
