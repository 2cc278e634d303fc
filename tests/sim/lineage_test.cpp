// The simulator plays the real game: a seeded lineage gives the same rows every time, and the
// rows say what a run can say (a floor reached, a known ending, a killer only for a death).
#include "tools/sim/lineage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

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
  for (const char* bad : {"", "1,2,3", "1,1,0,5,vanished,,1,0,0,9,1.0,0.1",
                          "x,1,0,5,died,,1,0,0,9,1,1", "1,1,0,5,died,,1,0,0,1.0,0.1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseCsvRow(bad));
  }
}

}  // namespace
}  // namespace bv::sim
