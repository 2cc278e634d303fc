#pragma once
// What the simulator writes: the rows of the CSV, the summary, and the two plots.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/lineage.h"

namespace bv::sim {

// The CSV's header line and one row, fields quoted where they hold a comma or a quote.
// Without `realTime` the real time is left empty, so seeded rows compare equal. The purse after
// the run and the gear's power follow it, and with `workshop` four columns more: the syntheses,
// forges and enchants done in town before the run and the gold the town cost.
std::string csvHeader(bool workshop = false);
std::string csvRow(const Generation& g, bool realTime = true, bool workshop = false);
// Reads a row back, with or without the workshop columns; nothing when it does not have the
// right fields.
std::optional<Generation> parseCsvRow(const std::string& line);

struct Summary {
  size_t generations = 0;
  double floorP10 = 0, floorMedian = 0, floorP90 = 0;
  double goldPerGameHour = 0;
  // Per seed, the first generation whose run cleared floor 100, or nothing.
  std::map<uint64_t, std::optional<int>> firstFloor100;
  // The same within each mode played: mode, then seed.
  std::map<int, std::map<uint64_t, std::optional<int>>> firstFloor100ByMode;
  std::map<std::string, int> endings;
  int64_t floors = 0;
  int64_t blows = 0;
  double realSeconds = 0;
  double floorsPerRealSecond = 0;  // over the real time the runs took, one process each
  int64_t gold = 0;                // paid into the purse by the runs
  // The workshop totals, reported when the player used the workshops.
  bool workshop = false;
  int64_t syntheses = 0, forges = 0, enchants = 0, workshopGold = 0;
};

// A percentile of `values` (0 to 100) by linear interpolation between closest ranks.
double percentile(std::vector<double> values, double p);
Summary summarise(const std::vector<Generation>& rows, bool workshop = false);
std::string summaryText(const Summary& s);

// The floor reached per generation above (its median over the seeds, the 10th to 90th
// percentile shaded, and each seed's points when there are six or fewer), the count of each
// ending below. False when the file cannot be written.
bool writePlot(const std::vector<Generation>& rows, const std::string& path, int width = 640,
               int height = 480);

}  // namespace bv::sim
