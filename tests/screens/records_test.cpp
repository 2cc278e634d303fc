// The records: the collection book and its cards, the history and the cemetery of past
// generations, and the statistics board.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/history_panel.h"
#include "screens/town/library_panel.h"
#include "screens/town/mon_des.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Must run before w.start(), which loads what is stored here. The assertion can only leave this
// helper, not the calling test, so after a failed write the test goes on and may report further
// failures.
void seed(GameWorld& w, const std::function<void(SaveStore&)>& fill) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  fill(s);
  ASSERT_TRUE(s.Sync());
}

size_t clicks(GameWorld& w) {
  return w.host().audio.clipsPlayed("AudioManager/click").size();
}

// Shows a screen directly instead of through its menu button, so tests do not depend on that
// button being unlocked. The frame that follows lets the screen settle before anything is read
// from it.
void open(GameWorld& w, eng::Object* screen) {
  screen->setActive(true);
  w.host().step();
}

// Looks at each cell's own flag and not at whether it can be seen on screen. Turning a page
// changes these flags, so the count is the number of cells on the current page.
size_t activeCount(const std::vector<eng::Object*>& cells) {
  size_t n = 0;
  for (const eng::Object* c : cells) n += c->activeSelf() ? 1 : 0;
  return n;
}

// The cell must carry an ltemBorder with its imgHead set, since both are dereferenced unchecked.
// The returned image holds the grey or normal material and is also what a tap on the cell aims at.
eng::Image& picture(eng::Object* cell) {
  return *cell->get<ltemBorder>()->imgHead;
}

// The result is a whole percentage, rounded down: 3 of 200 is 1.5 and gives 1, and 199 of 200
// gives 99, so 100 is not shown early. 250 of 200 would be 125 and is held at 100. An empty
// catalog gives 0 rather than a division by zero.
TEST(LibraryShare, CutTowardZeroAndNeverAbove100) {
  struct Case {
    size_t found, total;
    int per;
  } cases[] = {
      {0, 107, 0},     {1, 200, 0},     {3, 200, 1}, {199, 200, 99},
      {200, 200, 100}, {250, 200, 100}, {0, 0, 0},   {59, 59, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.found) + "/" + std::to_string(c.total));
    EXPECT_EQ(LibraryPanel::share(c.found, c.total), c.per);
  }
}

// Starts a world with nothing but the guide marked as done and keeps a pointer to its library. The
// pointer is not owned and belongs to that world, so it is taken only after the start.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    seed(w, [](SaveStore&) {});
    w.start();
    lib = UIManager::instance->library;
    ASSERT_NE(lib, nullptr);
  }
  void openBook() { open(w, UIManager::instance->libraryPanel); }
  // Records that the player has met catalog item `row` and monster `mon`.
  void meet(size_t row, size_t mon) {
    // Changes the collection in memory only. The tests call it before openBook(), so the book is
    // filled with the new entries already recorded.
    GameData::instance->add_dict_item(GameManager::instance->allEquip.at(row));
    GameData::instance->add_dict_enemy(*GameManager::instance->allBattlers.rows.at(mon));
  }
  // Searches by name under the whole UI root. A null result is how the tests recognise that a card
  // is not open, so callers that expect one must check before using it.
  eng::Object* card(const std::string& name) {
    return UIManager::instance->object().findDeep(name);
  }
  GameWorld w;
  LibraryPanel* lib = nullptr;
};

TEST_F(Library, NothingMetShowsEveryEntryGreyAtZeroPercent) {
  // Emptied by hand so that the zero shares do not depend on what the start put into the
  // collection.
  GameData::instance->dict_items.clear();
  GameData::instance->dict_enemys.clear();
  openBook();
  EXPECT_EQ(w.host().text("LibraryPanel/frame/selectBook/btnEqu/txtEquPer"), "0%");
  EXPECT_EQ(w.host().text("LibraryPanel/frame/selectBook/btnEne/txtEnePer"), "0%");
  EXPECT_TRUE(lib->selectBook->visible());
  EXPECT_FALSE(lib->equipBook->visible());
  EXPECT_FALSE(lib->enemyBook->visible());
  const auto& items = GameManager::instance->allEquip.rows;
  const auto& mons = GameManager::instance->allBattlers.rows;
  // There is one cell for each catalog row, in catalog order, so index i means the same entry in
  // both lists. The loops below and the other library tests rely on that.
  ASSERT_EQ(lib->equipList.size(), items.size());
  ASSERT_EQ(lib->enemyList.size(), mons.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]->name);
    EXPECT_EQ(picture(lib->equipList[i]).material(), eng::kGrayMaterial);
    EXPECT_EQ(picture(lib->equipList[i]).sprite(), items[i]->image);
    // An item cell points at the catalog's own item, while a monster cell carries its name,
    // description and picture in dict. That is why the two loops compare different things.
    EXPECT_EQ(lib->equipList[i]->get<ltemBorder>()->item, items[i]);
    const char* frame = ltemBorder::rankFrame(items[i]->rank);
    // rankFrame may return null for a rank without a frame of its own; the frame picture is left
    // unchecked for such items.
    if (frame) {
      EXPECT_EQ(lib->equipList[i]->get<ltemBorder>()->imgEquipment->sprite(), frame);
    }
  }
  for (size_t i = 0; i < mons.size(); ++i) {
    SCOPED_TRACE(mons[i]->name);
    const DictData& d = lib->enemyList[i]->get<ltemBorder>()->dict;
    EXPECT_EQ(d.name, mons[i]->name);
    EXPECT_EQ(d.desc, mons[i]->desc);
    EXPECT_EQ(d.image, mons[i]->image);
    EXPECT_EQ(picture(lib->enemyList[i]).material(), eng::kGrayMaterial);
    EXPECT_EQ(picture(lib->enemyList[i]).sprite(), mons[i]->image);
  }
}

TEST_F(Library, MetEntriesShowInColourAndCountInTheShares) {
  GameData::instance->dict_items.clear();
  GameData::instance->dict_enemys.clear();
  meet(2, 5);
  meet(40, 30);
  // An entry of a damaged save that has no item meets nothing and must not break the book.
  GameData::instance->dict_items.push_back(DictData{"空", "", "", nullptr});
  openBook();
  const size_t items = GameManager::instance->allEquip.size();
  const size_t mons = GameManager::instance->allBattlers.rows.size();
  // The share counts records, not coloured cells. Two real items and the entry without an item
  // make three, so the expected text is 3 * 100 / items in whole numbers, although only two cells
  // turn coloured below.
  EXPECT_EQ(w.host().text("LibraryPanel/frame/selectBook/btnEqu/txtEquPer"),
            std::to_string(3 * 100 / items) + "%");
  EXPECT_EQ(w.host().text("LibraryPanel/frame/selectBook/btnEne/txtEnePer"),
            std::to_string(2 * 100 / mons) + "%");
  for (size_t i = 0; i < items; ++i) {
    SCOPED_TRACE(i);
    const bool met = i == 2 || i == 40;
    EXPECT_EQ(picture(lib->equipList[i]).material(), met ? "" : eng::kGrayMaterial);
  }
  for (size_t i = 0; i < mons; ++i) {
    SCOPED_TRACE(i);
    const bool met = i == 5 || i == 30;
    EXPECT_EQ(picture(lib->enemyList[i]).material(), met ? "" : eng::kGrayMaterial);
  }
}

// All the added records name the same item, which shows that duplicates are counted too. There are
// 15 more records than catalog rows, so the raw share is above 100 and must be capped.
TEST_F(Library, MoreRecordsThanTheCatalogStillReadAHundredPercent) {
  auto& items = GameData::instance->dict_items;
  for (size_t i = 0; i < GameManager::instance->allEquip.size() + 15; ++i)
    items.push_back(DictData{"x", "", "", GameManager::instance->allEquip.at(0)});
  openBook();
  EXPECT_EQ(w.host().text("LibraryPanel/frame/selectBook/btnEqu/txtEquPer"), "100%");
}

TEST_F(Library, MetMonsterOpensItsCardAndGreyOneDoesNothing) {
  GameData::instance->dict_enemys.clear();
  meet(0, 3);
  openBook();
  ASSERT_TRUE(w.host().tap("LibraryPanel/frame/selectBook/btnEne"));
  EXPECT_TRUE(lib->enemyBook->visible());
  EXPECT_FALSE(lib->selectBook->visible());

  // Monster 4 was not met. The tap lands on its cell, yet neither kind of card may appear and no
  // click may sound.
  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap(picture(lib->enemyList[4]).object()));
  EXPECT_EQ(card("MonDes"), nullptr);
  EXPECT_EQ(card("ItemDes"), nullptr);
  EXPECT_EQ(clicks(w), before);

  // Monster 3 is the one recorded above. Its card has to be the monster card, filled from the same
  // catalog row, and the item card must stay away.
  ASSERT_TRUE(w.host().tap(picture(lib->enemyList[3]).object()));
  eng::Object* des = card("MonDes");
  ASSERT_NE(des, nullptr);
  const Battler& mon = *GameManager::instance->allBattlers.rows[3];
  auto* mc = des->get<MonDes>();
  EXPECT_EQ(mc->txtName->text(), mon.name);
  EXPECT_EQ(mc->txtDes->text(), mon.desc);
  EXPECT_EQ(mc->imgHead->sprite(), mon.image);
  EXPECT_EQ(card("ItemDes"), nullptr);

  // The card closes on its own button, silently, and leaves the book open.
  const size_t beforeClose = clicks(w);
  ASSERT_TRUE(w.host().tap(mc->btnClose->object()));
  // The card is looked up only after another frame, which gives its removal time to take effect.
  w.host().step();
  EXPECT_EQ(card("MonDes"), nullptr);
  EXPECT_EQ(clicks(w), beforeClose);
  EXPECT_TRUE(lib->enemyBook->visible());
}

TEST_F(Library, MetItemOpensTheItemCardAndCellsDoNotDrag) {
  GameData::instance->dict_items.clear();
  meet(1, 0);
  openBook();
  ASSERT_TRUE(w.host().tap("LibraryPanel/frame/selectBook/btnEqu"));
  ASSERT_TRUE(w.host().tap(picture(lib->equipList[0]).object()));
  EXPECT_EQ(card("ItemDes"), nullptr);

  eng::Object& pic = picture(lib->equipList[1]).object();
  // The place is noted before the drag so that it can be compared afterwards. The cell must stay
  // where it was, and the later tap on the same picture must still open its card, so the attempted
  // drag leaves nothing behind.
  const eng::Rect home = pic.worldRect();
  w.host().drag(pic, picture(lib->equipList[7]).object());
  EXPECT_EQ(pic.worldRect().x, home.x);
  EXPECT_EQ(pic.worldRect().y, home.y);

  ASSERT_TRUE(w.host().tap(pic));
  eng::Object* des = card("ItemDes");
  ASSERT_NE(des, nullptr);
  EXPECT_EQ(card("MonDes"), nullptr);
}

TEST_F(Library, BooksTurnPagesOfThirtyAndStopAtTheEnds) {
  openBook();
  ASSERT_TRUE(w.host().tap("LibraryPanel/frame/selectBook/btnEqu"));
  const size_t n = lib->equipList.size();
  // Adding 29 before dividing rounds up, so a partly filled page counts as one. With 107 items
  // this gives 136 / 30 = 4 pages, and the last holds 107 - 90 = 17 cells.
  const int pages = static_cast<int>((n + 29) / 30);
  EXPECT_EQ(lib->equipPages().pageCount(n), pages);
  EXPECT_EQ(activeCount(lib->equipList), 30u);
  EXPECT_EQ(w.host().text("LibraryPanel/frame/equipBook/equPage"), "1/" + std::to_string(pages));

  size_t before = clicks(w);
  // On the first page the button takes the tap but neither turns the page nor makes a sound. The
  // forward button behaves the same way on the last page, checked further down.
  ASSERT_TRUE(w.host().tap("LibraryPanel/frame/equipBook/equPrev"));
  EXPECT_EQ(clicks(w), before);
  EXPECT_EQ(lib->equipPages().index(), 0);

  // Going from the first page to the last takes pages - 1 taps, and each of them must sound
  // exactly once.
  for (int p = 1; p < pages; ++p) ASSERT_TRUE(w.host().tap("LibraryPanel/frame/equipBook/equNext"));
  EXPECT_EQ(clicks(w), before + pages - 1);
  EXPECT_EQ(activeCount(lib->equipList), n - 30 * (pages - 1));
  EXPECT_TRUE(lib->equipList.back()->activeSelf());
  EXPECT_FALSE(lib->equipList.front()->activeSelf());
  before = clicks(w);
  ASSERT_TRUE(w.host().tap("LibraryPanel/frame/equipBook/equNext"));
  EXPECT_EQ(clicks(w), before);
  EXPECT_EQ(w.host().text("LibraryPanel/frame/equipBook/equPage"),
            std::to_string(pages) + "/" + std::to_string(pages));
}

// Back does not step from a book to the choice between them; it closes the whole screen with one
// click. Closing also destroys the cells, so the lists and both content objects must be empty. The
// second pass opens the screen again and so checks that it can be refilled.
TEST_F(Library, BackKeyClosesTheWholeScreenFromEitherBook) {
  for (const char* book : {"btnEqu", "btnEne"}) {
    SCOPED_TRACE(book);
    openBook();
    ASSERT_TRUE(w.host().tap(std::string("LibraryPanel/frame/selectBook/") + book));
    const size_t before = clicks(w);
    w.host().back();
    w.host().step();
    EXPECT_FALSE(w.host().visible("LibraryPanel"));
    EXPECT_EQ(clicks(w), before + 1);
    EXPECT_TRUE(lib->equipList.empty());
    EXPECT_TRUE(lib->enemyList.empty());
    EXPECT_EQ(lib->equipContent->childCount(), 0u);
    EXPECT_EQ(lib->enemyContent->childCount(), 0u);
  }
  // It opens on the choice between the books again.
  openBook();
  EXPECT_TRUE(lib->selectBook->visible());
  EXPECT_FALSE(lib->enemyBook->visible());
}

TEST_F(Library, HiddenWithoutClosingItDoesNotPileUpCells) {
  openBook();
  // Goes round the screen's own closing. The next opening must still end with one cell for each
  // catalog row, not with the old set and a new one together.
  UIManager::instance->libraryPanel->setActive(false);
  w.host().step();
  openBook();
  w.host().step();
  EXPECT_EQ(lib->equipContent->childCount(), GameManager::instance->allEquip.size());
  EXPECT_EQ(lib->enemyContent->childCount(), GameManager::instance->allBattlers.rows.size());
}

// ---- History and cemetery

struct Gen {
  int k;
  int liev;  // -1: no key stored
  int hard;
  int floor;
  const char* name;
  const char* head;  // nullptr: none stored
  const char* killer;
};

// Every key ends in or contains the generation's number, so generation 3 is written under HARD +
// "3" and CENTURY + "3LIEV". The century passed in is the current generation and may also appear
// in gens. A negative liev and a null head leave their keys out, which lets tests see how missing
// values are read.
void seedGenerations(SaveStore& s, int century, const std::vector<Gen>& gens) {
  s.SaveInt(Const::CENTURY, century);
  for (const Gen& g : gens) {
    const std::string k = std::to_string(g.k);
    if (g.liev >= 0) s.SaveInt(Const::CENTURY + k + "LIEV", g.liev);
    s.SaveInt(Const::HARD + k, g.hard);
    s.SaveInt(Const::DEADLEVEL + k, g.floor);
    s.SaveString(Const::NAME + k, g.name);
    if (g.head) s.SaveString(Const::HEAD + k, g.head);
    s.SaveString(Const::ENEMYNAME + k, g.killer);
  }
}

// Takes the numeral from the game's own conversion, so 凯 with 3 gives 凯三世. Tests using it check
// which generation is listed and how the line is put together, not the spelling of the numeral.
std::string nameLine(const char* name, int k) {
  return std::string(name) + GameManager::CenturtTransform(std::to_string(k)) + "世";
}

TEST(HistoryPreLabel, ModesZeroToThreeAndNothingElse) {
  struct Case {
    int mode;
    const char* label;
  } cases[] = {{0, "普通难度"}, {1, "超级难度"}, {2, "终极难度"},
               {3, "无限关卡"}, {4, ""},         {-1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(HistoryPre::hardLabel(c.mode), c.label);
  }
}

// One save feeds both lists. Generations 1 and 3 came home, 2 died, 4 has no ending stored, and 5
// is the current one. The last is stored as having come home, so it can be left out of the history
// only because of its number.
class Generations : public ::testing::Test {
 protected:
  void SetUp() override {
    seed(w, [](SaveStore& s) {
      seedGenerations(s, 5,
                      {{1, 1, 3, 150, "阿尔", "Head3", "史莱姆"},
                       {2, 0, 0, 23, "贝拉", "Head1", "X"},
                       {3, 1, 1, 100, "凯", nullptr, ""},
                       {4, -1, 2, 7, "朵拉", "Head2", "骷髅兵"},
                       // The current generation: listed in neither.
                       {5, 1, 0, 40, "伊芙", "Head4", ""}});
    });
    w.start();
  }
  // Returns the rows in list order, hidden pages included. Both screens carry a
  // GenerationListPanel, so the same helper serves the history and the cemetery.
  std::vector<HistoryPre*> rows(eng::Object* screen) {
    std::vector<HistoryPre*> out;
    for (eng::Object* o : screen->get<GenerationListPanel>()->pre)
      out.push_back(o->get<HistoryPre>());
    return out;
  }
  GameWorld w;
};

TEST_F(Generations, HistoryListsTheLivingNewestFirst) {
  eng::Object* screen = UIManager::instance->historyPanel;
  open(w, screen);
  auto r = rows(screen);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->txtName->text(), nameLine("凯", 3));
  EXPECT_EQ(r[0]->txtProgress->text(), "曾推进到超级难度100层");
  // Generation 3 has no portrait stored. Its picture is switched off instead of showing a default
  // or the portrait of another row.
  EXPECT_FALSE(r[0]->imgHead->object().activeSelf());
  EXPECT_EQ(r[1]->txtName->text(), nameLine("阿尔", 1));
  EXPECT_EQ(r[1]->txtProgress->text(), "曾推进到无限关卡150层");
  EXPECT_EQ(r[1]->hard, "无限关卡");
  EXPECT_TRUE(r[1]->imgHead->object().activeSelf());
  EXPECT_EQ(r[1]->imgHead->sprite(), "UI/Head/Head3");
  EXPECT_FALSE(w.host().visible("HistoryPanel/frame/txtEmpty"));
}

TEST_F(Generations, CemeteryListsTheDeadWithWhereAndByWhom) {
  eng::Object* screen = UIManager::instance->cemeteryPanel;
  open(w, screen);
  auto r = rows(screen);
  ASSERT_EQ(r.size(), 2u);
  // Generation 4 has no ending stored; it reads as a death.
  EXPECT_EQ(r[0]->txtName->text(), nameLine("朵拉", 4));
  EXPECT_EQ(r[0]->txtProgress->text(), "死于终极难度第7层，骷髅兵之手");
  EXPECT_EQ(r[1]->txtName->text(), nameLine("贝拉", 2));
  EXPECT_EQ(r[1]->txtProgress->text(), "死于普通难度第23层，X之手");
  EXPECT_EQ(r[1]->imgHead->sprite(), "UI/Head/Head1");
  // Read, never written back: the list leaves the save as it was.
  EXPECT_FALSE(GameData::file->KeyExists(Const::CENTURY + "4LIEV"));
}

// Each screen is closed once by its button and once by the back key, with the same result: one
// click, no rows left. Since each screen is opened twice in one world, the count of 2 also shows
// that the rows are built anew and do not add up.
TEST_F(Generations, CloseAndBackDestroyTheRows) {
  struct Case {
    const char* screen;
    bool useBack;
  } cases[] = {{"HistoryPanel", false},
               {"HistoryPanel", true},
               {"CemeteryPanel", false},
               {"CemeteryPanel", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (c.useBack ? " back" : " close"));
    eng::Object* screen = w.engine().find(c.screen);
    open(w, screen);
    eng::Object* content = screen->get<GenerationListPanel>()->content;
    EXPECT_EQ(content->childCount(), 2u);
    const size_t before = clicks(w);
    if (c.useBack)
      w.host().back();
    else
      ASSERT_TRUE(w.host().tap(std::string(c.screen) + "/frame/btnClose"));
    w.host().step();
    EXPECT_FALSE(w.host().visible(c.screen));
    EXPECT_EQ(clicks(w), before + 1);
    EXPECT_TRUE(screen->get<GenerationListPanel>()->pre.empty());
    EXPECT_EQ(content->childCount(), 0u);
  }
}

// A first generation has no past, so both lists are empty. The empty text must appear, and the
// page label reads 1/1 rather than counting zero pages.
TEST(GenerationsEmpty, FirstGenerationListsNothing) {
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::CENTURY, 1); });
  w.start();
  for (eng::Object* screen :
       {UIManager::instance->historyPanel, UIManager::instance->cemeteryPanel}) {
    SCOPED_TRACE(screen->name());
    open(w, screen);
    EXPECT_TRUE(screen->get<GenerationListPanel>()->pre.empty());
    EXPECT_TRUE(w.host().visible(screen->name() + "/frame/txtEmpty"));
    EXPECT_EQ(w.host().text(screen->name() + "/frame/rowPage"), "1/1");
  }
}

// Each dead generation's floor equals its number, so the progress text tells which row is which.
// Twelve rows at five a page make pages of 5, 5 and 2, newest first: 12 to 8, 7 to 3, then 2 and
// 1. Generation 13 came home and 14 is current, so neither may shift the pages.
TEST(GenerationsPaging, TwelveDeadFillThreePagesOfFive) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    std::vector<Gen> gens;
    for (int k = 1; k <= 12; ++k) gens.push_back({k, 0, 0, k, "甲", "Head1", "狼"});
    gens.push_back({13, 1, 0, 50, "乙", "Head1", ""});  // went home: not in the cemetery
    seedGenerations(s, 14, gens);
  });
  w.start();
  eng::Object* screen = UIManager::instance->cemeteryPanel;
  open(w, screen);
  auto* panel = screen->get<GenerationListPanel>();
  ASSERT_EQ(panel->pre.size(), 12u);
  // Keeps only the rows switched on by the current page. The panel's list itself holds all twelve
  // from the start.
  auto shownFloors = [&] {
    std::vector<std::string> out;
    for (eng::Object* o : panel->pre)
      if (o->activeSelf()) out.push_back(o->get<HistoryPre>()->txtProgress->text());
    return out;
  };
  auto floors = [](std::initializer_list<int> ks) {
    std::vector<std::string> out;
    for (int k : ks) out.push_back("死于普通难度第" + std::to_string(k) + "层，狼之手");
    return out;
  };
  EXPECT_EQ(shownFloors(), floors({12, 11, 10, 9, 8}));
  EXPECT_EQ(w.host().text("CemeteryPanel/frame/rowPage"), "1/3");
  ASSERT_TRUE(w.host().tap("CemeteryPanel/frame/rowNext"));
  EXPECT_EQ(shownFloors(), floors({7, 6, 5, 4, 3}));
  ASSERT_TRUE(w.host().tap("CemeteryPanel/frame/rowNext"));
  // The third page is the last, so one more tap must leave the rows and the label alone and make
  // no sound.
  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap("CemeteryPanel/frame/rowNext"));
  EXPECT_EQ(clicks(w), before);
  EXPECT_EQ(shownFloors(), floors({2, 1}));
  EXPECT_EQ(w.host().text("CemeteryPanel/frame/rowPage"), "3/3");
  // Rows on one page do not overlap.
  EXPECT_LT(panel->pre[10]->rect.y + panel->pre[10]->rect.h, panel->pre[11]->rect.y + 1);
}

// ---- Statistics board

TEST(Board, EightCountersWithTheGoldTotalInTheGeneralForm) {
  // The hero count is not set with the other counters: it comes from the century, so generation 7
  // reads as 7. The gold total keeps seven significant digits, so 123456789 is rounded to
  // 1.234568E+08, while the other counters are written as plain whole numbers.
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::CENTURY, 7); });
  w.start();
  GameData::set_deadRole(4);
  GameData::set_deadEnemy(1234);
  GameData::set_getCoin(123456789);
  GameData::set_getItem(56);
  GameData::set_synthetic(3);
  GameData::set_forging(0);
  GameData::set_enchant(11);
  open(w, UIManager::instance->bulletinboardPanel);
  struct Case {
    const char* row;
    const char* text;
  } cases[] = {
      {"row0/playerValue", "历代英雄：7 位"},
      {"row1/DeadValue", "阵亡英雄：4 位"},
      {"row2/EnemyCountValue", "击败怪物：1234 只"},
      {"row3/GetCoinValue", "累计金币：1.234568E+08"},
      {"row4/GetItemValue", "获得装备：56 件"},
      {"row5/SyntheticCountValue", "合成次数：3 次"},
      {"row6/ForgingCountValue", "锻造次数：0 次"},
      {"row7/EnchantCountValue", "附魔次数：11 次"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(w.host().text(std::string("BulletinboardPanel/frame/") + c.row), c.text);
  }
  // Below ten million the gold total is written out whole.
  UIManager::instance->bulletinboardPanel->setActive(false);
  // Changed while the board is hidden. Its texts must be made again at the next showing, or the
  // old total would still stand there.
  GameData::set_getCoin(9999999);
  open(w, UIManager::instance->bulletinboardPanel);
  EXPECT_EQ(w.host().text("BulletinboardPanel/frame/row3/GetCoinValue"), "累计金币：9999999");

  const size_t before = clicks(w);
  w.host().back();
  EXPECT_FALSE(w.host().visible("BulletinboardPanel"));
  EXPECT_EQ(clicks(w), before + 1);
}

}  // namespace
}  // namespace bv
