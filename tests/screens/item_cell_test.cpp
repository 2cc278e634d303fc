// The item cell: dragging pictures between the bag grid and the worn slots, the slot rules
// and their refusals, and the index bookkeeping of the bag keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// The drag tests seed a save in the world's folder, start the game, open the bag, and have the
// headless host drop an item picture on a zone. They then compare three views of the result: the
// lists in GameData, the keys in the save file, and the cells on screen. Seeding has to come
// before the start, and the start before openBag, because the helpers reach the running game
// through its static instance pointers. The frame test skips the drag and calls the rank rule
// directly.
struct Seed {
  std::string name;
  int rank = 1;
  // With this default, a seed given by name alone belongs in slot 2, so the items of kFive all
  // compete for the same slot.
  int pos = 2;
  bool twohand = false;
};

EquipItem record(const Seed& s) {
  EquipItem e;
  e.name = s.name;
  e.image = "UI/Item/" + s.name;
  e.rank = s.rank;
  e.pos = s.pos;
  e.twohand = s.twohand;
  return e;
}

// A save with the guide done, `bag` in the bag (indexes 1 up) and `worn` in their slots.
void seed(GameWorld& w, const std::vector<Seed>& bag, const std::vector<Seed>& worn,
          int capacity = 40) {
  // This store is local to the helper and separate from GameData::file, which the running game
  // uses.
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  s.SaveInt(Const::BAGCOUNT, capacity);
  std::vector<EquipItem> bagItems, wornItems;
  for (const Seed& x : bag) bagItems.push_back(record(x));
  for (const Seed& x : worn) wornItems.push_back(record(x));
  testing::storeBag(s, bagItems, wornItems);
  // ASSERT leaves only this helper when it fails; the calling test still goes on to start the
  // game.
  ASSERT_TRUE(s.Sync());
}

// Needs a started world. One frame runs after the panel is shown, so callers read the cells only
// after that step.
BagPanel& openBag(GameWorld& w) {
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  return *UIManager::instance->bag;
}

// The drag takes hold of the image's own object, not the cell. Its parent therefore tells whether
// the picture went home afterwards.
eng::Object& picture(ltemBorder* cell) {
  return cell->imgHead->object();
}

// Searches the bag grid only, not the worn slots, and returns the first match, so seeded names
// should be unique. The result is null when nothing matches, and it is a cell, not an item: after
// a drag the same cell may show something else.
ltemBorder* cellOf(BagPanel& bag, const std::string& name) {
  for (ltemBorder* c : bag.ltemBordersList)
    if (c->item && c->item->name == name) return c;
  return nullptr;
}

// Indexes 1..n with no gap, each record stored under its own key, no object twice.
void expectBagConsistent() {
  GameData& d = *GameData::instance;
  std::vector<int32_t> idx;
  std::set<const EquipItem*> seen;
  for (const ItemPtr& it : d.items) {
    idx.push_back(it->index);
    // The set is shared with the loop over worn items, so an object left in both lists is caught
    // as well as one listed twice in the bag.
    EXPECT_TRUE(seen.insert(it.get()).second) << it->name << " twice";
    EXPECT_FALSE(it->isEquip) << it->name;
    EXPECT_EQ(GameData::file->LoadEquip(Const::ITEM + std::to_string(it->index))->name, it->name);
  }
  for (const ItemPtr& it : d.equips) {
    EXPECT_TRUE(seen.insert(it.get()).second) << it->name << " twice";
    EXPECT_TRUE(it->isEquip) << it->name;
    // Worn items are keyed by slot, not by index. Two differently named items in one slot would
    // share a key, and one of them would fail here.
    EXPECT_EQ(GameData::file->LoadEquip(Const::EQUIP + std::to_string(it->pos))->name, it->name);
  }
  // The list need not be in index order, so the numbers are sorted first. Indexes 2, 3, 1 pass,
  // while 1, 2, 2 fail at k = 2, where 3 is expected.
  std::sort(idx.begin(), idx.end());
  for (size_t k = 0; k < idx.size(); ++k) EXPECT_EQ(idx[k], static_cast<int32_t>(k + 1));
  EXPECT_EQ(GameData::file->LoadInt(Const::ITEMCOUNT), static_cast<int32_t>(d.items.size()));
}

// Seeding numbers these 1 to 5 in this order, which makes C index 3, with neighbours on both
// sides.
const std::vector<Seed> kFive = {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}};

TEST(ItemCellDrag, EquippingIndexThreeOfFiveIntoAnOccupiedSlotSwapsWithoutGaps) {
  GameWorld w;
  seed(w, kFive, {{"Worn", 1, 2}});
  w.start();
  BagPanel& bag = openBag(w);
  ltemBorder* c = cellOf(bag, "C");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->item->index, 3);

  w.host().drag(picture(c), w.host().at("BagPanel/equipZone"));

  GameData& d = *GameData::instance;
  ASSERT_EQ(d.items.size(), 5u);
  ASSERT_NE(d.equip_pos(2), nullptr);
  EXPECT_EQ(d.equip_pos(2)->name, "C");
  auto worn = std::find_if(d.items.begin(), d.items.end(),
                           [](const ItemPtr& it) { return it->name == "Worn"; });
  ASSERT_NE(worn, d.items.end());
  // The item coming off takes the last index, not the 3 that C gave up. The consistency check then
  // requires A, B, D and E to fill 1 to 4.
  EXPECT_EQ((*worn)->index, 5);
  expectBagConsistent();
  // The picture is back in its cell, and the cells show the new bag.
  EXPECT_EQ(picture(c).parent(), &c->object());
  EXPECT_EQ(bag.equipList[2]->item->name, "C");

  // Repeating the checks after a restart shows that the swap reached the save. GameData::instance
  // is read afresh rather than through d, which was bound before the restart.
  w.restart();
  EXPECT_EQ(GameData::instance->items.size(), 5u);
  EXPECT_EQ(GameData::instance->equip_pos(2)->name, "C");
  expectBagConsistent();
}

TEST(ItemCellDrag, EquippingIntoAnEmptySlotShrinksTheBag) {
  GameWorld w;
  seed(w, kFive, {});
  w.start();
  BagPanel& bag = openBag(w);
  w.host().drag(picture(cellOf(bag, "C")), w.host().at("BagPanel/equipZone"));

  EXPECT_EQ(GameData::instance->items.size(), 4u);
  EXPECT_EQ(GameData::file->LoadInt(Const::ITEMCOUNT), 4);
  EXPECT_EQ(GameData::instance->equip_pos(2)->name, "C");
  expectBagConsistent();
}

struct Refusal {
  // Becomes the suffix of the generated test name, so GoogleTest needs it to be unique and free of
  // spaces.
  const char* name;
  Seed dragged;
  Seed worn;
  const char* message;
};

class ItemCellRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ItemCellRefusal, ShowsItsMessageChangesNothingAndHidesAfterOneAndAHalfSeconds) {
  const Refusal& r = GetParam();
  GameWorld w;
  // The refused item sits between two others at index 2, so a wrong removal or renumbering would
  // show in the consistency check.
  seed(w, {{"A"}, r.dragged, {"B"}}, {r.worn});
  w.start();
  BagPanel& bag = openBag(w);
  eng::HeadlessHost& h = w.host();
  h.drag(picture(cellOf(bag, r.dragged.name)), h.at("BagPanel/equipZone"));

  EXPECT_TRUE(h.visible("BagPanel/txtPrompt"));
  EXPECT_EQ(h.text("BagPanel/txtPrompt"), r.message);
  EXPECT_EQ(GameData::instance->items.size(), 3u);
  EXPECT_EQ(GameData::instance->equips.size(), 1u);
  // The dragged item's slot must look as it did before: holding the worn item if both share a
  // slot, otherwise empty. A sword for slot 0 against a shield in slot 1 expects null.
  EXPECT_EQ(GameData::instance->equip_pos(r.dragged.pos),
            r.dragged.pos == r.worn.pos ? GameData::instance->equips[0] : nullptr);
  expectBagConsistent();
  // The two runs bracket the limit: still visible after 1.3 seconds, gone after 1.6.
  h.run(1.3);
  EXPECT_TRUE(h.visible("BagPanel/txtPrompt"));
  h.run(0.3);
  EXPECT_FALSE(h.visible("BagPanel/txtPrompt"));
}

INSTANTIATE_TEST_SUITE_P(
    Slots, ItemCellRefusal,
    ::testing::Values(Refusal{"TwoHandedWeaponAgainstAShield",
                              {"Sword", 3, 0, true},
                              {"Shield", 1, 1},
                              "装备盾牌时，无法装备双手武器。"},
                      Refusal{"ShieldAgainstATwoHandedWeapon",
                              {"Buckler", 3, 1},
                              {"Axe", 1, 0, true},
                              "装备双手武器时，无法装备盾牌。"},
                      Refusal{"Material", {"Ore", 3, 5}, {"Helm", 1, 3}, "材料不能装备。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemCellPrompt, HidesOnTheNextTap) {
  GameWorld w;
  seed(w, {{"Ore", 1, 5}}, {});
  w.start();
  BagPanel& bag = openBag(w);
  eng::HeadlessHost& h = w.host();
  h.drag(picture(cellOf(bag, "Ore")), h.at("BagPanel/equipZone"));
  ASSERT_TRUE(h.visible("BagPanel/txtPrompt"));
  // No time is run between the prompt and this press, so the tap is what hides it, not the timer.
  h.pressAt({360, 40});
  EXPECT_FALSE(h.visible("BagPanel/txtPrompt"));
}

struct BackToBag {
  const char* name;
  // Measured against the default capacity of 40 in seed: 40 items leave no room, 39 leave one
  // place.
  int bagItems;
  bool moves;
};

class WornToBag : public ::testing::TestWithParam<BackToBag> {};

// GCC 12 reports a false overflow (-Wrestrict, -Wstringop-overflow) for "literal" + std::string
// at -O3, at the end of the test that builds such texts; silenced for this test alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
TEST_P(WornToBag, AWornItemGoesBackOnlyIntoABagWithRoom) {
  const BackToBag& c = GetParam();
  std::vector<Seed> bagItems;
  // Numbered names keep the items distinct, which the comparison of names with the saved records
  // relies on.
  for (int k = 0; k < c.bagItems; ++k) bagItems.push_back({"I" + std::to_string(k)});
  GameWorld w;
  seed(w, bagItems, {{"Worn", 2, 4}});
  w.start();
  BagPanel& bag = openBag(w);
  w.host().drag(picture(bag.equipList[4]), w.host().at("BagPanel/pagePar"));

  GameData& d = *GameData::instance;
  EXPECT_EQ(d.items.size(), static_cast<size_t>(c.bagItems + (c.moves ? 1 : 0)));
  EXPECT_EQ(d.equip_pos(4) == nullptr, c.moves);
  // The save must agree with memory: the slot's key disappears when the item moves and stays when
  // the bag is full.
  EXPECT_EQ(GameData::file->KeyExists("EQUIP4"), !c.moves);
  if (c.moves) {
    EXPECT_EQ(d.items.front()->name, "Worn");  // rank 2 sorts first
  }
  expectBagConsistent();
  // Holds in both cases: the picture returns to its worn cell whether the item moved or was
  // refused.
  EXPECT_EQ(picture(bag.equipList[4]).parent(), &bag.equipList[4]->object());
}
#pragma GCC diagnostic pop

INSTANTIATE_TEST_SUITE_P(Capacity, WornToBag,
                         ::testing::Values(BackToBag{"FullBag", 40, false},
                                           BackToBag{"OnePlaceLeft", 39, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ItemCellDrag, AReleaseOverNoZoneChangesNothing) {
  GameWorld w;
  seed(w, kFive, {});
  w.start();
  BagPanel& bag = openBag(w);
  ltemBorder* c = cellOf(bag, "B");
  // The title is neither of the drop targets used by the other tests, the equip zone and the page
  // area.
  w.host().drag(picture(c), w.host().at("BagPanel/txtTitle"));
  EXPECT_EQ(GameData::instance->items.size(), 5u);
  EXPECT_TRUE(GameData::instance->equips.empty());
  w.host().step();
  EXPECT_EQ(picture(c).parent(), &c->object());
}

struct FrameCase {
  int rank;
  const char* frame;  // nullptr: left as it was
};

TEST(ItemCellFrame, RanksOneToFiveHaveTheirFramesOtherRanksLeaveTheFrame) {
  const FrameCase cases[] = {
      {0, nullptr},
      {1, "UI/UI/NewlyIncreasedAt0826/Xing1ZhuangBei"},
      {3, "UI/UI/NewlyIncreasedAt0826/Xing3ZhuangBei"},
      {5, "UI/UI/NewlyIncreasedAt0826/Xing5ZhuangBei"},
      {6, nullptr},
  };
  GameWorld w;
  seed(w, {}, {});
  w.start();
  BagPanel& bag = openBag(w);
  // The bag is empty, but any cell will do, since applyRankFrame gets the item and the image as
  // arguments.
  ltemBorder* cell = bag.ltemBordersList[0];
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.rank);
    // Resetting the sprite each round gives the null cases something to detect; without it, rank 6
    // would still carry the frame of rank 5.
    cell->imgEquipment->setSprite("before");
    EquipItem it;
    it.rank = c.rank;
    ltemBorder::applyRankFrame(it, *cell->imgEquipment);
    EXPECT_EQ(cell->imgEquipment->sprite(), c.frame ? c.frame : "before");
  }
}

}  // namespace
}  // namespace bv
