#include "battle_rules/stalemate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "battle_rules/blow.h"
#include "bench/battle/bare_run.h"
#include "engine/random.h"
#include "equipment/rules.h"

namespace bv {
namespace {

using fight::StalemateWatch;

// A hero shut out: between two of his blows a foe five times as fast strikes five times, each
// adding 0.3 of his hit to its dodge sum, so at each of his blows it dodges for certain (its sum
// then starts again from 0). Neither side hurts the other.
struct ShutOut {
  // No draw is scripted: the watch must take none.
  eng::ScriptedRandom rnd;
  TestRules rules{rnd};
  Battler hero;
  Battler foe;
  StalemateWatch watch;
  int foeBlows = 5;
  ShutOut() {
    hero.isPlayer = true;
    hero.set_hp(hero.hp_max());
    foe.set_hp(foe.hp_max());
  }
  bool foeBlow() {
    watch.blowStarts(foe, hero, false);
    const bool due = watch.blowEnds(hero, foe);
    foe.avoid_sum += 0.3f * hero.hit();
    return due;
  }
  // The hero's blow: dodged (the foe's sum starts again), or lost to a stun (it stays).
  bool heroBlow(bool stunned = false, bool paralysed = false) {
    hero.stuned = stunned;
    hero.paralysed = paralysed;
    watch.blowStarts(hero, foe, true);
    hero.stuned = hero.paralysed = false;
    if (!stunned) foe.avoid_sum = 0.0f;
    return watch.blowEnds(hero, foe);
  }
  // The foe's blows, then the hero's; whether the offer is due after the hero's.
  bool round(bool stunned = false, bool paralysed = false) {
    for (int i = 0; i < foeBlows; ++i) foeBlow();
    return heroBlow(stunned, paralysed);
  }
};

TEST(StalemateWatch, AHeroShutOutForARowOfHisBlowsIsInAFightThatCannotEnd) {
  // The hero's first blow of the fight tells nothing: it only sets where the foe's sum stood.
  // Each later round adds six blows of the fight and one of the hero's own to the row.
  const uint32_t rounds = std::max(StalemateWatch::kOwnBlows, (StalemateWatch::kStretch + 5) / 6);
  ShutOut f;
  EXPECT_FALSE(f.round());
  for (uint32_t i = 1; i < rounds; ++i) ASSERT_FALSE(f.round()) << i;
  EXPECT_EQ(f.watch.ownStretch(), rounds - 1);
  EXPECT_EQ(f.watch.stretch(), 6 * (rounds - 1));
  EXPECT_TRUE(f.round());
  EXPECT_TRUE(f.watch.due());

  // Fighting on, the offer comes back only after another whole row.
  f.watch.fightOn();
  EXPECT_FALSE(f.watch.due());
  for (uint32_t i = 1; i < rounds; ++i) ASSERT_FALSE(f.round()) << i;
  EXPECT_TRUE(f.round());
}

TEST(StalemateWatch, AnythingThatCouldEndTheFightStartsTheRowAgain) {
  struct Case {
    const char* what;
    void (*breakRow)(ShutOut&);
    uint32_t ownAfter;  // the hero's row after the round that breaks it
  };
  const Case cases[] = {
      // A new low, seen as the round's first blow ends, starts the row again: the hero's blow
      // that ends the round is its first.
      {"the foe reaches a new low",
       [](ShutOut& f) {
         f.foe.set_hp(f.foe.hp() - 1.0f);
         f.round();
       },
       1},
      {"the hero reaches a new low",
       [](ShutOut& f) {
         f.hero.set_hp(f.hero.hp() - 1.0f);
         f.round();
       },
       1},
      {"a slower foe leaves the hero a chance",
       [](ShutOut& f) {
         f.foeBlows = 3;
         f.round();
       },
       0},
      {"a feared foe cannot dodge",
       [](ShutOut& f) {
         f.foe.feared = true;
         f.round();
       },
       0},
      // A foe slowly winning keeps the hero below full health, however rarely it hurts him.
      {"the hero stays below full health",
       [](ShutOut& f) {
         f.hero.set_hp(f.hero.hp_max() - 1.0f);
         f.round();
         for (uint32_t i = 0; i < StalemateWatch::kBelowFull / 6 + 1; ++i) f.round();
       },
       0},
      // Stuns cost the hero his blows, so the foe's sum piles up past his hit; the next blow
      // the stun spares still has its chance, and the row starts again there.
      {"a sum piled up by stuns",
       [](ShutOut& f) {
         f.foeBlows = 2;
         for (int i = 0; i < 4; ++i) f.round(true);
         f.round();
       },
       0},
      // A blow lost to a stun, or struck after a paralysis slowed the hero, tells nothing:
      // the row neither grows nor starts again.
      {"a stunned blow", [](ShutOut& f) { f.round(true); }, 10},
      {"a paralysed blow",
       [](ShutOut& f) {
         f.foeBlows = 3;
         f.round(false, true);
       },
       10},
      // Healing back to full is no new low.
      {"the hero heals back to full",
       [](ShutOut& f) {
         f.hero.set_hp(f.hero.hp_max());
         f.round();
       },
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShutOut f;
    for (int i = 0; i <= 10; ++i) f.round();
    ASSERT_EQ(f.watch.ownStretch(), 10u);
    c.breakRow(f);
    EXPECT_EQ(f.watch.ownStretch(), c.ownAfter);
  }
}

TEST(StalemateWatch, ANewFightStartsFromNothing) {
  ShutOut f;
  for (int i = 0; i < 10'000 && !f.watch.due(); ++i) f.round();
  ASSERT_TRUE(f.watch.due());
  f.watch.begin();
  EXPECT_FALSE(f.watch.due());
  EXPECT_EQ(f.watch.stretch(), 0u);
  EXPECT_EQ(f.watch.ownStretch(), 0u);
}

TEST(CertainDodge, OnlyAChanceAboveEveryDrawIsCertain) {
  struct Case {
    float sum;  // the target's dodge sum over the attacker's hit of 100
    bool feared;
    bool certain;
  };
  const Case cases[] = {{0.0f, false, false},  {99.0f, false, false}, {100.0f, false, false},
                        {100.5f, false, true}, {500.0f, true, false}, {500.0f, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sum);
    eng::ScriptedRandom none;
    TestRules rules{none};
    Battler attacker;
    Battler target;
    ASSERT_EQ(attacker.hit(), 100.0f);
    target.avoid_sum = c.sum;
    target.feared = c.feared;
    EXPECT_EQ(blow::certainDodge(attacker, target), c.certain);
    // A certain dodge is a dodge whatever the draw, the highest included.
    if (c.certain) {
      none.expectChance(1.0f);
      EXPECT_TRUE(blow::dodge(attacker, target, none));
    }
  }
}

// The bare loop over two thousand easy lineages' first runs with the sturdy first sword: the
// offer comes exactly in the three fights known to hold for ever (a blinded hero against a
// goblin assassin three times as fast), those never end when fought on, and every other run
// is the same blow for blow whether the offer would be taken or not.
TEST(StalemateSweep, TheOfferComesOnlyInTheFightsThatNeverEnd) {
  std::set<uint64_t> offered;
  uint32_t longestEnded = 0;
  uint32_t longestEndedOwn = 0;
  for (uint64_t seed = 1; seed <= 2000; ++seed) {
    const std::vector<ItemPtr> worn{std::make_shared<EquipItem>(bare::sturdySword())};
    bare::Result home;
    bare::Result on;
    {
      eng::SeededRandom rnd(seed);
      bare::BareRules rules(rnd, 0);
      home = bare::play(worn, 0, 1000);
    }
    {
      eng::SeededRandom rnd(seed);
      bare::BareRules rules(rnd, 0);
      on = bare::play(worn, 0, 1000, 60'000, bare::AtStalemate::FightOn);
    }
    longestEnded = std::max(longestEnded, on.longestEndedStretch);
    longestEndedOwn = std::max(longestEndedOwn, on.longestEndedOwn);
    EXPECT_EQ(on.stalematesEnded, 0) << seed;
    if (home.stalemates > 0) {
      offered.insert(seed);
      EXPECT_TRUE(home.stalled);
      EXPECT_TRUE(on.stalled) << seed << ": fought on, the fight ended";
      EXPECT_EQ(home.floor, on.floor);
      continue;
    }
    EXPECT_FALSE(on.stalled) << seed;
    EXPECT_EQ(home.floor, on.floor) << seed;
    EXPECT_EQ(home.blows, on.blows) << seed;
    EXPECT_EQ(home.gold, on.gold) << seed;
  }
  EXPECT_EQ(offered, (std::set<uint64_t>{262, 1719, 1958}));
  EXPECT_LT(longestEnded, StalemateWatch::kStretch / 2);
  EXPECT_LT(longestEndedOwn, StalemateWatch::kOwnBlows / 2);
}

}  // namespace
}  // namespace bv
