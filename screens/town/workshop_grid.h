#pragma once
// What the three workshop screens (synthesis, forge, enchant) have in common: the paged grid
// of the hero's items, the gold line, the guide shown once, paging, closing, and the taps and
// back key of every frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"
#include "screens/run/item_grid.h"

namespace bv {

class ltemBorder;

// The base of a workshop screen: the grid of the hero's items that are not in a slot, and the
// common buttons. Each screen adds its slots and its action.
class WorkshopPanel : public eng::Component {
 public:
  static constexpr int kCellsPerPage = 30;
  static constexpr int kColumns = 5;
  static constexpr float kCellPitch = 122.0f;

  // Grows the grid to the bag's capacity in cells, then redraws.
  void BagAdd();
  // Redraws the grid and the screen's slots.
  virtual void Sort() = 0;
  void CoinUpdate();
  void CloseClick();
  void AddCoinClick();
  void GuideClick();
  void UpClick();
  void DownClick();

  eng::Button* btnClose = nullptr;
  eng::Button* btnAddCoin = nullptr;
  eng::Button* btnGuide = nullptr;
  eng::Button* btnUp = nullptr;
  eng::Button* btnDown = nullptr;
  eng::Text* txtCoin = nullptr;
  std::vector<ltemBorder*> items;
  std::vector<ItemPtr> tempItem;
  eng::Object* initial = nullptr;
  eng::Object* buyGuide = nullptr;
  bool isEnter = false;
  eng::Object* pagePar = nullptr;
  std::vector<eng::Object*> page;
  int32_t haveCount = 0;
  int32_t index = 0;
  eng::Text* txtNoMix = nullptr;
  // The note of what the last work changed; it goes at the next tap or after a few seconds.
  eng::Text* txtChange = nullptr;
  static constexpr float kChangeSeconds = 4.0f;

  // An item back from a slot (after the work, or dragged out) goes into the re-sorted grid:
  // the grid turns to its page and rings its cell for a moment.
  void focusOn(const ItemPtr& it);

 protected:
  // At creation: binds the common elements and buttons and joins the game manager's
  // bagAdd, Sort and coinUpdate events.
  void bindCommon();
  // The bag re-sorted by rank (the hero's own list), then every worn item and every bag item
  // into the grid's list.
  static void sortBag();
  void fillGrid();
  // Shows the guide unless its flag says it was seen; the first time also sets the flag, and
  // with flushNow writes the save at once.
  void showGuideOnce(const std::string& flag, bool flushNow);
  // The common part of the redraw: the shown page and every cell.
  void drawGrid();
  // The taps and back key of every frame. False when the back key closed the screen.
  bool frameInput();
  // The gold balance now, raised through the coinUpdate event.
  void raiseCoinUpdate();
  static void setGrey(eng::Button* b, bool grey);
  static bool isGrey(const eng::Button* b);
  // Shows what the work titled `titleKey` changed on an item that was `before`.
  void showChange(const std::string& titleKey, const EquipItem& before, const EquipItem& after);
  CellFocus focus_;

 private:
  float changeShown_ = 0.0f;
  uint64_t changeShownAt_ = 0;
  // Shows the tip, which then closes on the next tap.
  void showGuide();
  uint64_t guideShownAt_ = 0;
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
