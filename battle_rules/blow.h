#pragma once
// The rules of one blow, step by step, on two combatants and a random source. The battle
// scene plays them in this order with its waits, texts and sounds between them; a bare loop
// (a benchmark, a tool) can call them without any view. Each step takes exactly the draws
// named beside it, so the order of draws is that of the steps.
#include <cstdint>
#include <span>

#include "battle_rules/battler.h"
#include "engine/random.h"

namespace bv::blow {

// Start of the blow: the attacker's stun and paralysis end. Returns whether it was stunned;
// a stunned attacker loses the blow (no draws, no damage, no effects, no counter draw).
bool startTurn(Battler& attacker);

// Dodge, one draw: the chance is the target's dodge sum over the attacker's hit (none while the
// target is feared). A target that dodges starts its dodge sum again from 0.
bool dodge(const Battler& attacker, Battler& target, eng::Random& rnd);
// No draw: whether the dodge is certain, the chance above every draw can give.
bool certainDodge(const Battler& attacker, const Battler& target);

// Damage, one draw: the attacker's damage less the target's armour (or weakest resistance),
// unless the attacker ignores resistance, spread over 80% to 120% and rounded up; at least 1.
float damage(const Battler& attacker, const Battler& target, eng::Random& rnd);

// Critical, one draw: multiplies `d` by the attacker's critical factor. Returns whether the blow
// is critical.
bool critical(const Battler& attacker, const Battler& target, float& d, eng::Random& rnd);

// Block, two draws around reading the target's shield: the damage left, truncated to a whole
// number; below 1 the blow is blocked.
float block(const Battler& attacker, const Battler& target, float d, eng::Random& rnd);

// The hit itself: the target loses `d`.
void hit(Battler& target, float d);

// One added effect of a landed blow. `takes` decides it and gives the amount it will apply (the
// six status marks draw once whether or not they can apply; the breaks draw nothing and give
// the attacker's break); `apply` changes the target.
struct Effect {
  const char* text;
  const char* sound;  // nullptr: no sound
  bool (*takes)(const Battler& attacker, const Battler& target, eng::Random& rnd, float& amount);
  void (*apply)(Battler& target, float amount);
};

// Status effects and breaks, in the order they are tried: poison, stun, paralysis, blindness,
// slowness, fear, then the weapon, armour and speed breaks.
std::span<const Effect> effects();

// Drain: the attacker heals by its drain while it is below full health. `drains` decides it,
// `drain` applies it and returns the hit points won.
bool drains(const Battler& attacker);
int32_t drain(Battler& attacker);

// Reflection: the target's spike and its proportional spike, each while the attacker stands
// (the proportional one only after damage). The amount is held to the target's maximum.
bool reflects(const Battler& attacker, const Battler& target);
int32_t reflected(const Battler& target);
bool reflectsShare(const Battler& attacker, const Battler& target, float d);
int32_t reflectedShare(const Battler& target, float d);
// The attacker takes reflected damage.
void takeReflected(Battler& attacker, int32_t amount);

// Regeneration at the end of the blow: a combatant that stands below full health heals by its
// regeneration. Returns whether it applied; `healed` gets the hit points won.
bool regenerate(Battler& who, int32_t& healed);

// Poison at the end of the blow: a poisoned attacker that stands loses a twentieth of its
// maximum. Returns whether it applied; `lost` gets the hit points lost.
bool poisonTick(Battler& attacker, int32_t& lost);

// Counter, one draw (never for a counter-blow): the target strikes back while both stand.
bool counters(const Battler& attacker, const Battler& target, eng::Random& rnd);

// Patience: after its own blow the attacker's dodge sum grows by its dodge.
void addPatience(Battler& attacker);

}  // namespace bv::blow
