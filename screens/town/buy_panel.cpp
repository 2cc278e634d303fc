#include "screens/town/buy_panel.h"

#include <algorithm>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "engine/engine.h"
#include "equipment/equip_item.h"
#include "platform/shown_text.h"
#include "screens/run/bag_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/free_coin_panel.h"
#include "screens/run/full_bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_grid.h"
#include "screens/run/paging.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {

// The free item comes back once more than this many whole minutes have passed.
constexpr int64_t kFreeWaitMinutes = 15;

bool shown(const eng::Object* o) {
  return o && o->visible();
}

// The note of an item just received: its name in the player's language and its stars.
void announceItem(eng::Engine& engine, const char* key, const EquipItem& item) {
  const std::string name =
      ShownText::translated(engine) ? ShownText::of(engine).itemName(item.name) : item.name;
  UIManager::showRewardLabel(engine, key,
                             {{"name", name}, {"stars", ltemBorder::stars(item.rank)}});
}

// Seconds since the last free item; an unreadable stamp counts as no stamp, so a damaged save
// cannot lock the offer for good (taking the item writes a fresh stamp).
std::optional<int64_t> freeEquipElapsed() {
  try {
    return GameData::secondsSinceStamp(Const::FREEEQUIPT);
  } catch (const SaveError&) {
    return std::nullopt;
  }
}

bool freeEquipReady() {
  const std::optional<int64_t> elapsed = freeEquipElapsed();
  return !elapsed || *elapsed / 60 > kFreeWaitMinutes;
}

}  // namespace

void BuyPanel::onCreate() {
  const eng::Object& s = object();
  btnBuy25 = bindElement<eng::Button>(s, "btnBuy25");
  btnBuy100 = bindElement<eng::Button>(s, "btnBuy100");
  btnBuy500 = bindElement<eng::Button>(s, "btnBuy500");
  btnAdvEquip = bindElement<eng::Button>(s, "btnAdvEquip");
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnAddCoin = bindElement<eng::Button>(s, "btnAddCoin");
  btnGuide = bindElement<eng::Button>(s, "btnGuide");
  btnUp = bindElement<eng::Button>(s, "btnUp");
  btnDown = bindElement<eng::Button>(s, "btnDown");
  txtCoin = bindElement<eng::Text>(s, "txtCoin");
  txtDownTime = bindElement<eng::Text>(s, "txtDownTime");
  freeEquip = bindObject(s, "freeEquip");
  buyGuide = bindObject(s, "buyGuide");
  pagePar = bindObject(s, "pagePar");
  txtNoMix = bindElement<eng::Text>(s, "txtNoMix");
  if (UIManager* ui = UIManager::instance)
    if (ui->equipmentPanel) initial = ui->equipmentPanel->findDeep("initial");
  // The scene holds the first page; cells it already has count as the grid's first cells.
  adoptLayoutPages(pagePar, page, items, haveCount);
  txtNoMix->object().setActive(false);

  btnBuy25->addClick([this] { Buy25Click(); });
  btnBuy100->addClick([this] { Buy100Click(); });
  btnBuy500->addClick([this] { Buy500Click(); });
  btnAdvEquip->addClick([this] { AdvEquipClick(); });
  btnClose->addClick([this] { CloseClick(); });
  btnAddCoin->addClick([this] { AddCoinClick(); });
  btnGuide->addClick([this] { GuideClick(); });
  btnUp->addClick([this] { UpClick(); });
  btnDown->addClick([this] { DownClick(); });
  if (GameManager* gm = GameManager::instance) {
    gm->bagAdd += [this] { BagAdd(); };
    gm->Sort += [this] { Sort(); };
    gm->coinUpdate += [this] { CoinUpdate(); };
  }
}

void BuyPanel::onShow() {
  if (GameData* d = GameData::instance) GameManager::ItemSort(d->items);
  index = 0;
  focus_.clear();
  CoinUpdate();
  freeEquip->setActive(false);
  BagAdd();
  if (GameData::tipShown("BUY")) {
    buyGuide->setActive(false);
  } else {
    showGuide();
    GameData::markTipShown("BUY");
  }
  updateDownTime();
}

void BuyPanel::onFrame() {
  updateDownTime();
  if (focus_.item()) focus_.apply(items, engine().realTime());
  eng::Engine& e = engine();
  // The tip closes on a press that started after it was shown, never on the tap that opened it.
  if (buyGuide->activeSelf() && e.pointerPressedSince(guideShownAt_)) buyGuide->setActive(false);
  UIManager* ui = UIManager::instance;
  const bool otherOnTop =
      ui && (shown(ui->fullBagPanel) || shown(ui->freeCoinPanel) || shown(freeEquip));
  if (otherOnTop || !UIManager::backKeyPressed(*this)) return;
  if (buyGuide->activeSelf())
    buyGuide->setActive(false);
  else
    CloseClick();
}

std::string BuyPanel::downTimeText(std::optional<int64_t> elapsed) {
  if (!elapsed || *elapsed / 60 > kFreeWaitMinutes) return "00:00";
  // Counted from what is left of the wait, with seconds 1 to 60: the moment the item is taken
  // reads 15:60, and 14 minutes 5 seconds later 1:55. A clock set back makes the wait longer,
  // and the text then says how much longer instead of running past 60 seconds.
  const int64_t left = (kFreeWaitMinutes + 1) * 60 - *elapsed - 1;
  return std::to_string(left / 60) + ":" + std::to_string(left % 60 + 1);
}

void BuyPanel::updateDownTime() {
  txtDownTime->setText(downTimeText(freeEquipElapsed()));
}

void BuyPanel::Buy25Click() {
  buy(kTier25);
}

void BuyPanel::Buy100Click() {
  buy(kTier100);
}

void BuyPanel::Buy500Click() {
  buy(kTier500);
}

void BuyPanel::buy(const Tier& tier) {
  playClick();
  GameData* d = GameData::instance;
  if (!d) return;
  const auto held = static_cast<int64_t>(d->items.size() + d->equips.size());
  if (held >= GameData::bagCount()) {
    if (UIManager* ui = UIManager::instance)
      if (ui->fullBag) ui->fullBag->OpenAdd5();
    return;
  }
  const int64_t coin = GameData::coin();
  if (coin < tier.price) {
    FreeCoinPanel::Open(true);
    return;
  }
  // Drawn before anything is written, so a failed draw takes no gold.
  ItemPtr item = EquipItem::get_rand(1, tier.level, 0, 0, true);
  GameData::spendGold(tier.price);
  GameData::set_getItem(GameData::getItem() + 1);
  d->addToBag(item);
  d->add_dict_item(item);
  if (GameManager* gm = GameManager::instance) {
    gm->Sort();
    gm->coinUpdate();
  }
  GameData::flush();
  // Gold went and an item came: the player sees and hears which one.
  if (AudioManager::instance) AudioManager::instance->PlayAud("getItem");
  announceItem(engine(), "reward.bought", *item);
  // The grid shows the page with the new item and rings it.
  focus_.set(item, engine().realTime());
  const int p = focus_.pageOf(items, kCellsPerPage);
  if (p >= 0) index = p;
  Sort();
}

void BuyPanel::AdvEquipClick() {
  if (!freeEquipReady()) return;
  playClick();
  freeEquip->setActive(true);
}

void BuyPanel::addCell() {
  items.push_back(appendGridCell(engine().resources(), pagePar, "Prefab/pageBuy",
                                 {kCellsPerPage, kColumns, kCellPitch}, page, haveCount));
}

void BuyPanel::removeLastCell() {
  ltemBorder* cell = items.back();
  items.pop_back();
  cell->object().destroy();
  --haveCount;
  // The first page belongs to the layout and stays.
  if (haveCount == 0 && page.size() > 1) {
    page.back()->destroy();
    page.pop_back();
    haveCount = kCellsPerPage;
  }
}

void BuyPanel::BagAdd() {
  GameData* d = GameData::instance;
  if (!d) return;
  // The places beyond the worn items; never fewer cells than bag items, since gifts can fill
  // the bag past them and an item the grid has no cell for would not show.
  const auto held = static_cast<int64_t>(d->items.size());
  const int64_t n =
      std::max(held, int64_t{GameData::bagCount()} - static_cast<int64_t>(d->equips.size()));
  while (static_cast<int64_t>(items.size()) < n) addCell();
  while (static_cast<int64_t>(items.size()) > n) removeLastCell();
  // A page that went away while shown hands over to the new last page.
  index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(page.size()) - 1);
  Sort();
}

void BuyPanel::Sort() {
  GameData* d = GameData::instance;
  if (!d) return;
  const std::vector<ItemPtr>& bag = d->items;
  for (size_t p = 0; p < page.size(); ++p) page[p]->setActive(static_cast<int32_t>(p) == index);
  for (size_t i = 0; i < items.size(); ++i) {
    ltemBorder* cell = items[i];
    cell->imgEquipment->object().setActive(true);
    if (i < bag.size()) {
      cell->showItem(bag[i]);
      BagPanel::StarJudgment(*cell, *cell->imgEquipment);
    } else {
      cell->showEmpty();
    }
  }
  focus_.apply(items, engine().realTime());
}

void BuyPanel::CoinUpdate() {
  txtCoin->setText(std::to_string(GameData::coin()));
}

void BuyPanel::CloseClick() {
  playClick();
  object().setActive(false);
  if (initial) initial->setActive(true);
}

void BuyPanel::AddCoinClick() {
  playClick();
  FreeCoinPanel::Open(false);
}

void BuyPanel::GuideClick() {
  showGuide();
}

void BuyPanel::showGuide() {
  buyGuide->setActive(true);
  guideShownAt_ = engine().pointerPressCount();
}

void BuyPanel::UpClick() {
  if (!turnPage(index, page.size(), -1)) return;
  playClick();
  Sort();
}

void BuyPanel::DownClick() {
  if (!turnPage(index, page.size(), +1)) return;
  playClick();
  Sort();
}

void FreeEquipPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnAdv = bindElement<eng::Button>(s, "btnAdv");
  btnClose->addClick([this] { CloseClick(); });
  btnAdv->addClick([this] { AdvClick(); });
  eng::ObjectRef self(&object());
  if (GameManager* gm = GameManager::instance)
    gm->advCallBack.add([this, self](const std::string& a) {
      if (self) CallBack(a);
    });
}

void FreeEquipPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void FreeEquipPanel::AdvClick() {
  run_end::requestVideo();
}

void FreeEquipPanel::CloseClick() {
  playClick();
  object().setActive(false);
}

void FreeEquipPanel::CallBack(const std::string&) {
  if (!object().visible()) return;
  if (!GameData::videoWatchedLongEnough()) return;
  GameData* d = GameData::instance;
  if (!d) return;
  ItemPtr item = EquipItem::get_rand(1, 3, 0, 0, false);
  GameManager* gm = GameManager::instance;
  if (static_cast<int64_t>(d->items.size()) >= GameData::bagCount()) {
    GameData::set_bagCount(GameData::bagCount() + 1);
    // Every grid of the bag follows the new place, the shop's among them.
    if (gm) gm->bagAdd();
  }
  GameData::saveTimeStamp(Const::FREEEQUIPT);
  d->addToBag(item);
  d->add_dict_item(item);
  if (gm) gm->Sort();
  object().setActive(false);
  announceItem(engine(), "reward.item", *item);
  GameData::flush();
}

}  // namespace bv
