/*
 * Keeps a paged grid of item cells in step with a list of items, and runs the buttons, notes and
 * back key around it. The list is tempItem, the cells are items, and index picks the page that
 * drawGrid leaves active. bindCommon has to run before the rest, since the other methods use the
 * elements it binds without testing them. Paging, growth of the bag and focusing an item end in
 * Sort, which each screen supplies. frameInput handles one frame's input and tells its caller
 * whether the screen is still open.
 */
#include "screens/town/workshop_grid.h"

#include <algorithm>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/free_coin_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_grid.h"
#include "screens/run/paging.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/workshop_result.h"

namespace bv {

// An empty pointer or an item already listed changes nothing, so returning an item twice cannot
// give it two cells.
void returnToGrid(std::vector<ItemPtr>& tempItem, const ItemPtr& it) {
  if (it && std::find(tempItem.begin(), tempItem.end(), it) == tempItem.end())
    tempItem.push_back(it);
}

// An item that is not listed leaves the list alone. `it` must not refer to an element of tempItem
// itself, because remove shifts the elements while it still compares against `it`.
void takeFromGrid(std::vector<ItemPtr>& tempItem, const ItemPtr& it) {
  tempItem.erase(std::remove(tempItem.begin(), tempItem.end(), it), tempItem.end());
}

// The result is a list of its own: taking entries out of it does not touch equips or items.
// Without game data it is empty.
std::vector<ItemPtr> heroItems() {
  std::vector<ItemPtr> all;
  GameData* d = GameData::instance;
  if (!d) return all;
  all = d->equips;
  all.insert(all.end(), d->items.begin(), d->items.end());
  return all;
}

void drawSlot(ltemBorder* cell, const ItemPtr& it) {
  if (!cell) return;
  if (it) {
    cell->showItem(it);
    cell->showWorn(true);
  } else {
    cell->showEmpty();
  }
}

// ---- WorkshopPanel

void WorkshopPanel::bindCommon() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnAddCoin = bindElement<eng::Button>(s, "btnAddCoin");
  btnGuide = bindElement<eng::Button>(s, "btnGuide");
  btnUp = bindElement<eng::Button>(s, "btnUp");
  btnDown = bindElement<eng::Button>(s, "btnDown");
  txtCoin = bindElement<eng::Text>(s, "txtCoin");
  txtNoMix = bindElement<eng::Text>(s, "txtNoMix");
  txtChange = bindElement<eng::Text>(s, "txtChange");
  buyGuide = bindObject(s, "buyGuide");
  pagePar = bindObject(s, "pagePar");
  if (UIManager* ui = UIManager::instance; ui && ui->equipmentPanel)
    initial = ui->equipmentPanel->find("initial");
  // The layout holds the first page, without cells.
  adoptLayoutPages(pagePar, page, items, haveCount);

  btnClose->addClick([this] { CloseClick(); });
  btnAddCoin->addClick([this] { AddCoinClick(); });
  btnGuide->addClick([this] { GuideClick(); });
  btnUp->addClick([this] { UpClick(); });
  btnDown->addClick([this] { DownClick(); });
  if (GameManager* gm = GameManager::instance) {
    // The handlers sit in the game manager's events, so each one tests this reference before it
    // touches the panel.
    eng::ObjectRef self(&object());
    gm->bagAdd += [this, self] {
      if (self) BagAdd();
    };
    gm->Sort += [this, self] {
      if (self) Sort();
    };
    gm->coinUpdate += [this, self] {
      if (self) CoinUpdate();
    };
  }
}

void WorkshopPanel::sortBag() {
  if (GameData* d = GameData::instance) GameManager::ItemSort(d->items);
}

// Replaces the whole list, so an item lying in a slot is listed again until takeFromGrid removes
// it.
void WorkshopPanel::fillGrid() {
  tempItem = heroItems();
}

void WorkshopPanel::showGuideOnce(const std::string& flag, bool flushNow) {
  if (GameData::tipShown(flag)) {
    buyGuide->setActive(false);
    return;
  }
  showGuide();
  GameData::markTipShown(flag, flushNow);
}

void WorkshopPanel::BagAdd() {
  eng::Resources& res = engine().resources();
  // Cells are only added, one by one; a bag count at or below the present number adds none, and
  // the redraw still follows.
  while (static_cast<int>(items.size()) < GameData::bagCount())
    items.push_back(appendGridCell(res, pagePar, "Prefab/PageS",
                                   {kCellsPerPage, kColumns, kCellPitch}, page, haveCount,
                                   /*pageFillsParent=*/true));
  Sort();
}

void WorkshopPanel::drawGrid() {
  // Cell i shows entry i, so the list is sorted before the cells are filled. Entries beyond the
  // last cell are not drawn.
  GameManager::ItemSort(tempItem);
  for (size_t p = 0; p < page.size(); ++p) page[p]->setActive(static_cast<int>(p) == index);
  for (size_t i = 0; i < items.size(); ++i) {
    ltemBorder* cell = items[i];
    if (i < tempItem.size()) {
      cell->showItem(tempItem[i]);
      cell->showWorn(true);
    } else {
      cell->showEmpty();
    }
  }
  focus_.apply(items, engine().realTime());
}

void WorkshopPanel::focusOn(const ItemPtr& it) {
  focus_.set(it, engine().realTime());
  GameManager::ItemSort(tempItem);
  auto at = std::find(tempItem.begin(), tempItem.end(), it);
  if (at != tempItem.end()) {
    // The list was just sorted as drawGrid sorts it, so the place found here is the cell's place.
    // With 30 cells a page, place 64 gives page 2, the third one; a page that does not exist
    // leaves index unchanged.
    const int p = static_cast<int>(at - tempItem.begin()) / kCellsPerPage;
    if (p < static_cast<int>(page.size())) index = p;
  }
  Sort();
}

bool WorkshopPanel::frameInput() {
  if (focus_.item()) focus_.apply(items, engine().realTime());
  // The tip closes on a press that started after it was shown, never on the tap that opened it.
  if (buyGuide->activeSelf() && engine().pointerPressedSince(guideShownAt_))
    buyGuide->setActive(false);
  if (engine().pointerPressedThisFrame()) {
    if (txtNoMix->object().activeSelf()) txtNoMix->object().setActive(false);
  }
  if (engine().pointerPressedSince(changeShownAt_)) txtChange->object().setActive(false);
  if (txtChange->object().activeSelf()) {
    changeShown_ += engine().deltaTime();
    if (changeShown_ >= kChangeSeconds) txtChange->object().setActive(false);
  }
  UIManager* ui = UIManager::instance;
  // While the free coin panel is visible, the back key does nothing here.
  const bool freeCoinShown = ui && ui->freeCoinPanel && ui->freeCoinPanel->visible();
  if (!freeCoinShown && UIManager::backKeyPressed(*this)) {
    // The back key closes one thing at a time: an open guide first, the screen itself at the next
    // press.
    if (buyGuide->activeSelf()) {
      buyGuide->setActive(false);
    } else {
      CloseClick();
      return false;
    }
  }
  return true;
}

void WorkshopPanel::CoinUpdate() {
  txtCoin->setText(std::to_string(GameData::coin()));
}

// bindCommon joined CoinUpdate to this event, so raising it also refreshes this panel's own gold
// line.
void WorkshopPanel::raiseCoinUpdate() {
  if (GameManager* gm = GameManager::instance)
    gm->coinUpdate.raiseGuarded(engine(), &object(), "coinUpdate");
  else
    CoinUpdate();
}

void WorkshopPanel::showChange(const std::string& titleKey, const EquipItem& before,
                               const EquipItem& after) {
  txtChange->setText(workshopResultText(engine().localization(), titleKey, before, after));
  txtChange->object().setActive(true);
  // Time and press count restart together; otherwise a second note would inherit the first one's
  // elapsed seconds or be hidden by an earlier tap.
  changeShown_ = 0.0f;
  changeShownAt_ = engine().pointerPressCount();
}

void WorkshopPanel::CloseClick() {
  playClick();
  isEnter = false;
  txtChange->object().setActive(false);
  object().setActive(false);
  if (initial) initial->setActive(true);
}

void WorkshopPanel::AddCoinClick() {
  playClick();
  FreeCoinPanel::Open(false);
}

void WorkshopPanel::GuideClick() {
  showGuide();
}

void WorkshopPanel::showGuide() {
  buyGuide->setActive(true);
  guideShownAt_ = engine().pointerPressCount();
}

void WorkshopPanel::UpClick() {
  // When turnPage returns false, neither the sound nor the redraw follows.
  if (!turnPage(index, page.size(), -1)) return;
  playClick();
  Sort();
}

void WorkshopPanel::DownClick() {
  if (!turnPage(index, page.size(), +1)) return;
  playClick();
  Sort();
}

// Grey is kept only as the material of the button's image, and isGrey reads it back from there. A
// button without an image never counts as grey.
void WorkshopPanel::setGrey(eng::Button* b, bool grey) {
  if (!b) return;
  if (auto* img = b->object().get<eng::Image>()) img->setMaterial(grey ? eng::kGrayMaterial : "");
}

bool WorkshopPanel::isGrey(const eng::Button* b) {
  const eng::Image* img = b ? b->object().get<eng::Image>() : nullptr;
  return img && img->material() == eng::kGrayMaterial;
}

}  // namespace bv
