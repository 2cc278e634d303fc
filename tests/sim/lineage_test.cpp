// The simulator plays the real game: a seeded lineage gives the same rows every time, and the
// rows say what a run can say (a floor reached, a known ending, a killer only for a death).
#include "tools/sim/lineage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "core/const.h"
#include "core/save_store.h"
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
  int64_t coin = 1000000;

  Town() {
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
    const EquipItem bag[] = {item("短剑", 0, 15, 0, false), item("短剑", 0, 14, 0, false),
                             item("宝剑", 0, 18, 0, true)};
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
    std::vector<std::string> firstRows;
    std::vector<int64_t> firstCounters;
    for (int round = 0; round < 2; ++round) {
      Town town;
      LineageOptions o;
      o.seed = 11;
      o.generations = 2;
      o.folder = town.folder;
      o.policy.sellRanks.clear();  // no sales: the gold is the runs' minus the workshops'
      o.policy.homeAt = 10;        // home before a death can take the worn items
      o.policy.synthesise = c.synth;
      o.policy.forge = c.forge;
      o.policy.enchant = c.enchant;
      const bool workshop = o.policy.workshops();
      std::vector<std::string> rows;
      int64_t gold = 0, spent = 0, syntheses = 0, forges = 0, enchants = 0;
      std::string error;
      ASSERT_TRUE(playLineage(
          o,
          [&](const Generation& g) {
            rows.push_back(csvRow(g, false, workshop));
            gold += g.gold;
            spent += g.workshopGold;
            syntheses += g.syntheses;
            forges += g.forges;
            enchants += g.enchants;
          },
          error))
          << error;
      ASSERT_EQ(rows.size(), 2u);

      SaveStore s([](const std::string&) {});
      s.open(town.folder);
      // A key the game never wrote reads as 0, as the game reads it.
      auto count = [&](const std::string& key) -> int64_t {
        return s.KeyExists(key) ? s.LoadInt(key) : 0;
      };
      const std::vector<int64_t> counters = {count(Const::SYNTHETIC),    count(Const::FORGING),
                                             count(Const::ENCHAT),       count(Const::LEVELFORGE),
                                             count(Const::LEVELENCHANT), s.LoadLong(Const::COIN)};
      // What the rows say was done is what the save counted.
      EXPECT_EQ(counters[0], syntheses);
      EXPECT_EQ(counters[1], forges);
      EXPECT_EQ(counters[2], enchants);
      EXPECT_EQ(syntheses > 0, c.synth);
      EXPECT_EQ(forges > 0, c.forge);
      EXPECT_EQ(enchants > 0, c.enchant);
      // Each workshop bought a level with the gold left; an idle one stays at its first.
      EXPECT_EQ(counters[3] >= 2, c.forge);
      EXPECT_EQ(counters[4] >= 2, c.enchant);
      EXPECT_EQ(counters[5], town.coin + gold - spent);
      EXPECT_EQ(spent > 0, workshop);

      for (const std::string& r : rows) EXPECT_NE(r.find(",home,"), std::string::npos) << r;
      ASSERT_TRUE(s.KeyExists(Const::EQUIP + "0"));
      const ItemPtr sword = s.LoadEquip(Const::EQUIP + "0");
      EXPECT_EQ(sword->name, "长剑");
      EXPECT_EQ(sword->mix_num > 0, workshop);
      if (c.synth) {
        EXPECT_GT(sword->damage, 20.0f);
      }
      // The protected sword is never fed to a synthesis.
      bool kept = false;
      for (int k = 1; k <= s.LoadInt(Const::ITEMCOUNT); ++k)
        if (ItemPtr it = s.LoadEquip(Const::ITEM + std::to_string(k)); it && it->name == "宝剑")
          kept = it->is_precious;
      EXPECT_TRUE(kept);

      if (round == 0) {
        firstRows = rows;
        firstCounters = counters;
      } else {
        EXPECT_EQ(rows, firstRows);
        EXPECT_EQ(counters, firstCounters);
      }
    }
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
  EXPECT_DOUBLE_EQ(s.goldPerGameHour, 400.0);
  EXPECT_EQ(s.endings.at("died"), 2);
  EXPECT_EQ(s.endings.at("cleared"), 2);
  EXPECT_EQ(s.floors, 330);
  EXPECT_DOUBLE_EQ(s.floorsPerRealSecond, 330 / 2.0);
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
