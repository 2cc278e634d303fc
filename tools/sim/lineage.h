#pragma once
// One lineage of heroes played by a simple player through the real game: the headless
// engine, the scene "Game" and every screen, generation after generation.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "equipment/equip_item.h"

namespace bv::sim {

// How the simulated player decides. Every choice is made through the game's own buttons.
struct Policy {
  // Goes home at the first offer on a floor at or past this one; 0 never goes home.
  int homeAt = 0;
  // The mode asked for: the highest mode opened so far, up to this one, is played.
  int mode = 0;
  // After every run, in the bag: wears the best item of each slot by `itemScore` when it
  // beats what is worn.
  bool equipBest = true;
  // After every run, sells the unprotected bag items of these ranks (1 to 5) by rank.
  std::vector<int> sellRanks{1, 2};
  // After the bag, in the equipment hub's workshops, each worn item once a visit, slot by
  // slot, whenever the screen says the gold covers it (see workshops() in lineage.cpp):
  // synthesis feeds the worn item the unprotected bag item of its slot that scores best, when
  // the screen's preview of the result beats the worn item by `itemScore`;
  bool synthesise = false;
  // forging (open once a run has reached floor 40) forges it, then buys the next forge
  // level with what is left;
  bool forge = false;
  // enchanting (open from floor 60) enchants it, then buys the next enchant level.
  bool enchant = false;
  // Before the workshops, buys equipment in the shop from the dearest tier whose price the
  // purse holds twice over, while the bag has room, at most five a visit (the rest of the gold
  // stays for the workshops); what was bought is worn when it is better.
  bool shop = false;
  // After a death, watches the video that gives back the worn equipment.
  bool recoverByVideo = false;
  // At the offer to go home, goes home when a boss of the next ten floors killed an earlier
  // hero of the lineage in this mode and the worn gear is not yet a quarter stronger than his;
  // after two turns back before the same wall the next hero tries it.
  bool avoidWalls = false;
  // At the offer of a fight neither side can win: goes home (the default), or fights on, to
  // check that such a fight never ends (a run that still ends after it is an error).
  bool fightOnStalemate = false;

  bool workshops() const { return synthesise || forge || enchant || shop; }
  // The careful player: every town feature, used as a careful person would.
  static Policy careful() {
    Policy p;
    p.synthesise = p.forge = p.enchant = p.shop = p.recoverByVideo = p.avoidWalls = true;
    return p;
  }
};

// How one generation ended. Stalemate: home at the offer of a fight neither side can win;
// Stalled: the run did not end in the time given.
enum class Ending { Home, Cleared, Died, Stalled, Stalemate };
const char* endingName(Ending e);

struct Generation {
  uint64_t seed = 0;
  int generation = 0;  // the hero's generation number in the save
  int mode = 0;
  int floor = 0;  // the floor the run ended on
  Ending ending = Ending::Stalled;
  std::string killer;  // the monster that ended a death, else empty
  int level = 0;       // the hero's level when the run ended
  int64_t gold = 0;    // gold the run paid into the purse
  int items = 0;       // items the run found
  int64_t blows = 0;   // blows struck in the run, both sides, counter-blows included
  // The workshop work done in town before the run, as the save's counters grew, and the
  // gold it cost.
  int syntheses = 0;
  int forges = 0;
  int enchants = 0;
  int64_t workshopGold = 0;
  int64_t purse = 0;       // the gold held once the run ended and was paid
  double gearPower = 0;    // what the hero wore into the run, by itemScore
  bool recovered = false;  // the worn gear lost in a death was won back by a video
  double gameSeconds = 0;
  double realSeconds = 0;
};

struct LineageOptions {
  uint64_t seed = 1;
  int generations = 10;
  Policy policy;
  // An empty folder of its own for the save; it is left in place.
  std::filesystem::path folder;
  // The engine's frame step in real seconds, and the game speed.
  double frame = 0.5;
  float speed = 8.0f;
  // Whether the save store waits for the disk at every flush.
  bool durable = false;
  // The first hero wears the golden lineage's first sword with every figure this many times
  // as large; 0: he starts bare-handed.
  float firstSword = 0.0f;
  // A run is given up as stalled after this much game time without an ending.
  double maxRunGameSeconds = 4.0 * 3600.0;
  // A save to start from instead of a new player (copied into `folder`); empty: a new one.
  std::filesystem::path fromSave;
};

// The score by which the player compares items of one slot, played by the battle rules: a
// level-1 hero wearing what he wears now with the item in its slot goes down the dungeon of
// `mode` (the one the next run is played in) `kScoreRuns` times (the same seeds for every item,
// each run ending with his death, floor 100 cleared, a fight neither side can win or
// `kScoreMaxBlows` blows), and the score is the mean floor he reached (101 for a cleared dungeon).
// So hit, speed, dodge, armour, shield, resistances and every added effect count as they do in a
// fight. Between gear that reaches the same floors, his damage times his maximum hit points decides
// (that part stays below the step of one floor in one run). Higher is better.
constexpr int kScoreRuns = 8;
constexpr uint64_t kScoreMaxBlows = 20000;
double itemScore(const std::vector<ItemPtr>& worn, const ItemPtr& candidate, int mode = 0);

// Plays the lineage, calling `done` after every generation. Returns false when the game
// could not be driven (a screen or button missing) or a run stalled, which is reported as a
// last row; the rows played so far stay reported.
bool playLineage(const LineageOptions& options, const std::function<void(const Generation&)>& done,
                 std::string& error);

}  // namespace bv::sim
