// The simulator plays the real game: a seeded lineage gives the same rows every time, the rows
// say what a run can say (a floor reached, a known ending, a killer only for a death), and the
// workshops the player is given do their work through the screens, for gold, as the save counts.
#include "tools/sim/lineage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "core/const.h"
#include "core/save_store.h"
#include "screens/town/buy_panel.h"
#include "tools/sim/report.h"

namespace bv::sim {
namespace {

std::filesystem::path freshFolder() {
  std::random_device rd;
  return std::filesystem::temp_directory_path() /
         ("bv-sim-test-" + std::to_string(rd()) + std::to_string(rd()));
}

std::vector<std::string> play(const Policy& policy, uint64_t seed, int generations,
                              std::vector<Generation>* out = nullptr) {
  LineageOptions o;
  o.seed = seed;
  o.generations = generations;
  o.policy = policy;
  o.folder = freshFolder();
  std::vector<std::string> rows;
  std::string error;
  const bool ok = playLineage(
      o,
      [&](const Generation& g) {
        rows.push_back(csvRow(g, false));
        if (out) out->push_back(g);
      },
      error);
  std::filesystem::remove_all(o.folder);
  EXPECT_TRUE(ok) << error;
  return rows;
}

TEST(SimLineage, TheSameSeedGivesTheSameRowsAndTheRowsAreSensible) {
  struct Case {
    const char* what;
    int homeAt;
  } cases[] = {{"never home", 0}, {"home at floor 10", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Policy p;
    p.homeAt = c.homeAt;
    std::vector<Generation> gens;
    const std::vector<std::string> first = play(p, 42, 2, &gens);
    const std::vector<std::string> second = play(p, 42, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first, second);
    for (size_t i = 0; i < gens.size(); ++i) {
      const Generation& g = gens[i];
      SCOPED_TRACE(first[i]);
      EXPECT_EQ(g.seed, 42u);
      EXPECT_EQ(g.generation, static_cast<int>(i) + 1);
      EXPECT_EQ(g.mode, 0);
      EXPECT_GE(g.floor, 1);
      EXPECT_GE(g.level, 1);
      EXPECT_GE(g.gold, 0);
      EXPECT_GT(g.gameSeconds, 0.0);
      EXPECT_GE(g.blows, g.floor);  // at least one blow a floor
      EXPECT_TRUE(g.ending == Ending::Home || g.ending == Ending::Died ||
                  g.ending == Ending::Cleared);
      EXPECT_EQ(g.ending == Ending::Died, !g.killer.empty());
      if (g.ending == Ending::Home) {
        EXPECT_GE(g.floor, c.homeAt);
      }
      // The row reads back as what it says.
      std::optional<Generation> back = parseCsvRow(csvRow(g));
      ASSERT_TRUE(back);
      EXPECT_EQ(csvRow(*back, false), first[i]);
    }
  }
  // Another seed plays another lineage.
  EXPECT_NE(play(Policy{}, 42, 2), play(Policy{}, 43, 2));
}

// A town with open workshops and gold to spend: a hero who has been to floor 70, a worn sword
// and armour, two weaker swords in the bag and a protected one that must never be fed to a
// synthesis. The first-visit tips of the workshops are left for the player to put away.
struct Town {
  std::filesystem::path folder = freshFolder();
  int64_t coin;

  explicit Town(int64_t gold = 1000000, float fodder = 15) : coin(gold) {
    SaveStore s([](const std::string&) {});
    s.open(folder);
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveString(Const::NAME + "1", "勇者");
    s.SaveString(Const::HEAD + "1", "Head1");
    s.SaveInt(Const::SPEED, 8);
    s.SaveInt(Const::ALLLEVEL, 70);
    s.SaveLong(Const::COIN, coin);
    auto item = [](const char* name, int pos, float damage, float hp, bool precious) {
      EquipItem e;
      e.name = name;
      e.image = std::string("UI/Item/") + name;
      e.rank = 1;
      e.pos = pos;
      e.damage = damage;
      e.max_hp = hp;
      e.is_precious = precious;
      return e;
    };
    const EquipItem bag[] = {item("短剑", 0, fodder, 0, false),
                             item("短剑", 0, fodder - 1, 0, false), item("宝剑", 0, 18, 0, true)};
    for (size_t k = 0; k < std::size(bag); ++k) {
      EquipItem e = bag[k];
      e.index = static_cast<int32_t>(k + 1);
      s.SaveEquip(Const::ITEM + std::to_string(k + 1), e);
    }
    s.SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(std::size(bag)));
    for (EquipItem e : {item("长剑", 0, 20, 0, false), item("皮甲", 2, 0, 40, false)}) {
      e.isEquip = true;
      s.SaveEquip(Const::EQUIP + std::to_string(e.pos), e);
    }
    EXPECT_TRUE(s.Sync());
  }
  ~Town() { std::filesystem::remove_all(folder); }
};

// What a lineage that went home at floor 10 (before a death could take the worn items), with
// nothing sold, left in its rows and its save.
struct Outcome {
  std::vector<std::string> rows;
  int64_t gold = 0, spent = 0, syntheses = 0, forges = 0, enchants = 0;
  // The save's synthesis, forge and enchant counters, forge and enchant levels, and gold.
  std::vector<int64_t> counters;
  ItemPtr sword;  // worn in the weapon slot
  bool keptProtected = false;
};

Outcome play(Town& town, Policy policy, int generations) {
  Outcome out;
  LineageOptions o;
  o.seed = 11;
  o.generations = generations;
  o.folder = town.folder;
  o.policy = policy;
  o.policy.sellRanks.clear();
  o.policy.homeAt = 10;
  std::string error;
  EXPECT_TRUE(playLineage(
      o,
      [&](const Generation& g) {
        out.rows.push_back(csvRow(g, false, policy.workshops()));
        out.gold += g.gold;
        out.spent += g.workshopGold;
        out.syntheses += g.syntheses;
        out.forges += g.forges;
        out.enchants += g.enchants;
        EXPECT_EQ(g.ending, Ending::Home) << out.rows.back();
      },
      error))
      << error;
  SaveStore s([](const std::string&) {});
  s.open(town.folder);
  // A key the game never wrote reads as 0, as the game reads it.
  auto count = [&](const std::string& key) -> int64_t {
    return s.KeyExists(key) ? s.LoadInt(key) : 0;
  };
  out.counters = {count(Const::SYNTHETIC),  count(Const::FORGING),      count(Const::ENCHAT),
                  count(Const::LEVELFORGE), count(Const::LEVELENCHANT), s.LoadLong(Const::COIN)};
  if (s.KeyExists(Const::EQUIP + "0")) out.sword = s.LoadEquip(Const::EQUIP + "0");
  for (int k = 1; k <= count(Const::ITEMCOUNT); ++k)
    if (ItemPtr it = s.LoadEquip(Const::ITEM + std::to_string(k)); it && it->name == "宝剑")
      out.keptProtected = it->is_precious;
  return out;
}

TEST(SimWorkshops, TheChosenWorkshopsWorkTheWornItemsForGoldAndTheOthersStayIdle) {
  struct Case {
    const char* what;
    bool synth, forge, enchant;
  } cases[] = {{"none", false, false, false},
               {"synthesis", true, false, false},
               {"forge", false, true, false},
               {"enchanting", false, false, true},
               {"all three", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Policy p;
    p.synthesise = c.synth;
    p.forge = c.forge;
    p.enchant = c.enchant;
    Outcome first;
    for (int round = 0; round < 2; ++round) {
      Town town;
      const Outcome out = play(town, p, 2);
      ASSERT_EQ(out.rows.size(), 2u);
      // What the rows say was done is what the save counted.
      EXPECT_EQ(out.counters[0], out.syntheses);
      EXPECT_EQ(out.counters[1], out.forges);
      EXPECT_EQ(out.counters[2], out.enchants);
      EXPECT_EQ(out.syntheses > 0, c.synth);
      EXPECT_EQ(out.forges > 0, c.forge);
      EXPECT_EQ(out.enchants > 0, c.enchant);
      // Each workshop bought a level with the gold left; an idle one stays at its first.
      EXPECT_EQ(out.counters[3] >= 2, c.forge);
      EXPECT_EQ(out.counters[4] >= 2, c.enchant);
      EXPECT_EQ(out.counters[5], town.coin + out.gold - out.spent);
      EXPECT_EQ(out.spent > 0, p.workshops());

      ASSERT_TRUE(out.sword);
      EXPECT_EQ(out.sword->name, "长剑");
      EXPECT_EQ(out.sword->mix_num > 0, p.workshops());
      if (c.synth) {
        EXPECT_GT(out.sword->damage, 20.0f);
      }
      EXPECT_TRUE(out.keptProtected) << "the protected sword was fed to a synthesis";

      if (round == 0) {
        first = out;
      } else {
        EXPECT_EQ(out.rows, first.rows);
        EXPECT_EQ(out.counters, first.counters);
      }
    }
  }
}

// The careful player's other habits: the shop sells to a rich purse (and leaves half of it),
// a death's lost gear comes back by the video, and a lineage can start from a given save.
TEST(SimCareful, TheShopTheVideoAndAStartFromASave) {
  {
    SCOPED_TRACE("the shop");
    Town town;
    Policy p;
    p.shop = true;
    const Outcome out = play(town, p, 1);
    ASSERT_EQ(out.rows.size(), 1u);
    EXPECT_EQ(out.spent, 5 * BuyPanel::kTier500.price) << "five of the dearest tier";
    EXPECT_EQ(out.counters[5], town.coin + out.gold - out.spent);
  }
  {
    SCOPED_TRACE("too poor for the shop");
    Town town(2 * BuyPanel::kTier25.price - 1);
    Policy p;
    p.shop = true;
    EXPECT_EQ(play(town, p, 1).spent, 0);
  }
  {
    SCOPED_TRACE("the video after a death");
    Town town;
    LineageOptions o;
    o.seed = 11;
    o.generations = 1;
    o.folder = town.folder;
    o.policy.sellRanks.clear();
    o.policy.recoverByVideo = true;
    std::vector<Generation> rows;
    std::string error;
    ASSERT_TRUE(playLineage(
        o, [&](const Generation& g) { rows.push_back(g); }, error))
        << error;
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].ending, Ending::Died) << "nothing protects the hero from a death here";
    EXPECT_TRUE(rows[0].recovered);
    SaveStore s([](const std::string&) {});
    s.open(town.folder);
    ASSERT_TRUE(s.KeyExists(Const::EQUIP + "0")) << "the sword is worn again";
    EXPECT_EQ(s.LoadEquip(Const::EQUIP + "0")->name, "长剑");
  }
  {
    SCOPED_TRACE("from a save");
    Town town(777777);
    LineageOptions o;
    o.seed = 11;
    o.generations = 1;
    o.folder = freshFolder();
    o.fromSave = town.folder / "SaveData.json";
    o.policy.sellRanks.clear();
    o.policy.homeAt = 10;
    std::vector<Generation> rows;
    std::string error;
    ASSERT_TRUE(playLineage(
        o, [&](const Generation& g) { rows.push_back(g); }, error))
        << error;
    std::filesystem::remove_all(o.folder);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].purse, 777777 + rows[0].gold) << "the given save's purse";
    EXPECT_GT(rows[0].gearPower, itemScore({}, nullptr)) << "the given save's worn gear";
  }
}

TEST(SimWorkshops, NothingIsWorkedWithoutTheGoldOrWithoutAGain) {
  struct Case {
    const char* what;
    int64_t coin;
    float fodder;  // the damage of the bag's unprotected swords
    bool all;      // all three workshops, else synthesis alone
  } cases[] = {{"no gold", 0, 15, true},
               // Averaged into the worn sword's 20 damage, 2 makes it weaker.
               {"weak fodder", 1000000, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Town town(c.coin, c.fodder);
    Policy p;
    p.synthesise = true;
    p.forge = p.enchant = c.all;
    const Outcome out = play(town, p, 1);
    ASSERT_EQ(out.rows.size(), 1u);
    EXPECT_EQ(out.counters, (std::vector<int64_t>{0, 0, 0, 0, 0, c.coin + out.gold}));
    EXPECT_EQ(out.spent, 0);
    ASSERT_TRUE(out.sword);
    EXPECT_EQ(out.sword->mix_num, 0);
  }
}

TEST(SimLineage, ARunThatDoesNotEndInTimeIsAStalledRowAndStopsTheLineage) {
  LineageOptions o;
  o.seed = 7;
  o.generations = 3;
  o.folder = freshFolder();
  o.maxRunGameSeconds = 20;  // too short for any run
  std::vector<Generation> rows;
  std::string error;
  EXPECT_FALSE(playLineage(
      o, [&](const Generation& g) { rows.push_back(g); }, error));
  std::filesystem::remove_all(o.folder);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ending, Ending::Stalled);
  EXPECT_GE(rows[0].floor, 1);
  EXPECT_GT(rows[0].gameSeconds, 0.0);
  EXPECT_NE(error.find("stalled"), std::string::npos) << error;
}

// A hero wearing ten times the golden lineage's first sword sticks on the floor-60 boss of the
// first lineage: the player goes home at the stalemate offer, and the row says so; fighting on
// instead, the fight never ends and the run is reported as stalled (had it ended, the lineage
// would stop with an error naming the floor).
TEST(SimLineage, AtAStalemateThePlayerGoesHomeAndFoughtOnTheFightNeverEnds) {
  for (bool fightOn : {false, true}) {
    SCOPED_TRACE(fightOn);
    LineageOptions o;
    o.seed = 2;
    o.generations = 1;
    o.firstSword = 10;
    o.policy.fightOnStalemate = fightOn;
    o.folder = freshFolder();
    std::vector<Generation> rows;
    std::string error;
    const bool ok = playLineage(
        o, [&](const Generation& g) { rows.push_back(g); }, error);
    std::filesystem::remove_all(o.folder);
    ASSERT_EQ(rows.size(), 1u) << error;
    EXPECT_EQ(rows[0].floor, 60);
    if (!fightOn) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(rows[0].ending, Ending::Stalemate);
      EXPECT_GT(rows[0].gold, 0);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(rows[0].ending, Ending::Stalled);
      EXPECT_NE(error.find("stalled"), std::string::npos) << error;
    }
  }
}

TEST(SimReport, PercentilesAndTheFirstFallOfFloorOneHundred) {
  struct Case {
    std::vector<double> v;
    double p, want;
  } cases[] = {{{5}, 50, 5},           {{1, 2, 3, 4}, 50, 2.5}, {{10, 0, 20}, 0, 0},
               {{10, 0, 20}, 100, 20}, {{0, 10}, 10, 1},        {{}, 50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    EXPECT_DOUBLE_EQ(percentile(c.v, c.p), c.want);
  }
  auto gen = [](uint64_t seed, int n, int floor, Ending e, int64_t gold, double game) {
    Generation g;
    g.seed = seed;
    g.generation = n;
    g.floor = floor;
    g.ending = e;
    g.gold = gold;
    g.gameSeconds = game;
    g.realSeconds = 0.5;
    return g;
  };
  const Summary s =
      summarise({gen(1, 1, 30, Ending::Died, 100, 1800), gen(1, 2, 100, Ending::Cleared, 300, 1800),
                 gen(1, 3, 100, Ending::Cleared, 0, 0), gen(2, 1, 100, Ending::Died, 0, 0)});
  EXPECT_EQ(s.firstFloor100.at(1), 2);
  EXPECT_FALSE(s.firstFloor100.at(2));  // a death on floor 100 is no fall of floor 100
  // Per mode too: here all in the easy mode, one lineage of two through at its second hero.
  EXPECT_NE(summaryText(s).find("mode 0 (easy): floor 100 cleared by 1 of 2 lineage(s), first at "
                                "generation 2.0"),
            std::string::npos)
      << summaryText(s);
  EXPECT_DOUBLE_EQ(s.goldPerGameHour, 400.0);
  EXPECT_EQ(s.endings.at("died"), 2);
  EXPECT_EQ(s.endings.at("cleared"), 2);
  EXPECT_EQ(s.floors, 330);
  EXPECT_DOUBLE_EQ(s.floorsPerRealSecond, 330 / 2.0);

  // The workshop totals, with their line only when the workshops were in use.
  std::vector<Generation> worked = {gen(1, 1, 30, Ending::Died, 100, 1800),
                                    gen(1, 2, 40, Ending::Died, 300, 1800)};
  worked[0].syntheses = 2;
  worked[0].workshopGold = 50;
  worked[1].forges = 1;
  worked[1].enchants = 3;
  worked[1].workshopGold = 150;
  const Summary w = summarise(worked, true);
  EXPECT_EQ(w.syntheses, 2);
  EXPECT_EQ(w.forges, 1);
  EXPECT_EQ(w.enchants, 3);
  EXPECT_EQ(w.workshopGold, 200);
  EXPECT_NE(summaryText(w).find("workshops: 2 syntheses, 1 forges, 3 enchants, 200 gold (50.0% "),
            std::string::npos)
      << summaryText(w);
  EXPECT_EQ(summaryText(summarise(worked)).find("workshops"), std::string::npos);
}

TEST(SimReport, RowsWithAQuotedKillerReadBackAndBrokenRowsAreRefused) {
  Generation g;
  g.seed = 9;
  g.generation = 3;
  g.floor = 17;
  g.ending = Ending::Died;
  g.killer = "石像,\"大\"";
  std::optional<Generation> back = parseCsvRow(csvRow(g));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->killer, g.killer);
  EXPECT_EQ(back->floor, 17);
  // The workshop columns read back too.
  g.syntheses = 2;
  g.forges = 1;
  g.enchants = 3;
  g.workshopGold = 1234;
  back = parseCsvRow(csvRow(g, true, true));
  ASSERT_TRUE(back);
  EXPECT_EQ(csvRow(*back, true, true), csvRow(g, true, true));
  EXPECT_EQ(back->workshopGold, 1234);
  EXPECT_EQ(csvRow(g).find("1234"), std::string::npos);  // only asked for
  for (const char* bad : {"", "1,2,3", "1,1,0,5,vanished,,1,0,0,9,1.0,0.1",
                          "1,1,0,5,died,,1,0,0,9,1,1,2,1,3", "1,1,0,5,died,,1,0,0,9,1,1,2,1,x,4",
                          "x,1,0,5,died,,1,0,0,9,1,1", "1,1,0,5,died,,1,0,0,1.0,0.1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseCsvRow(bad));
  }
}

}  // namespace
}  // namespace bv::sim
