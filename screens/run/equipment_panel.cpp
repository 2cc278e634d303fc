/*
 * Runs the equipment hub, whose four tabs each open a sub-screen owned by UIManager. Forging and
 * enchanting stay locked until the player's best floor is high enough, and a locked tab only tells
 * what unlocks it. Opening a sub-screen hides `initial` and closing it brings `initial` back.
 * onCreate must come before onStart, which attaches close handlers to the sub-screens found there,
 * and onShow puts the hub back to its starting state.
 */
#include "screens/run/equipment_panel.h"

#include "core/game_data.h"
#include "engine/engine.h"
#include "screens/run/free_coin_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/click_change_sprite.h"
#include "screens/town/menu_panel.h"

namespace bv {

namespace {

// A sub-screen that does not exist counts as not shown.
bool shown(const eng::Object* o) {
  return o && o->visible();
}

// The menu keeps the record of the tiles opened since they unlocked.
MenuPanel* menu() {
  UIManager* ui = UIManager::instance;
  return ui && ui->menuPanel ? ui->menuPanel->get<MenuPanel>() : nullptr;
}

// A locked tab shows its lock picture alone: its own picture comes with the unlock.
void showIcon(eng::Image* tab, bool locked) {
  if (eng::Object* icon = tab->object().find("imgIcon")) icon->setActive(!locked);
}

// Without a menu there is no record to ask, so the mark is hidden; a tab without an imgNew child
// is left alone.
void showNewMark(eng::Image* tab, int32_t tile) {
  if (eng::Object* mark = tab->object().find("imgNew")) {
    MenuPanel* m = menu();
    mark->setActive(m && m->newTile(tile));
  }
}

// A locked tab says what unlocks it, with the words shown under it.
void sayWhatUnlocks(eng::Engine& engine, const eng::Object* pro) {
  // The note reuses the label's own text, so the two cannot differ.
  if (const auto* t = pro ? pro->get<eng::Text>() : nullptr)
    UIManager::showRewardNote(engine, t->text());
}

}  // namespace

void EquipmentPanel::onCreate() {
  const eng::Object& s = object();
  initial = bindObject(s, "initial");
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnAddCoin_ = bindElement<eng::Button>(s, "btnAddCoin");
  btnBuy = bindElement<ClickChangeSprite>(s, "btnBuy");
  btnSynthetic = bindElement<ClickChangeSprite>(s, "btnSynthetic");
  btnForging = bindElement<ClickChangeSprite>(s, "btnForging");
  btnEnchat = bindElement<ClickChangeSprite>(s, "btnEnchat");
  // The same four objects are bound a second time as images: the ClickChangeSprite takes the
  // click, the Image carries the tab's picture.
  imgBuy = bindElement<eng::Image>(s, "btnBuy");
  imgSynthetic = bindElement<eng::Image>(s, "btnSynthetic");
  imgForging = bindElement<eng::Image>(s, "btnForging");
  imgEnchat = bindElement<eng::Image>(s, "btnEnchat");
  txtForgingPro = bindObject(s, "txtForgingPro");
  txtEnchatPro = bindObject(s, "txtEnchatPro");
  txtNoMix = bindObject(s, "txtNoMix");
  // Without a UIManager the four pointers keep their earlier values, which is why later uses check
  // them for null.
  if (UIManager* ui = UIManager::instance) {
    buy = ui->buyPanel;
    synthetic = ui->syntheticPanel;
    forging = ui->forgingPanel;
    enchat = ui->enchantPanel;
  }
  btnClose->addClick([this] { CloseClick(); });
  btnAddCoin_->addClick([this] { AddCoinClick(); });
  btnBuy->act.push_back([this] { BuyClick(); });
  btnSynthetic->act.push_back([this] { SyntheticClick(); });
  btnForging->act.push_back([this] { ForgingClick(); });
  btnEnchat->act.push_back([this] { EnchatClick(); });
}

void EquipmentPanel::onStart() {
  // Every screen has bound its own buttons by now.
  wireClose(buy, &EquipmentPanel::BuyCloseClick);
  wireClose(synthetic, &EquipmentPanel::SyntheticCloseClick);
  wireClose(forging, &EquipmentPanel::ForgingloseClick);
  wireClose(enchat, &EquipmentPanel::EnchatCloseClick);
}

// Attaches the handler only to a close button that has none yet, so a sub-screen that wired its
// own keeps sole control of it. This relies on those screens having bound their buttons first.
void EquipmentPanel::wireClose(eng::Object* sub, void (EquipmentPanel::*handler)()) {
  if (!sub) return;
  eng::Object* o = sub->findDeep("btnClose");
  auto* b = o ? o->get<eng::Button>() : nullptr;
  if (b && b->clickCount() == 0) b->addClick([this, handler] { (this->*handler)(); });
}

// Closes whatever sub-screen was left open and checks the locks again, so a floor reached since
// the last showing opens its tab now.
void EquipmentPanel::onShow() {
  txtNoMix->setActive(false);
  initial->setActive(true);
  for (eng::Object* sub : {buy, synthetic, forging, enchat})
    if (sub) sub->setActive(false);
  imgBuy->setSprite("UI/EquipShop/BuyUnClick");
  imgSynthetic->setSprite("UI/EquipShop/SyntheticUnClick");
  // Reaching exactly `kForgeFloor` already unlocks the tab; ForgingClick tests the same limit with
  // `<`, so picture and click agree.
  if (GameData::allLevel() >= kForgeFloor) {
    imgForging->setSprite("UI/EquipShop/ForgingUnClick");
    txtForgingPro->setActive(false);
  } else {
    imgForging->setSprite("UI/EquipShop/ForgingLock");
    txtForgingPro->setActive(true);
  }
  if (GameData::allLevel() >= kEnchantFloor) {
    imgEnchat->setSprite("UI/EquipShop/EnchantUnClick");
    txtEnchatPro->setActive(false);
  } else {
    imgEnchat->setSprite("UI/EquipShop/EnchantLock");
    txtEnchatPro->setActive(true);
  }
  showIcon(imgForging, GameData::allLevel() < kForgeFloor);
  showIcon(imgEnchat, GameData::allLevel() < kEnchantFloor);
  showNewMark(imgForging, MenuPanel::kTileForging);
  showNewMark(imgEnchat, MenuPanel::kTileEnchant);
}

void EquipmentPanel::onFrame() {
  // While a sub-screen is up, the back key must not close the hub beneath it.
  if (shown(buy) || shown(synthetic) || shown(enchat) || shown(forging)) return;
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

// Together with closeSub this keeps `initial` and the sub-screens from showing at the same time.
void EquipmentPanel::openSub(eng::Image* img, const char* sprite, eng::Object* sub) {
  playClick();
  img->setSprite(sprite);
  initial->setActive(false);
  if (sub) sub->setActive(true);
}

void EquipmentPanel::closeSub(eng::Object* sub) {
  playClick();
  if (sub) sub->setActive(false);
  initial->setActive(true);
}

void EquipmentPanel::BuyClick() {
  openSub(imgBuy, "UI/EquipShop/BuyUnClick", buy);
}

void EquipmentPanel::SyntheticClick() {
  openSub(imgSynthetic, "UI/EquipShop/SyntheticUnClick", synthetic);
}

void EquipmentPanel::ForgingClick() {
  // Returns before openedTile, so a click on a locked tab does not count as opening it.
  if (GameData::allLevel() < kForgeFloor) {
    sayWhatUnlocks(engine(), txtForgingPro);
    return;
  }
  if (MenuPanel* m = menu()) m->openedTile(MenuPanel::kTileForging);
  // Drawn again after openedTile, because showNewMark reads the record that call updates.
  showNewMark(imgForging, MenuPanel::kTileForging);
  openSub(imgForging, "UI/EquipShop/ForgingUnClick", forging);
}

void EquipmentPanel::EnchatClick() {
  if (GameData::allLevel() < kEnchantFloor) {
    sayWhatUnlocks(engine(), txtEnchatPro);
    return;
  }
  if (MenuPanel* m = menu()) m->openedTile(MenuPanel::kTileEnchant);
  showNewMark(imgEnchat, MenuPanel::kTileEnchant);
  openSub(imgEnchat, "UI/EquipShop/EnchantUnClick", enchat);
}

// This and the next three are the handlers onStart passes to wireClose, one for each sub-screen.
void EquipmentPanel::BuyCloseClick() {
  closeSub(buy);
}

void EquipmentPanel::SyntheticCloseClick() {
  closeSub(synthetic);
}

void EquipmentPanel::ForgingloseClick() {
  closeSub(forging);
}

void EquipmentPanel::EnchatCloseClick() {
  closeSub(enchat);
}

void EquipmentPanel::AddCoinClick() {
  playClick();
  FreeCoinPanel::Open(false);
}

// Only hides the hub; the tabs and sub-screens are reset by the next onShow.
void EquipmentPanel::CloseClick() {
  playClick();
  object().setActive(false);
}

}  // namespace bv
