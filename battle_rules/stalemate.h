#pragma once
// Recognises a fight that cannot end. A fight ends only when one side's hit points fall to 0,
// and on the way there that side keeps reaching lower hit points than it has had in the fight.
// The fights that never end are those in which one side cannot touch the other at all (a foe
// so patient against a blinded or much slower hero that it dodges each of his blows for
// certain) while the other wears nothing down either (the hero heals more than the foe hurts
// him). So the watch counts, for each side, its own blows in a row that were certain to be
// dodged, and starts both counts again whenever either side reaches a new low; a long row of
// them is a fight neither side can win, and the battle offers the way home. A side with any
// chance of landing a blow is never taken for shut out, however slow the fight: a rare blow
// that gets through ends it. The watch only reads the combatants: it draws nothing and changes
// nothing.
#include <cstdint>
#include <limits>

#include "battle_rules/battler.h"

namespace bv::fight {

// Watches the current fight blow by blow.
class StalemateWatch {
 public:
  // A side's own blows in a row, each certain to be dodged, with no new low on either side,
  // after which the fight is taken for one that cannot end. Sweeps of tens of thousands of
  // runs in every mode find rows of at most about half this in fights that ended.
  static constexpr uint32_t kStretch = 300;

  // A new fight begins. The lows are taken from its first blow on, so a hero healed to full as
  // his view starts, after the fight was set up, is measured from there.
  void begin();
  // A blow starts, once its attacker's stun has been cleared: whether it can land at all.
  void blowStarts(const Battler& attacker, const Battler& target, bool stunned, bool heroStrikes);
  // The blow (not its counter-blow) has ended: notes new lows. Returns whether the fight is now
  // taken for one that cannot end.
  bool blowEnds(const Battler& hero, const Battler& foe);
  // The fight is taken for one that cannot end: it is offered its way out before the next blow.
  bool due() const { return stretch() >= kStretch; }
  // The player fights on: another whole stretch must pass before the next offer.
  void fightOn();

  // The longer of the two sides' rows of certain misses.
  uint32_t stretch() const { return heroIdle_ > foeIdle_ ? heroIdle_ : foeIdle_; }
  // The longest row of this fight so far (for the sweeps that check the length).
  uint32_t longest() const { return longest_; }

 private:
  float heroLow_ = std::numeric_limits<float>::infinity();
  float foeLow_ = std::numeric_limits<float>::infinity();
  // The hero's (the foe's) own blows in a row certain to be dodged, since a new low.
  uint32_t heroIdle_ = 0;
  uint32_t foeIdle_ = 0;
  // The blow under way: whose it is, whether it could land, whether a stun lost it.
  bool heroBlow_ = true;
  bool couldLand_ = true;
  bool lost_ = false;
  uint32_t longest_ = 0;
};

}  // namespace bv::fight
