/*
 * Runs the card opened for one item: it shows the item's text and statistics and carries out
 * selling, equipping and taking off. Init records whether the item lies in the bag, is worn or is
 * elsewhere, has fill turn it into card rows through cardText, then hides the buttons that do not
 * fit the screens now shown. The buttons change the shared GameData only while the item is still
 * where Init found it, then tell the bag, and for a sale also the workshops, about the change.
 * onCreate must have bound the controls before Init or compareWith runs, as both write to them
 * unchecked.
 */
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

// A null screen counts as not shown, so callers can pass UIManager's panels as they are.
bool shown(const eng::Object* screen) {
  return screen && screen->visible();
}

void hide(eng::Button* b) {
  if (b) b->object().setActive(false);
}

// A sold item leaves every workshop that shows it, its slots included.
void forgetInWorkshops(const ItemPtr& it) {
  // Items are matched by pointer, so another item with equal statistics keeps its place. A
  // workshop that is not shown is left untouched.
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

// The colours of a change: up or new in green, down or gone in red, both dark enough to
// read on the card's light paper.
constexpr eng::Color kUp{24, 110, 34, 255};
constexpr eng::Color kDown{168, 32, 26, 255};
constexpr eng::Color kInk{58, 42, 24, 255};
constexpr eng::Color kAbsent{110, 96, 80, 255};

void redrawBag() {
  if (UIManager::instance && UIManager::instance->bag) UIManager::instance->bag->Sort();
}

}  // namespace

// The layout must hold a child "rows" with row0 to row14, one for each of the kRows views; their
// texts are looked up inside each row, so all rows can use the same names.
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
  txtItemInfo = bindElement<eng::Text>(s, "txtItemInfo");
  txtCompare = bindElement<eng::Text>(s, "txtCompare");
  btnRowsUp = bindElement<eng::Button>(s, "btnRowsUp");
  btnRowsDown = bindElement<eng::Button>(s, "btnRowsDown");
  txtRowsPage = bindElement<eng::Text>(s, "txtRowsPage");
  eng::Object* rows = bindObject(s, "rows");
  for (int k = 0; k < kRows; ++k) {
    Row& r = rowViews[static_cast<size_t>(k)];
    r.object = bindObject(*rows, "row" + std::to_string(k));
    r.label = bindElement<eng::Text>(*r.object, "txtLabel");
    r.value = bindElement<eng::Text>(*r.object, "txtValue");
    r.change = bindElement<eng::Text>(*r.object, "txtChange");
  }
  btnRowsUp->addClick([this] { RowsUpClick(); });
  btnRowsDown->addClick([this] { RowsDownClick(); });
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

// The bag is searched first, by pointer. An item outside it counts as worn only if the slot its
// own pos names holds this very object.
ItemDes::From ItemDes::whereIs(const ItemPtr& it) {
  GameData* d = GameData::instance;
  if (!d || !it) return From::Elsewhere;
  if (std::find(d->items.begin(), d->items.end(), it) != d->items.end()) return From::Bag;
  if (d->equip_pos(it->pos) == it) return From::Worn;
  return From::Elsewhere;
}

// A card opened on an item found in neither place never passes, so its buttons change nothing and
// only close it.
bool ItemDes::stillThere() const {
  return from_ != From::Elsewhere && whereIs(item) == from_;
}

// The place is recorded before anything else, since the button handlers measure against it later.
// A null item closes the card at once, and nothing below has to check for it.
void ItemDes::Init(const ItemPtr& item_, bool isEquip_) {
  item = item_;
  isEquip = isEquip_;
  from_ = whereIs(item);
  if (!item) {
    close();
    return;
  }
  // An item that is not the one worn is set against the one worn in its slot.
  GameData* d = GameData::instance;
  // A pos outside 0 to 4 has no worn slot: worn stays null, and the last branch below fills the
  // card without a caption.
  const ItemPtr worn =
      d && item->pos >= 0 && item->pos < kWornSlots ? d->equip_pos(item->pos) : nullptr;
  // The worn item itself gets no base, as comparing it with itself would yield no changes.
  if (worn == item)
    fill(nullptr, engine().localization().text("itemdes.worn"));
  else if (worn)
    fill(worn.get(), eng::Localization::format(engine().localization().text("itemdes.vsWorn"),
                                               {{"name", shownName(*worn)}}));
  else if (item->pos >= 0 && item->pos < kWornSlots)
    fill(nullptr, engine().localization().text("itemdes.vsNone"));
  else
    fill(nullptr, "");
  itemSold->setToken("price", std::to_string(item->sell_price()));
  imgItem->setSprite(item->image);
  // The rank frame is the picture's first child. For a rank outside 1 to 5 it keeps the sprite it
  // already had.
  if (imgItem->object().childCount() > 0)
    if (auto* frame = imgItem->object().child(0)->get<eng::Image>())
      ltemBorder::applyRankFrame(*item, *frame);
  // This comes before the screen checks because those only hide: run after them, it could bring
  // back a button they had removed.
  btnUnEquip->object().setActive(isEquip_);

  UIManager* ui = UIManager::instance;
  if (!ui) return;
  // With the menu open, the equipment screen without the bag loses only the equip button, while
  // the library loses all three. Without the menu the card is for reading only.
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

std::string ItemDes::shownName(const EquipItem& it) const {
  return ShownText::translated(engine()) ? ShownText::of(engine()).itemName(it.name) : it.name;
}

// Call this after Init, which sets the item and makes its own comparison; this one replaces the
// rows and caption and leaves the buttons alone.
void ItemDes::compareWith(const EquipItem& base, const std::string& captionKey) {
  if (!item) return;
  fill(&base, engine().localization().text(captionKey));
}

// Every refill returns to the first page, because the new comparison may have fewer rows than the
// page last shown.
void ItemDes::fill(const EquipItem* base, const std::string& caption) {
  const bool tr = ShownText::translated(engine());
  eng::Localization& labels = engine().localization();
  card_ = cardText(*item, base, tr ? &ShownText::of(engine()) : nullptr,
                   labels.text("itemdes.gained"), labels.text("itemdes.lost"));
  txtItemName->setText(card_.name);
  txtItemInfo->setText(card_.info);
  txtItemDes->setText(card_.desc);
  txtCompare->setText(caption);
  txtCompare->object().setActive(!caption.empty());
  rowPage_ = 0;
  showRows();
}

// Rounds up: 15 rows give 29 / 15 = 1 page, 16 rows give 30 / 15 = 2. No rows still count as one
// page, so the page number stays valid.
int ItemDes::rowPages() const {
  const int n = static_cast<int>(card_.rows.size());
  return n == 0 ? 1 : (n + kRows - 1) / kRows;
}

void ItemDes::showRows() {
  // With 20 rows, page 1 starts at row 15: views 0 to 4 show rows 15 to 19, and views 5 to 14 are
  // switched off.
  const size_t first = static_cast<size_t>(rowPage_) * kRows;
  for (size_t k = 0; k < rowViews.size(); ++k) {
    const Row& v = rowViews[k];
    const size_t i = first + k;
    v.object->setActive(i < card_.rows.size());
    if (i >= card_.rows.size()) continue;
    const CardRow& r = card_.rows[i];
    v.label->setText(r.label);
    v.value->setText(r.value);
    // A line this item lacks reads paler than its own lines.
    v.label->color = r.absent ? kAbsent : kInk;
    v.value->color = r.absent ? kAbsent : kInk;
    v.label->object().markDirty();
    v.value->object().markDirty();
    v.change->setText(r.change);
    // A row with no trend also takes the red branch, but it has no change text to colour.
    const bool up = r.trend == CardRow::Trend::Up || r.trend == CardRow::Trend::Gained;
    v.change->color = up ? kUp : kDown;
    v.change->object().markDirty();
  }
  const int pages = rowPages();
  btnRowsUp->object().setActive(pages > 1);
  btnRowsDown->object().setActive(pages > 1);
  txtRowsPage->object().setActive(pages > 1);
  txtRowsPage->setText(std::to_string(rowPage_ + 1) + "/" + std::to_string(pages));
  ItemDes::setGrey(btnRowsUp, rowPage_ == 0);
  ItemDes::setGrey(btnRowsDown, rowPage_ + 1 >= pages);
}

// Grey is only the look; the click handlers check the page bounds themselves.
void ItemDes::setGrey(eng::Button* b, bool grey) {
  if (auto* img = b->object().get<eng::Image>()) img->setMaterial(grey ? eng::kGrayMaterial : "");
}

void ItemDes::RowsUpClick() {
  if (rowPage_ == 0) return;
  playClick();
  --rowPage_;
  showRows();
}

void ItemDes::RowsDownClick() {
  if (rowPage_ + 1 >= rowPages()) return;
  playClick();
  ++rowPage_;
  showRows();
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
  // A bag item sold while the bag is shown can be taken back from the bag's bar.
  const SaleUndo::Purse before = SaleUndo::purseNow();
  // The list position and index are read before the removal below, since the undo offer needs the
  // item's old place. For a worn item the search ends at the list's end, and that position goes
  // unused because only bag sales offer an undo.
  const auto at = std::find(d->items.begin(), d->items.end(), item);
  const auto listPos = static_cast<size_t>(at - d->items.begin());
  const int32_t index = item->index;
  GameData::earnGold(price);
  if (GameManager::instance) GameManager::instance->coinUpdate();
  // from_ can be relied on here because stillThere has just confirmed it.
  if (from_ == From::Worn) {
    d->takeOff(item);
  } else {
    d->removeFromBag(item);
  }
  forgetInWorkshops(item);
  d->saveBagCount();
  const ItemPtr sold = item;
  close();
  if (GameManager::instance) GameManager::instance->Sort();
  GameData::flush();
  UIManager* ui = UIManager::instance;
  if (from_ == From::Bag && ui && ui->bag && shown(ui->bagPanel))
    ui->bag->offerUndo(sold, listPos, index, before);
}

void ItemDes::UnEquipClick() {
  playClick();
  // The bag is redrawn before the ring is set, so the ring goes onto the cells as they now stand.
  // The card closes even when the item had already moved.
  if (from_ == From::Worn && stillThere()) {
    BagPanel::unequipToBag(item, false);
    redrawBag();
    if (UIManager::instance && UIManager::instance->bag)
      UIManager::instance->bag->focusOn(item, true);
  }
  close();
  GameData::flush();
}

void ItemDes::EquipClick() {
  playClick();
  GameData* d = GameData::instance;
  if (d && from_ == From::Bag && stillThere()) {
    BagPanel* bag = UIManager::instance ? UIManager::instance->bag : nullptr;
    // Read before the exchange, because a successful one puts the new item in that slot.
    const ItemPtr wornBefore = d->equip_pos(item->pos);
    std::string refusal;
    const bool worn = BagPanel::equipFromBag(item, refusal);
    // A refused item leaves its reason with the bag screen, since this card closes either way.
    if (!worn && !refusal.empty() && bag) bag->showPrompt(refusal);
    d->saveBagCount();
    GameData::flush();
    redrawBag();
    // The item taken off in exchange is ringed where it now lies; without one, the slot is.
    if (worn && bag) bag->focusOn(wornBefore ? wornBefore : item, false);
  }
  close();
}

}  // namespace bv
