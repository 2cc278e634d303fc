#pragma once
// What the simulator writes: the rows of the CSV, the summary, and the two plots.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/lineage.h"

namespace bv::sim {

// The CSV's header line and one row, fields quoted where they hold a comma or a quote.
// Without `realTime` the last column is left empty, so seeded rows compare equal.
std::string csvHeader();
std::string csvRow(const Generation& g, bool realTime = true);
// Reads a row back; nothing when it does not have the right fields.
std::optional<Generation> parseCsvRow(const std::string& line);

struct Summary {
  size_t generations = 0;
  double floorP10 = 0, floorMedian = 0, floorP90 = 0;
  double goldPerGameHour = 0;
  // Per seed, the first generation whose run cleared floor 100, or nothing.
  std::map<uint64_t, std::optional<int>> firstFloor100;
  std::map<std::string, int> endings;
  int64_t floors = 0;
  int64_t blows = 0;
  double realSeconds = 0;
  double floorsPerRealSecond = 0;  // over the real time the runs took, one process each
};

// A percentile of `values` (0 to 100) by linear interpolation between closest ranks.
double percentile(std::vector<double> values, double p);
Summary summarise(const std::vector<Generation>& rows);
std::string summaryText(const Summary& s);

// The floor reached per generation (one line per seed) above, the count of each ending
// below. False when the file cannot be written.
bool writePlot(const std::vector<Generation>& rows, const std::string& path, int width = 640,
               int height = 480);

}  // namespace bv::sim
