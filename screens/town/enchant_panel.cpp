/*
 * Enchants one bag item for gold and sells upgrades of the enchant level. The first of two slots
 * holds the item to enchant; a successful click moves it to the second and changes it there. Price
 * and button states are worked out again in onFrame from the slots and GameData, so a click
 * handler only changes the data and redraws.
 */
#include "screens/town/enchant_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

void EnChantPanel::onCreate() {
  bindCommon();
  const eng::Object& s = object();
  txtCostECoin = bindElement<eng::Text>(s, "txtCostECoin");
  txtUpEnchatCost = bindElement<eng::Text>(s, "txtUpEnchatCost");
  btnEnchatEquip = bindElement<eng::Button>(s, "btnEnchatEquip");
  btnUpEnchat = bindElement<eng::Button>(s, "btnUpEnchat");
  equip = {bindElement<ltemBorder>(s, "enchantBorder0"),
           bindElement<ltemBorder>(s, "enchantBorder1")};
  resultButton_ = bindElement<eng::Button>(s, "enchantBorder1");
  txtTile = bindElement<eng::Text>(s, "txtTile");
  txtEnchatPro = bindElement<eng::Text>(s, "txtEnchatPro");
  btnEnchatEquip->addClick([this] { EnchantEquipClick(); });
  btnUpEnchat->addClick([this] { EnchantUpdateClick(); });
  txtNoMix->object().setActive(false);
}

void EnChantPanel::onShow() {
  index = 0;
  t = 0;
  sortBag();
  isEnter = false;
  txtNoMix->object().setActive(false);
  txtEnchatPro->object().setActive(false);
  raiseCoinUpdate();

  tempItem.clear();
  enchantEquip = {};
  showLevel();
  for (ltemBorder* slot : equip) slot->showEmpty();
  fillGrid();

  // Bound afresh at each showing, and only once.
  resultButton_->removeAllClicks();
  resultButton_->addClick([this] { ProActClick(); });

  // The flag waits for the next flush.
  showGuideOnce("ENCHAT", false);
  BagAdd();
  txtCostECoin->setText("0");
}

void EnChantPanel::showLevel() {
  const int32_t level = GameData::level_enchant();
  txtTile->setText(ShownText::say(engine(), "附魔" + std::to_string(level) + "级",
                                  "enchant.levelTitle", {{"level", std::to_string(level)}}));
  // A stored level above the top one (an edited save) is treated as the top one.
  const bool more = level < kTopLevel;
  btnUpEnchat->object().setActive(more);
  txtUpEnchatCost->object().setActive(more);
  if (more) txtUpEnchatCost->setText(std::to_string(GameData::price_enchant()));
}

// Greys the enchant button and zeroes the cost even with the input slot filled; the next onFrame
// that gets past frameInput puts both right.
void EnChantPanel::Sort() {
  drawGrid();
  drawSlot(equip[0], enchantEquip[0]);
  txtCostECoin->setText("0");
  setGrey(btnEnchatEquip, true);
}

// The note's timer runs ahead of the frameInput check, so the note still expires on frames where
// the rest is skipped.
void EnChantPanel::onFrame() {
  if (txtEnchatPro->object().activeSelf()) {
    t += engine().deltaTime();
    if (t >= kProSeconds) {
      txtEnchatPro->object().setActive(false);
      t = 0;
    }
  }
  if (!frameInput()) return;
  if (inputFilled()) {
    const int32_t c = enchantEquip[0]->enchant_price(static_cast<float>(GameData::level_enchant()));
    txtCostECoin->setText(std::to_string(c));
    // Gold equal to the price is enough: with 300 gold and a price of 300, 300 < 300 is false and
    // the button stays lit.
    setGrey(btnEnchatEquip, GameData::coin() < c);
  } else {
    setGrey(btnEnchatEquip, true);
  }
  // Once enchantEquip[1] is empty again, this restores the empty picture and lets a tap on the
  // slot show the note.
  const bool resultEmpty = !enchantEquip[1];
  resultButton_->interactable = resultEmpty;
  if (resultEmpty) equip[1]->imgEquipment->setSprite(kEmptyFrame);
  setGrey(btnUpEnchat, GameData::coin() < GameData::price_enchant());
}

void EnChantPanel::EnchantEquipClick() {
  if (!enchantEquip[0]) return;
  const int32_t level = GameData::level_enchant();
  const int32_t price = enchantEquip[0]->enchant_price(static_cast<float>(level));
  if (GameData::coin() < price) return;
  txtEnchatPro->object().setActive(false);
  playClick();

  ItemPtr it = enchantEquip[0];
  enchantEquip[1] = it;
  equip[1]->showItem(it);
  resultButton_->interactable = false;

  GameData::spendGold(price);
  GameData::set_enchant(GameData::enchant() + 1);
  // A copy by value, because enchant() changes the item in place and showChange needs the old
  // state to compare with. Both slots point to the same item, so the result slot holds the
  // enchanted one.
  const EquipItem before = *it;
  it->enchant(level);
  GameData::saveHeld(*it);
  showChange("result.enchant", before, *it);

  // Emptied before Sort, which draws the input slot from this pointer.
  enchantEquip[0] = nullptr;
  Sort();
  raiseCoinUpdate();
  txtCostECoin->setText("0");
  GameData::flush();
}

void EnChantPanel::EnchantUpdateClick() {
  const int32_t level = GameData::level_enchant();
  const int32_t price = GameData::price_enchant();
  // At level 9 the last upgrade can still be bought (9 > 9 is false); at level 10 the click does
  // nothing.
  if (GameData::coin() < price || level > kTopLevel - 1) return;
  playClick();
  GameData::buyEnchantLevel();
  raiseCoinUpdate();
  GameData::flush();
  showLevel();
}

// Resetting the timer gives a repeated tap the full kProSeconds again.
void EnChantPanel::ProActClick() {
  t = 0;
  txtEnchatPro->object().setActive(true);
}

}  // namespace bv
