#pragma once
#include <array>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"
#include "screens/town/workshop_grid.h"

namespace bv {

class ltemBorder;

// The synthesis workshop: the item in slot 1 absorbs the item in slot 2, which is destroyed.
class SyntheticPanel : public WorkshopPanel {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void Sort() override;
  void SyntheticClick();
  void CanGetClick();
  // The question before a synthesis that would consume a worn or protected item, naming it.
  void ConfirmMixClick();
  void CancelMixClick();

  // The gold both slots' items cost to synthesise now (0 unless both are filled).
  int64_t cost() const;

  eng::Button* btnSynthetic = nullptr;
  eng::Text* txtCostCoin = nullptr;
  std::vector<ltemBorder*> syntheticList;
  bool isCanMix = false;
  ltemBorder* enterBorder = nullptr;
  std::array<ItemPtr, 2> mixList;
  eng::Button* btnCanGet = nullptr;
  ItemPtr canGetItem;
  eng::Image* syntheticBoard = nullptr;
  eng::Object* confirmMix = nullptr;
  eng::Text* txtMixAsk = nullptr;
  eng::Button* btnMixConfirm = nullptr;
  eng::Button* btnMixCancel = nullptr;

 private:
  bool bothFilled() const;
  // The cost text, the button's look and isCanMix, from the gold now.
  void showCost();
  void hidePreview();
  // Takes the consumed item off the hero: out of the worn slots or out of the bag.
  static void destroyItem(const ItemPtr& it);
  // Whether the synthesis needs the player's yes first: slot 2 holds a worn or protected item.
  bool asksFirst() const;
  // The synthesis itself, once it may go ahead.
  void mix();
};

}  // namespace bv
