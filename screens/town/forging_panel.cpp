/*
 * Forges one bag item for gold, sells upgrades of the forge level and previews the outcome on an
 * item card. The item sits in a single slot, and after forging it goes back to the grid with the
 * focus on it. While the slot is filled, onFrame keeps the price, the button and the preview
 * picture up to date; the click handlers check gold and limits again before they spend.
 */
#include "screens/town/forging_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

void ForgingPanel::onCreate() {
  bindCommon();
  const eng::Object& s = object();
  txtCostFCoin = bindElement<eng::Text>(s, "txtCostFCoin");
  txtUpForgingCost = bindElement<eng::Text>(s, "txtUpForgingCost");
  btnForgingEquip = bindElement<eng::Button>(s, "btnForgingEquip");
  btnUpForging = bindElement<eng::Button>(s, "btnUpForging");
  equip = bindElement<ltemBorder>(s, "forgingBorder");
  forgingBoard = bindElement<eng::Image>(s, "forgingBoard");
  btnCanGet = bindElement<eng::Button>(s, "btnCanGet");
  txtTile = bindElement<eng::Text>(s, "txtTile");
  btnForgingEquip->addClick([this] { ForgingEquipClick(); });
  btnUpForging->addClick([this] { UpForgingClick(); });
  btnCanGet->addClick([this] { CanGetClick(); });
  txtNoMix->object().setActive(false);
}

void ForgingPanel::onShow() {
  index = 0;
  txtNoMix->object().setActive(false);
  sortBag();
  isEnter = false;
  raiseCoinUpdate();

  tempItem.clear();
  forgingEquip = nullptr;
  equip->item = nullptr;
  equip->imgHead->object().setActive(false);
  equip->imgLock->object().setActive(false);

  fillGrid();
  focus_.clear();
  showGuideOnce("FORG", true);
  showLevel();

  hidePreview();
  BagAdd();
  txtCostFCoin->setText("0");
}

void ForgingPanel::showLevel() {
  const int32_t level = GameData::level_forge();
  txtTile->setText(ShownText::say(engine(), "锻造" + std::to_string(level) + "级",
                                  "forge.levelTitle", {{"level", std::to_string(level)}}));
  // A stored level above the top one (an edited save) is treated as the top one.
  const bool more = level < kTopLevel;
  btnUpForging->object().setActive(more);
  txtUpForgingCost->object().setActive(more);
  if (more) txtUpForgingCost->setText(std::to_string(GameData::price_forge()));
}

// Clearing canGetItem also makes onFrame set the preview up afresh when it next finds the slot
// filled.
void ForgingPanel::hidePreview() {
  canGetItem = nullptr;
  btnCanGet->object().setActive(false);
}

void ForgingPanel::Sort() {
  drawSlot(equip, forgingEquip);
  // onFrame sets the preview picture only while canGetItem is null, so an item swapped straight
  // for another gets its picture here.
  if (forgingEquip)
    if (auto* pic = btnCanGet->object().get<eng::Image>()) pic->setSprite(forgingEquip->image);
  // Copies the picture the slot now shows, so it has to follow drawSlot.
  forgingBoard->setSprite(equip->imgEquipment->sprite());

  drawGrid();
  txtCostFCoin->setText("0");
  setGrey(btnForgingEquip, true);
}

void ForgingPanel::onFrame() {
  if (!frameInput()) return;
  const int32_t level = GameData::level_forge();
  if (slotFilled()) {
    // canGetItem serves as a mark that the preview is already up. It may still point to an earlier
    // item after a swap, which does no harm because CanGetClick reads forgingEquip.
    if (!canGetItem) {
      if (auto* pic = btnCanGet->object().get<eng::Image>()) pic->setSprite(forgingEquip->image);
      btnCanGet->object().setActive(true);
      canGetItem = forgingEquip;
    }
    const int32_t c = forgingEquip->forge_price(static_cast<float>(level));
    txtCostFCoin->setText(std::to_string(c));
    setGrey(btnForgingEquip, GameData::coin() < c);
  } else {
    hidePreview();
    setGrey(btnForgingEquip, true);
  }
  setGrey(btnUpForging, GameData::coin() < GameData::price_forge());
}

void ForgingPanel::ForgingEquipClick() {
  if (!forgingEquip) return;
  const int32_t level = GameData::level_forge();
  const int32_t price = forgingEquip->forge_price(static_cast<float>(level));
  // An item with mix_num 9 can still be forged, one with 10 is refused. The price is taken before
  // forging, so the gold spent is the amount checked here.
  if (GameData::coin() < price || forgingEquip->mix_num > 9) return;
  playClick();
  hidePreview();

  GameData::spendGold(price);
  GameData::set_forging(GameData::forging() + 1);
  // Copied by value, since forge() works on the item itself and showChange needs both states.
  const EquipItem before = *forgingEquip;
  forgingEquip->forge(level);
  GameData::saveHeld(*forgingEquip);
  showChange("result.forging", before, *forgingEquip);

  returnToGrid(tempItem, forgingEquip);
  // Keeps hold of the item for focusOn, as the slot's own pointer is cleared first.
  const ItemPtr forged = forgingEquip;
  forgingEquip = nullptr;
  focusOn(forged);
  txtCostFCoin->setText("0");
  raiseCoinUpdate();
  GameData::flush();
}

void ForgingPanel::UpForgingClick() {
  const int32_t level = GameData::level_forge();
  const int32_t price = GameData::price_forge();
  if (GameData::coin() < price || level > kTopLevel - 1) return;
  playClick();
  GameData::buyForgeLevel();
  raiseCoinUpdate();
  showLevel();
  GameData::flush();
}

// Shows what forging at the current level would give without spending gold or touching the item in
// the slot, which is only read through a const reference.
void ForgingPanel::CanGetClick() {
  if (!canGetItem || !forgingEquip) return;
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  const EquipItem& it = *forgingEquip;
  ItemPtr preview = gm->forge(it, GameData::level_forge());
  // These fields are taken from the real item, so the card differs from it only in what gm->forge
  // worked out and in the count: an item at mix_num 3 is previewed with 4.
  preview->name = it.name;
  preview->image = it.image;
  preview->desc = it.desc;
  preview->rank = it.rank;
  preview->mix_num = it.mix_num + 1;
  // The card names the slot and the seal and rune: the preview is of this very item.
  preview->pos = it.pos;
  preview->seal = it.seal;
  preview->runic = it.runic;
  UIManager* ui = UIManager::instance;
  eng::Object* card =
      engine().resources().instantiate("Prefab/ItemDes", ui ? &ui->object() : nullptr);
  auto* des = card->get<ItemDes>();
  if (!des) return;
  des->Init(preview, false);
  des->compareWith(it, "itemdes.vsForging");
  // Hidden after Init, so the card offers neither equipping nor selling for an item that exists
  // only as a preview.
  des->btnEquip->object().setActive(false);
  des->btnSold->object().setActive(false);
}

}  // namespace bv
