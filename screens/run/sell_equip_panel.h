#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

// Sale by rank: sells every unprotected bag item of the chosen ranks.
class SellEquipPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onHide() override;
  void onFrame() override;

  void SelectClick(int i);
  void SellClick();
  void CloseClick();
  // The sell button asks first: how many unprotected items of the chosen ranks go, and for how
  // much gold. Confirming runs the sale; cancelling leaves everything as it was.
  void AskSellClick();
  void ConfirmSellClick();
  void CancelSellClick();
  // What the sale would sell right now: the items of the chosen ranks and the gold they fetch.
  int32_t chosenCount() const;
  int64_t chosenGold() const;

  // Whether a sale is under way (a second SellClick meanwhile is ignored).
  bool selling() const { return saleStep_ != 0; }

  eng::Button* btnClose = nullptr;
  std::vector<eng::Button*> btnSelect;
  std::vector<eng::Image*> imgSelect;
  eng::Button* btnSell = nullptr;
  eng::Object* confirm = nullptr;
  eng::LocalizedText* txtAsk = nullptr;
  eng::Button* btnConfirm = nullptr;
  eng::Button* btnCancel = nullptr;
  std::array<bool, 5> isSelect{};
  std::vector<ItemPtr> level1, level2, level3, level4, level5;
  std::array<int64_t, 5> getCoin{};

 private:
  std::vector<ItemPtr>& levelList(int i);
  const std::vector<ItemPtr>& levelList(int i) const;
  void rebuildLists();
  eng::Task sale();
  void removeSelected();
  void renumberBag();
  void finishSale();
  // Runs the steps a closed screen would otherwise never reach.
  void completeSale();
  int saleStep_ = 0;  // 0: idle; otherwise the next step to run
  // What the sale under way has taken out and paid, for the note at its end.
  int32_t soldCount_ = 0;
  int64_t soldGold_ = 0;
};

}  // namespace bv
