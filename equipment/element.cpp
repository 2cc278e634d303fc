/*
 * Turns an element number into its display name or damage-number material through one table whose
 * row position is the element number. Row 0 doubles as the fallback, so -1 or 6 reads as "物理".
 */
#include "equipment/element.h"

#include <array>

namespace bv {

namespace {

struct ElementRow {
  std::string name;
  std::string dmgColor;
};

const std::array<ElementRow, 6>& elementRows() {
  // Built once on first use and kept, so references handed out stay valid.
  static const std::array<ElementRow, 6> kRows = {{
      {"物理", "Materical/White"},
      {"火焰", "Materical/Red"},
      {"自然", "Materical/Green"},
      {"电击", "Materical/Blue"},
      {"神圣", "Materical/Yellow"},
      {"灵气", "Materical/Black"},
  }};
  return kRows;
}

const ElementRow& rowOf(int e) {
  const auto& rows = elementRows();
  return (e >= 1 && e <= 5) ? rows[static_cast<size_t>(e)] : rows[0];
}

}  // namespace

const std::string& Element::name(int e) {
  return rowOf(e).name;
}
const std::string& Element::dmgColor(int e) {
  return rowOf(e).dmgColor;
}

}  // namespace bv
