#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

// The daily gift: one claim a day along a schedule of gold and two pieces of equipment.
class DayGiftPanel : public eng::Component {
 public:
  static constexpr int kBlock = 6;
  // Catalog positions of the third and the sixth gift of the first block.
  static constexpr size_t kItem3Position = 72;
  static constexpr size_t kItem6Position = 76;

  // The gold of the block of six gifts that holds claim number `dayt` (0 for the two items).
  static std::array<int32_t, kBlock> blockOf(int32_t dayt);
  // Whether a claim stamped with `lastClaim` (absent when never claimed) may be followed by
  // another one at `now`: the day of the month must differ.
  static bool claimAllowed(const std::optional<std::string>& lastClaim, const eng::DateTime& now);

  // Number of daily gifts claimed.
  static int32_t day();

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void CloseClick();
  void GetClick();

  eng::Button* btnClose = nullptr;
  std::array<eng::Text*, kBlock> txtGet{};
  std::array<eng::Image*, 2> imgEquip{};
  eng::Button* btnGet = nullptr;
  std::array<int32_t, kBlock> getCoin{};
  ItemPtr item3;
  ItemPtr item6;
  bool isCanGet = false;
  int32_t tempCoin = 0;
  eng::Button* btnEquip1 = nullptr;
  eng::Button* btnEquip2 = nullptr;
  eng::Text* txtDay = nullptr;
  // The "claimed" mark over each gift of the block (absent in an older layout).
  std::array<eng::Object*, kBlock> imgClaimed{};

  // The number of the day the day line names, from the count of gifts claimed: today's gift,
  // the next one while it can be claimed, else the last one claimed; never 0.
  static int32_t shownDayNumber(int32_t dayt, bool claimable);

 private:
  void openCard(const ItemPtr& item);
  static std::string dayText(int32_t day, bool claimed);
  // The day line in the language the player reads.
  std::string shownDay() const;
  // Shows the mark on every gift of the block already claimed.
  void markClaimed();
  // The count of gifts claimed when the panel was made: its block is the one shown.
  int32_t blockDay_ = 0;
};

}  // namespace bv
