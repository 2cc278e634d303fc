#include "battle_rules/stalemate.h"

#include <algorithm>

#include "battle_rules/blow.h"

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
  heroIdle_ = 0;
  foeIdle_ = 0;
}

void StalemateWatch::blowStarts(const Battler& attacker, const Battler& target, bool stunned,
                                bool heroStrikes) {
  heroBlow_ = heroStrikes;
  lost_ = stunned;
  couldLand_ = !blow::certainDodge(attacker, target);
}

bool StalemateWatch::blowEnds(const Battler& hero, const Battler& foe) {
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
    heroIdle_ = 0;
    foeIdle_ = 0;
  } else if (!lost_) {
    // A blow lost to a stun says nothing either way: the stun was a chance of the other side's,
    // and a dodge that looks certain only because the stuns let the dodger's patience pile up
    // is not the fight's lasting state.
    uint32_t& idle = heroBlow_ ? heroIdle_ : foeIdle_;
    if (couldLand_) {
      idle = 0;
    } else {
      grow(idle);
    }
  }
  longest_ = std::max(longest_, stretch());
  return due();
}

}  // namespace bv::fight
