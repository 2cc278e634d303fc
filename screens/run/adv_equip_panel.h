#pragma once
#include <array>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

// The dead hero's equipment, kept in the stash, won back for a rewarded video: onto the hero
// where the slot is free, else into the bag.
class AdvEquipPanel : public eng::Component {
 public:
  static constexpr int kSlots = 5;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void CloseClick();
  void AdvClick();
  void CallBack(const std::string& a);

  eng::Button* btnClose = nullptr;
  eng::Button* btnAdv = nullptr;
  eng::Text* txtName = nullptr;
  std::array<ItemPtr, kSlots> equips{};
  std::array<eng::Button*, kSlots> btnEquip{};

 private:
  // The stashed record of `slot`, or nullptr when there is none or it cannot be read.
  ItemPtr readStash(int slot);
  void openCard(int slot);
  // Whether a recovered piece can go back into its slot: the slot is free and the two-hand
  // rule allows it.
  static bool canWearAgain(const EquipItem& item);
};

}  // namespace bv
