#pragma once
#include <array>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

class ltemBorder;

// The enchant workshop: adds a random property to an item.
class EnChantPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;

  // Redraws the input slot (the result slot is drawn by what fills it).
  void Sort();

  std::array<ltemBorder*, 2> equip{};
  std::array<ItemPtr, 2> enchantEquip;
  std::vector<ItemPtr> tempItem;
  bool isEnter = false;
  eng::Text* txtNoMix = nullptr;
};

}  // namespace bv
