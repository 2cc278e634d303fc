#include "screens/town/forging_panel.h"

#include "core/game_manager.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "screens/town/synthetic_panel.h"

namespace bv {

void ForgingPanel::onCreate() {
  const eng::Object& s = object();
  equip = bindElement<ltemBorder>(s, "forgingBorder");
  txtNoMix = bindElement<eng::Text>(s, "txtNoMix");
  txtNoMix->object().setActive(false);
}

void ForgingPanel::onShow() {
  tempItem = heroItems();
  forgingEquip = nullptr;
  isEnter = false;
  txtNoMix->object().setActive(false);
  Sort();
}

void ForgingPanel::Sort() {
  GameManager::ItemSort(tempItem);
  drawSlot(equip, forgingEquip);
}

}  // namespace bv
