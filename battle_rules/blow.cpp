#include "battle_rules/blow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bv::blow {

namespace {

float chance(eng::Random& rnd) {
  return rnd.nextFloat(0.0f, 1.0f);
}

// Breaks stack with every landed blow; held at the int32 ends rather than overflowing.
void addBreak(int32_t& into, float amount) {
  const int64_t sum = static_cast<int64_t>(into) + truncToInt32(amount);
  into = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A status mark: one draw on every landed blow, whether or not the mark can be set.
template <float (Battler::*Chance)() const, bool Battler::*Mark>
bool takesMark(const Battler& a, const Battler& t, eng::Random& rnd, float&) {
  const float r = chance(rnd);
  return r < (a.*Chance)() - t.resistdebuff() && !(t.*Mark) && t.hp() > 0;
}

template <bool Battler::*Mark>
void setMark(Battler& t, float) {
  t.*Mark = true;
}

void paralyse(Battler& t, float) {
  t.paralysed = true;
  t.speed_sum = 0.0f;
}

// A break: no draw; the attacker's break as it stands when the blow decides it.
template <float (Battler::*Amount)() const>
bool takesBreak(const Battler& a, const Battler& t, eng::Random&, float& amount) {
  amount = (a.*Amount)();
  return amount > 0 && t.hp() > 0;
}

template <int32_t Battler::*Into>
void applyBreak(Battler& t, float amount) {
  addBreak(t.*Into, amount);
}

const Effect kEffects[] = {
    {"毒!", "poison", &takesMark<&Battler::poison, &Battler::poisoned>,
     &setMark<&Battler::poisoned>},
    {"晕眩!", "stun", &takesMark<&Battler::stun, &Battler::stuned>, &setMark<&Battler::stuned>},
    {"麻痺!", "paralyze", &takesMark<&Battler::paralyze, &Battler::paralysed>, &paralyse},
    {"失明!", nullptr, &takesMark<&Battler::blind, &Battler::blinded>, &setMark<&Battler::blinded>},
    {"迟缓!", "slow", &takesMark<&Battler::slow, &Battler::slowed>, &setMark<&Battler::slowed>},
    {"恐惧!", "fear", &takesMark<&Battler::fear, &Battler::feared>, &setMark<&Battler::feared>},
    {"武器破坏!", "break", &takesBreak<&Battler::dmg_break>, &applyBreak<&Battler::breaked_dmg>},
    {"护甲破坏!", "stun", &takesBreak<&Battler::armor_break>, &applyBreak<&Battler::breaked_armor>},
    {"速度破坏!", "break", &takesBreak<&Battler::speed_break>,
     &applyBreak<&Battler::breaked_speed>},
};

}  // namespace

bool startTurn(Battler& attacker) {
  const bool stunned = attacker.stuned;
  attacker.stuned = false;
  attacker.paralysed = false;
  return stunned;
}

namespace {
// An attacker without hit divides by zero: every blow is dodged while the target has a dodge
// sum, and with both at 0 the chance is not a number and no dodge happens.
float dodgeChance(const Battler& attacker, const Battler& target) {
  return target.feared ? 0.0f : target.avoid_sum / attacker.hit();
}
}  // namespace

bool certainDodge(const Battler& attacker, const Battler& target) {
  // A draw is at most 1, and a blow is dodged when the draw is below the chance.
  return 1.0f < dodgeChance(attacker, target);
}

bool dodge(const Battler& attacker, Battler& target, eng::Random& rnd) {
  const float p = dodgeChance(attacker, target);
  if (!(chance(rnd) < p)) return false;
  target.avoid_sum = 0.0f;
  return true;
}

float damage(const Battler& attacker, const Battler& target, eng::Random& rnd) {
  float d = attacker.damage();
  if (!attacker.ignoreresist()) d -= attacker.get_min_armor(target);
  const float r = chance(rnd);
  d = std::ceil(d * (r * 0.4f + 0.8f));
  return std::max(1.0f, d);
}

bool critical(const Battler& attacker, const Battler& target, float& d, eng::Random& rnd) {
  const float r = chance(rnd);
  if (!(r < attacker.crit_rate() - target.crit_red())) return false;
  d = d * attacker.crit_dmg_rate();
  return true;
}

float block(const Battler& attacker, const Battler& target, float d, eng::Random& rnd) {
  const float r1 = chance(rnd);
  const float shield = target.shield();
  const float r2 = chance(rnd);
  if (r2 > 0.25f && !attacker.ignorearmor() && d < r1 * shield) d = 0.0f;
  return std::trunc(d);
}

void hit(Battler& target, float d) {
  target.set_hp(target.hp() - d);
}

std::span<const Effect> effects() {
  return kEffects;
}

bool drains(const Battler& attacker) {
  return attacker.hp_drain() > 0 && attacker.hp() < attacker.hp_max();
}

int32_t drain(Battler& attacker) {
  const int32_t h = roundEven(attacker.hp_drain() * attacker.heal_rate());
  attacker.set_hp(attacker.hp() + static_cast<float>(h));
  return h;
}

bool reflects(const Battler& attacker, const Battler& target) {
  return target.spike() > 0 && attacker.hp() > 0;
}

int32_t reflected(const Battler& target) {
  return truncToInt32(std::min(target.spike(), target.hp_max()));
}

bool reflectsShare(const Battler& attacker, const Battler& target, float d) {
  return target.spikerate() > 0 && d > 0 && attacker.hp() > 0;
}

int32_t reflectedShare(const Battler& target, float d) {
  return truncToInt32(std::min(d * target.spikerate(), target.hp_max()));
}

void takeReflected(Battler& attacker, int32_t amount) {
  attacker.set_hp(attacker.hp() - static_cast<float>(amount));
}

bool regenerate(Battler& who, int32_t& healed) {
  if (!(who.auto_heal() > 0 && who.hp() > 0 && who.hp() < who.hp_max())) return false;
  healed = roundEven(who.auto_heal() * who.heal_rate());
  who.set_hp(who.hp() + static_cast<float>(healed));
  return true;
}

bool poisonTick(Battler& attacker, int32_t& lost) {
  if (!(attacker.poisoned && attacker.hp() > 0)) return false;
  lost = roundEven(attacker.hp_max() / 20.0f);
  attacker.set_hp(attacker.hp() - static_cast<float>(lost));
  return true;
}

bool counters(const Battler& attacker, const Battler& target, eng::Random& rnd) {
  // The draw is always taken; a fallen combatant does not strike back.
  const float r = chance(rnd);
  return r < target.counter() && attacker.hp() > 0 && target.hp() > 0;
}

void addPatience(Battler& attacker) {
  attacker.avoid_sum += attacker.avoid();
}

}  // namespace bv::blow
