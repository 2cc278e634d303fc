// The bag screen: pages of exactly the capacity's cells, growth while open, protect and sell
// modes, and taps on worn-slot pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Checks the bag screen's grid and modes by tapping it in a started world and reading cells,
// cards, coins and the save. The usual path is seed, w.start() and openBag; seeding has to come
// first because the world loads its items from the save. Bag cells follow the sorted items, while
// equipList is indexed by slot, so a piece with pos 3 is found at equipList[3]. Results that must
// last are read through a second SaveStore on the same folder.
EquipItem record(const std::string& name, int rank, int pos, bool precious = false) {
  return testing::item(name, rank, pos, precious);
}

// Writes the capacity and the items, then syncs, all through a store that is gone before the world
// starts. A failed sync marks the test as failed but does not stop the caller.
void seed(GameWorld& w, const std::vector<EquipItem>& bag, const std::vector<EquipItem>& worn,
          int capacity = 40) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  s.SaveInt(Const::BAGCOUNT, capacity);
  testing::storeBag(s, bag, worn);
  ASSERT_TRUE(s.Sync());
}

// Also used to open the bag again after closing it. The panel object stays the same, so a
// reference from an earlier call remains good.
BagPanel& openBag(GameWorld& w) {
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  return *UIManager::instance->bag;
}

// Counts children that carry an ltemBorder, so other objects placed on a page do not change the
// result.
size_t cellsOn(eng::Object* page) {
  size_t n = 0;
  for (size_t i = 0; i < page->childCount(); ++i)
    if (page->child(i)->get<ltemBorder>()) ++n;
  return n;
}

// The destroyed check matters because a closed card may still be listed under the UIManager
// object.
size_t openCards() {
  size_t n = 0;
  eng::Object& ui = UIManager::instance->object();
  for (size_t i = 0; i < ui.childCount(); ++i)
    if (ui.child(i)->get<ItemDes>() && !ui.child(i)->destroyed()) ++n;
  return n;
}

// A page holds 30 cells, so 45 gives one full page and one of 15. Two items of rank 2 and 3 fill
// cells 0 and 1 in the order B, A, which makes cell 2 the first empty one. Paging stops at the
// last page: a second press of down leaves index at 1.
TEST(BagGrid, CapacityFortyFiveGivesTwoPagesAndEmptyCellsShowTheGeneralFrame) {
  GameWorld w;
  seed(w, {record("A", 2, 0), record("B", 3, 2)}, {}, 45);
  w.start();
  BagPanel& bag = openBag(w);
  ASSERT_EQ(bag.page.size(), 2u);
  EXPECT_EQ(cellsOn(bag.page[0]), 30u);
  EXPECT_EQ(cellsOn(bag.page[1]), 15u);
  EXPECT_EQ(bag.ltemBordersList.size(), 45u);
  EXPECT_TRUE(bag.page[0]->visible());
  EXPECT_FALSE(bag.page[1]->visible());
  // Sorted by rank, highest first.
  EXPECT_EQ(bag.ltemBordersList[0]->item->name, "B");
  EXPECT_EQ(bag.ltemBordersList[0]->imgEquipment->sprite(),
            "UI/UI/NewlyIncreasedAt0826/Xing3ZhuangBei");
  EXPECT_EQ(bag.ltemBordersList[2]->item, nullptr);
  EXPECT_EQ(bag.ltemBordersList[2]->imgEquipment->sprite(), kEmptyFrame);
  EXPECT_FALSE(bag.ltemBordersList[2]->imgHead->object().activeSelf());

  eng::HeadlessHost& h = w.host();
  h.tap("BagPanel/btnDown");
  EXPECT_TRUE(bag.page[1]->visible());
  h.tap("BagPanel/btnDown");  // the last page: nothing, no sound
  EXPECT_EQ(bag.index, 1);
  h.tap("BagPanel/btnUp");
  EXPECT_EQ(bag.index, 0);
}

// Going from 45 to 50 fits on the second page, so that page grows from 15 to 20 cells and no third
// one is needed.
TEST(BagGrid, ACapacityRaisedWhileOpenAddsExactlyTheMissingCells) {
  GameWorld w;
  seed(w, {}, {}, 45);
  w.start();
  BagPanel& bag = openBag(w);
  // The new count is set before bagAdd is called, and the panel is open at that moment, so its
  // cells must appear without opening it again.
  GameData::set_bagCount(50);
  GameManager::instance->bagAdd();
  EXPECT_EQ(bag.ltemBordersList.size(), 50u);
  EXPECT_EQ(cellsOn(bag.page[1]), 20u);
  // Closing and opening never shrinks or rebuilds the grid.
  ltemBorder* first = bag.ltemBordersList[0];
  w.host().tap("BagPanel/btnClose");
  openBag(w);
  EXPECT_EQ(bag.ltemBordersList.size(), 50u);
  // The same pointer shows that the cell was kept, where a rebuilt grid could have the same size
  // but new cells.
  EXPECT_EQ(bag.ltemBordersList[0], first);
}

TEST(BagModes, SellModeSkipsProtectedItemsAndPaysForOthers) {
  GameWorld w;
  // The protected item has rank 2 and sorts to cell 0. Sold and Last share rank 1 and are expected
  // in their stored order, as cells 1 and 2.
  seed(w, {record("Kept", 2, 2, true), record("Sold", 1, 3), record("Last", 1, 4)}, {});
  w.start();
  BagPanel& bag = openBag(w);
  eng::HeadlessHost& h = w.host();
  // Read before the sale, because the item leaves the list with it. Requiring a price above zero
  // keeps the coin checks from passing when nothing was paid.
  const int64_t price = GameData::instance->items[1]->sell_price();
  ASSERT_GT(price, 0);
  h.tap("BagPanel/btnSell");
  ASSERT_TRUE(bag.isSell);
  EXPECT_FALSE(bag.ltemBordersList[0]->imgRed->object().activeSelf());
  EXPECT_TRUE(bag.ltemBordersList[0]->imgLock->object().activeSelf());
  EXPECT_TRUE(bag.ltemBordersList[1]->imgRed->object().activeSelf());

  // A tap on the protected item must change neither the item count nor the coins.
  h.tap(bag.ltemBordersList[0]->imgHead->object());
  EXPECT_EQ(GameData::instance->items.size(), 3u);
  EXPECT_EQ(GameData::coin(), 0);

  h.tap(bag.ltemBordersList[1]->imgHead->object());
  ASSERT_EQ(GameData::instance->items.size(), 2u);
  EXPECT_EQ(GameData::coin(), price);
  EXPECT_EQ(GameData::getCoin(), price);
  EXPECT_EQ(GameData::file->LoadInt(Const::ITEMCOUNT), 2);
  // Last was seeded as ITEM3. After the sale the stored items close the gap, so it is now found
  // under ITEM2 and the count is 2.
  EXPECT_EQ(GameData::file->LoadEquip("ITEM2")->name, "Last");
  EXPECT_EQ(openCards(), 0u);
  // The sale reached the file.
  SaveStore disk;
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadLong(Const::COIN), price);
}

// Sell mode covers the bag cells alone. Tapping a worn piece opens its card with the take-off
// button, and the piece and the coins stay as they were.
TEST(BagModes, SellModeOnAWornSlotPictureOpensItsCard) {
  GameWorld w;
  seed(w, {record("A", 1, 2)}, {record("Helm", 3, 3)});
  w.start();
  BagPanel& bag = openBag(w);
  eng::HeadlessHost& h = w.host();
  h.tap("BagPanel/btnSell");
  h.tap(bag.equipList[3]->imgHead->object());
  ASSERT_EQ(openCards(), 1u);
  EXPECT_TRUE(h.visible("UIManager/ItemDes/panel/btnUnEquip"));
  EXPECT_FALSE(h.visible("UIManager/ItemDes/panel/btnSold"));
  EXPECT_FALSE(h.visible("UIManager/ItemDes/panel/btnEquip"));
  EXPECT_EQ(GameData::instance->equips.size(), 1u);
  EXPECT_EQ(GameData::coin(), 0);
}

// Locks one item in the bag and one that is worn, as they are saved under different keys: ITEM1 by
// place in the bag and EQUIP3 by slot. No card may open while the mode is on.
TEST(BagModes, ProtectModeTogglesAndSavesTheLockUnderTheItemsOwnKey) {
  GameWorld w;
  seed(w, {record("A", 1, 2)}, {record("Helm", 3, 3)});
  w.start();
  BagPanel& bag = openBag(w);
  eng::HeadlessHost& h = w.host();
  h.tap("BagPanel/btnProtect");
  ASSERT_TRUE(bag.isProtect);
  h.tap(bag.ltemBordersList[0]->imgHead->object());
  h.tap(bag.equipList[3]->imgHead->object());
  EXPECT_TRUE(bag.ltemBordersList[0]->imgLock->object().activeSelf());
  EXPECT_TRUE(bag.equipList[3]->imgLock->object().activeSelf());
  SaveStore disk;
  disk.open(w.folder());
  EXPECT_TRUE(disk.LoadEquip("ITEM1")->is_precious);
  EXPECT_TRUE(disk.LoadEquip("EQUIP3")->is_precious);
  EXPECT_EQ(openCards(), 0u);
}

// Pressing the other mode's button ends the current mode without starting its own; a further press
// is needed for that. The second half checks the same rule in the opposite order.
TEST(BagModes, ProtectPressedInSellModeLeavesBothModesOff) {
  GameWorld w;
  seed(w, {record("A", 1, 2)}, {});
  w.start();
  BagPanel& bag = openBag(w);
  eng::HeadlessHost& h = w.host();
  h.tap("BagPanel/btnSell");
  h.tap("BagPanel/btnProtect");
  EXPECT_FALSE(bag.isSell);
  EXPECT_FALSE(bag.isProtect);
  EXPECT_FALSE(bag.ltemBordersList[0]->imgRed->object().activeSelf());
  // Sell pressed in protect mode only ends protect mode.
  h.tap("BagPanel/btnProtect");
  h.tap("BagPanel/btnSell");
  EXPECT_FALSE(bag.isSell);
  EXPECT_FALSE(bag.isProtect);
}

// The plain case beside the two modes: a bag item's card offers equip and sell, and hides the
// take-off button that a worn piece would show.
TEST(BagModes, ATapWithNoModeOpensTheCardOfTheItem) {
  GameWorld w;
  seed(w, {record("A", 1, 2)}, {});
  w.start();
  BagPanel& bag = openBag(w);
  eng::HeadlessHost& h = w.host();
  h.tap(bag.ltemBordersList[0]->imgHead->object());
  ASSERT_EQ(openCards(), 1u);
  EXPECT_EQ(h.text("UIManager/ItemDes/panel/txtItemName"), "A");
  EXPECT_TRUE(h.visible("UIManager/ItemDes/panel/btnEquip"));
  EXPECT_TRUE(h.visible("UIManager/ItemDes/panel/btnSold"));
  EXPECT_FALSE(h.visible("UIManager/ItemDes/panel/btnUnEquip"));
}

// The buttons to press in order, then the state expected after the last of them.
struct ModeLookCase {
  const char* name;
  std::vector<const char*> taps;
  bool protect, sell;
  const char* hintKey;  // the hint under the grid, or nullptr when it is hidden
};

class BagModeLook : public ::testing::TestWithParam<ModeLookCase> {};

// The mode on is the button held down, with its lit strip, and the line under the grid names it.
TEST_P(BagModeLook, TheActiveModeIsHeldAndNamedUnderTheGrid) {
  const ModeLookCase& c = GetParam();
  GameWorld w;
  seed(w, {record("A", 1, 2)}, {});
  w.start();
  BagPanel& bag = openBag(w);
  eng::HeadlessHost& h = w.host();
  // The entries are bare button names, so the panel's path is put in front here.
  for (const char* t : c.taps) h.tap(std::string("BagPanel/") + t);
  ASSERT_EQ(bag.isProtect, c.protect);
  ASSERT_EQ(bag.isSell, c.sell);
  // The flags were asserted above; these lines check that the held button, the lit strip and the
  // hint all tell the same story.
  EXPECT_EQ(bag.btnProtect->held(), c.protect);
  EXPECT_EQ(bag.btnSell->held(), c.sell);
  EXPECT_EQ(h.visible("BagPanel/btnProtect/imgOn"), c.protect);
  EXPECT_EQ(h.visible("BagPanel/btnSell/imgOn"), c.sell);
  EXPECT_EQ(h.visible("BagPanel/txtMode"), c.hintKey != nullptr);
  // The text is compared only when a hint is expected, as there is no key to look up otherwise.
  if (c.hintKey) {
    EXPECT_EQ(h.text("BagPanel/txtMode"), w.engine().localization().text(c.hintKey));
  }
  // Closing and opening again shows no mode at all.
  h.tap("BagPanel/btnClose");
  // Closing has to clear the mode for good, so the reopened bag shows no held button and no hint,
  // whichever case ran.
  openBag(w);
  EXPECT_FALSE(bag.btnProtect->held());
  EXPECT_FALSE(bag.btnSell->held());
  EXPECT_FALSE(h.visible("BagPanel/txtMode"));
}

// SellThenProtect ends with no mode, because the second press just switches sell off.
// OffThenProtect uses two presses to go in and out of sell, so its third press finds no mode
// active and does start protect.
INSTANTIATE_TEST_SUITE_P(
    Taps, BagModeLook,
    ::testing::Values(
        ModeLookCase{"None", {}, false, false, nullptr},
        ModeLookCase{"Sell", {"btnSell"}, false, true, "bag.modeSell"},
        ModeLookCase{"Protect", {"btnProtect"}, true, false, "bag.modeProtect"},
        ModeLookCase{"SellOff", {"btnSell", "btnSell"}, false, false, nullptr},
        ModeLookCase{"ProtectOff", {"btnProtect", "btnProtect"}, false, false, nullptr},
        ModeLookCase{"SellThenProtect", {"btnSell", "btnProtect"}, false, false, nullptr},
        ModeLookCase{"ProtectThenSell", {"btnProtect", "btnSell"}, false, false, nullptr},
        ModeLookCase{"OffThenProtect",
                     {"btnSell", "btnSell", "btnProtect"},
                     true,
                     false,
                     "bag.modeProtect"}),
    [](const auto& info) { return std::string(info.param.name); });

// No save is seeded, so the texts are first read in the default Chinese. This plain test can share
// its suite name with the parameterized one, whose full name begins with Taps/.
TEST(BagModeLook, TheSellHintIsTheGamesOwnWordsInBothLanguages) {
  GameWorld w;
  w.start();
  eng::Localization& l = w.engine().localization();
  EXPECT_EQ(l.text("bag.modeSell"), "出售模式：点击装备直接出售");
  l.setLanguage("ja");
  // A key without a translation would come back as the key itself, so the result must differ from
  // it. The next check rules out the Chinese text being returned under Japanese.
  EXPECT_NE(l.text("bag.modeSell"), "bag.modeSell");
  EXPECT_NE(l.text("bag.modeSell"), "出售模式：点击装备直接出售");
  EXPECT_NE(l.text("bag.modeProtect"), "bag.modeProtect");
}

}  // namespace
}  // namespace bv
