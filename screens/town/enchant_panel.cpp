#include "screens/town/enchant_panel.h"

#include "core/game_manager.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "screens/town/synthetic_panel.h"

namespace bv {

void EnChantPanel::onCreate() {
  const eng::Object& s = object();
  equip = {bindElement<ltemBorder>(s, "enchantBorder0"),
           bindElement<ltemBorder>(s, "enchantBorder1")};
  txtNoMix = bindElement<eng::Text>(s, "txtNoMix");
  txtNoMix->object().setActive(false);
}

void EnChantPanel::onShow() {
  tempItem = heroItems();
  enchantEquip = {};
  isEnter = false;
  txtNoMix->object().setActive(false);
  drawSlot(equip[1], nullptr);
  Sort();
}

void EnChantPanel::Sort() {
  GameManager::ItemSort(tempItem);
  drawSlot(equip[0], enchantEquip[0]);
}

}  // namespace bv
