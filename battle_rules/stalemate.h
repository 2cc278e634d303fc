#pragma once
// Recognises a fight that cannot end. A fight ends only when one side's hit points fall to 0.
// The fights that never end are those in which one side cannot touch the other at all, while
// the other wears nothing down either (the hero heals back what the foe hurts him): a foe so
// fast against a blinded or slow hero that between two of his blows its patience (its dodge
// sum, which each dodge starts again from 0) always grows past his hit, so it dodges each of
// his blows for certain. So the watch asks of every blow whether its striker was shut out in
// that way, and counts, for each side, the blows of the fight and that side's own blows since
// it last had a chance, either side last reached a new low, or it last stayed below full health
// for long (a foe slowly winning keeps the hero below; one that cannot win lets him heal back
// up between its rarer harder blows). Long rows of both are a fight neither side can win, and
// the battle offers the way home. A side with any chance of landing a blow is never taken for
// shut out, however slow the fight. A blow whose striker was stunned or paralysed since its
// last one tells nothing either way: the stun costs it the blow, the paralysis slowed it while
// the target's patience grew, and both were the other side's chances, renewed or not from blow
// to blow. The watch only reads the combatants: it draws nothing and changes nothing.
#include <cstdint>
#include <limits>

#include "battle_rules/battler.h"

namespace bv::fight {

// Watches the current fight blow by blow.
class StalemateWatch {
 public:
  // Blows of the fight (counter-blows and lost blows included) in a row while one side is shut
  // out, five minutes or more at the normal speed...
  static constexpr uint32_t kStretch = 300;
  // ...and that side's own blows among them that told, each one shut out. In sweeps of forty
  // thousand runs no fight that ended had more than two in a row.
  static constexpr uint32_t kOwnBlows = 30;
  // Blows in a row below full health after which a side shut out counts as being worn down.
  static constexpr uint32_t kBelowFull = 50;

  // A new fight begins. The lows are taken from its first blow on, so a hero healed to full as
  // his view starts, after the fight was set up, is measured from there.
  void begin();
  // A blow starts, before its attacker's stun and paralysis are cleared.
  void blowStarts(const Battler& attacker, const Battler& target, bool heroStrikes);
  // The blow (not its counter-blow) has ended. Returns whether the fight is now taken for one
  // that cannot end.
  bool blowEnds(const Battler& hero, const Battler& foe);
  // The fight is taken for one that cannot end: it is offered its way out before the next blow.
  bool due() const { return dueFor(hero_) || dueFor(foe_); }
  // The player fights on: another whole stretch must pass before the next offer.
  void fightOn();

  // The longer of the two sides' rows, in blows of the fight and in the side's own blows.
  uint32_t stretch() const { return hero_.idle > foe_.idle ? hero_.idle : foe_.idle; }
  uint32_t ownStretch() const { return hero_.own > foe_.own ? hero_.own : foe_.own; }
  // The longest rows of this fight so far (for the sweeps that check the lengths).
  uint32_t longest() const { return longest_; }
  uint32_t longestOwn() const { return longestOwn_; }

 private:
  // One side as a striker.
  struct Striker {
    // Whether it has struck in this fight, and the other side's dodge sum as its last blow
    // ended: what that sum has grown by since is the other side's patience between its blows.
    bool struck = false;
    float dodgerSumAfter = 0.0f;
    // Blows of the fight, and its own blows, since it last had a chance (or the row started
    // again for another reason).
    uint32_t idle = 0;
    uint32_t own = 0;
    // Blows since it last ended a blow at full health.
    uint32_t sinceFull = 0;
  };
  static bool dueFor(const Striker& s) { return s.idle >= kStretch && s.own >= kOwnBlows; }

  float heroLow_ = std::numeric_limits<float>::infinity();
  float foeLow_ = std::numeric_limits<float>::infinity();
  Striker hero_;
  Striker foe_;
  // The blow under way: whose it is, and whether its striker was shut out.
  bool heroBlow_ = true;
  bool shutOut_ = false;
  bool telling_ = true;
  uint32_t longest_ = 0;
  uint32_t longestOwn_ = 0;
};

}  // namespace bv::fight
