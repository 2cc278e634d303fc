// The grid closes up or re-sorts after an item is worn, taken off, synthesised or forged; the
// cell the item went to is ringed for a moment (and, for an item leaving a slot, its page is
// shown), so the next tap does not land on another item unawares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "screens/run/bag_panel.h"
#include "screens/run/equipment_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/item_grid.h"
#include "screens/run/ui_manager.h"
#include "screens/town/forging_panel.h"
#include "screens/town/synthetic_panel.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// The cells that show the ring now.
std::vector<const ltemBorder*> ringed(const std::vector<ltemBorder*>& cells) {
  // The pointers are to the panel's own cells, in the panel's order. The list is a picture of this
  // moment: call again after time has passed or the grid has changed.
  std::vector<const ltemBorder*> out;
  for (const ltemBorder* c : cells)
    if (c->imgFocus && c->imgFocus->activeSelf()) out.push_back(c);
  return out;
}

// Rank-3 fillers first in the bag, so a rank-1 item sorts after them, on the second page.
std::vector<EquipItem> bagWith(int fillers, const std::vector<EquipItem>& more) {
  // The fillers are stored first and `more` after them. That is the order in the save; the rank
  // decides where an item shows on the grid.
  std::vector<EquipItem> v;
  for (int k = 0; k < fillers; ++k) v.push_back(testing::item("物" + std::to_string(k), 3, 3));
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// Must run before the world starts, as the scene reads this save when it loads. An ASSERT in here
// leaves only this helper and not the test that called it.
void seed(GameWorld& w, const std::vector<EquipItem>& bag, const std::vector<EquipItem>& worn) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  s.SaveInt(Const::BAGCOUNT, 60);
  s.SaveInt(Const::ALLLEVEL, 70);
  s.SaveLong(Const::COIN, 1000000);
  for (const char* flag : {"SYNTHETIC", "FORG", "ENCHAT"}) s.SaveInt(Const::GUIDE + flag, 1);
  testing::storeBag(s, bag, worn);
  ASSERT_TRUE(s.Sync());
}

// Keeps the last match among the UI's children, so with several cards open it gives the latest in
// child order. A card already destroyed may still be in the list and is passed over. Returns null
// when no card is open; the callers below use the result unchecked, right after a tap that opens
// one.
ItemDes* topCard() {
  ItemDes* top = nullptr;
  eng::Object& ui = UIManager::instance->object();
  for (size_t i = 0; i < ui.childCount(); ++i)
    if (auto* d = ui.child(i)->get<ItemDes>(); d && !ui.child(i)->destroyed()) top = d;
  return top;
}

// Runs a taken and an empty slot, each by card and by drag. With a taken slot the ring belongs on
// the grid, around the item that came off; with an empty one nothing returns to the grid, and the
// slot itself is ringed.
TEST(CellFocus, WearingABagItemRingsWhatCameOffOrTheSlotAndTheRingGoesAfterTwoSeconds) {
  struct Case {
    const char* name;
    bool slotTaken;
    bool byCard;
  };
  const Case cases[] = {
      {"swap by card", true, true},
      {"swap by drag", true, false},
      {"empty slot by card", false, true},
      {"empty slot by drag", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld w;
    std::vector<EquipItem> worn;
    if (c.slotTaken) worn.push_back(testing::item("旧剑", 2, 0));
    // The new sword is stored last, behind three rank-3 fillers, yet its rank 4 brings it to the
    // first cell. The old sword of rank 2 will sort behind the fillers when it comes off, so its
    // cell is not the one the new sword left.
    seed(w, bagWith(3, {testing::item("新剑", 4, 0)}), worn);
    w.start();
    UIManager::instance->bagPanel->setActive(true);
    w.host().step();
    BagPanel& bag = *UIManager::instance->bag;
    ltemBorder* cell = bag.ltemBordersList[0];  // rank 4 sorts first
    ASSERT_EQ(cell->item->name, "新剑");
    if (c.byCard) {
      ASSERT_TRUE(w.host().tap(cell->imgHead->object()));
      ASSERT_TRUE(w.host().tap(topCard()->btnEquip->object()));
    } else {
      // Slot 0 is the one that fits an item of pos 0.
      w.host().drag(cell->imgHead->object(), bag.equipList[0]->object());
      w.host().step();
    }
    ASSERT_EQ(GameData::instance->equip_pos(0)->name, "新剑");
    // Grid and slots are both read, since a ring in the wrong one of the two would be as
    // misleading as none.
    std::vector<const ltemBorder*> onGrid = ringed(bag.ltemBordersList);
    std::vector<const ltemBorder*> onSlots = ringed(bag.equipList);
    if (c.slotTaken) {
      ASSERT_EQ(onGrid.size(), 1u);
      EXPECT_EQ(onGrid[0]->item->name, "旧剑");
      EXPECT_TRUE(onSlots.empty());
    } else {
      EXPECT_TRUE(onGrid.empty());
      ASSERT_EQ(onSlots.size(), 1u);
      EXPECT_EQ(onSlots[0], bag.equipList[0]);
    }
    // Looks at both sides of the limit: one ring is still lit after 1.5 seconds, and the second
    // run ends 0.1 seconds past kSeconds, whatever its value.
    w.host().run(1.5);
    EXPECT_EQ(ringed(bag.ltemBordersList).size() + ringed(bag.equipList).size(), 1u);
    w.host().run(CellFocus::kSeconds - 1.5 + 0.1);
    EXPECT_TRUE(ringed(bag.ltemBordersList).empty());
    EXPECT_TRUE(ringed(bag.equipList).empty());
  }
}

TEST(CellFocus, AnItemTakenOffTurnsTheBagToItsPageAndIsRinged) {
  GameWorld w;
  // 35 rank-3 items: the rank-1 ring taken off sorts to the second page.
  seed(w, bagWith(35, {}), {testing::item("指环", 1, 3)});
  w.start();
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  BagPanel& bag = *UIManager::instance->bag;
  // Pages count from 0. Starting on the first makes sure that the 1 expected below comes from
  // taking the ring off.
  ASSERT_EQ(bag.index, 0);
  ASSERT_TRUE(w.host().tap(bag.equipList[3]->imgHead->object()));
  ASSERT_TRUE(w.host().tap(topCard()->btnUnEquip->object()));
  EXPECT_EQ(bag.index, 1);
  std::vector<const ltemBorder*> r = ringed(bag.ltemBordersList);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]->item->name, "指环");
  // Having the ring is not enough: the cell must also be on view, which means the bag really
  // turned to its page.
  EXPECT_TRUE(r[0]->object().visible());
}

TEST(CellFocus, AfterASynthesisOrAForgeTheWorkshopShowsTheWorkedItemsPageAndRingsIt) {
  for (const bool forge : {false, true}) {
    SCOPED_TRACE(forge ? "forge" : "synthesis");
    GameWorld w;
    EquipItem kept = testing::item("弱甲", 1, 2);
    // With 34 rank-3 fillers ahead of them, the two rank-1 items sort to places 35 and 36.
    seed(w, bagWith(34, {kept, testing::item("料", 1, 2)}), {});
    w.start();
    UIManager::instance->equipmentPanel->setActive(true);
    w.host().step();
    EquipmentPanel& hub = *UIManager::instance->equipmentPanel->get<EquipmentPanel>();
    // Both workshops are handled through their common base, so paging, cells and the checks at the
    // end are the same for either.
    WorkshopPanel* shop = nullptr;
    if (forge) {
      hub.ForgingClick();
      shop = UIManager::instance->forging;
    } else {
      hub.SyntheticClick();
      shop = UIManager::instance->Synthetic;
    }
    w.host().step();
    // The two rank-1 items sit on the second page.
    shop->DownClick();
    // Finds a cell by its item's name at the time of the call. Cells must be looked up anew after
    // a drag, because the grid may have closed up and a cell may hold another item. Empty cells
    // are passed over.
    auto cellOf = [&](const std::string& name) -> ltemBorder* {
      for (ltemBorder* c : shop->items)
        if (c->item && c->item->name == name) return c;
      return nullptr;
    };
    ltemBorder* a = cellOf("弱甲");
    ASSERT_NE(a, nullptr);
    if (forge) {
      ForgingPanel& f = *UIManager::instance->forging;
      w.host().drag(a->imgHead->object(), f.equip->object());
      w.host().step();
      shop->UpClick();  // the player looks at the first page meanwhile
      ASSERT_TRUE(w.host().tap("ForgingPanel/btnForgingEquip"));
    } else {
      SyntheticPanel& s = *UIManager::instance->Synthetic;
      // The first slot takes the item that is kept and the second the one used up, so the ring is
      // expected on the first.
      w.host().drag(a->imgHead->object(), s.syntheticList[0]->object());
      w.host().step();
      ltemBorder* b = cellOf("料");
      ASSERT_NE(b, nullptr);
      w.host().drag(b->imgHead->object(), s.syntheticList[1]->object());
      w.host().step();
      // Back to the first page, as in the forge, so that the page expected below can only come
      // from the synthesis turning to it.
      shop->UpClick();
      ASSERT_TRUE(w.host().tap("SyntheticPanel/btnSynthetic"));
    }
    EXPECT_EQ(shop->index, 1);
    std::vector<const ltemBorder*> r = ringed(shop->items);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->item->name, "弱甲");
    // A mix_num above 0 shows that the item was worked and not merely put back in the bag.
    EXPECT_GT(r[0]->item->mix_num, 0);
    w.host().run(CellFocus::kSeconds + 0.1);
    EXPECT_TRUE(ringed(shop->items).empty());
  }
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

TEST(CellFocus, ASynthesisThatAskedFirstRingsTheWorkedItemOnTheFirstPage) {
  GameWorld w;
  // The material is worn and not in the bag, yet it is picked from the same grid below: the
  // workshop's cells hold worn items as well.
  seed(w, {testing::item("霸", 5, 2)}, {testing::item("旧甲", 1, 2)});
  w.start();
  UIManager::instance->equipmentPanel->setActive(true);
  w.host().step();
  UIManager::instance->equipmentPanel->get<EquipmentPanel>()->SyntheticClick();
  w.host().step();
  SyntheticPanel& s = *UIManager::instance->Synthetic;
  auto cellOf = [&](const std::string& name) -> ltemBorder* {
    for (ltemBorder* c : s.items)
      if (c->item && c->item->name == name) return c;
    return nullptr;
  };
  w.host().drag(cellOf("霸")->imgHead->object(), s.syntheticList[0]->object());
  w.host().step();
  w.host().drag(cellOf("旧甲")->imgHead->object(), s.syntheticList[1]->object());
  w.host().step();
  ASSERT_TRUE(w.host().tap("SyntheticPanel/btnSynthetic"));
  // The first tap brings up the question and the synthesis waits for this second one, so the ring
  // has to come from the confirmed path.
  ASSERT_TRUE(w.host().tap("SyntheticPanel/confirmMix/frame/btnMixConfirm"));
  // Well within the ring's time: the first test still finds it lit after 1.5 seconds.
  w.host().run(0.4);
  EXPECT_EQ(s.index, 0);
  std::vector<const ltemBorder*> r = ringed(s.items);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]->item->name, "霸");
  // Asks the ring image itself whether it is on view, which the active flag that ringed() reads
  // does not settle.
  EXPECT_TRUE(r[0]->imgFocus->visible());
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

TEST(CellFocus, AnItemDraggedOutOfAWorkshopSlotIsRingedWhereItLands) {
  for (const bool forge : {false, true}) {
    SCOPED_TRACE(forge ? "forge" : "synthesis");
    GameWorld w;
    seed(w, bagWith(2, {testing::item("甲", 1, 2)}), {});
    w.start();
    UIManager::instance->equipmentPanel->setActive(true);
    w.host().step();
    EquipmentPanel& hub = *UIManager::instance->equipmentPanel->get<EquipmentPanel>();
    if (forge)
      hub.ForgingClick();
    else
      hub.SyntheticClick();
    w.host().step();
    // The casts give both arms of the choice one type, the common base, so that a single reference
    // can stand for either workshop.
    WorkshopPanel& shop = forge ? static_cast<WorkshopPanel&>(*UIManager::instance->forging)
                                : static_cast<WorkshopPanel&>(*UIManager::instance->Synthetic);
    ltemBorder* slot = forge ? UIManager::instance->forging->equip
                             : UIManager::instance->Synthetic->syntheticList[0];
    ltemBorder* cell = nullptr;
    for (ltemBorder* c : shop.items)
      if (c->item && c->item->name == "甲") cell = c;
    ASSERT_NE(cell, nullptr);
    w.host().drag(cell->imgHead->object(), slot->object());
    w.host().step();
    // An empty slot compares as "" and fails with a readable message instead of reading through a
    // null item.
    ASSERT_EQ(slot->item ? slot->item->name : "", "甲");
    // Putting an item into a slot rings nothing on the grid, so the ring found below comes from
    // the way back.
    EXPECT_TRUE(ringed(shop.items).empty());
    // The item is dropped on the page as a whole and not on a chosen cell, so the test finds its
    // landing place by the ring.
    w.host().drag(slot->imgHead->object(), *shop.pagePar);
    w.host().step();
    std::vector<const ltemBorder*> r = ringed(shop.items);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->item->name, "甲");
  }
}

}  // namespace
}  // namespace bv
