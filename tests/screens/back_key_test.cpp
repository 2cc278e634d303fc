// The back key goes to whatever lies on top alone: a card open over a screen closes first and
// leaves the screen as it was; the next back reaches the screen.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/bag_panel.h"
#include "screens/run/equipment_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/buy_panel.h"
#include "screens/town/enchant_panel.h"
#include "screens/town/forging_panel.h"
#include "screens/town/library_panel.h"
#include "screens/town/mon_des.h"
#include "screens/town/synthetic_panel.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"
#include "tests/screens/run_end_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Checks that one press of back closes one layer: first the card, then the screen below it.
// BackWithACard seeds a save, starts a world and lets a row of kTownCases open a screen and tap a
// picture that brings up a card; it then presses back twice. BackWithACardAtTheEnd does the same
// on the two run-end screens and also watches the stored lost equipment. Cards are counted as
// children of the UIManager object, so openCards and ui() need a started world.
EquipItem piece(const std::string& name, int pos) {
  EquipItem e;
  e.name = name;
  e.image = "UI/Item/" + name;
  e.rank = 2;
  e.pos = pos;
  e.damage = 12.0f;
  return e;
}

// The cards open under the screen registry's object.
size_t openCards() {
  size_t n = 0;
  // Both kinds of card are direct children of this object, so there is no need to search deeper. A
  // card already marked as destroyed can still be in the list and must not count as open.
  eng::Object& ui = UIManager::instance->object();
  for (size_t i = 0; i < ui.childCount(); ++i) {
    eng::Object* c = ui.child(i);
    if (!c->destroyed() && (c->get<ItemDes>() || c->get<MonDes>())) ++n;
  }
  return n;
}

// The head picture is what takes the tap on a cell, not the cell's own object.
eng::Object& picture(ltemBorder* cell) {
  return cell->imgHead->object();
}
// For lists that hold plain objects instead of cells; the object must carry an ltemBorder, as the
// result is used without a check.
eng::Object& picture(eng::Object* cell) {
  return picture(cell->get<ltemBorder>());
}

UIManager& ui() {
  return *UIManager::instance;
}

// The shop, synthesis, forge and enchant cases go through the hub, so it is shown and given a
// frame before one of its click methods is called.
void openHub(GameWorld& w) {
  ui().equipmentPanel->setActive(true);
  w.host().step();
}

// One row of the town table. The steps are plain function pointers, so their lambdas cannot
// capture anything and get the world as an argument.
struct TownCase {
  const char* name;
  const char* screen;  // the root that must stay shown under the card
  const char* card;    // "ItemDes" or "MonDes"
  // Opens the screen, then taps what opens a card on it.
  void (*open)(GameWorld&);
  void (*tapForCard)(GameWorld&);
};

// Found by gtest through the argument's namespace; failure messages then show the case name
// instead of the raw bytes of the struct.
void PrintTo(const TownCase& c, std::ostream* os) {
  *os << c.name;
}

// An ASSERT inside a step ends that lambda alone. The test body therefore checks again that the
// screen is visible and that a card is open before it presses back.
const TownCase kTownCases[] = {
    {"Bag", "BagPanel", "ItemDes",
     [](GameWorld& w) {
       ui().bagPanel->setActive(true);
       w.host().step();
     },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap(picture(ui().bag->ltemBordersList[0]))); }},
    {"WornSlot", "BagPanel", "ItemDes",
     [](GameWorld& w) {
       ui().bagPanel->setActive(true);
       w.host().step();
     },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap(picture(ui().bag->equipList[0]))); }},
    {"HeroSheet", "InformationPanel", "ItemDes",
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnPlayer")); },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap("InformationPanel/frame/btnEquip0")); }},
    {"Shop", "BuyPanel", "ItemDes",
     [](GameWorld& w) {
       openHub(w);
       ui().equipmentPanel->get<EquipmentPanel>()->BuyClick();
       w.host().step();
     },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap(picture(ui().buy->items[0]))); }},
    {"Synthesis", "SyntheticPanel", "ItemDes",
     [](GameWorld& w) {
       openHub(w);
       ui().equipmentPanel->get<EquipmentPanel>()->SyntheticClick();
       w.host().step();
     },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap(picture(ui().Synthetic->items[0]))); }},
    {"Forge", "ForgingPanel", "ItemDes",
     [](GameWorld& w) {
       openHub(w);
       ui().equipmentPanel->get<EquipmentPanel>()->ForgingClick();
       w.host().step();
     },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap(picture(ui().forging->items[0]))); }},
    {"Enchant", "EnChantPanel", "ItemDes",
     [](GameWorld& w) {
       openHub(w);
       ui().equipmentPanel->get<EquipmentPanel>()->EnchatClick();
       w.host().step();
     },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap(picture(ui().enChant->items[0]))); }},
    {"BookOfItems", "LibraryPanel", "ItemDes",
     [](GameWorld& w) {
       ui().libraryPanel->setActive(true);
       w.host().step();
       // The book opens on a choice of sections, so the item page has to be picked before its
       // cells can be tapped.
       ASSERT_TRUE(w.host().tap("LibraryPanel/frame/selectBook/btnEqu"));
     },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap(picture(ui().library->equipList[0]))); }},
    {"BookOfMonsters", "LibraryPanel", "MonDes",
     [](GameWorld& w) {
       ui().libraryPanel->setActive(true);
       w.host().step();
       ASSERT_TRUE(w.host().tap("LibraryPanel/frame/selectBook/btnEne"));
     },
     [](GameWorld& w) { ASSERT_TRUE(w.host().tap(picture(ui().library->enemyList[0]))); }},
};

class BackWithACard : public ::testing::TestWithParam<TownCase> {};

// The order matters: seed the save, start the world, add the book entries, open the screen, then
// the card. The first back must remove the card alone, and the second must close the screen.
TEST_P(BackWithACard, ClosesTheCardFirstThenTheScreen) {
  const TownCase& c = GetParam();
  GameWorld w;
  {
    // The block ends this store before the game opens the same folder.
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    // Above the 40 and 60 at which the Forging and Enchant tabs open, so no tab of the hub is
    // locked.
    s.SaveInt(Const::ALLLEVEL, 100);
    s.SaveLong(Const::COIN, 5000);
    for (const char* flag : {"BUY", "SYNTHETIC", "FORG", "ENCHAT"})
      s.SaveInt(Const::GUIDE + flag, 1);
    testing::storeBag(s, {piece("短剑", 0), piece("皮帽", 3), piece("布甲", 2)},
                      {piece("铁剑", 0)});
    ASSERT_TRUE(s.Sync());
  }
  w.start();
  // The first catalog item and monster have been met, so the book opens their cards.
  GameData::instance->add_dict_item(GameManager::instance->allEquip.at(0));
  // Row 0 of both catalogs is registered because the two book cases tap cell 0 of their lists.
  // This has to wait until the world has started, as the catalogs and GameData's instance come
  // with it.
  GameData::instance->add_dict_enemy(*GameManager::instance->allBattlers.rows.at(0));

  c.open(w);
  ASSERT_TRUE(w.host().visible(c.screen));
  c.tapForCard(w);
  ASSERT_EQ(openCards(), 1u);
  // openCards counts both kinds alike, so the name is checked as well to be sure the expected one
  // opened.
  ASSERT_NE(ui().object().findDeep(c.card), nullptr);
  // Back must dismiss the card without using its buttons; selling, equipping or taking off the
  // item would change one of these counts.
  const size_t bagBefore = GameData::instance->items.size();
  const size_t wornBefore = GameData::instance->equips.size();

  w.host().back();
  w.host().step();
  EXPECT_EQ(openCards(), 0u);
  EXPECT_TRUE(w.host().visible(c.screen));
  EXPECT_EQ(GameData::instance->items.size(), bagBefore);
  EXPECT_EQ(GameData::instance->equips.size(), wornBefore);

  w.host().back();
  w.host().step();
  EXPECT_FALSE(w.host().visible(c.screen));
}

INSTANTIATE_TEST_SUITE_P(Screens, BackWithACard, ::testing::ValuesIn(kTownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The run-end screens: a card over the loot closes alone, and the death screen keeps the
// recovery of the lost equipment on offer.
using testing::run_end_world::Ending;
using testing::run_end_world::RunEnd;

// Takes its run, its screens and its save access from RunEnd, and runs once for each of the two
// endings.
class BackWithACardAtTheEnd : public RunEnd, public ::testing::WithParamInterface<Ending> {};

TEST_P(BackWithACardAtTheEnd, ClosesTheCardAndKeepsTheScreenAndItsOffers) {
  const Ending e = GetParam();
  startRun({.bagItems = 2, .worn = 2});
  end(e, 4);
  RunEndPanel& s = screen(e);
  ASSERT_FALSE(s.borderList.empty());
  ASSERT_TRUE(host().tap(picture(s.borderList[0])));
  ASSERT_EQ(openCards(), 1u);
  // Remembered instead of compared with a fixed value, since the point is that closing the card
  // leaves the offer as it was under either ending.
  const bool offerShown = s.btnAdv->object().visible();
  // The first piece of the lost equipment. It is stored after a death and not after a return,
  // which is what the check on stashed confirms before back is pressed.
  const std::string stashKey = Const::ADVEQUIP + "0";
  const bool stashed = bw->file().KeyExists(stashKey);
  EXPECT_EQ(stashed, e == Ending::Death);

  host().back();
  host().step();
  EXPECT_EQ(openCards(), 0u);
  EXPECT_TRUE(host().visible(root(e)));
  EXPECT_TRUE(host().visible("GamePanel"));
  EXPECT_EQ(s.btnAdv->object().visible(), offerShown);
  // An ASSERT, because the record is dereferenced next and must still exist.
  ASSERT_EQ(bw->file().KeyExists(stashKey), stashed);
  if (stashed) {
    // The name shows that the record itself is unchanged, not just that some value remains under
    // the key.
    EXPECT_EQ(bw->file().LoadEquip(stashKey)->name, "旧装0");
  }

  // With the card gone, the same key now leaves the run-end screen and leads to the town menu.
  host().back();
  host().step();
  EXPECT_FALSE(host().visible(root(e)));
  EXPECT_TRUE(host().visible("MenuPanel"));
}

INSTANTIATE_TEST_SUITE_P(Endings, BackWithACardAtTheEnd,
                         ::testing::Values(Ending::Return, Ending::Death), [](const auto& info) {
                           return std::string(info.param == Ending::Return ? "Return" : "Death");
                         });

}  // namespace
}  // namespace bv
