#pragma once
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

class ltemBorder;

// The forge: raises an item's statistics by the forge level.
class ForgingPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;

  // Redraws the slot.
  void Sort();

  ltemBorder* equip = nullptr;
  ItemPtr forgingEquip;
  std::vector<ItemPtr> tempItem;
  bool isEnter = false;
  eng::Text* txtNoMix = nullptr;
};

}  // namespace bv
