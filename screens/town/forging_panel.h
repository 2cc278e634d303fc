#pragma once
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"
#include "screens/town/workshop_grid.h"

namespace bv {

class ltemBorder;

// The forge: raises an item's statistics by the forge level, which the player buys up here.
class ForgingPanel : public WorkshopPanel {
 public:
  static constexpr int kTopLevel = 10;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void Sort() override;
  void ForgingEquipClick();
  void UpForgingClick();
  void CanGetClick();

  eng::Text* txtCostFCoin = nullptr;
  eng::Text* txtUpForgingCost = nullptr;
  eng::Button* btnForgingEquip = nullptr;
  eng::Button* btnUpForging = nullptr;
  ltemBorder* equip = nullptr;
  ItemPtr forgingEquip;
  eng::Image* forgingBoard = nullptr;
  eng::Button* btnCanGet = nullptr;
  ItemPtr canGetItem;
  eng::Text* txtTile = nullptr;

 private:
  bool slotFilled() const { return forgingEquip && !forgingEquip->name.empty(); }
  void hidePreview();
  // The level line: the title, and the next level's price unless the top level is reached.
  void showLevel();
};

}  // namespace bv
