#pragma once
#include <array>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"
#include "screens/town/workshop_grid.h"

namespace bv {

class ltemBorder;

// The enchant workshop: adds a random property to an item by the enchant level, which the
// player buys up here; the enchanted item waits in the result slot.
class EnChantPanel : public WorkshopPanel {
 public:
  static constexpr int kTopLevel = 10;
  static constexpr float kProSeconds = 1.5f;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  // Redraws the grid and the input slot (the result slot is drawn by what fills it).
  void Sort() override;
  void EnchantEquipClick();
  void EnchantUpdateClick();
  void ProActClick();

  eng::Text* txtCostECoin = nullptr;
  eng::Text* txtUpEnchatCost = nullptr;
  eng::Button* btnEnchatEquip = nullptr;
  eng::Button* btnUpEnchat = nullptr;
  std::array<ltemBorder*, 2> equip{};
  std::array<ItemPtr, 2> enchantEquip;
  eng::Text* txtTile = nullptr;
  eng::Text* txtEnchatPro = nullptr;
  float t = 0.0f;

 private:
  bool inputFilled() const { return enchantEquip[0] && !enchantEquip[0]->name.empty(); }
  // The level line: the title, and the next level's price unless the top level is reached.
  void showLevel();
  eng::Button* resultButton_ = nullptr;
};

}  // namespace bv
