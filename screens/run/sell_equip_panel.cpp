/*
 * Sells bag items in bulk by rank. Showing the screen loads the stored check marks and sorts the
 * unprotected items into five lists, one per rank, each with its total price. The sell button asks
 * first, and confirming starts a sale that runs in three steps with a frame's wait between them,
 * tracked by saleStep_. Hiding the screen midway runs the remaining steps at once, so the flush,
 * the refreshed totals and the closing note still happen.
 */
#include "screens/run/sell_equip_panel.h"

#include <algorithm>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/bag_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

void SellEquipPanel::onCreate() {
  // A missing element makes the binding throw, so the other methods use these pointers without
  // null checks.
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnSell = bindElement<eng::Button>(s, "btnSell");
  for (int i = 0; i < 5; ++i) {
    // The suffix is the rank less one: btnSelect0 and imgSelect0 stand for rank 1, as do index 0
    // of isSelect and getCoin.
    btnSelect.push_back(bindElement<eng::Button>(s, "btnSelect" + std::to_string(i)));
    imgSelect.push_back(bindElement<eng::Image>(s, "imgSelect" + std::to_string(i)));
    btnSelect.back()->addClick([this, i] { SelectClick(i); });
  }
  confirm = bindObject(s, "confirm");
  txtAsk = bindElement<eng::LocalizedText>(s, "txtAsk");
  btnConfirm = bindElement<eng::Button>(s, "btnConfirm");
  btnCancel = bindElement<eng::Button>(s, "btnCancel");
  btnSell->addClick([this] { AskSellClick(); });
  btnConfirm->addClick([this] { ConfirmSellClick(); });
  btnCancel->addClick([this] { CancelSellClick(); });
  btnClose->addClick([this] { CloseClick(); });
}

void SellEquipPanel::onShow() {
  for (int i = 0; i < 5; ++i) {
    isSelect[static_cast<size_t>(i)] = GameData::sellFilterOn(i);
    imgSelect[static_cast<size_t>(i)]->object().setActive(isSelect[static_cast<size_t>(i)]);
  }
  confirm->setActive(false);
  rebuildLists();
}

void SellEquipPanel::onHide() {
  completeSale();
}

void SellEquipPanel::onFrame() {
  if (!UIManager::backKeyPressed(*this)) return;
  // The back key first takes back the question, then closes the screen.
  if (confirm->activeSelf())
    CancelSellClick();
  else
    CloseClick();
}

// The cast selects the non-const overload, so the switch over ranks exists only once; without it
// this method would call itself without end.
const std::vector<ItemPtr>& SellEquipPanel::levelList(int i) const {
  return const_cast<SellEquipPanel*>(this)->levelList(i);
}

int32_t SellEquipPanel::chosenCount() const {
  size_t n = 0;
  for (int i = 0; i < 5; ++i)
    if (isSelect[static_cast<size_t>(i)]) n += levelList(i).size();
  return static_cast<int32_t>(n);
}

// Adds up the totals made by the last rebuildLists, so the figure is only as fresh as that
// rebuild.
int64_t SellEquipPanel::chosenGold() const {
  int64_t g = 0;
  for (size_t i = 0; i < 5; ++i)
    if (isSelect[i]) g += getCoin[i];
  return g;
}

void SellEquipPanel::AskSellClick() {
  if (selling()) return;
  playClick();
  const int32_t count = chosenCount();
  txtAsk->setToken("count", std::to_string(count));
  txtAsk->setToken("gold", std::to_string(chosenGold()));
  // With nothing to sell the text changes and the confirm button is hidden, which leaves
  // cancelling as the only answer.
  txtAsk->setKey(count > 0 ? "sell.confirmAsk" : "sell.confirmNone");
  btnConfirm->object().setActive(count > 0);
  confirm->setActive(true);
}

void SellEquipPanel::ConfirmSellClick() {
  // No click sound here, because SellClick plays it.
  confirm->setActive(false);
  SellClick();
}

void SellEquipPanel::CancelSellClick() {
  playClick();
  confirm->setActive(false);
}

std::vector<ItemPtr>& SellEquipPanel::levelList(int i) {
  switch (i) {
    case 0:
      return level1;
    case 1:
      return level2;
    case 2:
      return level3;
    case 3:
      return level4;
    default:
      return level5;
  }
}

void SellEquipPanel::rebuildLists() {
  getCoin.fill(0);
  for (int i = 0; i < 5; ++i) levelList(i).clear();
  GameData* d = GameData::instance;
  if (!d) return;
  for (const ItemPtr& it : d->items) {
    // Ranks 1 to 5 map to indexes 0 to 4. Any other rank must be skipped, since it would index
    // outside getCoin.
    if (it->is_precious || it->rank < 1 || it->rank > 5) continue;
    levelList(it->rank - 1).push_back(it);
    getCoin[static_cast<size_t>(it->rank - 1)] += it->sell_price();
  }
}

void SellEquipPanel::SelectClick(int i) {
  playClick();
  auto k = static_cast<size_t>(i);
  isSelect[k] = !isSelect[k];
  imgSelect[k]->object().setActive(isSelect[k]);
  // The mark is stored at once and read back by onShow. The lists cover all five ranks whether
  // marked or not, so a tap needs no rebuild.
  GameData::setSellFilter(i, isSelect[k]);
}

void SellEquipPanel::SellClick() {
  if (selling()) return;  // one sale at a time: a second one would pay the same lists again
  playClick();
  startRoutine(sale());
}

eng::Task SellEquipPanel::sale() {
  saleStep_ = 1;
  removeSelected();
  // The step moves on before each wait, so that completeSale knows what is left: hidden during the
  // first wait it finds 2, renumbers and finishes; during the second it finds 3 and only finishes.
  // The items are already out and paid for in both cases.
  saleStep_ = 2;
  co_await eng::nextFrame();
  renumberBag();
  saleStep_ = 3;
  co_await eng::nextFrame();
  finishSale();
  saleStep_ = 0;
}

void SellEquipPanel::removeSelected() {
  GameData* d = GameData::instance;
  soldCount_ = 0;
  soldGold_ = 0;
  if (!d) return;
  for (int i = 0; i < 5; ++i) {
    if (!isSelect[static_cast<size_t>(i)]) continue;
    // Only what is really taken out is paid for.
    int64_t paid = 0;
    for (const ItemPtr& it : levelList(i)) {
      // The lists date from the last rebuild, so an item may have left the bag since; it is then
      // neither paid for nor counted. The search starts afresh for each item because every erase
      // shifts the positions behind it.
      auto at = std::find(d->items.begin(), d->items.end(), it);
      if (at == d->items.end()) continue;
      d->items.erase(at);
      paid = GameData::goldSum(paid, it->sell_price());
      ++soldCount_;
    }
    soldGold_ = GameData::goldSum(soldGold_, paid);
    GameData::earnGold(paid);
  }
  // The bag is saved in the same step as the gold, so no flush in between (a check-mark tap,
  // say) can put the gold on disk while the sold items are still stored in the bag.
  renumberBag();
}

void SellEquipPanel::renumberBag() {
  if (GameData* d = GameData::instance) d->renumberBag();
}

void SellEquipPanel::finishSale() {
  GameData::flush();
  if (GameManager::instance) GameManager::instance->coinUpdate();
  if (UIManager::instance && UIManager::instance->bag) UIManager::instance->bag->Sort();
  // The sold items are out of the bag by now, so rebuilding drops them from the lists and their
  // gold from getCoin before another sale can start.
  rebuildLists();
  // The gold line alone changing is easy to miss: the sale says what it sold and paid.
  if (soldCount_ > 0) {
    if (AudioManager::instance) AudioManager::instance->PlayAud("getCoin");
    UIManager::showRewardLabel(
        engine(), "reward.soldMany",
        {{"n", std::to_string(soldCount_)}, {"gold", std::to_string(soldGold_)}});
  }
  soldCount_ = 0;
  soldGold_ = 0;
}

void SellEquipPanel::completeSale() {
  // Step 0 means that no sale is under way, so hiding an idle screen does no flush and shows no
  // note.
  if (saleStep_ == 0) return;
  if (saleStep_ <= 2) renumberBag();
  finishSale();
  saleStep_ = 0;
}

void SellEquipPanel::CloseClick() {
  playClick();
  object().setActive(false);
  if (GameManager::instance) GameManager::instance->Sort();
}

}  // namespace bv
