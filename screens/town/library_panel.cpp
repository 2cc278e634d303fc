/*
 * Builds a two-part collection book, items and enemies, and pages through it. Opening the panel
 * compares what GameData has recorded with GameManager's catalogs, writes both percentages and
 * fills equipList and enemyList with one prefab cell per catalog entry, met or not. Each list goes
 * to its own RecordPager, which places the cells and keeps only the current page active. The
 * pagers don't store the cells, so the same list must be passed again on each turn. Cells live for
 * one showing: they are destroyed on close and again before the next build.
 */
#include "screens/town/library_panel.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/game_manager.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {

constexpr int kBookColumns = 5;
constexpr int kBookRows = 6;
constexpr float kCellPitch = 130.0f;

// A book cell shows its picture grey until the entry has been met.
void showPicture(ltemBorder& cell, const std::string& image, bool met) {
  cell.imgEquipment->object().setActive(true);
  cell.imgLock->object().setActive(false);
  cell.imgRed->object().setActive(false);
  cell.imgHead->object().setActive(true);
  // Grey goes on first and is lifted only for a met entry, so the cell ends in the right state
  // whatever material the prefab carried.
  cell.imgHead->setMaterial(eng::kGrayMaterial);
  cell.imgHead->setSprite(image);
  if (met) cell.imgHead->setMaterial("");
}

}  // namespace

// ---- RecordPager

void RecordPager::bind(const eng::Object& screen, const std::string& prefix, int columns, int rows,
                       float pitchX, float pitchY) {
  btnPrev = bindElement<eng::Button>(screen, prefix + "Prev");
  btnNext = bindElement<eng::Button>(screen, prefix + "Next");
  txtPage = bindElement<eng::Text>(screen, prefix + "Page");
  // At least one column and one row, because perPage() is a divisor in pageCount, start and show,
  // and columns_ is one in start.
  columns_ = std::max(1, columns);
  rows_ = std::max(1, rows);
  pitchX_ = pitchX;
  pitchY_ = pitchY;
}

// Rounds up, so a part-filled page counts: with 30 cells a page, 31 cells give (31 + 29) / 30 = 2.
// An empty list still counts as one page, which makes the label read "1/1" rather than "1/0".
int RecordPager::pageCount(std::size_t cells) const {
  const auto per = static_cast<std::size_t>(perPage());
  return static_cast<int>(std::max<std::size_t>(1, (cells + per - 1) / per));
}

// Positions are worked out once for all pages. The slot restarts at 0 on each page, so cells of
// different pages share the same spots and only show() keeps them from overlapping. With 5 columns
// and a pitch of 130, cell 37 of a 30-cell page has slot 7: column 2, row 1, x 260, y 130.
void RecordPager::start(const std::vector<eng::Object*>& cells) {
  index_ = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int slot = static_cast<int>(i) % perPage();
    cells[i]->rect.x = static_cast<float>(slot % columns_) * pitchX_;
    cells[i]->rect.y = static_cast<float>(slot / columns_) * pitchY_;
    cells[i]->markDirty();
  }
  show(cells);
}

// Returns false and leaves the page as it was when the target lies outside 0 to pageCount - 1;
// there is no wrapping round.
bool RecordPager::turn(int step, const std::vector<eng::Object*>& cells) {
  const int next = index_ + step;
  if (next < 0 || next >= pageCount(cells.size())) return false;
  index_ = next;
  show(cells);
  return true;
}

// Activates exactly the cells whose index falls on the current page: page 1 of a 30-cell grid is
// cells 30 to 59. index_ counts from 0, the label from 1.
void RecordPager::show(const std::vector<eng::Object*>& cells) {
  const int count = pageCount(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i]->setActive(static_cast<int>(i) / perPage() == index_);
  txtPage->setText(std::to_string(index_ + 1) + "/" + std::to_string(count));
  // Grey is only a look here. The button still takes clicks, and the range checks in the two turn
  // methods are what stop it.
  auto grey = [](eng::Button* b, bool usable) {
    if (auto* img = b->object().get<eng::Image>())
      img->setMaterial(usable ? "" : eng::kGrayMaterial);
  };
  grey(btnPrev, index_ > 0);
  grey(btnNext, index_ + 1 < count);
}

// ---- LibraryPanel

void LibraryPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnEqu = bindElement<eng::Button>(s, "btnEqu");
  btnEne = bindElement<eng::Button>(s, "btnEne");
  selectBook = bindObject(s, "selectBook");
  equipBook = bindObject(s, "equipBook");
  enemyBook = bindObject(s, "enemyBook");
  txtEquPer = bindElement<eng::Text>(s, "txtEquPer");
  txtEnePer = bindElement<eng::Text>(s, "txtEnePer");
  equipContent = bindObject(s, "equipContent");
  enemyContent = bindObject(s, "enemyContent");
  equipPages_.bind(s, "equ", kBookColumns, kBookRows, kCellPitch, kCellPitch);
  enemyPages_.bind(s, "ene", kBookColumns, kBookRows, kCellPitch, kCellPitch);

  btnClose->addClick([this] { CloseClick(); });
  btnEqu->addClick([this] { EquipClick(); });
  btnEne->addClick([this] { EnemyClick(); });
  // The list is read when the click comes, not when the handler is added, so the handlers keep
  // working after each rebuild.
  equipPages_.btnPrev->addClick([this] { turn(equipPages_, equipList, -1); });
  equipPages_.btnNext->addClick([this] { turn(equipPages_, equipList, 1); });
  enemyPages_.btnPrev->addClick([this] { turn(enemyPages_, enemyList, -1); });
  enemyPages_.btnNext->addClick([this] { turn(enemyPages_, enemyList, 1); });
}

// The zero check keeps the division defined. 2 of 3 gives 66.67 and shows 66; a record holding
// more entries than the catalog, say 12 of 10, gives 120 and is capped at 100.
int LibraryPanel::share(std::size_t found, std::size_t total) {
  if (total == 0) return 0;
  const float per = static_cast<float>(found) * 100.0f / static_cast<float>(total);
  return std::min(100, static_cast<int>(per));
}

void LibraryPanel::onShow() {
  // Cells left from a showing that ended without the close button would otherwise pile up.
  destroyCells();
  selectBook->setActive(true);
  equipBook->setActive(false);
  enemyBook->setActive(false);

  GameData* data = GameData::instance;
  GameManager* gm = GameManager::instance;
  // The old cells are already gone at this point, so without the data the books stay empty and the
  // percentage labels keep their last text.
  if (!data || !gm) return;
  txtEquPer->setText(std::to_string(share(data->dict_items.size(), gm->allEquip.size())) + "%");
  txtEnePer->setText(std::to_string(share(data->dict_enemys.size(), gm->allBattlers.rows.size())) +
                     "%");
  buildEquipBook();
  buildEnemyBook();
}

// Makes a cell for every catalog item in catalog order, which is also the page order. Items are
// matched by name, so an entry need not hold the same object as the catalog.
void LibraryPanel::buildEquipBook() {
  const auto& met = GameData::instance->dict_items;
  for (const ItemPtr& it : GameManager::instance->allEquip.rows) {
    eng::Object* obj = engine().resources().instantiate("Prefab/ItemBorderPre", equipContent);
    equipList.push_back(obj);
    auto* cell = obj->get<ltemBorder>();
    cell->item = it;
    ltemBorder::applyRankFrame(*it, *cell->imgEquipment);
    // An entry without its item (a damaged save) cannot have met anything.
    const bool found = std::any_of(met.begin(), met.end(), [&](const DictData& d) {
      return d.item && d.item->name == it->name;
    });
    showPicture(*cell, it->image, found);
  }
  equipPages_.start(equipList);
}

void LibraryPanel::buildEnemyBook() {
  const auto& met = GameData::instance->dict_enemys;
  for (const BattlerPtr& mon : GameManager::instance->allBattlers.rows) {
    eng::Object* obj = engine().resources().instantiate("Prefab/ItemBorderPre", enemyContent);
    enemyList.push_back(obj);
    auto* cell = obj->get<ltemBorder>();
    // The null item marks the entry as a monster: MonDes::Init picks the monster texts when
    // dict.item is empty.
    cell->dict = DictData{mon->name, mon->image, mon->desc, nullptr};
    const bool found =
        std::any_of(met.begin(), met.end(), [&](const DictData& d) { return d.name == mon->name; });
    showPicture(*cell, mon->image, found);
  }
  enemyPages_.start(enemyList);
}

void LibraryPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void LibraryPanel::EquipClick() {
  playClick();
  selectBook->setActive(false);
  equipBook->setActive(true);
}

void LibraryPanel::EnemyClick() {
  playClick();
  selectBook->setActive(false);
  enemyBook->setActive(true);
}

void LibraryPanel::CloseClick() {
  playClick();
  destroyCells();
  object().setActive(false);
}

// Both lists must be emptied along with the destroy calls, or a later page turn or second close
// would reach destroyed objects.
void LibraryPanel::destroyCells() {
  for (eng::Object* o : enemyList) o->destroy();
  for (eng::Object* o : equipList) o->destroy();
  enemyList.clear();
  equipList.clear();
}

// Repeats the pager's range check beforehand so that the click sounds only when a page really
// turns; a single page or either end stays silent.
void LibraryPanel::turn(RecordPager& pager, const std::vector<eng::Object*>& cells, int step) {
  if (pager.pageCount(cells.size()) <= 1) return;
  const int target = pager.index() + step;
  if (target < 0 || target >= pager.pageCount(cells.size())) return;
  playClick();
  pager.turn(step, cells);
}

}  // namespace bv
