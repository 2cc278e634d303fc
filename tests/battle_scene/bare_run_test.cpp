// The bare rules loop of the benchmarks plays the same run as the headless game: on the same
// seed, with the same hero, both strike the same blows and reach the same floor, gold,
// experience, level and loot. A step the scene plays differently from the rules (a draw moved,
// a heal skipped, a floor counted twice) shows up here as the first figure that differs.
#include "bench/battle/bare_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bench/game/headless_run.h"

namespace bv::testing {
namespace {

std::vector<std::string> names(const std::vector<ItemPtr>& items) {
  std::vector<std::string> out;
  for (const ItemPtr& i : items) out.push_back(i->name);
  std::sort(out.begin(), out.end());
  return out;
}

// A blade that takes every step of a blow: dodging, countering, critical blows, every status
// mark and break, drain, both reflections, and a shield.
EquipItem duellistsBlade() {
  EquipItem blade = bare::sturdySword();
  blade.name = "决斗者之刃";
  blade.damage = 4;
  blade.max_hp = 900;
  blade.avoid = 20;
  blade.counter = 0.3f;
  blade.crit_rate = 0.2f;
  blade.crit_dmg_rate = 0.5f;
  blade.shield = 30;
  blade.poison = 0.15f;
  blade.stun = 0.1f;
  blade.paralyze = 0.1f;
  blade.blind = 0.1f;
  blade.slow = 0.1f;
  blade.fear = 0.1f;
  blade.dmg_break = 1;
  blade.armor_break = 1;
  blade.speed_break = 1;
  blade.hp_drain = 4;
  blade.spike = 3;
  blade.spikerate = 0.1f;
  return blade;
}

struct Case {
  const char* what;
  int mode;
  uint64_t seed;
  std::optional<EquipItem> worn;
  bool strong;   // the benchmarks' hero that nothing hurts
  int floors;    // floors to clear at most
  int minFloor;  // the run must get at least this deep to prove anything
};

TEST(BareRun, ReachesWhatTheHeadlessGameReachesOnTheSameSeed) {
  const Case cases[] = {
      {"easy, bare-handed, to its death", 0, 7, std::nullopt, false, 1000, 5},
      {"easy, a sturdy sword, bosses and treasures", 0, 20261223, bare::sturdySword(), false, 1000,
       21},
      {"easy, a duellist's blade: every step of a blow", 0, 31, duellistsBlade(), false, 1000, 10},
      {"normal, an unhurt hero, 60 floors", 1, 99, std::nullopt, true, 60, 61},
      {"hard, an unhurt hero, to the clear of floor 100", 2, 3, std::nullopt, true, 1000, 100},
      {"unlimited, an unhurt hero, 120 floors", 3, 5, std::nullopt, true, 120, 121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bare::Result bare;
    {
      eng::SeededRandom rnd(c.seed);
      bare::BareRules rules(rnd, c.mode);
      std::vector<ItemPtr> worn;
      if (c.worn) worn.push_back(std::make_shared<EquipItem>(*c.worn));
      if (c.strong) worn.push_back(std::make_shared<EquipItem>(headlessrun::strongHeroItem()));
      bare = bare::play(worn, c.mode, c.floors);
    }

    GameWorld w;
    w.engine().log().setEcho(false);
    headlessrun::seed(w.folder(), c.mode, c.strong, true, c.worn);
    w.start();
    ASSERT_NE(GameManager::instance, nullptr) << "the scene did not load";
    // Frames shorter than any blow, so a floor limit stops both at the same blow.
    const headlessrun::RunStats game = headlessrun::play(w, c.mode, c.floors, 1.0 / 30.0, c.seed);

    EXPECT_GE(game.floor, c.minFloor);
    EXPECT_EQ(bare.floor, game.floor);
    EXPECT_EQ(bare.died, game.died);
    EXPECT_EQ(bare.cleared, game.cleared);
    EXPECT_EQ(bare.blows, game.blows);
    EXPECT_EQ(bare.gold, game.gold);
    EXPECT_EQ(bare.exp, game.exp);
    EXPECT_EQ(bare.lv, game.lv);
    EXPECT_EQ(names(bare.drops), names(game.drops));
    EXPECT_TRUE(w.engine().log().errors().empty()) << w.engine().log().errors().front();
  }
}

}  // namespace
}  // namespace bv::testing
