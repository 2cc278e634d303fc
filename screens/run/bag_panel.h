#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"
#include "screens/run/item_grid.h"
#include "screens/run/sale_undo.h"

namespace bv {

class ltemBorder;

// The bag: pages of item cells, the five worn slots, protect and sell modes.
class BagPanel : public eng::Component {
 public:
  static constexpr int kCellsPerPage = 30;
  static constexpr int kColumns = 5;
  static constexpr float kCellPitch = 130.0f;
  static constexpr float kPromptSeconds = 1.5f;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void Sort();
  void BagAdd();
  static void StarJudgment(const ltemBorder& ltem, eng::Image& ltemImg);

  void CloseClick();
  void ProtectClick();
  void SellClick();
  void LevelSellClick();
  void UpClick();
  void DownClick();

  // Moves between the bag and the worn slots, as a drop on the bag screen and the item card
  // do them. Each saves what it changes but does not flush.
  // Wears bag item `x` in the slot of its `pos`; false (with the message, empty when there is
  // none) when the slot refuses it.
  static bool equipFromBag(const ItemPtr& x, std::string& refusal);
  // Puts worn item `y` at the end of the bag; with checkCapacity, only into a bag with room.
  static bool unequipToBag(const ItemPtr& y, bool checkCapacity);
  // Sells bag item `x` for its sell price (gold, lifetime gold, bag renumbered and flushed);
  // false when it is not in the bag.
  static bool sellFromBag(const ItemPtr& x);
  // Shows an equip refusal in the prompt, which hides itself again.
  void showPrompt(const std::string& message);
  // The active mode's button held down, its banner under the grid and the grid's tint.
  void showModes();
  // Sells bag item `x` as a tap in sell mode does, and offers to take the sale back.
  bool sellWithUndo(const ItemPtr& x);
  // Offers to take back the sale of `x`, just sold from `listPos` of the bag list with bag
  // index `index`, the purse having been `before`.
  void offerUndo(const ItemPtr& x, size_t listPos, int32_t index, const SaleUndo::Purse& before);
  void UndoClick();
  // Rings the cell of `it`, an item just worn or taken off, for a moment; with showItsPage
  // the grid turns to the page that holds it.
  void focusOn(const ItemPtr& it, bool showItsPage);
  const CellFocus& focus() const { return focus_; }
  const SaleUndo& saleUndo() const { return undo_; }

  eng::Button* btnClose = nullptr;
  eng::Button* btnProtect = nullptr;
  eng::Button* btnSell = nullptr;
  eng::Button* btnUp = nullptr;
  eng::Button* btnDown = nullptr;
  eng::Button* btnLevelSell = nullptr;
  eng::Text* txtCoin = nullptr;
  bool isProtect = false;
  bool isSell = false;
  std::vector<ItemPtr> sellItemList;
  std::vector<ltemBorder*> ltemBordersList;
  std::vector<ltemBorder*> equipList;
  bool isEnter = false;
  eng::Text* txtPrompt = nullptr;
  eng::LocalizedText* txtMode = nullptr;
  float proT = 0.0f;
  eng::Object* pagePar = nullptr;
  std::vector<eng::Object*> page;
  int32_t haveCount = 0;
  int32_t index = 0;
  eng::Button* undoBar = nullptr;
  eng::Text* txtUndo = nullptr;

 private:
  // Each cell's mode mark: the mark of the mode on every item the mode can pick.
  void markCells();
  void showUndo();
  void hideUndo();
  SaleUndo undo_;
  CellFocus focus_;
  void applyFocus();
  // The press count when the prompt was shown: a later press hides it.
  uint64_t promptShownAt_ = 0;
};

}  // namespace bv
