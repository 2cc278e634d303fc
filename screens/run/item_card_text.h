#pragma once
// What the item card shows, taken apart from the item's own text: the name line, the short
// line of level, slot and rank, one row per statistic line with its change against another
// item (the one worn in that slot, or the item before a workshop's work), and the
// description. The lines are the item text's own, in the player's language.
#include <string>
#include <vector>

#include "equipment/equip_item.h"

namespace bv {

class ShownText;

// One statistic line of the card: its label and value as the item text writes them, and how
// it differs from the item compared with.
struct CardRow {
  enum class Trend { None, Up, Down, Gained, Lost };
  std::string label;
  std::string value;
  // "+5", "-12.5％", or for a line without a number a mark that it is new or gone; empty
  // when there is nothing to compare or nothing changed.
  std::string change;
  Trend trend = Trend::None;
  // A line that only the compared item has: this item lacks it.
  bool absent = false;
};

struct CardText {
  std::string name;
  // Level, slot, two-handed and rank, on one line.
  std::string info;
  std::vector<CardRow> rows;
  std::string desc;
};

// The card of `item`, compared with `base` when there is one. With `ja`, every line is the
// Japanese one. `gained` and `lost` are the marks of lines without a number that only one of
// the two items has.
CardText cardText(const EquipItem& item, const EquipItem* base, const ShownText* ja,
                  const std::string& gained, const std::string& lost);

}  // namespace bv
