/*
 * Runs the two-slot synthesis: the item in slot 1 is changed in place and the one in slot 2 is
 * used up. Sort redraws the slots and, with both filled, makes the preview and the price; onFrame
 * then keeps the price and the button in step with the gold. A click on the button goes straight
 * to mix(), or first through a question when slot 2 holds something worn or protected. The two
 * entries of mixList are the shared state that the price, the preview and the synthesis read.
 */
#include "screens/town/synthetic_panel.h"

#include <algorithm>
#include <string>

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

void SyntheticPanel::onCreate() {
  bindCommon();
  const eng::Object& s = object();
  btnSynthetic = bindElement<eng::Button>(s, "btnSynthetic");
  txtCostCoin = bindElement<eng::Text>(s, "txtCostCoin");
  syntheticList = {bindElement<ltemBorder>(s, "syntheticBorder0"),
                   bindElement<ltemBorder>(s, "syntheticBorder1")};
  btnCanGet = bindElement<eng::Button>(s, "btnCanGet");
  syntheticBoard = bindElement<eng::Image>(s, "syntheticBoard");
  confirmMix = bindObject(s, "confirmMix");
  txtMixAsk = bindElement<eng::Text>(s, "txtMixAsk");
  btnMixConfirm = bindElement<eng::Button>(s, "btnMixConfirm");
  btnMixCancel = bindElement<eng::Button>(s, "btnMixCancel");
  btnMixConfirm->addClick([this] { ConfirmMixClick(); });
  btnMixCancel->addClick([this] { CancelMixClick(); });
  confirmMix->setActive(false);
  btnSynthetic->addClick([this] { SyntheticClick(); });
  btnCanGet->addClick([this] { CanGetClick(); });
  txtNoMix->object().setActive(false);
}

// Each opening starts from empty slots, so nothing chosen at an earlier visit, nor an unanswered
// question, is carried over.
void SyntheticPanel::onShow() {
  index = 0;
  sortBag();
  raiseCoinUpdate();

  tempItem.clear();
  mixList = {};
  enterBorder = nullptr;
  isCanMix = false;
  isEnter = false;
  txtNoMix->object().setActive(false);
  confirmMix->setActive(false);

  focus_.clear();
  showGuideOnce("SYNTHETIC", true);
  fillGrid();

  txtCostCoin->setText("0");
  setGrey(btnSynthetic, true);
  for (ltemBorder* slot : syntheticList) slot->item = nullptr;
  hidePreview();
  BagAdd();
}

bool SyntheticPanel::bothFilled() const {
  return mixList[0] && mixList[1];
}

int64_t SyntheticPanel::cost() const {
  if (!bothFilled()) return 0;
  // The first price is widened before the addition, so the sum is made in 64 bits. Prices of 300
  // and 450 give 750.
  return static_cast<int64_t>(mixList[0]->mix_price()) + mixList[1]->mix_price();
}

void SyntheticPanel::showCost() {
  const int64_t c = cost();
  txtCostCoin->setText(std::to_string(c));
  // Gold equal to the cost is enough.
  isCanMix = GameData::coin() >= c;
  setGrey(btnSynthetic, !isCanMix);
}

// The preview item and its button go together: onFrame tests canGetItem to know whether there is
// anything left to hide.
void SyntheticPanel::hidePreview() {
  canGetItem = nullptr;
  btnCanGet->object().setActive(false);
}

void SyntheticPanel::Sort() {
  drawGrid();
  for (size_t i = 0; i < syntheticList.size(); ++i) drawSlot(syntheticList[i], mixList[i]);
  // The look of an unfilled bench is set first and replaced below only when both slots hold an
  // item, so taking one out needs no separate clean-up of price and button.
  syntheticBoard->setSprite(kEmptyFrame);
  txtCostCoin->setText("0");
  setGrey(btnSynthetic, true);

  isCanMix = false;
  if (bothFilled()) {
    const EquipItem& a = *mixList[0];
    GameManager* gm = GameManager::instance;
    // A material in slot 1 has no preview: the synthesis only raises its level.
    canGetItem = gm ? gm->mixture(a, *mixList[1]) : nullptr;
    if (canGetItem) {
      // The preview wears the picture, place, name and description of slot 1's item, as that is
      // the item that lives on.
      canGetItem->image = a.image;
      canGetItem->pos = a.pos;
      canGetItem->name = a.name;
      canGetItem->desc = a.desc;
      if (auto* pic = btnCanGet->object().get<eng::Image>()) pic->setSprite(a.image);
    }
    btnCanGet->object().setActive(canGetItem != nullptr);
    syntheticBoard->setSprite(syntheticList[0]->imgEquipment->sprite());
    showCost();
  } else if (canGetItem) {
    hidePreview();
  }
}

void SyntheticPanel::onFrame() {
  // The question answers the back key itself: it is taken back, the screen stays.
  if (confirmMix->activeSelf()) {
    if (UIManager::backKeyPressed(*this)) CancelMixClick();
    // Leaving here keeps the grid's input and the price still while the question is up.
    return;
  }
  if (!frameInput()) return;
  if (bothFilled() && !mixList[0]->name.empty() && !mixList[1]->name.empty()) {
    showCost();
  } else if (canGetItem) {
    hidePreview();
  }
}

// Either ends in mix() or leaves the question open; in that case nothing is paid or changed until
// ConfirmMixClick.
void SyntheticPanel::SyntheticClick() {
  // The gold is checked again: isCanMix is only as fresh as the last frame.
  if (!isCanMix || !bothFilled() || GameData::coin() < cost()) return;
  if (asksFirst()) {
    playClick();
    const EquipItem& gone = *mixList[1];
    const std::string name =
        ShownText::translated(engine()) ? ShownText::of(engine()).itemName(gone.name) : gone.name;
    txtMixAsk->setText(eng::Localization::format(
        engine().localization().text(gone.isEquip ? "synthetic.confirmWorn"
                                                  : "synthetic.confirmLocked"),
        {{"name", name}}));
    confirmMix->setActive(true);
    return;
  }
  mix();
}

// Only slot 2 matters, because slot 1's item survives the synthesis.
bool SyntheticPanel::asksFirst() const {
  const ItemPtr& gone = mixList[1];
  return gone && (gone->isEquip || gone->is_precious);
}

void SyntheticPanel::ConfirmMixClick() {
  // The question closes before the checks, so it goes away even when the synthesis is refused.
  confirmMix->setActive(false);
  // Everything is checked again: the gold or the slots may have changed under the question.
  if (!bothFilled() || GameData::coin() < cost()) return;
  mix();
}

void SyntheticPanel::CancelMixClick() {
  playClick();
  confirmMix->setActive(false);
}

// Callers must have checked that both slots are filled and the gold suffices; nothing is tested
// here.
void SyntheticPanel::mix() {
  hidePreview();
  playClick();

  // Held in locals because mixList is emptied below while both items are still needed.
  ItemPtr a = mixList[0];
  ItemPtr b = mixList[1];
  GameData::spendGold(a->mix_price());
  GameData::spendGold(b->mix_price());
  GameData::set_synthetic(GameData::synthetic() + 1);
  raiseCoinUpdate();

  // A copy, not another pointer: mixture() changes the item itself, and showChange needs the old
  // values to set against the new.
  const EquipItem before = *a;
  a->mixture(*b);
  GameData::saveHeld(*a);
  showChange("result.synthetic", before, *a);
  destroyItem(b);

  // The slots are emptied before the grid is updated. The survivor goes back and takes the focus,
  // while the consumed item leaves the grid's list too.
  mixList = {};
  returnToGrid(tempItem, a);
  takeFromGrid(tempItem, b);
  focusOn(a);
  // The flush comes last, so it covers the payment, the changed item and the removal alike.
  GameData::flush();
}

void SyntheticPanel::destroyItem(const ItemPtr& it) {
  GameData* d = GameData::instance;
  if (!d) return;
  // The worn items are searched first; an item not among them is treated as lying in the bag.
  auto worn = std::find(d->equips.begin(), d->equips.end(), it);
  if (worn != d->equips.end()) {
    d->takeOff(it);
  } else {
    // Closes the gap in the bag keys and saves the new count.
    d->removeFromBag(it);
  }
}

void SyntheticPanel::CanGetClick() {
  if (!canGetItem) return;
  UIManager* ui = UIManager::instance;
  eng::Object* card =
      engine().resources().instantiate("Prefab/ItemDes", ui ? &ui->object() : nullptr);
  auto* des = card->get<ItemDes>();
  if (!des) return;
  des->Init(canGetItem, false);
  // The preview is set against slot 1's item as it is now, before the synthesis.
  if (mixList[0]) des->compareWith(*mixList[0], "itemdes.vsSynthetic");
  // The shown item is only a preview that the hero does not own yet, so it can be neither sold nor
  // put on from this card.
  des->btnSold->object().setActive(false);
  des->btnEquip->object().setActive(false);
}

}  // namespace bv
