#include "screens/town/synthetic_panel.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/game_manager.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"

namespace bv {

void returnToGrid(std::vector<ItemPtr>& tempItem, const ItemPtr& it) {
  if (it && std::find(tempItem.begin(), tempItem.end(), it) == tempItem.end())
    tempItem.push_back(it);
}

void takeFromGrid(std::vector<ItemPtr>& tempItem, const ItemPtr& it) {
  tempItem.erase(std::remove(tempItem.begin(), tempItem.end(), it), tempItem.end());
}

std::vector<ItemPtr> heroItems() {
  std::vector<ItemPtr> all;
  GameData* d = GameData::instance;
  if (!d) return all;
  GameManager::ItemSort(d->items);
  all = d->equips;
  all.insert(all.end(), d->items.begin(), d->items.end());
  return all;
}

void drawSlot(ltemBorder* cell, const ItemPtr& it) {
  if (!cell) return;
  if (it)
    cell->showItem(it);
  else
    cell->showEmpty();
}

void SyntheticPanel::onCreate() {
  const eng::Object& s = object();
  syntheticList = {bindElement<ltemBorder>(s, "syntheticBorder0"),
                   bindElement<ltemBorder>(s, "syntheticBorder1")};
  txtNoMix = bindElement<eng::Text>(s, "txtNoMix");
  txtNoMix->object().setActive(false);
}

void SyntheticPanel::onShow() {
  tempItem = heroItems();
  mixList = {};
  enterBorder = nullptr;
  isEnter = false;
  txtNoMix->object().setActive(false);
  Sort();
}

void SyntheticPanel::Sort() {
  GameManager::ItemSort(tempItem);
  for (size_t i = 0; i < syntheticList.size(); ++i) drawSlot(syntheticList[i], mixList[i]);
}

}  // namespace bv
