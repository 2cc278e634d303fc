// The forge and enchant screens through the real scene: items dragged onto the slots, prices
// taken before the work, workshop levels bought up to the top one, the forge preview card,
// the enchant result slot and its note.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "engine/random.h"
#include "screens/run/equipment_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/enchant_panel.h"
#include "screens/town/forging_panel.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Cases name only the fields they set (designated initializers); every field has its default.
struct Seed {
  std::string name = {};
  int rank = 1;
  // The worn place the item belongs to: the forge test reads a worn item with pos 2 back from the
  // key EQUIP + "2", and the preview card describes pos 2 as armour.
  int pos = 2;
  float damage = 10;
  // How many times the item has been worked on. Both screens accept a 9 and refuse a 10 when it is
  // dropped on the slot.
  int mix_num = 0;
};

// What the save folder holds before the scene loads. Fields left out of an initializer keep these
// defaults, so a case that names no coin starts with 1000.
struct World {
  std::vector<Seed> bag = {};
  std::vector<Seed> worn = {};
  int64_t coin = 1000;
  // Workshop levels as stored. The 0 of a save that never bought a level is shown and priced as
  // level 1.
  int levelForge = 0;
  int levelEnchant = 0;
};

// Fills in what Seed leaves out with fixed values, and the expected numbers depend on them: speed
// -25 and critical rate 0.05 are the starting points of the forge results, and the picture path
// and description are compared on the preview card.
EquipItem record(const Seed& s) {
  EquipItem e;
  e.name = s.name;
  e.image = "UI/Item/" + s.name;
  e.desc = s.name + "的说明";
  e.rank = s.rank;
  e.pos = s.pos;
  e.damage = s.damage;
  e.speed = -25;
  e.crit_rate = 0.05f;
  e.mix_num = s.mix_num;
  return e;
}

// Must run before GameWorld::start(), since the game reads the folder when its scene loads. It
// returns void because ASSERT_TRUE can be used only in such a function.
void seed(GameWorld& w, const World& s) {
  SaveStore st;
  st.open(w.folder());
  st.SaveString(Const::GUIDE, "PASS");
  st.SaveInt(Const::ALLLEVEL, 70);
  st.SaveLong(Const::COIN, s.coin);
  std::vector<EquipItem> bag, worn;
  for (const Seed& x : s.bag) bag.push_back(record(x));
  for (const Seed& x : s.worn) worn.push_back(record(x));
  testing::storeBag(st, bag, worn);
  st.SaveInt("LEVELFORGE", s.levelForge);
  st.SaveInt("LEVELENCHANT", s.levelEnchant);
  for (const char* flag : {"SYNTHETIC", "FORG", "ENCHAT"}) st.SaveInt(Const::GUIDE + flag, 1);
  // Writes the values out to the folder, where the game will look for them through a store of its
  // own.
  ASSERT_TRUE(st.Sync());
}

// Counts the click sounds played so far. Tests compare the counts before and after a tap, so
// sounds from opening a screen do not matter, and a refused tap is recognised by an unchanged
// count.
size_t clicks(GameWorld& w) {
  size_t n = 0;
  for (const std::string& c : w.host().audio.clipsPlayed())
    if (c.find("click") != std::string::npos) ++n;
  return n;
}

// Finds item cards among the direct children of the UI root. A destroyed card can still be in the
// child list, so it is skipped. The pointers own nothing and are good only while the cards live.
std::vector<ItemDes*> openCards() {
  std::vector<ItemDes*> out;
  eng::Object& ui = UIManager::instance->object();
  for (size_t i = 0; i < ui.childCount(); ++i)
    if (auto* d = ui.child(i)->get<ItemDes>(); d && !ui.child(i)->destroyed()) out.push_back(d);
  return out;
}

class Workshop : public ::testing::Test {
 protected:
  void start(const World& s) {
    seed(w, s);
    w.start();
  }
  // Opens the equipment panel, the way into both workshop screens, and runs a frame so that it is
  // set up before its buttons are used. UIManager::instance is looked up on each call, which makes
  // the helper usable again after w.restart().
  EquipmentPanel& hub() {
    UIManager::instance->equipmentPanel->setActive(true);
    w.host().step();
    return *UIManager::instance->equipmentPanel->get<EquipmentPanel>();
  }
  // The returned reference belongs to the current scene. After w.restart() it must be fetched
  // again.
  ForgingPanel& forge() {
    hub().ForgingClick();
    w.host().step();
    return *UIManager::instance->forging;
  }
  EnChantPanel& enchant() {
    hub().EnchatClick();
    w.host().step();
    return *UIManager::instance->enChant;
  }
  // Finds a grid cell by the name of its item, taking the first match, so a test needs distinct
  // names. Returns null when the item is not in the grid, for instance while it lies on a slot.
  ltemBorder* cell(WorkshopPanel& p, const std::string& name) {
    for (ltemBorder* c : p.items)
      if (c->item && c->item->name == name) return c;
    return nullptr;
  }
  // Moves an item the way a player does, from its picture in the grid to the slot. The frame that
  // follows lets the panel refresh what it updates once a frame, such as the grey state of the
  // work button. A missing item ends this helper, not the calling test.
  void drag(WorkshopPanel& p, const std::string& name, ltemBorder* slot) {
    ltemBorder* c = cell(p, name);
    ASSERT_NE(c, nullptr) << name << " is not in the grid";
    w.host().drag(c->imgHead->object(), slot->object());
    w.host().step();
  }
  // Compares object identity, not name or values, so it proves that the very item taken from the
  // slot came back and not a copy of it.
  bool inGrid(WorkshopPanel& p, const ItemPtr& it) {
    for (const ItemPtr& x : p.tempItem)
      if (x == it) return true;
    return false;
  }
  bool grey(const std::string& path) { return w.host().material(path) == eng::kGrayMaterial; }
  // Reads through the running game's own store. After w.restart() that store has been loaded
  // afresh from the folder, so the value must have reached the disk.
  ItemPtr stored(const std::string& key) { return GameData::file->LoadEquip(key); }
  GameWorld w;
};

// ---- Forge

struct ForgeCase {
  const char* name;
  // The stored level and the level the screen works at differ in one case: 0 counts as 1.
  int storedLevel;
  int level;
  bool worn;
  float damage, speed;
  int cost;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the bytes of the struct.
void PrintTo(const ForgeCase& c, std::ostream* os) {
  *os << c.name;
}

// Workshop is already a ::testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class ForgeAtLevel : public Workshop, public ::testing::WithParamInterface<ForgeCase> {};

// At level 3 the factor is 1.3: damage goes from 10 to 13, and speed from -25 to -32.5, rounded up
// to -32. The price for this rank 1, unworked item is 5 per level, so 15, which leaves 985 coins.
TEST_P(ForgeAtLevel, ChargesThePriceBeforeForgingRaisesTheStatsAndSavesTheItem) {
  const ForgeCase& c = GetParam();
  World s{.coin = 1000, .levelForge = c.storedLevel};
  Seed it{"F", 1, 2, 10, 0};
  (c.worn ? s.worn : s.bag).push_back(it);
  // Stays in the bag throughout. When F is worn the bag holds nothing else, yet F is still dragged
  // from the grid, which lists worn items too.
  s.bag.push_back({"Other", 1, 3, 1});
  start(s);
  ForgingPanel& f = forge();
  EXPECT_EQ(w.host().text("ForgingPanel/txtTile"), "锻造" + std::to_string(c.level) + "级");
  EXPECT_EQ(w.host().text("ForgingPanel/txtCostFCoin"), "0");
  EXPECT_TRUE(grey("ForgingPanel/btnForgingEquip"));
  EXPECT_FALSE(w.host().visible("ForgingPanel/forgingBoard/btnCanGet"));

  drag(f, "F", f.equip);
  // Held by the test because the forge empties the slot. The same pointer is then used to check
  // the new stats and the return to the grid.
  ItemPtr x = f.forgingEquip;
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(inGrid(f, x));
  EXPECT_EQ(w.host().text("ForgingPanel/txtCostFCoin"), std::to_string(c.cost));
  EXPECT_FALSE(grey("ForgingPanel/btnForgingEquip"));
  EXPECT_TRUE(w.host().visible("ForgingPanel/forgingBoard/btnCanGet"));
  EXPECT_EQ(w.host().sprite("ForgingPanel/forgingBoard/btnCanGet"), "UI/Item/F");
  EXPECT_EQ(f.forgingBoard->sprite(), "UI/UI/NewlyIncreasedAt0826/Xing1ZhuangBei");

  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap("ForgingPanel/btnForgingEquip"));
  EXPECT_EQ(clicks(w), before + 1);
  EXPECT_EQ(GameData::coin(), 1000 - c.cost);
  EXPECT_EQ(w.host().text("ForgingPanel/txtCoin"), std::to_string(1000 - c.cost));
  EXPECT_EQ(GameData::forging(), 1);
  EXPECT_EQ(x->damage, c.damage);
  EXPECT_EQ(x->speed, c.speed);
  EXPECT_EQ(x->mix_num, 1);
  EXPECT_EQ(f.forgingEquip, nullptr);
  EXPECT_TRUE(inGrid(f, x));
  EXPECT_EQ(w.host().text("ForgingPanel/txtCostFCoin"), "0");
  EXPECT_FALSE(w.host().visible("ForgingPanel/forgingBoard/btnCanGet"));
  // The price and the preview are cleared within the tap, but the button turns grey on the next
  // frame.
  w.host().step();
  EXPECT_TRUE(grey("ForgingPanel/btnForgingEquip"));

  // Saved under its own key, and flushed.
  w.restart();
  // A worn item is saved by its worn place, a bag item by its index in the bag. Reading x->index
  // after the restart is fine, since the test's own pointer keeps the old object alive.
  const std::string key = c.worn ? Const::EQUIP + "2" : Const::ITEM + std::to_string(x->index);
  ItemPtr back = stored(key);
  EXPECT_EQ(back->name, "F");
  EXPECT_EQ(back->damage, c.damage);
  EXPECT_EQ(back->mix_num, 1);
  EXPECT_EQ(GameData::coin(), 1000 - c.cost);
}

// The last argument turns the case name into the test name, so it must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, ForgeAtLevel,
                         ::testing::Values(ForgeCase{"StoredZeroIsLevelOne", 0, 1, false, 11, -27,
                                                     5},
                                           ForgeCase{"LevelThree", 3, 3, false, 13, -32, 15},
                                           ForgeCase{"LevelTenWorn", 10, 10, true, 20, -50, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// 4 coins against a price of 5 is one short, the closest refusal. The tap's return value is not
// checked; the unchanged sound count, coin and mix_num show that nothing happened.
TEST_F(Workshop, ForgeRefusesWithoutGoldAndAtTheTenthLevelOfWork) {
  start({.bag = {{"Nine", 1, 2, 10, 9}, {"Cheap", 1, 3, 10, 0}}, .coin = 4});
  ForgingPanel& f = forge();
  drag(f, "Cheap", f.equip);
  EXPECT_EQ(w.host().text("ForgingPanel/txtCostFCoin"), "5");
  EXPECT_TRUE(grey("ForgingPanel/btnForgingEquip"));
  const size_t before = clicks(w);
  w.host().tap("ForgingPanel/btnForgingEquip");
  EXPECT_EQ(clicks(w), before);
  EXPECT_EQ(GameData::coin(), 4);
  EXPECT_EQ(f.forgingEquip->mix_num, 0);

  // Nine works once more and then is refused at the drop.
  GameData::file->SaveLong(Const::COIN, 10000000);
  drag(f, "Nine", f.equip);
  ASSERT_EQ(f.forgingEquip->name, "Nine");
  EXPECT_TRUE(inGrid(f, cell(f, "Cheap")->item));  // the slot's previous item went back
  w.host().step();
  w.host().tap("ForgingPanel/btnForgingEquip");
  // The forged item has gone back to the grid, so it is looked up there. Its mix_num went from 9
  // to 10, which is what makes the next drop fail.
  ItemPtr nine = cell(f, "Nine")->item;
  EXPECT_EQ(nine->mix_num, 10);
  drag(f, "Nine", f.equip);
  EXPECT_EQ(f.forgingEquip, nullptr);
  EXPECT_TRUE(w.host().visible("ForgingPanel/txtNoMix"));
  EXPECT_TRUE(inGrid(f, nine));
}

// Nothing here is forged: the card shows a computed result, and the last checks make sure that
// looking at it changes neither the item nor the coin.
TEST_F(Workshop, ForgePreviewCardShowsTheForgedItemWithoutEquipOrSell) {
  start({.bag = {{"F", 3, 2, 10, 2}}, .coin = 1000, .levelForge = 5});
  ForgingPanel& f = forge();
  w.host().tap("ForgingPanel/forgingBoard/btnCanGet");
  EXPECT_TRUE(openCards().empty());
  drag(f, "F", f.equip);
  ASSERT_TRUE(w.host().tap("ForgingPanel/forgingBoard/btnCanGet"));
  auto cards = openCards();
  ASSERT_EQ(cards.size(), 1u);
  const ItemPtr& p = cards[0]->item;
  // The preview has to be an object of its own. If it were the item on the slot, filling in the
  // forged stats would forge it for free.
  ASSERT_NE(p, f.forgingEquip);
  EXPECT_EQ(p->name, "F");
  EXPECT_EQ(p->image, "UI/Item/F");
  EXPECT_EQ(p->desc, "F的说明");
  EXPECT_EQ(p->rank, 3);
  EXPECT_EQ(p->mix_num, 3);
  EXPECT_EQ(p->damage, 15.0f);  // ceil(1.5 * 10)
  EXPECT_EQ(cards[0]->txtItemName->text(), "F");
  EXPECT_EQ(p->pos, 2);  // an armour's preview is an armour's
  EXPECT_NE(cards[0]->txtItemInfo->text().find("防具"), std::string::npos);
  // Set against the item as it is before the forge: the damage row shows its rise.
  EXPECT_EQ(cards[0]->txtCompare->text(), "对比锻造前");
  // A fatal check, because the lines below index the first row.
  ASSERT_FALSE(cards[0]->rows().empty());
  EXPECT_EQ(cards[0]->rows()[0].label, "伤害");
  EXPECT_EQ(cards[0]->rows()[0].value, "15");
  EXPECT_EQ(cards[0]->rows()[0].change, "+5");
  EXPECT_EQ(cards[0]->rows()[0].trend, CardRow::Trend::Up);
  // rows() is the data of the card and rowViews its elements on screen; this checks that the data
  // reached the text.
  EXPECT_EQ(cards[0]->rowViews[0].change->text(), "+5");
  EXPECT_FALSE(cards[0]->btnEquip->object().activeSelf());
  EXPECT_FALSE(cards[0]->btnSold->object().activeSelf());
  EXPECT_EQ(f.forgingEquip->damage, 10.0f);
  EXPECT_EQ(GameData::coin(), 1000);
}

// ---- Workshop levels

struct LevelCase {
  const char* name;
  const char* root;
  const char* title;
  const char* key;
  bool forge;
  // Enough for exactly two levels and too little for a third. Forge: 40000 - 10000 = 30000, then -
  // 25000 = 5000, short of 50000. Enchant: 150000 - 50000 = 100000, then - 100000 = 0, short of
  // 200000.
  int64_t startCoin;
  const char* prices[3];  // at levels 1, 2 and 3
  int64_t coinAfter[2];   // after buying levels 2 and 3
  int64_t topPrice;       // the price at level 9
};

void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << c.name;
}

const LevelCase kLevels[] = {
    {"Forge",
     "ForgingPanel",
     "锻造",
     "LEVELFORGE",
     true,
     40000,
     {"10000", "25000", "50000"},
     {30000, 5000},
     3200000},
    {"Enchant",
     "EnChantPanel",
     "附魔",
     "LEVELENCHANT",
     false,
     150000,
     {"50000", "100000", "200000"},
     {100000, 0},
     12800000},
};

// Runs the same tests on both screens. The helpers below hide what differs: the panel, the element
// names and the click handler.
class WorkshopLevel : public Workshop, public ::testing::WithParamInterface<LevelCase> {
 protected:
  WorkshopPanel& openIt() {
    if (GetParam().forge) return forge();
    return enchant();
  }
  std::string path(const char* child) { return std::string(GetParam().root) + "/" + child; }
  const char* button() { return GetParam().forge ? "btnUpForging" : "btnUpEnchat"; }
  const char* price() { return GetParam().forge ? "txtUpForgingCost" : "txtUpEnchatCost"; }
  // Calls the handler directly, since at the top level the button is hidden and cannot be tapped.
  // This way the handler's own limit is tested, not just the missing button.
  void buy() {
    if (GetParam().forge)
      UIManager::instance->forging->UpForgingClick();
    else
      UIManager::instance->enChant->EnchantUpdateClick();
  }
  std::string title(int level) { return GetParam().title + std::to_string(level) + "级"; }
};

TEST_P(WorkshopLevel, ALevelCostsThePriceBeforeAndShowsThePriceAfter) {
  const LevelCase& c = GetParam();
  start({.coin = c.startCoin});
  openIt();
  EXPECT_EQ(w.host().text(path("txtTile")), title(1));
  EXPECT_EQ(w.host().text(path(price())), c.prices[0]);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // The grey state follows the coin once a frame, so a frame must pass after the previous
    // purchase before it is read.
    w.host().step();
    EXPECT_FALSE(grey(path(button())));
    const size_t before = clicks(w);
    ASSERT_TRUE(w.host().tap(path(button())));
    EXPECT_EQ(clicks(w), before + 1);
    EXPECT_EQ(GameData::coin(), c.coinAfter[k]);
    EXPECT_EQ(w.host().text(path("txtCoin")), std::to_string(c.coinAfter[k]));
    EXPECT_EQ(w.host().text(path(price())), c.prices[k + 1]);
    EXPECT_EQ(w.host().text(path("txtTile")), title(k + 2));
  }
  // Flushed at once.
  SaveStore disk;
  // A separate store opened on the folder sees what is on disk, whereas GameData would answer from
  // the running game even if nothing had been flushed.
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadInt(c.key), 3);
  EXPECT_EQ(disk.LoadLong(Const::COIN), c.coinAfter[1]);

  // Short of the next price: grey, and a tap does nothing, silently.
  w.host().step();
  EXPECT_TRUE(grey(path(button())));
  const size_t before = clicks(w);
  w.host().tap(path(button()));
  EXPECT_EQ(clicks(w), before);
  EXPECT_EQ(GameData::coin(), c.coinAfter[1]);
  EXPECT_EQ(GameData::LoadInt(c.key), 3);
}

TEST_P(WorkshopLevel, TheTopLevelHidesTheLevelControlsForGood) {
  const LevelCase& c = GetParam();
  // Both levels are set to 9 so that one seed serves either screen, and the coin covers the dearer
  // of the two top prices, 12800000.
  start({.coin = 20000000, .levelForge = 9, .levelEnchant = 9});
  WorkshopPanel& p = openIt();
  EXPECT_EQ(w.host().text(path(price())), std::to_string(c.topPrice));
  ASSERT_TRUE(w.host().tap(path(button())));
  EXPECT_EQ(GameData::coin(), 20000000 - c.topPrice);
  EXPECT_EQ(w.host().text(path("txtTile")), title(10));
  EXPECT_FALSE(w.host().visible(path(button())));
  EXPECT_FALSE(w.host().visible(path(price())));
  buy();  // no level beyond the top one
  EXPECT_EQ(GameData::LoadInt(c.key), 10);
  EXPECT_EQ(GameData::coin(), 20000000 - c.topPrice);

  p.CloseClick();
  // The panel behind p is gone after this, so openIt() is called again and the checks go by path.
  w.restart();
  openIt();
  EXPECT_EQ(w.host().text(path("txtTile")), title(10));
  EXPECT_FALSE(w.host().visible(path(button())));
  EXPECT_FALSE(w.host().visible(path(price())));
}

// An edited save may hold a level above the top one: it is treated as the top one, with no
// price for a level that cannot be bought.
TEST_P(WorkshopLevel, ALevelAboveTheTopShowsNoLevelControls) {
  const LevelCase& c = GetParam();
  // With this much coin, a refused purchase can only be due to the level.
  start({.coin = 2000000000, .levelForge = 12, .levelEnchant = 12});
  openIt();
  // The title shows the stored number as it is. The level is not cut down to 10, and the save
  // keeps its 12 as well.
  EXPECT_EQ(w.host().text(path("txtTile")), title(12));
  EXPECT_FALSE(w.host().visible(path(button())));
  EXPECT_FALSE(w.host().visible(path(price())));
  buy();
  EXPECT_EQ(GameData::LoadInt(c.key), 12);
  EXPECT_EQ(GameData::coin(), 2000000000);
}

INSTANTIATE_TEST_SUITE_P(Screens, WorkshopLevel, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Enchant

struct EnchantCase {
  const char* name;
  // The first random draw, from 0 to 1, which picks the row. Values such as 10.5 / 35 aim at the
  // middle of row 10 rather than its edge, so float rounding cannot move them to a neighbour.
  float v;
  float second;  // the second draw of rows 10 and 29, or -1
  // Which stat the row should raise. The pointer to member lets one test body check damage,
  // max_hp, counter or spike.
  float EquipItem::*field;
  float before, after;
};

void PrintTo(const EnchantCase& c, std::ostream* os) {
  *os << c.name;
}

class EnchantDraw : public Workshop, public ::testing::WithParamInterface<EnchantCase> {};

TEST_P(EnchantDraw, ChargesThePriceBeforeAndPutsTheEnchantedItemInTheResultSlot) {
  const EnchantCase& c = GetParam();
  start({.bag = {{"E", 1, 2, 10, 0}, {"Other", 1, 3, 1}}, .coin = 1000, .levelEnchant = 2});
  EnChantPanel& e = enchant();
  EXPECT_EQ(w.host().text("EnChantPanel/txtTile"), "附魔2级");
  drag(e, "E", e.equip[0]);
  ItemPtr x = e.enchantEquip[0];
  ASSERT_NE(x, nullptr);
  // Confirms the starting value, so the check after the enchant measures a real change.
  ASSERT_EQ((*x).*c.field, c.before);
  // ceil((0 + 2) ^ 1.6 * 1 * 2 * 5) = 31
  EXPECT_EQ(w.host().text("EnChantPanel/txtCostECoin"), "31");
  EXPECT_FALSE(grey("EnChantPanel/btnEnchatEquip"));

  // The script lists the draws the panel must make, with their range and the value it gets. ok()
  // reports that the requests matched and exhausted() that none was left over, so an extra or a
  // missing draw fails the test.
  eng::ScriptedRandom draws;
  draws.expectFloat(0.0f, 1.0f, c.v);
  if (c.second >= 0) draws.expectFloat(0.0f, 1.0f, c.second);
  w.host().useRandom(draws);
  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap("EnChantPanel/btnEnchatEquip"));
  EXPECT_TRUE(draws.ok());
  EXPECT_TRUE(draws.exhausted());
  EXPECT_EQ(clicks(w), before + 1);
  EXPECT_EQ(GameData::coin(), 969);
  EXPECT_EQ(GameData::enchant(), 1);
  EXPECT_FLOAT_EQ((*x).*c.field, c.after);
  EXPECT_EQ(x->mix_num, 1);

  EXPECT_EQ(e.enchantEquip[0], nullptr);
  // Unlike the forge, which returns the item to the grid at once, the enchant leaves it in the
  // second slot.
  EXPECT_EQ(e.enchantEquip[1], x);
  EXPECT_EQ(e.equip[1]->item, x);
  EXPECT_TRUE(e.equip[1]->imgHead->object().visible());
  EXPECT_FALSE(e.equip[0]->imgHead->object().activeSelf());
  EXPECT_FALSE(inGrid(e, x));
  EXPECT_EQ(w.host().text("EnChantPanel/txtCostECoin"), "0");

  SaveStore disk;
  disk.open(w.folder());
  // The item is saved under its bag key although it still lies in the result slot, so quitting now
  // would not lose the enchant. get() is needed because a smart pointer has no ->* operator.
  EXPECT_FLOAT_EQ(disk.LoadEquip(Const::ITEM + std::to_string(x->index)).get()->*c.field, c.after);
  EXPECT_EQ(disk.LoadLong(Const::COIN), 969);
}

// All rows run at enchant level 2, where damage gains 10 per level: 10 + 2 * 10 = 30. The two
// cases with the first draw 10.5 / 35 differ only in the second draw: 0.1 gives counter, 0.5 gives
// max_hp.
INSTANTIATE_TEST_SUITE_P(
    Rows, EnchantDraw,
    ::testing::Values(
        EnchantCase{"Damage", 0.0f, -1, &EquipItem::damage, 10, 30},
        EnchantCase{"MaxHp", 20.5f / 35.0f, -1, &EquipItem::max_hp, 0, 20},
        EnchantCase{"CounterOnALowSecondDraw", 10.5f / 35.0f, 0.1f, &EquipItem::counter, 0, 0.1f},
        EnchantCase{"MaxHpOnAHighSecondDraw", 10.5f / 35.0f, 0.5f, &EquipItem::max_hp, 0, 20},
        EnchantCase{"SpikeOnlyAtOne", 1.0f, -1, &EquipItem::spike, 0, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// The price is 31, as in the test above, so 30 coins are one short.
TEST_F(Workshop, EnchantRefusesWithoutGold) {
  start({.bag = {{"E", 1, 2, 10, 0}}, .coin = 30, .levelEnchant = 2});
  EnChantPanel& e = enchant();
  drag(e, "E", e.equip[0]);
  EXPECT_TRUE(grey("EnChantPanel/btnEnchatEquip"));
  // An empty script: any draw at all would make ok() false, so this shows that the refusal comes
  // before the random numbers are touched.
  eng::ScriptedRandom none;
  w.host().useRandom(none);
  const size_t before = clicks(w);
  w.host().tap("EnChantPanel/btnEnchatEquip");
  EXPECT_EQ(clicks(w), before);
  EXPECT_TRUE(none.ok());
  EXPECT_EQ(GameData::coin(), 30);
  EXPECT_EQ(e.enchantEquip[0]->mix_num, 0);
}

struct NextDropCase {
  const char* name;
  int mix_num;
  bool placed;
};

void PrintTo(const NextDropCase& c, std::ostream* os) {
  *os << c.name;
}

class EnchantNextDrop : public Workshop, public ::testing::WithParamInterface<NextDropCase> {};

// The result slot is cleared by the drop itself, whether or not the new item is accepted. With
// mix_num 9 the item N takes the first slot; with 10 it is refused and the note appears instead.
TEST_P(EnchantNextDrop, AnyDropSendsTheWaitingResultBackToTheGrid) {
  const NextDropCase& c = GetParam();
  start({.bag = {{"E", 1, 2, 10, 0}, {"N", 1, 3, 5, c.mix_num}}, .coin = 1000});
  EnChantPanel& e = enchant();
  drag(e, "E", e.equip[0]);
  eng::ScriptedRandom draws;
  draws.expectFloat(0.0f, 1.0f, 0.0f);
  w.host().useRandom(draws);
  w.host().tap("EnChantPanel/btnEnchatEquip");
  ItemPtr x = e.enchantEquip[1];
  ASSERT_NE(x, nullptr);

  drag(e, "N", e.equip[0]);
  EXPECT_EQ(e.enchantEquip[1], nullptr);
  EXPECT_EQ(e.equip[1]->item, nullptr);
  EXPECT_FALSE(e.equip[1]->imgHead->object().activeSelf());
  EXPECT_TRUE(inGrid(e, x));
  EXPECT_EQ(e.enchantEquip[0] != nullptr, c.placed);
  EXPECT_EQ(w.host().visible("EnChantPanel/txtNoMix"), !c.placed);
  w.host().step();
  EXPECT_EQ(e.equip[1]->imgEquipment->sprite(), kEmptyFrame);
}

INSTANTIATE_TEST_SUITE_P(Drops, EnchantNextDrop,
                         ::testing::Values(NextDropCase{"Placed", 9, true},
                                           NextDropCase{"RefusedAtTen", 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second tap, at 1 s, starts the time again: at 2 s the note has been up for 1 s since that
// tap, and at 2.6 s for 1.6 s, past the limit of 1.5.
TEST_F(Workshop, TheEmptyResultSlotShowsItsNoteForOneAndAHalfSecondsFromTheLastTap) {
  start({.bag = {{"E", 1, 2, 10, 0}}, .coin = 1000});
  EnChantPanel& e = enchant();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap("EnChantPanel/enchantBorder1"));
  EXPECT_TRUE(h.visible("EnChantPanel/txtEnchatPro"));
  h.run(1.0);
  EXPECT_TRUE(h.visible("EnChantPanel/txtEnchatPro"));
  ASSERT_TRUE(h.tap("EnChantPanel/enchantBorder1"));
  h.run(1.0);
  EXPECT_TRUE(h.visible("EnChantPanel/txtEnchatPro"));  // 2 s after the first tap
  h.run(0.6);
  EXPECT_FALSE(h.visible("EnChantPanel/txtEnchatPro"));
  EXPECT_EQ(e.t, 0.0f);

  // Filled, the slot's button is off: its picture opens the item's card instead.
  drag(e, "E", e.equip[0]);
  eng::ScriptedRandom draws;
  draws.expectFloat(0.0f, 1.0f, 0.0f);
  h.useRandom(draws);
  h.tap("EnChantPanel/btnEnchatEquip");
  h.step();
  ASSERT_NE(e.enchantEquip[1], nullptr);
  h.tap("EnChantPanel/enchantBorder1");
  h.step();
  EXPECT_FALSE(h.visible("EnChantPanel/txtEnchatPro"));
  auto cards = openCards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0]->item, e.enchantEquip[1]);
  EXPECT_FALSE(cards[0]->btnSold->object().activeSelf());

  // A new showing starts with both slots empty; the item is back in the grid. The slot's
  // button is bound again at each showing, but holds one handler.
  e.CloseClick();
  // Without a restart the panel object is the same one, so e stays valid across closing and
  // opening.
  enchant();
  EXPECT_EQ(e.equip[1]->object().get<eng::Button>()->clickCount(), 1u);
  EXPECT_EQ(e.enchantEquip[1], nullptr);
  EXPECT_EQ(e.equip[1]->item, nullptr);
  EXPECT_EQ(e.tempItem.size(), 1u);
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// ---- What the work changed

TEST_F(Workshop, ForgeSaysWhatRoseAndTheNewLevelUntilTheNextTap) {
  start({.bag = {{"F", 1, 2, 10, 0}, {"Other", 1, 3, 1}}, .coin = 1000});
  ForgingPanel& f = forge();
  // A freshly opened screen has no note yet.
  EXPECT_FALSE(w.host().visible("ForgingPanel/txtChange"));
  drag(f, "F", f.equip);
  ASSERT_TRUE(w.host().tap("ForgingPanel/btnForgingEquip"));
  // Level 1 forges by 1.1: damage 10 -> 11, speed -25 -> -27 (rounded up), critical rate
  // 5% -> 5.5%, shown in whole percent as the item card does.
  ASSERT_TRUE(w.host().visible("ForgingPanel/txtChange"));
  // The stats are separated by full-width spaces, which the comparison needs exactly. The last
  // line counts the item's own mix_num, not the workshop level.
  EXPECT_EQ(w.host().text("ForgingPanel/txtChange"),
            "锻造完成\n伤害 +1　速度 -2　暴击率 +1%\n等级 0 → 1");
  w.host().run(1.0);
  EXPECT_TRUE(w.host().visible("ForgingPanel/txtChange"));
  // The title is no work button; tapping it shows that a tap elsewhere on the screen is enough to
  // dismiss the note.
  w.host().tap("ForgingPanel/txtTile");
  EXPECT_FALSE(w.host().visible("ForgingPanel/txtChange"));
}

TEST_F(Workshop, EnchantSaysWhatRoseAndTheNoteGoesByItself) {
  start({.bag = {{"E", 1, 2, 10, 0}, {"Other", 1, 3, 1}}, .coin = 1000, .levelEnchant = 2});
  EnChantPanel& e = enchant();
  drag(e, "E", e.equip[0]);
  eng::ScriptedRandom draws;
  draws.expectFloat(0.0f, 1.0f, 0.0f);  // the damage row: +10 per level
  w.host().useRandom(draws);
  ASSERT_TRUE(w.host().tap("EnChantPanel/btnEnchatEquip"));
  ASSERT_TRUE(draws.ok());
  // Level 2 gives 2 * 10 = 20 damage. The row that rose is listed alone, without the unchanged
  // stats.
  EXPECT_EQ(w.host().text("EnChantPanel/txtChange"), "附魔完成\n伤害 +20\n等级 0 → 1");
  // Just past the note's own time, and with no tap in between, so the hiding is the timer's doing.
  w.host().run(WorkshopPanel::kChangeSeconds + 0.1);
  EXPECT_FALSE(w.host().visible("EnChantPanel/txtChange"));
  // Closing the screen takes a note still shown away with it.
  drag(e, "Other", e.equip[0]);
  // Added to the script already in use, whose first draw has been spent, to serve the second
  // enchant.
  draws.expectFloat(0.0f, 1.0f, 0.0f);
  ASSERT_TRUE(w.host().tap("EnChantPanel/btnEnchatEquip"));
  ASSERT_TRUE(w.host().visible("EnChantPanel/txtChange"));
  e.CloseClick();
  enchant();
  EXPECT_FALSE(w.host().visible("EnChantPanel/txtChange"));
}

}  // namespace
}  // namespace bv
