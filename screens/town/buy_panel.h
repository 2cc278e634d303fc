#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "screens/run/item_grid.h"

namespace bv {

class ltemBorder;

// The shop: random equipment at three prices, the hero's bag in pages of cells, the free item
// offered when its wait is over.
class BuyPanel : public eng::Component {
 public:
  static constexpr int kCellsPerPage = 30;
  static constexpr int kColumns = 5;
  static constexpr float kCellPitch = 130.0f;

  // One price tier: what it costs and the quality level it hands the generator.
  struct Tier {
    int64_t price;
    int level;
  };
  static constexpr Tier kTier25{250, 1};
  static constexpr Tier kTier100{1000, 2};
  static constexpr Tier kTier500{5000, 3};

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void Buy25Click();
  void Buy100Click();
  void Buy500Click();
  void AdvEquipClick();
  void BagAdd();
  void Sort();
  void CoinUpdate();
  void CloseClick();
  void AddCoinClick();
  void GuideClick();
  void UpClick();
  void DownClick();

  // The countdown text for `elapsed` seconds since the last free item (nullopt: never taken).
  static std::string downTimeText(std::optional<int64_t> elapsed);

  eng::Button* btnBuy25 = nullptr;
  eng::Button* btnBuy100 = nullptr;
  eng::Button* btnBuy500 = nullptr;
  eng::Button* btnAdvEquip = nullptr;
  eng::Button* btnClose = nullptr;
  eng::Button* btnAddCoin = nullptr;
  eng::Button* btnGuide = nullptr;
  eng::Button* btnUp = nullptr;
  eng::Button* btnDown = nullptr;
  eng::Text* txtCoin = nullptr;
  eng::Text* txtDownTime = nullptr;
  std::vector<ltemBorder*> items;
  eng::Object* initial = nullptr;
  eng::Object* freeEquip = nullptr;
  eng::Object* buyGuide = nullptr;
  eng::Object* pagePar = nullptr;
  std::vector<eng::Object*> page;
  int32_t haveCount = 0;
  int32_t index = 0;
  eng::Text* txtNoMix = nullptr;

 private:
  // The item just bought, ringed in the grid for a moment.
  CellFocus focus_;
  void buy(const Tier& tier);
  void addCell();
  void removeLastCell();
  void updateDownTime();
  // Shows the tip, which then closes on the next tap.
  void showGuide();
  uint64_t guideShownAt_ = 0;
};

// The free item of the shop: one random item of the better ranks for a rewarded video, offered
// again once the wait after the last one is over.
class FreeEquipPanel : public eng::Component {
 public:
  void onCreate() override;
  void onFrame() override;

  void AdvClick();
  void CloseClick();
  void CallBack(const std::string& a);

  eng::Button* btnClose = nullptr;
  eng::Button* btnAdv = nullptr;
};

}  // namespace bv
