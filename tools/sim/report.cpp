/*
 * Turns finished generations into CSV rows, a text summary and a PNG plot, and turns CSV rows back
 * into generations. The row is also what the simulator's child processes send to their parent, so
 * csvHeader, csvRow and parseCsvRow must agree on the order and number of columns. summarise folds
 * the rows into a Summary that summaryText only formats, while writePlot works from the rows
 * directly; both texts and plot rest on percentile. Nothing is kept between calls, but summarise
 * expects the generations of a seed in rising order.
 */
#include "tools/sim/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "tools/sim/canvas.h"

namespace bv::sim {

namespace {

// A field with a comma, a quote or a newline is wrapped in quotes and its own quotes are doubled,
// so a "b" becomes "a ""b""". Anything else passes unchanged; splitCsv undoes both.
std::string quoted(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// Starts with one empty field and adds another at each comma outside quotes. An empty line thus
// gives one field, and "a," gives two, the second empty.
std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> out(1);
  bool inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      // Inside quotes a doubled quote stands for one, and the extra step skips its second half.
      // This has to be tested before the closing quote, or the field would end too early.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      inQuotes = true;
    } else if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

std::string fixed(double v, int digits) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

}  // namespace

// Names 14 columns, or 18 with the workshop; parseCsvRow accepts exactly these two counts.
std::string csvHeader(bool workshop) {
  std::string h =
      "seed,generation,mode,floor,ending,killer,level,gold,items,blows,game_s,real_s,purse,"
      "gear_power";
  if (workshop) h += ",syntheses,forges,enchants,workshop_gold";
  return h;
}

// Figures are rounded on the way out: game time to 3 decimals, real time to 4, gear power to 1.
// Generations read back from a row carry the rounded values.
std::string csvRow(const Generation& g, bool realTime, bool workshop) {
  std::ostringstream o;
  o << g.seed << ',' << g.generation << ',' << g.mode << ',' << g.floor << ','
    << endingName(g.ending) << ',' << quoted(g.killer) << ',' << g.level << ',' << g.gold << ','
    << g.items << ',' << g.blows << ',' << fixed(g.gameSeconds, 3) << ',';
  // Only the figure is left out. The comma after it is written either way, so the columns behind
  // it keep their places.
  if (realTime) o << fixed(g.realSeconds, 4);
  o << ',' << g.purse << ',' << fixed(g.gearPower, 1);
  if (workshop)
    o << ',' << g.syntheses << ',' << g.forges << ',' << g.enchants << ',' << g.workshopGold;
  return o.str();
}

std::optional<Generation> parseCsvRow(const std::string& line) {
  const std::vector<std::string> f = splitCsv(line);
  if (f.size() != 14 && f.size() != 18) return std::nullopt;
  try {
    Generation g;
    g.seed = std::stoull(f[0]);
    g.generation = std::stoi(f[1]);
    g.mode = std::stoi(f[2]);
    g.floor = std::stoi(f[3]);
    bool known = false;
    // Compares against endingName, which also wrote the field. A new Ending has to join this list,
    // or its rows are refused, and the plot's lists below need it too.
    for (Ending e :
         {Ending::Home, Ending::Cleared, Ending::Died, Ending::Stalled, Ending::Stalemate})
      if (f[4] == endingName(e)) {
        g.ending = e;
        known = true;
      }
    if (!known) return std::nullopt;
    g.killer = f[5];
    g.level = std::stoi(f[6]);
    g.gold = std::stoll(f[7]);
    g.items = std::stoi(f[8]);
    g.blows = std::stoll(f[9]);
    g.gameSeconds = std::stod(f[10]);
    // An empty field is a row written without real time; std::stod would throw on it.
    g.realSeconds = f[11].empty() ? 0.0 : std::stod(f[11]);
    g.purse = std::stoll(f[12]);
    g.gearPower = std::stod(f[13]);
    // In a row of 14 fields the workshop figures keep the defaults of Generation.
    if (f.size() == 18) {
      g.syntheses = std::stoi(f[14]);
      g.forges = std::stoi(f[15]);
      g.enchants = std::stoi(f[16]);
      g.workshopGold = std::stoll(f[17]);
    }
    return g;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Works on its own copy, since it has to sort. For 10, 20, 40 and p 90 the place is 0.9 * 2 = 1.8,
// so the result is 20 + (40 - 20) * 0.8 = 36. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(at));
  // At p 100 lo is already the last value, and the limit keeps hi from going past it.
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

Summary summarise(const std::vector<Generation>& rows, bool workshop) {
  Summary s;
  s.generations = rows.size();
  s.workshop = workshop;
  std::vector<double> floors;
  int64_t gold = 0;
  double game = 0;
  for (const Generation& g : rows) {
    floors.push_back(g.floor);
    gold += g.gold;
    game += g.gameSeconds;
    s.floors += g.floor;
    s.blows += g.blows;
    s.realSeconds += g.realSeconds;
    ++s.endings[endingName(g.ending)];
    s.syntheses += g.syntheses;
    s.forges += g.forges;
    s.enchants += g.enchants;
    s.workshopGold += g.workshopGold;
    // Looking the seed up also enters it, with no generation. That is how summaryText can count
    // the seeds that never cleared floor 100.
    auto& first = s.firstFloor100[g.seed];
    // The first match stays, so the answer is the earliest generation only if the rows come in
    // that order. Dying on floor 100 does not count; the run must have ended as Cleared.
    if (!first && g.ending == Ending::Cleared && g.floor >= 100) first = g.generation;
    // A seed is entered only under modes it has played, so the size of the inner map is the number
    // of lineages that tried that mode.
    auto& inMode = s.firstFloor100ByMode[g.mode][g.seed];
    if (!inMode && g.ending == Ending::Cleared && g.floor >= 100) inMode = g.generation;
  }
  s.floorP10 = percentile(floors, 10);
  s.floorMedian = percentile(floors, 50);
  s.floorP90 = percentile(floors, 90);
  s.gold = gold;
  // Gold per second times 3600: 500 gold in 1800 game seconds is 1000 an hour.
  s.goldPerGameHour = game > 0 ? static_cast<double>(gold) / game * 3600.0 : 0;
  // realSeconds adds up the time of all runs, also of those played side by side, which makes this
  // a rate per process.
  s.floorsPerRealSecond = s.realSeconds > 0 ? static_cast<double>(s.floors) / s.realSeconds : 0;
  return s;
}

std::string summaryText(const Summary& s) {
  std::ostringstream o;
  o << "generations: " << s.generations << "\n";
  o << "floor: p10 " << fixed(s.floorP10, 1) << ", median " << fixed(s.floorMedian, 1) << ", p90 "
    << fixed(s.floorP90, 1) << "\n";
  o << "gold per game hour: " << fixed(s.goldPerGameHour, 0) << "\n";
  if (s.workshop) {
    o << "workshops: " << s.syntheses << " syntheses, " << s.forges << " forges, " << s.enchants
      << " enchants, " << s.workshopGold << " gold";
    if (s.gold > 0)
      o << " ("
        << fixed(100.0 * static_cast<double>(s.workshopGold) / static_cast<double>(s.gold), 1)
        << "% of the gold the runs paid)";
    o << "\n";
  }
  o << "endings:";
  for (const auto& [name, n] : s.endings) o << ' ' << name << ' ' << n;
  o << "\n";
  // The median covers only the seeds that got there. With first clears at 12 and 20 and a third
  // seed without one, the text says median 16.0 over 2 seeds, and 1 never.
  std::vector<double> firsts;
  int never = 0;
  for (const auto& [seed, first] : s.firstFloor100) {
    if (first)
      firsts.push_back(*first);
    else
      ++never;
  }
  o << "generations until floor 100 first falls: ";
  if (firsts.empty()) {
    o << "not within the generations played";
  } else {
    o << "median " << fixed(percentile(firsts, 50), 1) << " over " << firsts.size() << " seed(s)";
  }
  if (never > 0) o << " (" << never << " seed(s) never)";
  o << "\n";
  // Per mode: how many of the lineages that played it cleared floor 100 in it, and when.
  static const char* const kModes[] = {"easy", "normal", "hard", "unlimited"};
  for (const auto& [mode, seeds] : s.firstFloor100ByMode) {
    std::vector<double> when;
    for (const auto& [seed, first] : seeds)
      if (first) when.push_back(*first);
    // A mode outside the four names is printed with a question mark instead of reading past the
    // array.
    o << "  mode " << mode << " (" << (mode >= 0 && mode <= 3 ? kModes[mode] : "?")
      << "): floor 100 cleared by " << when.size() << " of " << seeds.size() << " lineage(s)";
    if (!when.empty())
      o << ", first at generation " << fixed(percentile(when, 50), 1) << " (median; "
        << fixed(percentile(when, 10), 1) << " to " << fixed(percentile(when, 90), 1) << ")";
    o << "\n";
  }
  o << "floors per real second per core: " << fixed(s.floorsPerRealSecond, 0) << " (" << s.floors
    << " floors in " << fixed(s.realSeconds, 2) << " s)\n";
  if (s.blows > 0)
    o << "real time per blow: " << fixed(s.realSeconds / static_cast<double>(s.blows) * 1e6, 2)
      << " us (" << s.blows << " blows)\n";
  return o.str();
}

// Pixel rows count downwards, so a higher floor or a larger count has a smaller y. Later drawing
// covers earlier: grid, band, seed points, then the median marks.
bool writePlot(const std::vector<Generation>& rows, const std::string& path, int width,
               int height) {
  const Rgb bg{250, 248, 240}, ink{40, 40, 48}, grid{220, 216, 205};
  Canvas c(width, height, bg);
  const int margin = 44;
  const int split = height * 3 / 5;  // the floor plot above, the endings below

  // Floor per generation.
  int maxGen = 1;
  int maxFloor = 100;
  std::map<uint64_t, std::vector<std::pair<int, int>>> bySeed;
  for (const Generation& g : rows) {
    maxGen = std::max(maxGen, g.generation);
    maxFloor = std::max(maxFloor, g.floor);
    bySeed[g.seed].push_back({g.generation, g.floor});
  }
  // Rounds up to a multiple of 50: 100 stays 100, 101 becomes 150. This also makes the grid step
  // of a fifth come out whole, so the top line falls exactly on maxFloor.
  maxFloor = (maxFloor + 49) / 50 * 50;
  const int x0 = margin, x1 = width - 16, y0 = 24, y1 = split - 28;
  // Generation 1 lies on x0 and the last one on x1. The lower limit of 1 avoids a division by zero
  // when there is just one generation.
  auto px = [&](int gen) { return x0 + (x1 - x0) * (gen - 1) / std::max(maxGen - 1, 1); };
  auto py = [&](int floor) { return y1 - (y1 - y0) * floor / maxFloor; };
  for (int f = 0; f <= maxFloor; f += maxFloor / 5) {
    c.line(x0, py(f), x1, py(f), grid);
    const std::string t = std::to_string(f);
    c.text(x0 - 6 - Canvas::textWidth(t), py(f) - 5, t, ink);
  }
  c.line(x0, y0, x0, y1, ink);
  c.line(x0, y1, x1, y1, ink);
  for (int gen : {1, maxGen / 2, maxGen}) {
    // With a single generation the middle label would be 0.
    if (gen < 1) continue;
    const std::string t = std::to_string(gen);
    c.text(px(gen) - Canvas::textWidth(t) / 2, y1 + 6, t, ink);
  }
  c.text(x0, 6, "FLOOR PER GENERATION", ink);
  // The 10th to 90th percentile of the floor reached at each generation over the seeds, shaded,
  // with its median drawn over it; with only a few seeds each one's line shows too.
  std::map<int, std::vector<double>> byGeneration;
  for (const Generation& g : rows) byGeneration[g.generation].push_back(g.floor);
  const Rgb band{205, 220, 238}, median{30, 80, 160};
  // A lastX of -1 means that there is no earlier generation to join to; the first real x is the
  // margin.
  int lastX = -1, lastLo = 0, lastHi = 0, lastMid = 0;
  for (const auto& [gen, floors] : byGeneration) {
    const int x = px(gen);
    const int lo = py(static_cast<int>(std::lround(percentile(floors, 10))));
    const int hi = py(static_cast<int>(std::lround(percentile(floors, 90))));
    const int mid = py(static_cast<int>(std::lround(percentile(floors, 50))));
    if (lastX >= 0)
      for (int xi = lastX; xi <= x; ++xi) {
        // With more generations than pixels two of them can share a column. The distance is then
        // 0, and t is set to 1 instead of dividing by it.
        const double t = x == lastX ? 1.0 : static_cast<double>(xi - lastX) / (x - lastX);
        const int top = static_cast<int>(std::lround(lastHi + (hi - lastHi) * t));
        const int bottom = static_cast<int>(std::lround(lastLo + (lo - lastLo) * t));
        c.fill(xi, top, xi + 1, bottom + 1, band);
      }
    else
      c.fill(x - 1, hi, x + 2, lo + 1, band);
    if (lastX >= 0) c.line(lastX, lastMid, x, mid, median);
    lastX = x;
    lastLo = lo;
    lastHi = hi;
    lastMid = mid;
  }
  // The limit matches the six colours, so no two seeds share one.
  if (bySeed.size() <= 6) {
    static const Rgb kLines[] = {{200, 60, 50},  {40, 110, 190}, {50, 150, 80},
                                 {200, 140, 30}, {130, 70, 170}, {30, 150, 150}};
    size_t k = 0;
    for (auto& [seed, pts] : bySeed) {
      std::sort(pts.begin(), pts.end());
      const Rgb col = kLines[k++ % std::size(kLines)];
      for (size_t i = 0; i < pts.size(); ++i) {
        const int x = px(pts[i].first), y = py(pts[i].second);
        c.fill(x - 1, y - 1, x + 2, y + 2, col);
      }
    }
  }
  // The medians are marked again because the seeds' points may have covered them.
  for (const auto& [gen, floors] : byGeneration) {
    const int x = px(gen), mid = py(static_cast<int>(std::lround(percentile(floors, 50))));
    c.fill(x - 1, mid - 1, x + 2, mid + 2, median);
  }
  c.text(x1 - Canvas::textWidth("MEDIAN AND 10-90%") - 4, 6, "MEDIAN AND 10-90%", median);

  // How runs end.
  static const Ending kOrder[] = {Ending::Home, Ending::Cleared, Ending::Died, Ending::Stalled,
                                  Ending::Stalemate};
  // One colour per entry of kOrder, in the same order.
  static const Rgb kBars[] = {
      {60, 140, 200}, {80, 170, 90}, {200, 70, 60}, {150, 150, 150}, {200, 160, 60}};
  constexpr int kKinds = static_cast<int>(std::size(kOrder));
  int counts[kKinds] = {};
  // Starts at 1 so that the bar height below can divide by it even without rows.
  int most = 1;
  for (const Generation& g : rows)
    for (int i = 0; i < kKinds; ++i)
      if (g.ending == kOrder[i]) most = std::max(most, ++counts[i]);
  const int h0 = split + 36, h1 = height - 26;
  c.text(x0, split + 4, "HOW RUNS END", ink);
  c.line(x0, h1, x1, h1, ink);
  const int slot = (x1 - x0) / kKinds;
  for (int i = 0; i < kKinds; ++i) {
    // The bar takes two thirds of its slot, with a sixth free on the left. At the default width a
    // slot is 580 / 5 = 116 pixels, the bar 77 and the gap 19.
    const int bx = x0 + slot * i + slot / 6, bw = slot * 2 / 3;
    // Bars are scaled to the most frequent ending. At the default height that one is 454 - 324 =
    // 130 pixels tall, and an ending half as frequent is 65.
    const int top = h1 - (h1 - h0) * counts[i] / most;
    c.fill(bx, top, bx + bw, h1, kBars[i]);
    const std::string n = std::to_string(counts[i]);
    c.text(bx + bw / 2 - Canvas::textWidth(n) / 2, std::max(top - 12, h0 - 12), n, ink);
    const std::string label = endingName(kOrder[i]);
    c.text(bx + bw / 2 - Canvas::textWidth(label) / 2, h1 + 6, label, ink);
  }
  return c.writePng(path);
}

}  // namespace bv::sim
