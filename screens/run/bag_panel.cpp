/*
 * Draws the bag and the worn slots, and carries out wearing, taking off, selling and the undo of a
 * sale. GameData's lists hold the truth; Sort redraws the cells from them, and it also runs
 * whenever GameManager's Sort event is raised, which is how sales and undos reach the screen. The
 * static moves work on GameData without a panel, so they can be called from elsewhere.
 * sellWithUndo wraps a sale with the data needed to reverse it, and onFrame keeps that offer, the
 * focus ring and the prompt up to date.
 */
#include "screens/run/bag_panel.h"

#include <algorithm>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/item_border.h"
#include "screens/run/item_grid.h"
#include "screens/run/paging.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {

constexpr const char* kTwoHandRefusal = "装备盾牌时，无法装备双手武器。";
constexpr const char* kShieldRefusal = "装备双手武器时，无法装备盾牌。";
constexpr const char* kMaterialRefusal = "材料不能装备。";

}  // namespace

void BagPanel::onCreate() {
  const eng::Object& s = object();
  isEnter = false;
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnProtect = bindElement<eng::Button>(s, "btnProtect");
  btnSell = bindElement<eng::Button>(s, "btnSell");
  btnUp = bindElement<eng::Button>(s, "btnUp");
  btnDown = bindElement<eng::Button>(s, "btnDown");
  btnLevelSell = bindElement<eng::Button>(s, "btnLevelSell");
  txtCoin = bindElement<eng::Text>(s, "txtCoin");
  txtPrompt = bindElement<eng::Text>(s, "txtPrompt");
  txtMode = bindElement<eng::LocalizedText>(s, "txtMode");
  pagePar = bindObject(s, "pagePar");
  undoBar = bindElement<eng::Button>(s, "undoBar");
  txtUndo = bindElement<eng::Text>(s, "txtUndo");
  undoBar->addClick([this] { UndoClick(); });
  // The order matters: the position in equipList is the slot number, and Sort fills cell j from
  // equip_pos(j).
  for (int j = 0; j < 5; ++j)
    equipList.push_back(bindElement<ltemBorder>(s, "equip" + std::to_string(j)));
  // The scene holds the first page; cells it already has count as the grid's first cells.
  adoptLayoutPages(pagePar, page, ltemBordersList, haveCount);

  btnClose->addClick([this] { CloseClick(); });
  btnProtect->addClick([this] { ProtectClick(); });
  btnSell->addClick([this] { SellClick(); });
  btnUp->addClick([this] { UpClick(); });
  btnDown->addClick([this] { DownClick(); });
  btnLevelSell->addClick([this] { LevelSellClick(); });
  if (GameManager* gm = GameManager::instance) {
    gm->Sort += [this] { Sort(); };
    gm->bagAdd += [this] { BagAdd(); };
  }
}

void BagPanel::onShow() {
  index = 0;
  if (GameData::instance) GameManager::ItemSort(GameData::instance->items);
  proT = 0;
  isProtect = false;
  isSell = false;
  focus_.clear();
  txtCoin->setText(std::to_string(GameData::coin()));
  sellItemList.clear();
  txtPrompt->object().setActive(false);
  hideUndo();
  // Goes last because it ends in Sort, which draws from the page and modes reset above. It also
  // adds cells if the bag grew while the panel was closed.
  BagAdd();
}

void BagPanel::onFrame() {
  txtCoin->setText(std::to_string(GameData::coin()));
  // The ring depends on the time, so it is brought up to date each frame while an item has the
  // focus.
  if (focus_.item()) applyFocus();
  if (undoBar->object().activeSelf()) {
    // Calling showUndo every frame rewrites the text, which keeps its count of seconds running.
    if (undo_.pending(engine().realTime()))
      showUndo();
    else
      hideUndo();
  }
  UIManager* ui = UIManager::instance;
  // The sale by rank opens over the bag and answers the back key itself.
  const bool sellOnTop = ui && ui->sellEquipPanel && ui->sellEquipPanel->visible();
  if (!sellOnTop && UIManager::backKeyPressed(*this)) {
    CloseClick();
    return;
  }
  if (txtPrompt->object().activeSelf()) {
    proT += engine().deltaTime();
    // The prompt goes at the next press or after kPromptSeconds, whichever comes first.
    if (engine().pointerPressedSince(promptShownAt_) || proT >= kPromptSeconds) {
      proT = 0;
      txtPrompt->object().setActive(false);
    }
  }
}

void BagPanel::BagAdd() {
  eng::Resources& res = engine().resources();
  // Cells are added but not taken away. With 30 cells and a count of 31, one more is appended, the
  // first beyond a page of 30.
  while (static_cast<int>(ltemBordersList.size()) < GameData::bagCount())
    ltemBordersList.push_back(appendGridCell(
        res, pagePar, "Prefab/page1", {kCellsPerPage, kColumns, kCellPitch}, page, haveCount));
  Sort();
}

void BagPanel::StarJudgment(const ltemBorder& ltem, eng::Image& ltemImg) {
  if (ltem.item) ltemBorder::applyRankFrame(*ltem.item, ltemImg);
}

void BagPanel::Sort() {
  GameData* data = GameData::instance;
  if (!data) return;
  std::vector<ItemPtr>& items = GameManager::ItemSort(data->items);
  for (size_t p = 0; p < page.size(); ++p) page[p]->setActive(static_cast<int>(p) == index);
  showModes();
  // Cells on hidden pages are filled too, since focusOn searches the whole grid for the item's
  // page. Cells past the end of the list are emptied, so a sold item does not linger.
  for (size_t k = 0; k < ltemBordersList.size(); ++k) {
    ltemBorder* cell = ltemBordersList[k];
    if (k < items.size()) {
      cell->showItem(items[k]);
      StarJudgment(*cell, *cell->imgEquipment);
    } else {
      cell->showEmpty();
    }
  }
  // Needs the cells filled first, as the marks depend on each cell's item.
  markCells();
  for (size_t j = 0; j < equipList.size(); ++j) {
    ItemPtr worn = data->equip_pos(static_cast<int32_t>(j));
    if (worn)
      equipList[j]->showItem(worn);
    else
      equipList[j]->showEmpty();
  }
  // Refilling can move the focused item to another cell, so the ring is applied again at the end.
  applyFocus();
}

void BagPanel::applyFocus() {
  const double now = engine().realTime();
  focus_.apply(ltemBordersList, now);
  focus_.apply(equipList, now);
}

void BagPanel::focusOn(const ItemPtr& it, bool showItsPage) {
  focus_.set(it, engine().realTime());
  // The first Sort puts the item in its cell, without which pageOf could not find it. If that is
  // on another page, a second Sort turns to it: cell 37 is on page 1, both counted from 0. A
  // result of -1 leaves the page alone.
  Sort();
  const int p = showItsPage ? focus_.pageOf(ltemBordersList, kCellsPerPage) : -1;
  if (p >= 0 && p != index) {
    index = p;
    Sort();
  }
}

namespace {

// The two modes look nothing alike: red coins for selling, blue open locks for protecting,
// over a grid tinted the mode's colour, with a banner of that colour under it.
constexpr const char* kSellMark = "UI/Bag/markSell";
constexpr const char* kProtectMark = "UI/Bag/markProtect";
constexpr eng::Color kSellColour{176, 42, 32, 255};
constexpr eng::Color kProtectColour{42, 90, 168, 255};
constexpr eng::Color kSellTint{240, 168, 156, 255};
constexpr eng::Color kProtectTint{166, 194, 240, 255};
constexpr eng::Color kNoTint{255, 255, 255, 255};

}  // namespace

void BagPanel::markCells() {
  const bool modeOn = isProtect || isSell;
  for (ltemBorder* cell : ltemBordersList) {
    // Outside both modes the sprite is set to the protect mark, but the next line keeps it hidden.
    // Items with is_precious set stay unmarked in either mode.
    cell->imgRed->setSprite(isSell ? kSellMark : kProtectMark);
    cell->imgRed->object().setActive(modeOn && cell->item && !cell->item->is_precious);
  }
}

void BagPanel::showModes() {
  const struct {
    eng::Button* button;
    bool on;
  } modes[] = {{btnProtect, isProtect}, {btnSell, isSell}};
  for (const auto& m : modes) {
    m.button->setHeld(m.on);
    if (eng::Object* lit = m.button->object().find("imgOn")) lit->setActive(m.on);
  }
  txtMode->object().setActive(isProtect || isSell);
  // Out of the modes, the line says what a cell's background colour means.
  if (eng::Object* legend = object().findDeep("txtLegend"))
    legend->setActive(!isProtect && !isSell);
  // The key changes just while a mode is on; otherwise the line is hidden and its old text does no
  // harm.
  if (isProtect || isSell) txtMode->setKey(isSell ? "bag.modeSell" : "bag.modeProtect");
  if (auto* banner = txtMode->object().get<eng::Image>())
    banner->setColor(isSell ? kSellColour : kProtectColour);
  // Sell is tested first, but the click handlers do not leave both modes on.
  if (auto* grid = pagePar->get<eng::Image>())
    grid->setColor(isSell ? kSellTint : isProtect ? kProtectTint : kNoTint);
}

bool BagPanel::sellWithUndo(const ItemPtr& x) {
  GameData* d = GameData::instance;
  if (!d || !x) return false;
  auto at = std::find(d->items.begin(), d->items.end(), x);
  if (at == d->items.end()) return false;
  // List position, index and purse are read before the sale, because selling removes the item,
  // renumbers the bag and adds gold.
  const auto listPos = static_cast<size_t>(at - d->items.begin());
  const int32_t index = x->index;
  const SaleUndo::Purse before = SaleUndo::purseNow();
  // A failed sale returns here, so no undo is offered for an item that was not sold.
  if (!sellFromBag(x)) return false;
  offerUndo(x, listPos, index, before);
  return true;
}

void BagPanel::offerUndo(const ItemPtr& x, size_t listPos, int32_t index,
                         const SaleUndo::Purse& before) {
  undo_.record(x, listPos, index, before, engine().realTime());
  showUndo();
}

void BagPanel::showUndo() {
  const ItemPtr& it = undo_.item();
  if (!it) {
    hideUndo();
    return;
  }
  const std::string name =
      ShownText::translated(engine()) ? ShownText::of(engine()).itemName(it->name) : it->name;
  txtUndo->setText(
      eng::Localization::format(engine().localization().text("bag.undo"),
                                {{"name", name},
                                 {"gold", std::to_string(undo_.price())},
                                 {"s", std::to_string(undo_.secondsLeft(engine().realTime()))}}));
  undoBar->object().setActive(true);
}

// Does more than hide the bar: clearing the record makes the sale final. Anything that still needs
// the record must run first.
void BagPanel::hideUndo() {
  undo_.clear();
  undoBar->object().setActive(false);
}

void BagPanel::UndoClick() {
  playClick();
  // Must come before hideUndo, which clears the record that undo works from.
  const bool back = undo_.undo(engine().realTime());
  hideUndo();
  // If the sale could not be taken back, the bar is gone and there is nothing to redraw.
  if (!back) return;
  if (GameManager* gm = GameManager::instance) {
    gm->coinUpdate();
    gm->Sort();
  }
}

void BagPanel::showPrompt(const std::string& message) {
  txtPrompt->setText(ShownText::fixed(engine(), message));
  txtPrompt->object().setActive(true);
  proT = 0;
  // Storing the count of presses so far keeps the tap that caused the prompt from closing it at
  // once.
  promptShownAt_ = engine().pointerPressCount();
}

bool BagPanel::equipFromBag(const ItemPtr& x, std::string& refusal) {
  // Cleared first, so a false result with no text means there is nothing to tell the player: no
  // item, not in the bag, or an unknown `pos`.
  refusal.clear();
  GameData* d = GameData::instance;
  if (!d || !x) return false;
  auto inBag = std::find(d->items.begin(), d->items.end(), x);
  if (inBag == d->items.end()) return false;
  switch (x->pos) {
    case 0:
      // The rule looks at the other hand alone. A piece already in the item's own slot is no
      // reason to refuse, unlike in AdvEquipPanel::canWearAgain.
      if (GameData::twohand(x) && d->equip_pos(1)) {
        refusal = kTwoHandRefusal;
        return false;
      }
      break;
    case 1:
      if (GameData::twohand(d->equip_pos(0))) {
        refusal = kShieldRefusal;
        return false;
      }
      break;
    // These slots have no rule that ties them to another slot.
    case 2:
    case 3:
    case 4:
      break;
    case 5:
      refusal = kMaterialRefusal;
      return false;
    default:
      return false;
  }
  d->wearFromBag(x);
  return true;
}

bool BagPanel::unequipToBag(const ItemPtr& y, bool checkCapacity) {
  GameData* d = GameData::instance;
  if (!d || !y) return false;
  auto worn = std::find(d->equips.begin(), d->equips.end(), y);
  if (worn == d->equips.end()) return false;
  // An item already in the list must not be entered a second time.
  if (std::find(d->items.begin(), d->items.end(), y) != d->items.end()) return false;
  // With a count of 30, a bag of 29 accepts the piece and a bag of 30 refuses it.
  if (checkCapacity && static_cast<int32_t>(d->items.size()) >= GameData::bagCount()) return false;
  d->takeOffToBag(y);
  return true;
}

// Whether a piece may be sold is the caller's decision: is_precious is not looked at here.
bool BagPanel::sellFromBag(const ItemPtr& x) {
  GameData* d = GameData::instance;
  if (!d || !x) return false;
  // Checked before any gold is paid, so a repeated call for an item already sold earns nothing.
  if (std::find(d->items.begin(), d->items.end(), x) == d->items.end()) return false;
  const int64_t price = x->sell_price();
  GameData::earnGold(price);
  // Saves the new count before the renumbering's flush.
  d->removeFromBag(x);
  if (GameManager* gm = GameManager::instance) {
    // Raised after the removal, so the redraw finds the item gone and the gold already added.
    gm->coinUpdate();
    gm->Sort();
  }
  GameData::flush();
  return true;
}

void BagPanel::CloseClick() {
  playClick();
  isEnter = false;
  // Closing the bag ends the offer, so the last sale can no longer be undone.
  hideUndo();
  isProtect = false;
  isSell = false;
  // Puts the buttons, banner and grid colour back while the fields are already cleared.
  showModes();
  object().setActive(false);
}

void BagPanel::ProtectClick() {
  playClick();
  // While selling, this click just leaves sell mode; it takes a second one to start protecting.
  // SellClick does the same the other way round.
  if (isSell)
    isSell = false;
  else
    isProtect = !isProtect;
  Sort();
}

void BagPanel::SellClick() {
  playClick();
  if (isProtect) {
    isProtect = false;
    Sort();
    return;
  }
  if (isSell) {
    isSell = false;
    // A change of mode leaves the items alone, so marks and colours are redrawn without a full
    // Sort.
    markCells();
    showModes();
    return;
  }
  isSell = true;
  markCells();
  showModes();
}

void BagPanel::LevelSellClick() {
  playClick();
  // The sale by rank renumbers the bag: a single sale before it is final.
  hideUndo();
  if (UIManager* ui = UIManager::instance)
    if (ui->sellEquipPanel) ui->sellEquipPanel->setActive(true);
}

void BagPanel::UpClick() {
  // When the page cannot turn, there is neither a click sound nor a redraw.
  if (!turnPage(index, page.size(), -1)) return;
  playClick();
  Sort();
}

void BagPanel::DownClick() {
  if (!turnPage(index, page.size(), +1)) return;
  playClick();
  Sort();
}

}  // namespace bv
