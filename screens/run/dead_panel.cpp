/*
 * Settles a finished run: pays its gold, stashes the worn equipment, moves the loot into the bag
 * and lays it out on pages. The run_end functions are the shared steps, RunEndPanel holds the
 * paging and loot placement, and DeadPanel puts them in order for a death. `placed_` marks how far
 * into the battle's drops the placement has come, so placeDrops can be called again once the bag
 * has grown. A video answer arrives later through CallBack and puts the stashed equipment back on
 * the hero.
 */
#include "screens/run/dead_panel.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/full_bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/paging.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/history_panel.h"

namespace bv {

using namespace run_end;

// ---- Shared steps

namespace run_end {

void playEffect(const char* name) {
  if (AudioManager::instance) AudioManager::instance->PlayAud(name);
}

void flush() {
  if (GameData::file) GameData::file->Sync();
}

// Needs GameData::file to exist, unlike flush, which does nothing without it.
void addGold(int64_t gold) {
  GameData::file->SaveLong(Const::COIN, GameData::goldSum(GameData::coin(), gold));
  GameData::set_getCoin(GameData::goldSum(GameData::getCoin(), gold));
}

void hideBattle() {
  if (Battle::instance) Battle::instance->object().setActive(false);
}

FullBagPanel* fullBag() {
  return UIManager::instance ? UIManager::instance->fullBag : nullptr;
}

void requestVideo() {
  playEffect("click");
  GameData::saveTimeStamp(Const::ADVT);
  if (GameManager::instance) GameManager::instance->AdvPlay();
}

// The search compares pointers, not contents: two separate objects with equal fields do not count
// as the same record. An item found in none of the three lists is returned as it is, without a
// copy.
ItemPtr ownRecord(const ItemPtr& item) {
  auto holds = [&item](const std::vector<ItemPtr>& list) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  bool taken = false;
  if (GameData* gd = GameData::instance) taken = holds(gd->items) || holds(gd->equips);
  if (GameManager* gm = GameManager::instance) taken = taken || holds(gm->allEquip.rows);
  return taken ? std::make_shared<EquipItem>(*item) : item;
}

// Cells fill a row from left to right and are centred in their column. With a page 500 wide and
// cells of 80 by 80, a column is 100 and a row 96, so cell 7 lands in column 2 of row 1, at x = 2
// * 100 + 10 = 210 and y = 96.
void placeCell(eng::Object& cell, int32_t n, float pageWidth) {
  constexpr int kColumns = 5;
  const float column = pageWidth / kColumns;
  const float row = cell.rect.h + 16.0f;
  cell.setPosition({(n % kColumns) * column + (column - cell.rect.w) / 2.0f, (n / kColumns) * row});
}

namespace {
void showPart(eng::Image* part, bool on) {
  if (part) part->object().setActive(on);
}
}  // namespace

// The ltemBorder is required and its absence throws, while each picture inside it may be missing
// and is then skipped.
ltemBorder* showItem(eng::Object& cell, const ItemPtr& item) {
  ltemBorder* border = cell.get<ltemBorder>();
  if (!border)
    throw std::runtime_error(std::string(kCellTemplate) + ": the cell lacks its ltemBorder");
  border->item = item;
  showPart(border->imgHead, true);
  if (border->imgHead) border->imgHead->setSprite(item->image);
  showPart(border->imgRed, false);
  showPart(border->imgLock, false);
  return border;
}

// Reads the item from the border, so showItem has to run first; a cell without an item gets the
// frame picture switched on but no rank applied.
void giveRankFrame(ltemBorder& border) {
  showPart(border.imgEquipment, true);
  if (border.item && border.imgEquipment)
    ltemBorder::applyRankFrame(*border.item, *border.imgEquipment);
}

// The Chinese label is also the fallback for a mode outside 0 to 3 and for a key the language
// lacks. Mode 2 in a translated game looks up "select.hard".
std::string modeName(const eng::Engine& engine, int32_t mode) {
  const std::string zh = HistoryPre::hardLabel(mode);
  if (!ShownText::translated(engine)) return zh;
  static const char* const kKeys[] = {"select.easy", "select.normal", "select.hard",
                                      "select.unlimited"};
  // Keeps the index into `kKeys` within its four entries.
  if (mode < 0 || mode > 3) return zh;
  eng::Localization& loc = const_cast<eng::Engine&>(engine).localization();
  return loc.has(kKeys[mode]) ? loc.text(kKeys[mode]) : zh;
}

namespace {
struct Ended {
  std::string mode, floor, enemy;
};
// A value missing from the record reads as mode 0, floor 0 or an empty enemy name, so the lines
// below can still be built.
Ended ended(const eng::Engine& engine, int32_t century) {
  const std::string c = std::to_string(century);
  Ended e;
  e.mode = modeName(engine, GameData::storedInt(Const::HARD + c).value_or(0));
  e.floor = std::to_string(GameData::storedInt(Const::DEADLEVEL + c).value_or(0));
  e.enemy = GameData::LoadString(Const::ENEMYNAME + c).value_or("");
  return e;
}
}  // namespace

// The Chinese sentence carries the enemy's name as stored, while the translated one takes it
// through monsterName. For mode 0 and floor 12 the Chinese text begins "死于普通难度第12层".
std::string deathLine(const eng::Engine& engine, int32_t century) {
  const Ended e = ended(engine, century);
  const std::string enemy =
      ShownText::translated(engine) ? ShownText::of(engine).monsterName(e.enemy) : e.enemy;
  std::string zh = "死于";
  zh += e.mode + "第" + e.floor + "层，" + e.enemy + "之手";
  return ShownText::say(engine, zh, "dead.cause",
                        {{"mode", e.mode}, {"floor", e.floor}, {"enemy", enemy}});
}

std::string floorLine(const eng::Engine& engine, int32_t century) {
  const Ended e = ended(engine, century);
  std::string zh = "本次到达";
  zh += e.mode + "第" + e.floor + "层";
  return ShownText::say(engine, zh, "back.floor", {{"mode", e.mode}, {"floor", e.floor}});
}

}  // namespace run_end

// ---- RunEndPanel

void RunEndPanel::bindCommon() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnAdv = bindElement<eng::Button>(s, "btnAdv");
  btnUp = bindElement<eng::Button>(s, "btnUp");
  btnDown = bindElement<eng::Button>(s, "btnDown");
  txtGetCoin = bindElement<eng::Text>(s, "txtGetCoin");
  pagePar = bindObject(s, "pagePar");
  btnAdv->addClick([this] { AdvClick(); });
  btnUp->addClick([this] { UpClick(); });
  btnDown->addClick([this] { DownClick(); });
}

// `borderList` points at cells that live under these pages, so both lists must be emptied
// together. Clearing `placed_` makes the next placement start from the first drop again.
void RunEndPanel::resetPages() {
  for (eng::Object* p : page) p->destroy();
  page.clear();
  borderList.clear();
  haveCount = 0;
  placed_ = 0;
}

// `haveCount` counts the cells of the newest page only, so it starts again at 0 with each page.
eng::Object* RunEndPanel::createPage() {
  eng::Object* p = engine().resources().instantiate(kPageTemplate, pagePar);
  // The page fills the loot area, which holds three rows of five cells.
  p->rect = {0.0f, 0.0f, pagePar->rect.w, pagePar->rect.h};
  page.push_back(p);
  haveCount = 0;
  return p;
}

void RunEndPanel::placeDrops(bool withFrame) {
  Battle* battle = Battle::instance;
  GameData* gd = GameData::instance;
  if (battle && gd) {
    const std::vector<ItemPtr>& drops = battle->drops;
    // Once the bag is full the count no longer changes, so every later drop is left too.
    while (placed_ < drops.size() && bagUsed() < GameData::bagCount()) {
      // The empty check protects page.back() below. With room for 32 drops the pages hold 15, 15
      // and 2 cells, a new one starting at the 16th and the 31st drop.
      if (page.empty() || haveCount >= kPageSize) createPage();
      // Must come before addToBag: once in the bag, the item would be found there and copied. The
      // cell and the bag then share this one record.
      ItemPtr item = ownRecord(drops[placed_]);
      eng::Object* cell = engine().resources().instantiate(kCellTemplate, page.back());
      placeCell(*cell, haveCount, pagePar->rect.w);
      ltemBorder* border = showItem(*cell, item);
      if (withFrame) giveRankFrame(*border);
      borderList.push_back(border);
      ++haveCount;
      gd->addToBag(item);
      gd->add_dict_item(item);
      GameData::set_getItem(GameData::getItem() + 1);
      // Advances only after the drop is in the bag, so a later call continues with the next drop
      // and gives none twice.
      ++placed_;
    }
  }
  flush();
  showPage();
}

// Only the page whose number equals `index` is active.
void RunEndPanel::showPage() {
  for (size_t i = 0; i < page.size(); ++i) page[i]->setActive(static_cast<int32_t>(i) == index);
}

void RunEndPanel::UpClick() {
  // A refused turn makes no sound and leaves the page as it is.
  if (!turnPage(index, page.size(), -1)) return;
  playEffect("click");
  showPage();
}

void RunEndPanel::DownClick() {
  if (!turnPage(index, page.size(), +1)) return;
  playEffect("click");
  showPage();
}

void RunEndPanel::AdvClick() {
  requestVideo();
}

void RunEndPanel::inheritName() const {
  std::optional<std::string> name = GameData::LoadString(Const::NAME + std::to_string(c_));
  // A generation without a stored name passes nothing on (no text is not an empty text).
  if (name) GameData::file->SaveString(Const::NAME + std::to_string(c_ + 1), *name);
}

int32_t RunEndPanel::bagUsed() {
  GameData* gd = GameData::instance;
  return gd ? static_cast<int32_t>(gd->items.size() + gd->equips.size()) : 0;
}

// Assumes that none of the drops is in the bag yet. With 25 places used, 10 drops and a capacity
// of 30 it returns 5; when everything fits it returns 0. The sum is made in 64 bits so that it
// cannot overflow before the comparison.
int32_t RunEndPanel::shortage() {
  const size_t drops = Battle::instance ? Battle::instance->drops.size() : 0;
  const int64_t need = static_cast<int64_t>(bagUsed()) + static_cast<int64_t>(drops);
  return need > GameData::bagCount() ? static_cast<int32_t>(need - GameData::bagCount()) : 0;
}

bool RunEndPanel::backKeyIsMine() const {
  if (!UIManager::backKeyPressed(*this)) return false;
  FullBagPanel* fb = fullBag();
  return !(fb && fb->object().visible());
}

// ---- DeadPanel

void DeadPanel::onCreate() {
  // Comes first because it binds `btnClose`, which gets its handler below.
  bindCommon();
  deadIntNValue = bindElement<eng::LocalizedText>(object(), "deadIntNValue");
  txtDeadCause = bindElement<eng::Text>(object(), "txtDeadCause");
  btnClose->addClick([this] { CloseClick(); });
  // The full-bag screen's snapshot must be taken before this screen's handler runs.
  if (FullBagPanel* fb = fullBag()) fb->armArrivalSnapshot();
  // The handler stays in the manager's list, so it tests this reference before it touches the
  // panel.
  eng::ObjectRef self(&object());
  if (GameManager* gm = GameManager::instance)
    gm->advCallBack.add([this, self](const std::string& a) {
      if (self) CallBack(a);
    });
}

// Each showing pays `getCoin` and starts again at the first drop, so the screen is to be shown
// once per ended run. `c_` has to be set before the texts, which read the record of that
// generation.
void DeadPanel::onShow() {
  if (GameManager::instance) GameManager::instance->InterstitialPlay();
  hideBattle();
  c_ = GameData::century() - 1;
  btnAdv->object().setActive(true);
  restored_ = false;
  resetPages();
  deadIntNValue->setToken(kValueToken, std::to_string(c_));
  txtDeadCause->setText(deathLine(engine(), c_));

  // The gold of the run stays with the player on death.
  txtGetCoin->setText(std::to_string(getCoin));
  addGold(getCoin);
  playEffect("fail");
  haveCount = 0;
  index = 0;

  const size_t drops = Battle::instance ? Battle::instance->drops.size() : 0;
  // Fifteen drops fit on one page and need no page buttons; the sixteenth brings them up.
  btnUp->object().setActive(drops > kPageSize);
  btnDown->object().setActive(drops > kPageSize);

  stashWorn();
  // Made even for a run without loot, so page 0 exists; placeDrops fills this page before it adds
  // another.
  createPage();

  // Asked before placeDrops, because a placed drop would count twice, once in the bag and once
  // among the drops. With 25 used, 10 drops and a capacity of 30 the answer here is 5, but after
  // placing five it would be 10.
  if (int32_t n = shortage(); n > 0) {
    if (FullBagPanel* fb = fullBag())
      fb->OpenFull(n, ShownText::say(engine(),
                                     "背包超出" + std::to_string(n) + "个空格，观看视频可获得" +
                                         std::to_string(n) + "个空位",
                                     "fullbag.overDead", {{"n", std::to_string(n)}}));
  }
  placeDrops(true);
}

void DeadPanel::stashWorn() {
  const std::vector<ItemPtr>* worn = Battle::instance ? Battle::instance->tempEquip : nullptr;
  // A death without equipment leaves an older stash untouched.
  if (!worn || worn->empty()) return;
  SaveStore& s = *GameData::file;
  // Clears all five positions first, so a piece from an older stash cannot mix with this one when
  // the hero wore fewer items.
  for (int p = 0; p < 5; ++p) s.DeleteKey(Const::ADVEQUIP + std::to_string(p));
  // 1 marks a stash waiting to be claimed; CallBack sets it to 0 once the items are given back.
  s.SaveInt(Const::ADVEQUIP, 1);
  for (const ItemPtr& item : *worn) s.SaveEquip(Const::ADVEQUIP + std::to_string(item->pos), *item);
}

void DeadPanel::onFrame() {
  if (backKeyIsMine()) CloseClick();
}

void DeadPanel::CloseClick() {
  playEffect("click");
  object().setActive(false);
  // Needs `c_` from onShow and must precede the nameChange event below, whose listeners should
  // find the inherited name stored.
  inheritName();
  UIManager* ui = UIManager::instance;
  if (ui && ui->gamePanel) ui->gamePanel->setActive(false);
  if (ui && ui->menuPanel) ui->menuPanel->setActive(true);
  GameManager::currentModel = GameModel::menu;
  engine().setTimeScale(1.0f);
  resetPages();
  flush();
  // The menu shows the gold and the name line, both changed by this ending.
  if (GameManager* gm = GameManager::instance) {
    gm->coinUpdate.raiseGuarded(engine(), &object(), "coinUpdate");
    gm->nameChange.raiseGuarded(engine(), &object(), "nameChange");
  }
}

// Continues from `placed_`: if 5 of 10 drops were placed and the bag has grown by 5, the other
// five go in now. These cells get no rank frame from placeDrops; Judge can give one to a single
// cell.
void DeadPanel::BagNoEnghou() {
  placeDrops(false);
  if (FullBagPanel* fb = fullBag()) fb->object().setActive(false);
}

void DeadPanel::Judge(ltemBorder* itemBorder) {
  if (itemBorder) giveRankFrame(*itemBorder);
}

// Gives the worn equipment back after a video. Each early return leaves the stash and `restored_`
// untouched, so a later answer can still succeed.
void DeadPanel::CallBack(const std::string&) {
  if (!object().visible() || restored_) return;
  // The full-bag screen alone takes an answer that arrived while it was shown, even when its
  // own handler has hidden it by now.
  if (FullBagPanel* fb = fullBag(); fb && fb->shownOnArrival()) return;
  if (!GameData::videoWatchedLongEnough()) return;
  GameData* gd = GameData::instance;
  Battle* battle = Battle::instance;
  if (!gd || !battle || !battle->tempEquip) return;

  SaveStore& s = *GameData::file;
  std::vector<ItemPtr> worn;
  // Moves each piece from its stash key to the worn key of the same position, in memory and in the
  // save alike.
  for (const ItemPtr& kept : *battle->tempEquip) {
    ItemPtr item = ownRecord(kept);
    worn.push_back(item);
    s.SaveEquip(Const::EQUIP + std::to_string(item->pos), *item);
    s.DeleteKey(Const::ADVEQUIP + std::to_string(item->pos));
  }
  // Must be read before the list is moved away on the next line.
  const bool hadAny = !worn.empty();
  gd->equips = std::move(worn);
  // Worn items take up bag capacity, and loot may already have filled the bag. With a capacity of
  // 30, 30 items in the bag and 4 pieces returned, the capacity rises to 34, so nothing has to be
  // thrown out.
  if (GameData::bagCount() < bagUsed()) GameData::set_bagCount(bagUsed());
  btnAdv->object().setActive(false);
  // With nothing worn there was nothing to give back, and an older stash stays claimable.
  if (hadAny) s.SaveInt(Const::ADVEQUIP, 0);
  restored_ = true;
  if (hadAny)
    UIManager::showRewardLabel(engine(), "reward.recovered",
                               {{"n", std::to_string(gd->equips.size())}});
  else
    UIManager::showRewardLabel(engine(), "reward.recoveredNone");
  flush();
}

}  // namespace bv
