#include "screens/run/item_des.h"

#include <algorithm>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/enchant_panel.h"
#include "screens/town/forging_panel.h"
#include "screens/town/synthetic_panel.h"

namespace bv {

namespace {

bool shown(const eng::Object* screen) {
  return screen && screen->visible();
}

void hide(eng::Button* b) {
  if (b) b->object().setActive(false);
}

// A sold item leaves every workshop that shows it, its slots included.
void forgetInWorkshops(const ItemPtr& it) {
  UIManager* ui = UIManager::instance;
  if (!ui) return;
  if (shown(ui->syntheticPanel) && ui->Synthetic) {
    takeFromGrid(ui->Synthetic->tempItem, it);
    for (ItemPtr& slot : ui->Synthetic->mixList)
      if (slot == it) slot = nullptr;
  }
  if (shown(ui->forgingPanel) && ui->forging) {
    takeFromGrid(ui->forging->tempItem, it);
    if (ui->forging->forgingEquip == it) ui->forging->forgingEquip = nullptr;
  }
  if (shown(ui->enchantPanel) && ui->enChant) {
    takeFromGrid(ui->enChant->tempItem, it);
    for (ItemPtr& slot : ui->enChant->enchantEquip)
      if (slot == it) slot = nullptr;
  }
}

void redrawBag() {
  if (UIManager::instance && UIManager::instance->bag) UIManager::instance->bag->Sort();
}

}  // namespace

void ItemDes::onCreate() {
  const eng::Object& s = object();
  txtItemName = bindElement<eng::Text>(s, "txtItemName");
  itemSold = bindElement<eng::LocalizedText>(s, "itemSold");
  txtItemDes = bindElement<eng::Text>(s, "txtItemDes");
  btnSold = bindElement<eng::Button>(s, "btnSold");
  btnUnEquip = bindElement<eng::Button>(s, "btnUnEquip");
  btnEquip = bindElement<eng::Button>(s, "btnEquip");
  imgItem = bindElement<eng::Image>(s, "imgItem");
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnClose->addClick([this] { CloseClick(); });
  btnSold->addClick([this] { SoldClick(); });
  btnUnEquip->addClick([this] { UnEquipClick(); });
  btnEquip->addClick([this] { EquipClick(); });
  // A card lies over the screen that opened it: the back key closes the card first.
  object().takesBack = true;
}

void ItemDes::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

ItemDes::From ItemDes::whereIs(const ItemPtr& it) {
  GameData* d = GameData::instance;
  if (!d || !it) return From::Elsewhere;
  if (std::find(d->items.begin(), d->items.end(), it) != d->items.end()) return From::Bag;
  if (d->equip_pos(it->pos) == it) return From::Worn;
  return From::Elsewhere;
}

bool ItemDes::stillThere() const {
  return from_ != From::Elsewhere && whereIs(item) == from_;
}

void ItemDes::Init(const ItemPtr& item_, bool isEquip_) {
  item = item_;
  isEquip = isEquip_;
  from_ = whereIs(item);
  if (!item) {
    close();
    return;
  }
  if (ShownText::translated(engine())) {
    const ShownText& tr = ShownText::of(engine());
    txtItemName->setText(tr.itemName(item->name));
    txtItemDes->setText(tr.statText(item->explain(), item->name, item->desc));
  } else {
    txtItemName->setText(item->name);
    txtItemDes->setText(item->explain());
  }
  itemSold->setToken("price", std::to_string(item->sell_price()));
  imgItem->setSprite(item->image);
  if (imgItem->object().childCount() > 0)
    if (auto* frame = imgItem->object().child(0)->get<eng::Image>())
      ltemBorder::applyRankFrame(*item, *frame);
  btnUnEquip->object().setActive(isEquip_);

  UIManager* ui = UIManager::instance;
  if (!ui) return;
  if (shown(ui->menuPanel)) {
    if (shown(ui->equipmentPanel) && !shown(ui->bagPanel)) hide(btnEquip);
    if (shown(ui->libraryPanel)) {
      hide(btnEquip);
      hide(btnUnEquip);
      hide(btnSold);
    }
  } else {
    hide(btnEquip);
    hide(btnUnEquip);
    hide(btnSold);
  }
  if (shown(ui->informationPanel)) {
    hide(btnEquip);
    hide(btnUnEquip);
    hide(btnSold);
  }
  if (item->is_precious) hide(btnSold);
}

void ItemDes::close() {
  object().destroy();
}

void ItemDes::CloseClick() {
  playClick();
  close();
}

void ItemDes::SoldClick() {
  playClick();
  GameData* d = GameData::instance;
  if (!d || !stillThere()) {
    close();
    return;
  }
  const int64_t price = item->sell_price();
  GameData::file->SaveLong(Const::COIN, GameData::goldSum(GameData::coin(), price));
  GameData::set_getCoin(GameData::goldSum(GameData::getCoin(), price));
  if (GameManager::instance) GameManager::instance->coinUpdate();
  if (from_ == From::Worn) {
    d->equips.erase(std::find(d->equips.begin(), d->equips.end(), item));
    GameData::file->DeleteKey(Const::EQUIP + std::to_string(item->pos));
  } else {
    d->removeFromBag(item);
  }
  forgetInWorkshops(item);
  GameData::file->SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(d->items.size()));
  close();
  if (GameManager::instance) GameManager::instance->Sort();
  GameData::file->Sync();
}

void ItemDes::UnEquipClick() {
  playClick();
  if (from_ == From::Worn && stillThere()) {
    BagPanel::unequipToBag(item, false);
    redrawBag();
  }
  close();
  GameData::file->Sync();
}

void ItemDes::EquipClick() {
  playClick();
  GameData* d = GameData::instance;
  if (d && from_ == From::Bag && stillThere()) {
    std::string refusal;
    if (!BagPanel::equipFromBag(item, refusal) && !refusal.empty()) {
      if (UIManager::instance && UIManager::instance->bag)
        UIManager::instance->bag->showPrompt(refusal);
    }
    GameData::file->SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(d->items.size()));
    GameData::file->Sync();
    redrawBag();
  }
  close();
}

}  // namespace bv
