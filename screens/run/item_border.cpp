/*
 * Draws an item cell and lets the player tap its picture or drag it between a screen's grid and
 * its slots. A press moves the picture from its cell to the open screen, leaving the cell while
 * pressed turns the press into a drag, and ItemMoved::onFrame follows the pointer and drops on
 * release. ItemCollider zones report the picture through the open panel's isEnter and, for
 * synthesis, enterBorder; drop reads these to choose the panel's handler. So the flags must last
 * until the drop is done, and are cleared right after it.
 */
#include "screens/run/item_border.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/enchant_panel.h"
#include "screens/town/forging_panel.h"
#include "screens/town/library_panel.h"
#include "screens/town/mon_des.h"
#include "screens/town/synthetic_panel.h"

namespace bv {

namespace {

constexpr const char* kRankFrames[] = {
    "UI/UI/NewlyIncreasedAt0826/Xing1ZhuangBei", "UI/UI/NewlyIncreasedAt0826/Xing2ZhuangBei",
    "UI/UI/NewlyIncreasedAt0826/Xing3ZhuangBei", "UI/UI/NewlyIncreasedAt0826/Xing4ZhuangBei",
    "UI/UI/NewlyIncreasedAt0826/Xing5ZhuangBei",
};

bool shown(const eng::Object* screen) {
  return screen && screen->visible();
}

UIManager* ui() {
  return UIManager::instance;
}

bool bagShown() {
  return ui() && shown(ui()->bagPanel) && ui()->bag;
}
bool syntheticShown() {
  return ui() && shown(ui()->syntheticPanel) && ui()->Synthetic;
}
bool forgingShown() {
  return ui() && shown(ui()->forgingPanel) && ui()->forging;
}
bool enchantShown() {
  return ui() && shown(ui()->enchantPanel) && ui()->enChant;
}
bool inTown() {
  return ui() && shown(ui()->menuPanel);
}
// Drags are finished by the frame step only in town and away from the shop.
bool dropsHere() {
  return inTown() && !shown(ui()->buyPanel);
}

void setShown(eng::Component* c, bool on) {
  if (c) c->object().setActive(on);
}

}  // namespace

// Resets the flag of each panel now on screen. A flag left set would make the next release count
// as a drop even away from a zone.
void clearEnterFlags() {
  if (bagShown()) ui()->bag->isEnter = false;
  if (syntheticShown()) ui()->Synthetic->isEnter = false;
  if (forgingShown()) ui()->forging->isEnter = false;
  if (enchantShown()) ui()->enChant->isEnter = false;
}

// ---- ltemBorder

void ltemBorder::configure(const nlohmann::json& data) {
  if (data.contains("isEquip")) {
    isEquip_ = data["isEquip"].get<bool>();
    // Marks that the layout gave values, so onCreate overrides the picture's own settings for such
    // cells and leaves the others as they were configured.
    hasSlotSettings_ = true;
  }
  if (data.contains("index")) {
    index_ = data["index"].get<int>();
    hasSlotSettings_ = true;
  }
}

void ltemBorder::onCreate() {
  const eng::Object& cell = object();
  imgEquipment = bindElement<eng::Image>(cell, "imgEquipment");
  imgHead = bindElement<eng::Image>(cell, "imgHead");
  imgLock = bindElement<eng::Image>(cell, "imgLock");
  imgRed = bindElement<eng::Image>(cell, "imgRed");
  imgWorn = cell.findDeep("imgWorn");
  imgFocus = cell.findDeep("imgFocus");
  moved_ = imgHead->object().get<ItemMoved>();
  if (moved_ && hasSlotSettings_) {
    moved_->isEquip = isEquip_;
    moved_->index = index_;
  }
}

// Ranks run from 1 to 5. Outside that range the result is null, and applyRankFrame then leaves the
// frame's picture as it was.
const char* ltemBorder::rankFrame(int rank) {
  if (rank < 1 || rank > 5) return nullptr;
  return kRankFrames[rank - 1];
}

void ltemBorder::applyRankFrame(const EquipItem& it, eng::Image& frame) {
  if (const char* s = rankFrame(it.rank)) frame.setSprite(s);
}

// Rank 3 gives three stars; a rank outside 1 to 5 gives an empty string.
std::string ltemBorder::stars(int rank) {
  std::string s;
  if (rank < 1 || rank > 5) return s;
  for (int k = 0; k < rank; ++k) s += "★";
  return s;
}

void ltemBorder::showItem(const ItemPtr& it) {
  if (!it) {
    showEmpty();
    return;
  }
  item = it;
  imgEquipment->object().setActive(true);
  imgHead->setSprite(it->image);
  imgHead->object().setActive(true);
  applyRankFrame(*it, *imgEquipment);
  imgLock->object().setActive(it->is_precious);
  imgRed->object().setActive(false);
  // The worn mark starts hidden on each refill, because cells are reused for other items; a caller
  // that wants it calls showWorn(true) afterwards.
  showWorn(false);
}

void ltemBorder::showWorn(bool on) {
  // Needs an item that is really equipped, so asking for the mark on an empty or unworn cell hides
  // it.
  if (imgWorn) imgWorn->setActive(on && item && item->isEquip);
}

void ltemBorder::showFocus(bool on) {
  if (imgFocus) imgFocus->setActive(on);
}

void ltemBorder::showEmpty() {
  // The item is cleared along with the pictures, since drop and tap take a null item as an empty
  // cell and do nothing with it.
  item = nullptr;
  imgEquipment->object().setActive(true);
  imgEquipment->setSprite(kEmptyFrame);
  imgHead->object().setActive(false);
  imgLock->object().setActive(false);
  imgRed->object().setActive(false);
  showWorn(false);
}

// ---- ItemMoved

void ItemMoved::configure(const nlohmann::json& data) {
  if (data.contains("isEquip")) isEquip = data["isEquip"].get<bool>();
  if (data.contains("index")) index = data["index"].get<int>();
}

void ItemMoved::onCreate() {
  // Taken before any drag has moved the picture; goHome restores exactly this rectangle.
  home_ = object().rect;
  if (eng::Object* p = object().parent()) border = p->get<ltemBorder>();
  // The tag tells the zones where the picture comes from: they accept slot pictures over the grid
  // and grid pictures over a slot.
  object().tag = isEquip ? kSlotTag : kGridTag;
  if (!object().get<eng::Collider>()) object().add<eng::Collider>();
}

void ItemMoved::onShow() {
  if (border) par = &border->object();
}

void ItemMoved::onHide() {
  // A screen closed mid-gesture: the picture goes home the next time it is shown.
  isMoved = false;
  isClick = false;
}

// The parent is compared as well as the position, because a press changes the parent before the
// picture has moved at all.
bool ItemMoved::atHome() const {
  return par && object().parent() == par && object().rect.x == home_.x &&
         object().rect.y == home_.y;
}

void ItemMoved::goHome() {
  if (!par) return;
  if (object().parent() != par) object().setParent(par, false);
  object().rect = home_;
  object().markDirty();
}

// Hangs the picture on the open screen for the length of the press. From here atHome is false, and
// isClick is what keeps onFrame from sending it straight back.
void ItemMoved::onPointerDown() {
  isClick = true;
  UIManager* u = ui();
  if (!u) return;
  if (shown(u->equipmentPanel)) {
    if (shown(u->syntheticPanel))
      object().setParent(u->syntheticPanel, true);
    else if (shown(u->forgingPanel))
      object().setParent(u->forgingPanel, true);
    else if (shown(u->enchantPanel))
      object().setParent(u->enchantPanel, true);
  }
  // Tested last, so the bag screen becomes the parent if it is shown together with one of the
  // others.
  if (shown(u->bagPanel)) object().setParent(u->bagPanel, true);
}

void ItemMoved::onPointerUp() {
  // A press that never became a drag, or one the frame step will not finish, must not leave
  // the picture pressed and away from its cell.
  if (!isMoved || !dropsHere()) {
    isMoved = false;
    isClick = false;
  }
}

// Leaving the cell while pressed starts the drag. The bag's protect and sell modes, the library
// and screens outside town allow taps alone.
void ItemMoved::onPointerExit() {
  if (!isClick) return;
  if (bagShown() && (ui()->bag->isProtect || ui()->bag->isSell)) return;
  if (!shown(ui()->libraryPanel) && inTown()) isMoved = true;
}

void ItemMoved::onFrame() {
  if (dropsHere()) {
    if (isMoved) {
      eng::Vec2 p = engine().pointerPosition();
      // Centres the picture on the pointer: at pointer (300, 200), a picture 80 by 80 is placed at
      // (260, 160).
      object().setWorldPosition({p.x - object().rect.w / 2, p.y - object().rect.h / 2});
    }
    // onPointerUp leaves the flags alone for a drag under way here, so this step still sees
    // isMoved. The drop comes first, as it needs the enter flags that are cleared at the end.
    if (isMoved && engine().pointerReleasedThisFrame()) {
      drop();
      isMoved = false;
      isClick = false;
      goHome();
      clearEnterFlags();
    }
  }
  // Brings back a picture whose press ended in some other way, such as on a screen that was closed
  // and shown again.
  if (!isClick && !atHome()) goHome();
}

// The first shown panel whose flag is set takes the drop, in this order. With no flag set nothing
// changes, and the caller sends the picture home.
void ItemMoved::drop() {
  if (!border || !border->item) return;
  if (bagShown() && ui()->bag->isEnter) {
    BagUp();
  } else if (syntheticShown() && ui()->Synthetic->isEnter) {
    SyntheticPanel* s = ui()->Synthetic;
    // The slot with index 1 accepts a precious item; the other slots refuse it. Dragging an item
    // out of a slot is allowed whatever its state.
    const bool slotTakesLocked =
        s->enterBorder && s->enterBorder->moved() && s->enterBorder->moved()->index == 1;
    if (isEquip || !border->item->is_precious || slotTakesLocked) SyntheticUp();
  } else if (forgingShown() && ui()->forging->isEnter) {
    ForigingUp();
  } else if (enchantShown() && ui()->enChant->isEnter) {
    EnchantUp();
  }
}

// A worn item goes to the bag and a bag item is put on. A failed move leaves moved null, so the
// list is sorted without moving the focus.
void ItemMoved::BagUp() {
  BagPanel* bag = ui()->bag;
  ItemPtr x = border->item;
  ItemPtr moved;  // what to show where it went
  bool itsPage = false;
  if (isEquip) {
    if (BagPanel::unequipToBag(x, true)) {
      moved = x;
      itsPage = true;
    }
  } else {
    // Has to be read before equipFromBag, which changes what is worn. In a swap the focus goes to
    // the item that came off; with nothing worn there before, it goes to x.
    const ItemPtr wornBefore = GameData::instance ? GameData::instance->equip_pos(x->pos) : nullptr;
    std::string refusal;
    if (BagPanel::equipFromBag(x, refusal))
      moved = wornBefore ? wornBefore : x;
    else if (!refusal.empty())
      bag->showPrompt(refusal);
  }
  GameData::flush();
  bag->isEnter = false;
  bag->Sort();
  if (moved) bag->focusOn(moved, itsPage);
}

// Moves items between tempItem, the grid's list, and mixList, whose entries line up by position
// with the cells of syntheticList.
void ItemMoved::SyntheticUp() {
  SyntheticPanel* s = ui()->Synthetic;
  ItemPtr x = border->item;
  ItemPtr back;  // an item dragged out of a slot, shown where it lands in the grid
  if (isEquip) {
    returnToGrid(s->tempItem, x);
    for (ItemPtr& slot : s->mixList)
      if (slot == x) slot = nullptr;
    back = x;
  } else if (x->mix_num >= 10) {
    setShown(s->txtNoMix, true);
  } else {
    auto at = std::find(s->syntheticList.begin(), s->syntheticList.end(), s->enterBorder);
    if (s->enterBorder && at != s->syntheticList.end()) {
      ItemPtr& slot = s->mixList[static_cast<size_t>(at - s->syntheticList.begin())];
      // The slot's former item goes back to the grid before it is overwritten, or it would be in
      // neither list.
      returnToGrid(s->tempItem, slot);
      slot = x;
      takeFromGrid(s->tempItem, x);
    }
  }
  s->isEnter = false;
  if (back)
    s->focusOn(back);
  else
    s->Sort();
}

// Works as SyntheticUp does, with a single slot and the same limit on mix_num. A new item replaces
// the old one, which returns to the grid first.
void ItemMoved::ForigingUp() {
  ForgingPanel* f = ui()->forging;
  ItemPtr x = border->item;
  ItemPtr back;
  if (isEquip) {
    returnToGrid(f->tempItem, x);
    f->forgingEquip = nullptr;
    back = x;
  } else if (x->mix_num > 9) {
    setShown(f->txtNoMix, true);
  } else {
    if (f->forgingEquip && !f->forgingEquip->name.empty())
      returnToGrid(f->tempItem, f->forgingEquip);
    f->forgingEquip = x;
    takeFromGrid(f->tempItem, x);
  }
  if (back)
    f->focusOn(back);
  else
    f->Sort();
}

// Input sits in enchantEquip[0] and the result in [1]. A drop first changes the input, then
// empties the result slot.
void ItemMoved::EnchantUp() {
  EnChantPanel* e = ui()->enChant;
  ItemPtr x = border->item;
  if (isEquip) {
    returnToGrid(e->tempItem, x);
    e->enchantEquip[0] = nullptr;
  } else if (x->mix_num > 9) {
    setShown(e->txtNoMix, true);
  } else {
    if (e->enchantEquip[0] && !e->enchantEquip[0]->name.empty())
      returnToGrid(e->tempItem, e->enchantEquip[0]);
    e->enchantEquip[0] = x;
    takeFromGrid(e->tempItem, x);
  }
  // Runs after each branch, even when the item was refused for its mix_num: a result still lying
  // there goes back to the grid.
  if (e->enchantEquip[1]) {
    if (ltemBorder* result = e->equip[1]) {
      // Handed back before the cell forgets it, since the item is taken from the cell and not from
      // enchantEquip.
      returnToGrid(e->tempItem, result->item);
      result->item = nullptr;
      result->imgLock->object().setActive(false);
      result->imgHead->object().setActive(false);
    }
    e->enchantEquip[1] = nullptr;
  }
  e->Sort();
}

// A press and release without a drag. The press moved the picture to the screen, so it is sent
// home here once the tap is handled.
void ItemMoved::onPointerClick() {
  if (isMoved) return;  // the end of a drag, which the frame step drops
  clearEnterFlags();
  tap();
  isClick = false;
  goHome();
}

// The cases are tried in order: monster entry, empty cell, the bag's protect or sell mode, library
// item, and last the ordinary item card. Each one that applies ends the tap.
void ItemMoved::tap() {
  if (!border) return;
  UIManager* u = ui();
  const eng::Image* pic = object().get<eng::Image>();
  const bool greyed = pic && pic->material() == eng::kGrayMaterial;
  // Monster entries of the collection book have no item: they open the monster card.
  if (u && shown(u->libraryPanel) && u->library && u->library->enemyBook->activeSelf()) {
    if (!greyed) {
      eng::Object* card = engine().resources().instantiate("Prefab/MonDes", &u->object());
      if (auto* des = card->get<MonDes>()) des->Init(border->dict);
    }
    return;
  }
  ItemPtr it = border->item;
  if (!it) return;
  // Protect mode covers worn items too, while sell mode passes them by, so tapping a worn item
  // then opens its card.
  if (bagShown() && (u->bag->isProtect || (u->bag->isSell && !isEquip))) {
    BagPanel* bag = u->bag;
    if (bag->isProtect) {
      // Each tap flips the mark. The item is saved before the list is sorted and the data flushed.
      it->is_precious = !it->is_precious;
      GameData::saveHeld(*it);
      bag->Sort();
      // A precious item tapped in sell mode is not sold and opens no card either.
      GameData::flush();
    } else if (!it->is_precious) {
      bag->sellWithUndo(it);
    }
    return;
  }
  if (u && shown(u->libraryPanel)) {
    if (!greyed) {
      eng::Object* card = engine().resources().instantiate("Prefab/ItemDes", &u->object());
      if (auto* des = card->get<ItemDes>()) des->Init(it, false);
    }
    return;
  }
  openCard();
}

void ItemMoved::openCard() {
  UIManager* u = ui();
  eng::Object* card =
      engine().resources().instantiate("Prefab/ItemDes", u ? &u->object() : nullptr);
  auto* des = card->get<ItemDes>();
  if (!des) return;
  des->Init(border->item, bagShown() && isEquip);
  // Hides the buttons that do not fit: equip and sell for an item in a slot, unequip for one in
  // the grid.
  if (isEquip) {
    des->btnEquip->object().setActive(false);
    des->btnSold->object().setActive(false);
  } else {
    des->btnUnEquip->object().setActive(false);
  }
}

// ---- ItemCollider

void ItemCollider::configure(const nlohmann::json& data) {
  if (data.contains("isEquip")) isEquip = data["isEquip"].get<bool>();
}

namespace {
// Shared by the zones, so that entry numbers from different zones can be compared.
uint64_t entryCount = 0;
}  // namespace

void ItemCollider::onEnter(eng::Object& other) {
  auto* m = other.get<ItemMoved>();
  if (!m || !m->isMoved) return;  // pictures resting in their cells are not dropped
  if (other.tag != (isEquip ? ItemMoved::kGridTag : ItemMoved::kSlotTag)) return;
  // Keeps one entry per picture in a zone; entering again gives it the newest number.
  std::erase_if(entered_, [&](const auto& e) { return e.first.get() == &other; });
  entered_.emplace_back(&other, ++entryCount);
  if (bagShown()) {
    ui()->bag->isEnter = true;
  } else if (syntheticShown()) {
    ui()->Synthetic->isEnter = true;
    // Remembers which slot was entered, as synthesis has several and SyntheticUp must know which
    // one to fill.
    if (isEquip) ui()->Synthetic->enterBorder = object().get<ltemBorder>();
  } else if (forgingShown()) {
    ui()->forging->isEnter = true;
  } else if (enchantShown()) {
    ui()->enChant->isEnter = true;
  }
}

void ItemCollider::onHide() {
  entered_.clear();
}

// Looks among the other visible zones of the same kind that still hold the picture and returns the
// one entered last, or null. If it entered one zone as number 5 and another as 8, the second is
// chosen.
ItemCollider* ItemCollider::lastEnteredStillUnder(const eng::Object& picture) const {
  ItemCollider* best = nullptr;
  uint64_t bestEntry = 0;
  for (eng::DropZone* z : engine().dropZones()) {
    auto* zone = dynamic_cast<ItemCollider*>(z);
    if (!zone || zone == this || zone->isEquip != isEquip || !zone->object().visible()) continue;
    const bool over = std::any_of(zone->inside.begin(), zone->inside.end(),
                                  [&](const eng::ObjectRef& r) { return r.get() == &picture; });
    if (!over) continue;
    for (const auto& [ref, entry] : zone->entered_) {
      if (ref.get() == &picture && entry > bestEntry) {
        best = zone;
        bestEntry = entry;
      }
    }
  }
  return best;
}

void ItemCollider::onLeave(eng::Object& other) {
  // Also throws out entries whose picture no longer exists, whichever picture is leaving.
  std::erase_if(entered_, [&](const auto& e) { return !e.first || e.first.get() == &other; });
  if (!other.get<ItemMoved>()) return;
  if (other.tag != (isEquip ? ItemMoved::kGridTag : ItemMoved::kSlotTag)) return;
  // Still over another zone of the same kind: the drop goes there, so nothing is cleared.
  if (ItemCollider* still = lastEnteredStillUnder(other)) {
    if (syntheticShown() && isEquip)
      ui()->Synthetic->enterBorder = still->object().get<ltemBorder>();
    return;
  }
  if (bagShown()) {
    ui()->bag->isEnter = false;
  } else if (syntheticShown()) {
    SyntheticPanel* s = ui()->Synthetic;
    // No other zone holds the picture, so a release from here on must not count as a drop; for a
    // slot the remembered cell is forgotten as well.
    s->isEnter = false;
    if (isEquip) s->enterBorder = nullptr;
  } else if (forgingShown()) {
    ui()->forging->isEnter = false;
  } else if (enchantShown()) {
    ui()->enChant->isEnter = false;
  }
}

}  // namespace bv
