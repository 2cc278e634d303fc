#include "battle_rules/stalemate.h"

#include <algorithm>
#include <utility>

namespace bv::fight {

namespace {

void grow(uint32_t& n) {
  if (n < std::numeric_limits<uint32_t>::max()) ++n;
}

}  // namespace

void StalemateWatch::begin() {
  *this = StalemateWatch();
}

void StalemateWatch::fightOn() {
  for (Striker* x : {&hero_, &foe_}) x->idle = x->own = 0;
}

void StalemateWatch::blowStarts(const Battler& attacker, const Battler& target, bool heroStrikes) {
  heroBlow_ = heroStrikes;
  const Striker& s = heroStrikes ? hero_ : foe_;
  // Shut out: what the target's dodge sum grew by since this striker's last blow would alone
  // make the dodge certain, as the dodge reads it (the target's sum over the striker's hit,
  // against a draw of at most 1; a feared target never dodges). The first blow of a fight
  // tells nothing.
  const float gain = target.avoid_sum - s.dodgerSumAfter;
  shutOut_ = s.struck && !target.feared && 1.0f < gain / attacker.hit();
  // A striker stunned or paralysed since its last blow tells nothing (see the header).
  telling_ = !attacker.stuned && !attacker.paralysed;
}

bool StalemateWatch::blowEnds(const Battler& hero, const Battler& foe) {
  Striker& s = heroBlow_ ? hero_ : foe_;
  s.struck = true;
  s.dodgerSumAfter = heroBlow_ ? foe.avoid_sum : hero.avoid_sum;
  for (auto [x, b] : {std::pair{&hero_, &hero}, std::pair{&foe_, &foe}}) {
    if (b->hp() >= b->hp_max()) {
      x->sinceFull = 0;
    } else {
      grow(x->sinceFull);
    }
  }
  bool lower = false;
  if (hero.hp() < heroLow_) {
    heroLow_ = hero.hp();
    lower = true;
  }
  if (foe.hp() < foeLow_) {
    foeLow_ = foe.hp();
    lower = true;
  }
  if (lower) {
    for (Striker* x : {&hero_, &foe_}) x->idle = x->own = 0;
  } else {
    grow(hero_.idle);
    grow(foe_.idle);
    if (telling_ && shutOut_) {
      grow(s.own);
    } else if (telling_) {
      s.idle = s.own = 0;
    }
  }
  for (Striker* x : {&hero_, &foe_})
    if (x->sinceFull >= kBelowFull) x->idle = x->own = 0;
  longest_ = std::max(longest_, stretch());
  for (const Striker* x : {&hero_, &foe_}) longestOwn_ = std::max(longestOwn_, x->own);
  return due();
}

}  // namespace bv::fight
