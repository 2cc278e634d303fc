/*
 * Compares an item before and after a piece of work and writes the differences as a note of three
 * parts: title, changes and level. The kStats table drives it, tying each field to its label and
 * its way of being shown. workshopResultText walks the table once and has signedChange format each
 * difference worth naming.
 */
#include "screens/town/workshop_result.h"

#include <cmath>

#include "equipment/number_text.h"

namespace bv {

namespace {

// The statistics a workshop can change, in the order the item card lists them; rates are
// shown as percentages.
struct StatRow {
  // A pointer to member lets one loop read the same field from both items; it accepts float fields
  // only.
  float EquipItem::*field;
  const char* key;
  bool percent;
};
// The order is also the priority: when more changes exist than the note names, the upper rows win.
// A change in a field without a row is not reported.
const StatRow kStats[] = {
    {&EquipItem::damage, "result.stat.damage", false},
    {&EquipItem::hit, "result.stat.hit", false},
    {&EquipItem::speed, "result.stat.speed", false},
    {&EquipItem::crit_rate, "result.stat.crit_rate", true},
    {&EquipItem::crit_dmg_rate, "result.stat.crit_dmg_rate", true},
    {&EquipItem::poison, "result.stat.poison", true},
    {&EquipItem::stun, "result.stat.stun", true},
    {&EquipItem::paralyze, "result.stat.paralyze", true},
    {&EquipItem::blind, "result.stat.blind", true},
    {&EquipItem::fear, "result.stat.fear", true},
    {&EquipItem::slow, "result.stat.slow", true},
    {&EquipItem::dmg_break, "result.stat.dmg_break", false},
    {&EquipItem::armor_break, "result.stat.armor_break", false},
    {&EquipItem::speed_break, "result.stat.speed_break", false},
    {&EquipItem::capture, "result.stat.capture", true},
    {&EquipItem::hp_drain, "result.stat.hp_drain", false},
    {&EquipItem::hp_defeat, "result.stat.hp_defeat", false},
    {&EquipItem::shield, "result.stat.shield", false},
    {&EquipItem::armor, "result.stat.armor", false},
    {&EquipItem::dmglimit, "result.stat.dmglimit", false},
    {&EquipItem::crit_red, "result.stat.crit_red", true},
    {&EquipItem::avoid, "result.stat.avoid", false},
    {&EquipItem::counter, "result.stat.counter", true},
    {&EquipItem::spike, "result.stat.spike", false},
    {&EquipItem::spikerate, "result.stat.spikerate", true},
    {&EquipItem::max_hp, "result.stat.max_hp", false},
    {&EquipItem::auto_heal, "result.stat.auto_heal", false},
    {&EquipItem::heal_rate, "result.stat.heal_rate", true},
    {&EquipItem::exp_up, "result.stat.exp_up", true},
    {&EquipItem::gold_up, "result.stat.gold_up", true},
    {&EquipItem::drop_up, "result.stat.drop_up", true},
    {&EquipItem::resist1, "result.stat.resist1", false},
    {&EquipItem::resist2, "result.stat.resist2", false},
    {&EquipItem::resist3, "result.stat.resist3", false},
    {&EquipItem::resist4, "result.stat.resist4", false},
    {&EquipItem::resist5, "result.stat.resist5", false},
    {&EquipItem::resistdebuff, "result.stat.resistdebuff", true},
};

// "+12", "-3", "+15%": the change with its sign, whole numbers for whole statistics.
std::string signedChange(float delta, bool percent) {
  // The change is rounded, not the two values: a rate going from 0.10 to 0.25 gives "+15%". The
  // sign is added by hand because the digits come from the absolute value.
  const float shown = percent ? std::round(delta * 100.0f) : std::round(delta);
  const std::string digits = generalText(std::fabs(shown));
  return (shown < 0 ? "-" : "+") + digits + (percent ? "%" : "");
}

}  // namespace

std::string workshopResultText(const eng::Localization& labels, const std::string& titleKey,
                               const EquipItem& before, const EquipItem& after) {
  std::string changes;
  int named = 0;
  bool more = false;
  // What stands between two changes: a wide space in Chinese and Japanese.
  const std::string gap = labels.has("result.gap") ? labels.text("result.gap") : "　";
  for (const StatRow& s : kStats) {
    const float delta = after.*s.field - before.*s.field;
    // The same rounding as in signedChange, so a change that would read "+0" is skipped: 0.004 on
    // a rate is 0.4 percent and rounds to 0.
    const float shown = s.percent ? std::round(delta * 100.0f) : std::round(delta);
    if (shown == 0.0f) continue;
    // Tested only after the zero check, so the "…" needs a fourth visible change; exactly three
    // are listed without it.
    if (named == kResultStatsShown) {
      more = true;
      break;
    }
    if (named > 0) changes += gap;
    changes += labels.text(s.key) + " " + signedChange(delta, s.percent);
    ++named;
  }
  if (more) changes += gap + "…";
  if (named == 0) changes = labels.text("result.noChange");
  // The level line is written even when no statistic changed.
  const std::string level = eng::Localization::format(
      labels.text("result.level"),
      {{"from", std::to_string(before.mix_num)}, {"to", std::to_string(after.mix_num)}});
  return labels.text(titleKey) + "\n" + changes + "\n" + level;
}

}  // namespace bv
