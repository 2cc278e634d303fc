/*
 * Builds the player-facing texts that describe a save: a comparison of two summaries and the age
 * of one. The comparison gives three from-to lines first, then sorts the same three differences
 * into a lost and a gained list. All wording comes from the localization tables; the code only
 * supplies numbers and order.
 */
#include "screens/town/save_comparison.h"

#include <vector>

namespace bv {

namespace {

std::string fmt(const eng::Localization& loc, const std::string& key,
                const std::map<std::string, std::string>& args) {
  return eng::Localization::format(loc.text(key), args);
}

}  // namespace

std::string saveComparisonText(const eng::Localization& loc, const snapshots::Summary& now,
                               const snapshots::Summary& then) {
  std::string out;
  // Appended piece by piece: GCC 12 warns falsely on "\n" + a temporary string.
  auto line = [&out](const std::string& text) {
    // The break goes before a line, not after it, so the text neither starts nor ends with an
    // empty line.
    if (!out.empty()) out.push_back('\n');
    out.append(text);
  };
  auto fromTo = [&](const char* key, int64_t from, int64_t to) {
    line(fmt(loc, key, {{"from", std::to_string(from)}, {"to", std::to_string(to)}}));
  };
  fromTo("compare.generation", now.generation, then.generation);
  fromTo("compare.deepest", now.deepest, then.deepest);
  fromTo("compare.gold", now.gold, then.gold);
  // Each difference goes to the side it falls on.
  std::vector<std::string> lost, gained;
  // The amount is kept positive because the list it lands in tells the direction: gold going from
  // 500 to 320 adds "180" to lost. Equal values add nothing.
  auto side = [&](int64_t from, int64_t to, const char* part) {
    if (from == to) return;
    const int64_t d = to > from ? to - from : from - to;
    (to > from ? gained : lost).push_back(fmt(loc, part, {{"n", std::to_string(d)}}));
  };
  side(now.generation, then.generation, "compare.part.generation");
  side(now.deepest, then.deepest, "compare.part.deepest");
  side(now.gold, then.gold, "compare.part.gold");
  auto joined = [&](const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) {
      if (!s.empty()) s.append(loc.text("compare.sep"));
      s.append(p);
    }
    return s;
  };
  // Both lists empty means all three values match, so one line says so in place of the lists.
  if (lost.empty() && gained.empty()) line(loc.text("compare.same"));
  if (!lost.empty()) line(fmt(loc, "compare.lost", {{"list", joined(lost)}}));
  if (!gained.empty()) line(fmt(loc, "compare.gained", {{"list", joined(gained)}}));
  return out;
}

// Whole units are rounded down: 3599 seconds give 59 minutes and 90000 give 1 day. Anything under
// a minute, a negative age included, reads as just now.
std::string ageText(const eng::Localization& loc, int64_t seconds) {
  if (seconds < 60) return loc.text("backup.age.now");
  if (seconds < 3600) return fmt(loc, "backup.age.minutes", {{"n", std::to_string(seconds / 60)}});
  if (seconds < 86400) return fmt(loc, "backup.age.hours", {{"n", std::to_string(seconds / 3600)}});
  return fmt(loc, "backup.age.days", {{"n", std::to_string(seconds / 86400)}});
}

}  // namespace bv
