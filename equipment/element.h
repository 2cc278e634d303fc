#pragma once
// The attack elements: their numbers, display names and the material damage numbers are drawn with.
#include <string>

namespace bv {

// Element numbers with their names and damage-number materials; no instance state.
class Element {
 public:
  static constexpr int ELEMENT_NONE = 0;
  static constexpr int ELEMENT_FIRE = 1;
  static constexpr int ELEMENT_NATURE = 2;
  static constexpr int ELEMENT_THUNDER = 3;
  static constexpr int ELEMENT_HOLY = 4;
  static constexpr int ELEMENT_GHOST = 5;

  // Display name of element e; any value outside 1..5 gives the physical row ("物理").
  static const std::string& name(int e);
  // Resource path of the material that colours damage numbers of element e (the view loads
  // it); any value outside 1..5 gives "Materical/White".
  static const std::string& dmgColor(int e);
};

}  // namespace bv
