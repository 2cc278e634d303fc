#pragma once
#include <array>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"
#include "equipment/equip_item.h"

namespace bv {

// The dead hero's equipment, kept in the stash, won back into the bag for a rewarded video.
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
  static std::string stashKey(int slot);
  // The stashed record of `slot`, or nullptr when there is none or it cannot be read.
  ItemPtr readStash(int slot);
  void openCard(int slot);
};

}  // namespace bv
