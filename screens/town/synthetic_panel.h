#pragma once
#include <array>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

class ltemBorder;

// The synthesis workshop: two slots combine into one stronger item.
class SyntheticPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;

  // Redraws the slots.
  void Sort();

  std::vector<ltemBorder*> syntheticList;
  std::vector<ItemPtr> tempItem;
  ltemBorder* enterBorder = nullptr;
  std::array<ItemPtr, 2> mixList;
  bool isEnter = false;
  eng::Text* txtNoMix = nullptr;
};

// Shared by the workshops: puts `it` back among the grid's items unless it is already there.
void returnToGrid(std::vector<ItemPtr>& tempItem, const ItemPtr& it);
// Takes `it` out of the grid's items.
void takeFromGrid(std::vector<ItemPtr>& tempItem, const ItemPtr& it);
// The workshop's grid list: every worn item, then every bag item.
std::vector<ItemPtr> heroItems();
// Draws a workshop slot: its item, or empty.
void drawSlot(ltemBorder* cell, const ItemPtr& it);

}  // namespace bv
