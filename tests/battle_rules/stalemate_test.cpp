#include "battle_rules/stalemate.h"

#include <gtest/gtest.h>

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

// A hero whose every blow a patient foe dodges for certain (the foe's dodge sum above the
// hero's hit), and a foe that cannot hurt him.
struct ShutOut {
  // No draw is scripted: the watch must take none.
  eng::ScriptedRandom rnd;
  TestRules rules{rnd};
  Battler hero;
  Battler foe;
  StalemateWatch watch;
  ShutOut() {
    hero.isPlayer = true;
    hero.set_hp(hero.hp_max());
    foe.set_hp(foe.hp_max());
    foe.avoid_sum = 2.0f * hero.hit();
  }
  // One blow of the hero (certain to be dodged unless said otherwise) or of the foe.
  bool heroBlow(bool stunned = false) {
    watch.blowStarts(hero, foe, stunned, true);
    return watch.blowEnds(hero, foe);
  }
  bool foeBlow() {
    watch.blowStarts(foe, hero, false, false);
    return watch.blowEnds(hero, foe);
  }
};

TEST(StalemateWatch, ARowOfCertainMissesWithoutANewLowIsAFightThatCannotEnd) {
  ShutOut f;
  // The first blow sets the lows the fight is measured from.
  EXPECT_FALSE(f.heroBlow());
  for (uint32_t i = 1; i < StalemateWatch::kStretch; ++i) {
    ASSERT_FALSE(f.foeBlow()) << i;  // the foe's own blows do not count towards the hero's row
    ASSERT_FALSE(f.heroBlow()) << i;
  }
  EXPECT_EQ(f.watch.stretch(), StalemateWatch::kStretch - 1);
  EXPECT_TRUE(f.heroBlow());
  EXPECT_TRUE(f.watch.due());

  // Fighting on, the offer comes back only after another whole row.
  f.watch.fightOn();
  EXPECT_FALSE(f.watch.due());
  for (uint32_t i = 1; i < StalemateWatch::kStretch; ++i) ASSERT_FALSE(f.heroBlow()) << i;
  EXPECT_TRUE(f.heroBlow());
  EXPECT_EQ(f.watch.longest(), StalemateWatch::kStretch);
}

TEST(StalemateWatch, AnythingThatCouldEndTheFightStartsTheRowAgain) {
  struct Case {
    const char* what;
    void (*breakRow)(ShutOut&);
    uint32_t rowAfter;  // the row just after the breaking blow
  };
  const Case cases[] = {
      {"the foe reaches a new low",
       [](ShutOut& f) {
         f.foe.set_hp(f.foe.hp() - 1.0f);
         f.heroBlow();
       },
       0},
      {"the hero reaches a new low",
       [](ShutOut& f) {
         f.hero.set_hp(f.hero.hp() - 1.0f);
         f.foeBlow();
       },
       0},
      {"the hero's blow has a chance to land",
       [](ShutOut& f) {
         f.foe.avoid_sum = 0.5f * f.hero.hit();
         f.heroBlow();
         f.foe.avoid_sum = 2.0f * f.hero.hit();
       },
       0},
      {"a feared foe cannot dodge",
       [](ShutOut& f) {
         f.foe.feared = true;
         f.heroBlow();
         f.foe.feared = false;
       },
       0},
      // A stun is a chance of the other side's: the lost blow neither grows the row nor ends it.
      {"the hero loses a blow to a stun", [](ShutOut& f) { f.heroBlow(true); }, 10},
      // Healing back up is no new low.
      {"the hero heals back to full",
       [](ShutOut& f) {
         f.hero.set_hp(f.hero.hp_max());
         f.heroBlow();
       },
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShutOut f;
    for (int i = 0; i <= 10; ++i) f.heroBlow();
    ASSERT_EQ(f.watch.stretch(), 10u);
    c.breakRow(f);
    EXPECT_EQ(f.watch.stretch(), c.rowAfter);
  }
}

TEST(StalemateWatch, ANewFightStartsFromNothing) {
  ShutOut f;
  for (uint32_t i = 0; i <= StalemateWatch::kStretch; ++i) f.heroBlow();
  ASSERT_TRUE(f.watch.due());
  f.watch.begin();
  EXPECT_FALSE(f.watch.due());
  EXPECT_EQ(f.watch.stretch(), 0u);
  EXPECT_EQ(f.watch.longest(), 0u);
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
}

}  // namespace
}  // namespace bv
