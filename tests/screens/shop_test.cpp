// The shop through the real scene: the three prices and the gold check, the full bag before
// the gold, what a purchase stores, the free-item countdown, the grid's pages as the bag and
// the worn items change, the one-time tip and the back key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "engine/random.h"
#include "platform/shown_text.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/buy_panel.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr const char* kClick = "click";

EquipItem record(const std::string& name, int rank, int pos, bool precious = false) {
  return testing::item(name, rank, pos, precious);
}

// Ranks run 1, 2, 3 and start over, so filler(4) holds ranks 1, 2, 3 and 1. The names are numbered
// from 0 and therefore differ.
std::vector<EquipItem> filler(int n) {
  std::vector<EquipItem> v;
  for (int k = 0; k < n; ++k) v.push_back(record("物" + std::to_string(k), 1 + k % 3, 2));
  return v;
}

// Cases name only the fields they set (designated initializers); every field has its default.
struct Save {
  std::vector<EquipItem> bag = {};
  std::vector<EquipItem> worn = {};
  // Places for the bag and the worn items together: 38 items in the bag and 2 worn fill a capacity
  // of 40.
  int capacity = 40;
  int64_t coin = 0;
  // True by default, so tests that are not about the tip open the shop without it lying over the
  // buttons.
  bool tipSeen = true;
  // Seconds between the last free item and the scene's clock; nullopt: never taken.
  std::optional<int64_t> freeAgo = {};
  // Raw text for the same key as freeAgo. It is written after it and wins if both are set, which
  // lets a case store a stamp that is no time at all.
  std::optional<std::string> freeStamp = {};
};

// One world with a seeded save and the shop's road.
class ShopWorld {
 public:
  void start(const Save& save) {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::BAGCOUNT, save.capacity);
    s.SaveLong(Const::COIN, save.coin);
    testing::storeBag(s, save.bag, save.worn);
    if (save.tipSeen) s.SaveInt(Const::GUIDE + "BUY", 1);
    // The stamp is taken from the host's own clock, the one the tests advance later. A negative
    // value puts it in the future: -65 stores a time 65 seconds ahead, as if the clock had since
    // been set back.
    if (save.freeAgo)
      s.SaveString(Const::FREEEQUIPT, h().clock.now().plusSeconds(-*save.freeAgo).toText());
    if (save.freeStamp) s.SaveString(Const::FREEEQUIPT, *save.freeStamp);
    ASSERT_TRUE(s.Sync());
    w.start();
  }

  // The player's road: the menu's equipment hub, then its shop tab.
  BuyPanel& open() {
    UIManager::instance->equipmentPanel->setActive(true);
    h().step();
    // A tap in the middle of the tab, as a finger lands: the tab keeps its size while pressed.
    EXPECT_TRUE(h().tap("EquipmentPanel/initial/btnBuy"));
    h().step();
    // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that returns
    // void, and this one returns the panel.
    EXPECT_TRUE(h().visible("BuyPanel"));
    return *UIManager::instance->buy;
  }

  eng::HeadlessHost& h() { return w.host(); }
  GameData& data() { return *GameData::instance; }
  // Counts the click sound alone, and from the start of the world. Tests therefore note the number
  // first and compare the rise after a tap.
  size_t clicks() { return h().audio.clipsPlayed(kClick).size(); }

  // The save file as it is on disk.
  SaveStore disk() {
    SaveStore s([](const std::string&) {});
    // Each call opens the file anew, so the result shows the disk at that moment. Call it after
    // the action under test, or before it to keep a starting value.
    s.open(w.folder());
    return s;
  }

  GameWorld w;
};

// A child counts if it carries a cell and has not been destroyed, so a cell removed but still
// listed under its page does not raise the number.
size_t cellsOn(eng::Object* page) {
  size_t n = 0;
  for (size_t i = 0; i < page->childCount(); ++i)
    if (page->child(i)->get<ltemBorder>() && !page->child(i)->destroyed()) ++n;
  return n;
}

// The draws of one purchase at each level, ending on a pick whose catalog row is known.
struct Purchase {
  const char* button;
  int64_t price;
  // The calls a purchase must make to the random source, in order: each entry holds the two bounds
  // expected and the value handed back. The upper bound is not itself a possible value, so for
  // bounds 0 and 76 the last pick is 75.
  eng::ScriptedRandom draws;
  // The pick and the catalog row are numbered apart and must not be mixed up: at level 2 pick 37
  // gives row 33, and at level 3 pick 75 gives row 67.
  size_t catalogRow;  // 0-based
};

std::vector<Purchase> purchases() {
  std::vector<Purchase> v;
  {
    // Level 1: the coin toss for rank 2 loses; rank 1 only.
    eng::ScriptedRandom r;
    r.expectInt(0, 2, 1).expectInt(0, 100, 7).expectInt(0, 18, 0);
    v.push_back({"btnBuy25", 250, r, 0});
  }
  {
    // Level 2: ranks 1 and 2 without a draw, rank 3 lost on its check.
    eng::ScriptedRandom r;
    r.expectInt(0, 4, 1).expectInt(0, 100, 7).expectInt(0, 38, 37);
    v.push_back({"btnBuy100", 1000, r, 33});
  }
  {
    // Level 3: ranks 3 and 4 both won; the last entry is the last rank-4 row.
    eng::ScriptedRandom r;
    r.expectInt(0, 3, 0).expectInt(0, 10, 0).expectInt(0, 100, 7).expectInt(0, 76, 75);
    v.push_back({"btnBuy500", 5000, r, 67});
  }
  return v;
}

TEST(ShopBuy, EachTierChargesItsPriceAndDrawsAtItsLevel) {
  for (Purchase& p : purchases()) {
    SCOPED_TRACE(p.button);
    ShopWorld s;
    // The gold is exactly the price, so this also proves that a purchase is allowed when nothing
    // is left over: the balance ends at 0.
    s.start({.coin = p.price});
    s.open();
    // Set after the shop is open, so the script has to cover just the purchase. The host draws
    // from this very object, not from a copy, as its state is read below; that is why the loop
    // takes each purchase by reference.
    s.h().useRandom(p.draws);
    const size_t before = s.clicks();
    ASSERT_TRUE(s.h().tap(std::string("BuyPanel/") + p.button));
    EXPECT_TRUE(p.draws.ok()) << p.draws.errors().front();
    // ok() catches a draw with the wrong bounds or out of order, while exhausted() catches one
    // that was expected and not made. Neither check replaces the other.
    EXPECT_TRUE(p.draws.exhausted());
    EXPECT_EQ(s.clicks(), before + 1);
    EXPECT_EQ(GameData::coin(), 0);
    ASSERT_EQ(s.data().items.size(), 1u);
    const ItemPtr& got = s.data().items.back();
    EXPECT_EQ(got->name, GameManager::instance->allEquip.at(p.catalogRow)->name);
    // A fresh record, never the catalog's own.
    EXPECT_NE(got, GameManager::instance->allEquip.at(p.catalogRow));
    EXPECT_EQ(s.h().text("BuyPanel/txtCoin"), "0");
    EXPECT_FALSE(s.h().visible("FreeCoinPanel"));
  }
}

TEST(ShopBuy, OneGoldShortOpensTheFreeGoldScreenInItsShortageForm) {
  struct Case {
    const char* button;
    int64_t coin;
  };
  // Each amount is one below its price: 249 against 250, 999 against 1000 and 4999 against 5000.
  // Together with the exact prices in the test above, this pins the limit from both sides.
  for (const Case& c : {Case{"btnBuy25", 249}, Case{"btnBuy100", 999}, Case{"btnBuy500", 4999}}) {
    SCOPED_TRACE(c.button);
    ShopWorld s;
    s.start({.coin = c.coin});
    s.open();
    // An empty script turns any draw into an error, so ok() proves that the refusal came before an
    // item was picked.
    eng::ScriptedRandom none;
    s.h().useRandom(none);
    const size_t before = s.clicks();
    ASSERT_TRUE(s.h().tap(std::string("BuyPanel/") + c.button));
    EXPECT_TRUE(none.ok());
    EXPECT_EQ(s.clicks(), before + 1);
    EXPECT_TRUE(s.h().visible("FreeCoinPanel"));
    EXPECT_TRUE(s.h().visible("FreeCoinPanel/frame/txtNoEnough"));
    EXPECT_FALSE(s.h().visible("FreeCoinPanel/frame/txtGetName"));
    EXPECT_EQ(GameData::coin(), c.coin);
    EXPECT_TRUE(s.data().items.empty());
    // The count of items obtained must stay at zero too, not just the bag.
    EXPECT_EQ(GameData::getItem(), 0);
  }
}

TEST(ShopBuy, AFullBagOpensTheFiveMorePlacesOfferBeforeTheGoldIsLookedAt) {
  // 38 in the bag and 2 worn fill a bag of 40; with gold and without.
  for (int64_t coin : {int64_t{0}, int64_t{100000}}) {
    SCOPED_TRACE(coin);
    ShopWorld s;
    s.start({.bag = filler(38), .worn = {record("剑", 2, 0), record("盔", 2, 3)}, .coin = coin});
    s.open();
    eng::ScriptedRandom none;
    s.h().useRandom(none);
    ASSERT_TRUE(s.h().tap("BuyPanel/btnBuy25"));
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(s.h().visible("FullBagPanel"));
    EXPECT_TRUE(s.h().visible("FullBagPanel/frame/txtAdd5"));
    EXPECT_FALSE(s.h().visible("FullBagPanel/frame/txtAddFull"));
    EXPECT_FALSE(s.h().visible("FreeCoinPanel"));
    EXPECT_EQ(GameData::coin(), coin);
    EXPECT_EQ(s.data().items.size(), 38u);
  }
}

TEST(ShopBuy, APurchaseStoresTheItemUnderTheNewBagSizeWithCounterAndBookEntry) {
  ShopWorld s;
  s.start({.bag = filler(3), .coin = 5600});
  BuyPanel& shop = s.open();
  // Read before the purchase because the seeded items may have entries already; the test looks for
  // a rise of one, not for a fixed number.
  const int32_t books = s.disk().LoadInt(Const::DICTITEMCOUNT);
  // Records the order in which the two notifications arrive: the bag's 'S' has to come ahead of
  // the gold's 'C', and each exactly once. The listeners are added after the shop is open, so its
  // own sorting on opening is not recorded.
  std::vector<char> order;
  GameManager::instance->Sort.add([&] { order.push_back('S'); });
  GameManager::instance->coinUpdate.add([&] { order.push_back('C'); });
  eng::ScriptedRandom r;
  r.expectInt(0, 2, 1).expectInt(0, 100, 3).expectInt(0, 18, 0);
  s.h().useRandom(r);
  ASSERT_TRUE(s.h().tap("BuyPanel/btnBuy25"));
  ASSERT_TRUE(r.ok());

  ASSERT_EQ(s.data().items.size(), 4u);
  const ItemPtr got = s.data().items.back();
  // Three items were there before, so the new one takes place 4, and the same number forms its key
  // on disk.
  EXPECT_EQ(got->index, 4);
  EXPECT_EQ(order, (std::vector<char>{'S', 'C'}));
  // All of it is on disk after the purchase's one flush.
  SaveStore d = s.disk();
  // 5600 less the price of 250.
  EXPECT_EQ(d.LoadLong(Const::COIN), 5350);
  EXPECT_EQ(d.LoadInt(Const::ALLGETITEM), 1);
  EXPECT_EQ(d.LoadInt(Const::ITEMCOUNT), 4);
  ItemPtr stored = d.LoadEquip(Const::ITEM + "4");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->name, got->name);
  EXPECT_EQ(stored->index, 4);
  EXPECT_EQ(d.LoadInt(Const::DICTITEMCOUNT), books + 1);
  ASSERT_FALSE(s.data().dict_items.empty());
  EXPECT_EQ(s.data().dict_items.back().name, got->name);
  // The grid shows the new item at its place without re-sorting.
  EXPECT_EQ(shop.items[3]->item, got);
  EXPECT_EQ(s.h().text("BuyPanel/txtCoin"), "5350");
}

TEST(ShopBuy, APurchaseNamesTheItemAndItsStarsWithASoundInEitherLanguage) {
  for (const bool ja : {false, true}) {
    for (Purchase& p : purchases()) {
      SCOPED_TRACE(std::string(p.button) + (ja ? " ja" : ""));
      ShopWorld s;
      s.start({.coin = p.price});
      s.open();
      eng::Engine& e = s.h().engine();
      // The language changes with the shop already open, so the note has to be put together in the
      // language in force at the purchase.
      if (ja) e.localization().setLanguage("ja");
      s.h().useRandom(p.draws);
      const size_t sounds = s.h().audio.clipsPlayed("getItem").size();
      ASSERT_TRUE(s.h().tap(std::string("BuyPanel/") + p.button));
      const ItemPtr& row = GameManager::instance->allEquip.at(p.catalogRow);
      std::string starText;
      // A star takes several bytes in UTF-8, so it is appended as a string; building a string from
      // a count and one character would not work here.
      for (int k = 0; k < row->rank; ++k) starText += "★";
      const std::string name = ja ? ShownText::of(e).itemName(row->name) : row->name;
      ASSERT_TRUE(s.h().visible("txtReward"));
      EXPECT_EQ(s.h().text("txtReward"),
                (ja ? "購入しました：" : "买到了：") + name + " " + starText);
      EXPECT_EQ(s.h().audio.clipsPlayed("getItem").size(), sounds + 1);
      // Its cell in the grid is ringed for a moment.
      const BuyPanel& shop = *UIManager::instance->buy;
      ASSERT_FALSE(s.data().items.empty());
      // The bag was empty, so the purchase lands in cell 0. The cell beside it must stay without a
      // ring.
      EXPECT_EQ(shop.items[0]->item, s.data().items.back());
      EXPECT_TRUE(shop.items[0]->imgFocus->activeSelf());
      EXPECT_FALSE(shop.items[1]->imgFocus->activeSelf());
      // The note goes at the next tap.
      s.h().pressAt({360, 1250});
      s.h().releaseAt({360, 1250});
      EXPECT_FALSE(s.h().visible("txtReward"));
    }
  }
}

TEST(ShopBuy, ARefusedPurchaseSaysNothingAndPlaysNoItemSound) {
  ShopWorld s;
  s.start({.coin = 10});
  s.open();
  eng::ScriptedRandom none;
  s.h().useRandom(none);
  ASSERT_TRUE(s.h().tap("BuyPanel/btnBuy25"));
  // 10 gold is below the lowest price, so this takes the refusal road. The note and its sound
  // belong to a purchase that went through.
  EXPECT_FALSE(s.h().visible("txtReward"));
  EXPECT_TRUE(s.h().audio.clipsPlayed("getItem").empty());
}

TEST(ShopFreeItem, TheCountdownCountsWholeMinutesAndTheButtonFollowsIt) {
  struct Case {
    const char* what;
    std::optional<int64_t> ago;
    std::optional<std::string> stamp;
    const char* text;
    bool offered;
  };
  // The text is 15 less the whole minutes gone, then 60 less the seconds left over, without
  // padding: 14 min 5 s gives 1:55 and 0 s gives 15:60. The wait is therefore 16 minutes in all.
  // Before zero the minutes round down: -65 s is -2 min and 55 s, so 15 + 2 and 60 - 55 give 17:5,
  // and -3600 s gives 75:60.
  const Case cases[] = {
      {"never taken", std::nullopt, std::nullopt, "00:00", true},
      {"just taken", 0, std::nullopt, "15:60", false},
      {"14 min 5 s", 14 * 60 + 5, std::nullopt, "1:55", false},
      {"15 min 59 s", 15 * 60 + 59, std::nullopt, "0:1", false},
      {"16 min", 16 * 60, std::nullopt, "00:00", true},
      {"1 h 10 min", 70 * 60, std::nullopt, "00:00", true},
      // A clock set back 65 s: the wait is that much longer, shown as 17:5, not "16:65".
      {"clock set back", -65, std::nullopt, "17:5", false},
      {"clock set back 1 h", -3600, std::nullopt, "75:60", false},
      // A damaged stamp does not lock the offer for good.
      {"unreadable stamp", std::nullopt, std::string("yesterday"), "00:00", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopWorld s;
    s.start({.freeAgo = c.ago, .freeStamp = c.stamp});
    s.open();
    EXPECT_EQ(s.h().text("BuyPanel/txtDownTime"), c.text);
    const size_t before = s.clicks();
    // The button can be tapped during the wait as well, but then it opens nothing and makes no
    // sound, so the offer and the click must go together.
    ASSERT_TRUE(s.h().tap("BuyPanel/btnAdvEquip"));
    EXPECT_EQ(s.h().visible("BuyPanel/freeEquip"), c.offered);
    EXPECT_EQ(s.clicks(), before + (c.offered ? 1 : 0));
  }
}

TEST(ShopFreeItem, TheCountdownRunsWhileTheShopIsOpen) {
  ShopWorld s;
  s.start({.freeAgo = 0});
  s.open();
  s.h().clock.advance(14 * 60 + 5);
  s.h().step();
  EXPECT_EQ(s.h().text("BuyPanel/txtDownTime"), "1:55");
  // 14 min 5 s and 2 more minutes make 16 min 5 s, past the 16 minutes of the wait. The text
  // changes on the next frame, without the shop being opened again.
  s.h().clock.advance(2 * 60);
  s.h().step();
  EXPECT_EQ(s.h().text("BuyPanel/txtDownTime"), "00:00");
  ASSERT_TRUE(s.h().tap("BuyPanel/btnAdvEquip"));
  EXPECT_TRUE(s.h().visible("BuyPanel/freeEquip"));
}

TEST(ShopGrid, CellsAreTheBagPlacesBeyondTheWornItemsInPagesOfThirty) {
  ShopWorld s;
  s.start({.bag = {record("一星", 1, 2), record("三星", 3, 2, true), record("二星", 2, 4)},
           .worn = {record("剑", 2, 0), record("盔", 2, 3)},
           .capacity = 45});
  BuyPanel& shop = s.open();
  // 45 places less 2 worn items leave 43 cells, split into a page of 30 and one of 13. haveCount
  // is the number on the last page, not the number of items.
  ASSERT_EQ(shop.items.size(), 43u);
  ASSERT_EQ(shop.page.size(), 2u);
  EXPECT_EQ(cellsOn(shop.page[0]), 30u);
  EXPECT_EQ(cellsOn(shop.page[1]), 13u);
  EXPECT_EQ(shop.haveCount, 13);
  EXPECT_TRUE(shop.page[0]->visible());
  EXPECT_FALSE(shop.page[1]->visible());
  // Showing re-sorts the bag by rank, highest first; the lock shows on the protected one.
  EXPECT_EQ(s.data().items[0]->name, "三星");
  EXPECT_EQ(shop.items[0]->item->name, "三星");
  EXPECT_EQ(shop.items[0]->imgEquipment->sprite(), "UI/UI/NewlyIncreasedAt0826/Xing3ZhuangBei");
  EXPECT_TRUE(shop.items[0]->imgLock->object().activeSelf());
  EXPECT_FALSE(shop.items[1]->imgLock->object().activeSelf());
  // Three items fill cells 0 to 2, so this is the first empty place: it keeps its cell and frame
  // but shows no picture.
  EXPECT_EQ(shop.items[3]->item, nullptr);
  EXPECT_EQ(shop.items[3]->imgEquipment->sprite(), kEmptyFrame);
  EXPECT_FALSE(shop.items[3]->imgHead->object().activeSelf());

  // Pages: a sound only when the page changes.
  const size_t before = s.clicks();
  // The first page has none before it, so this tap changes nothing and stays silent, as does the
  // second tap on btnDown at the last page.
  ASSERT_TRUE(s.h().tap("BuyPanel/btnUp"));
  EXPECT_EQ(s.clicks(), before);
  ASSERT_TRUE(s.h().tap("BuyPanel/btnDown"));
  EXPECT_EQ(shop.index, 1);
  EXPECT_TRUE(shop.page[1]->visible());
  EXPECT_EQ(s.clicks(), before + 1);
  ASSERT_TRUE(s.h().tap("BuyPanel/btnDown"));
  EXPECT_EQ(shop.index, 1);
  EXPECT_EQ(s.clicks(), before + 1);

  // Closing and opening again starts on the first page.
  ASSERT_TRUE(s.h().tap("BuyPanel/btnClose"));
  s.open();
  EXPECT_EQ(shop.index, 0);
  EXPECT_TRUE(shop.page[0]->visible());
}

TEST(ShopGrid, WearingAnItemShrinksTheGridAndAnEmptiedLastPageGoes) {
  ShopWorld s;
  s.start({.bag = filler(2), .capacity = 61});
  BuyPanel& shop = s.open();
  // With nothing worn, 61 places make pages of 30, 30 and 1. The single cell on the last page is
  // what lets one worn item remove a whole page.
  ASSERT_EQ(shop.items.size(), 61u);
  ASSERT_EQ(shop.page.size(), 3u);
  ASSERT_TRUE(s.h().tap("BuyPanel/btnDown"));
  ASSERT_TRUE(s.h().tap("BuyPanel/btnDown"));
  ASSERT_EQ(shop.index, 2);

  // One more worn item: the 61st cell and its page go, and the page before shows instead.
  ItemPtr worn = s.data().items.front();
  // Does by hand what wearing does to the lists: the item leaves items, is marked and joins
  // equips. The grid learns of it through bagAdd alone, so the call has to come after both lists
  // are changed.
  s.data().items.erase(s.data().items.begin());
  worn->isEquip = true;
  s.data().equips.push_back(worn);
  GameManager::instance->bagAdd();
  s.h().step();
  EXPECT_EQ(shop.items.size(), 60u);
  EXPECT_EQ(shop.page.size(), 2u);
  // The last page left is a full one, so haveCount goes from 1 to 30.
  EXPECT_EQ(shop.haveCount, 30);
  EXPECT_EQ(shop.index, 1);
  EXPECT_TRUE(shop.page[1]->visible());
  EXPECT_EQ(s.h().tryAt("BuyPanel/pagePar/page2"), nullptr);

  // Growth while hidden: the bag's five more places arrive as a bagAdd.
  ASSERT_TRUE(s.h().tap("BuyPanel/btnClose"));
  GameData::set_bagCount(66);
  GameManager::instance->bagAdd();
  // 66 places less the one worn item make 65 cells, in pages of 30, 30 and 5. No frame is stepped
  // here: the grid must be right as soon as the call returns, even with the shop closed.
  EXPECT_EQ(shop.items.size(), 65u);
  ASSERT_EQ(shop.page.size(), 3u);
  EXPECT_EQ(cellsOn(shop.page[2]), 5u);
}

TEST(ShopTip, TheTipShowsOnceAndAnyTapOrTheBackKeyHidesIt) {
  ShopWorld s;
  s.start({.tipSeen = false});
  s.open();
  EXPECT_TRUE(s.h().visible("BuyPanel/buyGuide"));
  // Stored as soon as the tip is shown, not when it is dismissed, so leaving the game with the tip
  // still open counts as having seen it.
  EXPECT_EQ(s.disk().LoadInt(Const::GUIDE + "BUY"), 1);
  s.h().pressAt({360, 1000});
  s.h().releaseAt({360, 1000});
  EXPECT_FALSE(s.h().visible("BuyPanel/buyGuide"));

  // The tip button brings it back without a sound; the back key hides it, then closes.
  const size_t before = s.clicks();
  ASSERT_TRUE(s.h().tap("BuyPanel/btnGuide"));
  EXPECT_TRUE(s.h().visible("BuyPanel/buyGuide"));
  EXPECT_EQ(s.clicks(), before);
  s.h().back();
  EXPECT_FALSE(s.h().visible("BuyPanel/buyGuide"));
  EXPECT_TRUE(s.h().visible("BuyPanel"));
  s.h().back();
  EXPECT_FALSE(s.h().visible("BuyPanel"));
  EXPECT_TRUE(s.h().visible("EquipmentPanel/initial"));
  // The two presses of the back key make one click between them.
  EXPECT_EQ(s.clicks(), before + 1);

  s.open();
  EXPECT_FALSE(s.h().visible("BuyPanel/buyGuide"));
  // The reopening above could rely on memory; after a restart the answer has to come from the
  // save.
  s.w.restart();
  s.open();
  EXPECT_FALSE(s.h().visible("BuyPanel/buyGuide"));
}

TEST(ShopBack, TheBackKeyLeavesTheShopOpenWhileAnotherScreenIsOnTop) {
  struct Case {
    const char* what;
    const char* button;
    const char* onTop;
  };
  const Case cases[] = {
      {"free gold", "BuyPanel/btnAddCoin", "FreeCoinPanel"},
      {"full bag", "BuyPanel/btnBuy25", "FullBagPanel"},
      {"free item", "BuyPanel/btnAdvEquip", "BuyPanel/freeEquip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopWorld s;
    // One save opens all three screens: 40 items fill the default capacity for the full bag offer,
    // and as no free item was ever taken, that offer is open too. The gold plus needs no
    // condition.
    s.start({.bag = filler(40)});
    s.open();
    ASSERT_TRUE(s.h().tap(c.button));
    ASSERT_TRUE(s.h().visible(c.onTop));
    s.h().back();
    EXPECT_TRUE(s.h().visible("BuyPanel"));
    // The key must close the upper screen as well as spare the shop; a press that did nothing
    // would pass the check above alone.
    EXPECT_FALSE(s.h().visible(c.onTop));
  }
}

TEST(ShopButtons, GoldPlusOpensThePlainOfferAndCloseGoesBackToTheHub) {
  ShopWorld s;
  s.start({.coin = 1234});
  s.open();
  EXPECT_EQ(s.h().text("BuyPanel/txtCoin"), "1234");
  EXPECT_FALSE(s.h().visible("EquipmentPanel/initial"));
  size_t before = s.clicks();
  ASSERT_TRUE(s.h().tap("BuyPanel/btnAddCoin"));
  EXPECT_EQ(s.clicks(), before + 1);
  // The same panel has two headings. Opened from the plus it shows the plain one, and after a
  // purchase that cost too much the one about the shortage.
  EXPECT_TRUE(s.h().visible("FreeCoinPanel/frame/txtGetName"));
  EXPECT_FALSE(s.h().visible("FreeCoinPanel/frame/txtNoEnough"));
  // Gold arriving while the shop is open shows at once.
  GameData::file->SaveLong(Const::COIN, 99999);
  // Saving the amount does not itself reach the label here; the notification that follows is what
  // the shop listens to.
  GameManager::instance->coinUpdate();
  EXPECT_EQ(s.h().text("BuyPanel/txtCoin"), "99999");
  s.h().back();
  before = s.clicks();
  ASSERT_TRUE(s.h().tap("BuyPanel/btnClose"));
  EXPECT_EQ(s.clicks(), before + 1);
  EXPECT_FALSE(s.h().visible("BuyPanel"));
  EXPECT_TRUE(s.h().visible("EquipmentPanel/initial"));
}

TEST(ShopGrid, ATapOnAnItemOpensItsCardWithoutTheEquipButtonAndDoesNotMoveIt) {
  ShopWorld s;
  s.start({.bag = {record("短剑", 2, 0)}});
  BuyPanel& shop = s.open();
  eng::Object& pic = shop.items[0]->imgHead->object();
  ASSERT_TRUE(s.h().tap(pic));
  ItemDes* card = nullptr;
  eng::Object& ui = UIManager::instance->object();
  // The card is looked for among the direct children of the UI manager's object, by its component
  // and not by a path. It must be found before its fields are read, hence the fatal check after
  // the loop.
  for (size_t i = 0; i < ui.childCount(); ++i)
    if (auto* d = ui.child(i)->get<ItemDes>()) card = d;
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->item->name, "短剑");
  EXPECT_FALSE(card->btnEquip->object().activeSelf());
  // The picture must still hang under its own cell, so the tap opened the card without taking the
  // picture along.
  EXPECT_EQ(pic.parent(), &shop.items[0]->object());
}

TEST(ShopGrid, BagItemsBeyondThePlacesLeftByTheWornOnesStillGetCells) {
  // A gift can fill the bag to its capacity with items worn besides.
  ShopWorld s;
  s.start({.bag = filler(40), .worn = {record("剑", 2, 0), record("盔", 2, 3)}});
  BuyPanel& shop = s.open();
  // 40 places less 2 worn would give 38 cells, but 40 items are in the bag. The larger number
  // wins, or the last two items could not be seen or tapped.
  ASSERT_EQ(shop.items.size(), 40u);
  EXPECT_NE(shop.items[39]->item, nullptr);
}

// The free item's video reward.
struct FreeReward {
  const char* what;
  int bag;
  int capacity;
  // 12 seconds earn the item and 9 do not; the note test below draws its line at 10.
  int64_t watched;  // seconds between the request and the answer
  bool granted;
  // Grows by one place when the bag is full, so that the reward fits: 40 items in 40 places need
  // 41. A refused reward must not change it.
  int capacityAfter;
};

TEST(ShopFreeItem, TheVideoGivesOneItemOfTheBetterRanksAndRestartsTheWait) {
  const FreeReward cases[] = {
      {"room in the bag", 3, 40, 12, true, 40},
      {"a full bag grows by one place first", 40, 40, 12, true, 41},
      {"too short a video", 3, 40, 9, false, 40},
  };
  for (const FreeReward& c : cases) {
    SCOPED_TRACE(c.what);
    ShopWorld s;
    s.start({.bag = filler(c.bag), .capacity = c.capacity});
    BuyPanel& shop = s.open();
    ASSERT_TRUE(s.h().tap("BuyPanel/btnAdvEquip"));
    ASSERT_TRUE(s.h().tap("BuyPanel/freeEquip/frame/btnAdv"));
    EXPECT_EQ(s.h().video.requests, 1);
    // The video reward leaves out ranks 1 and 2 and always holds ranks 3 to 5, whatever the
    // gates draw; the last entry is the last rank-5 row.
    eng::ScriptedRandom r;
    // A refused video leaves the script empty, so the checks below also prove that no item was
    // drawn for it.
    if (c.granted)
      r.expectInt(0, 3, 0).expectInt(0, 10, 1).expectInt(0, 100, 7).expectInt(0, 58, 57);
    s.h().useRandom(r);
    // Moving the clock stands for watching the video, and the callback is its answer. The time
    // counts from the request, so the clock has to move between the two.
    s.h().clock.advance(c.watched);
    GameManager::instance->AdvCallBack();
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.errors().front());
    EXPECT_TRUE(r.exhausted());
    EXPECT_EQ(GameData::bagCount(), c.capacityAfter);
    EXPECT_EQ(shop.items.size(), static_cast<size_t>(c.capacityAfter));
    if (!c.granted) {
      // After too short a video the offer stays open, so the player can try again without waiting.
      EXPECT_TRUE(s.h().visible("BuyPanel/freeEquip"));
      EXPECT_EQ(s.data().items.size(), static_cast<size_t>(c.bag));
      continue;
    }
    EXPECT_FALSE(s.h().visible("BuyPanel/freeEquip"));
    ASSERT_EQ(s.data().items.size(), static_cast<size_t>(c.bag + 1));
    SaveStore d = s.disk();
    EXPECT_EQ(d.LoadInt(Const::ITEMCOUNT), c.bag + 1);
    EXPECT_EQ(d.LoadInt(Const::BAGCOUNT), c.capacityAfter);
    ItemPtr stored = d.LoadEquip(Const::ITEM + std::to_string(c.bag + 1));
    ASSERT_TRUE(stored);
    // Pick 57 is the last of the 58 entries drawn from, and it lies in catalog row 85, counted
    // from 0.
    EXPECT_EQ(stored->name, GameManager::instance->allEquip.at(85)->name);
    EXPECT_EQ(s.data().dict_items.back().name, stored->name);
    // The wait starts again from the answer.
    s.h().step();
    // The stored moment is that of the answer, so the wait shows its full length and the 12
    // seconds of video are not taken off it.
    EXPECT_EQ(s.h().text("BuyPanel/txtDownTime"), "15:60");
    const size_t before = s.clicks();
    ASSERT_TRUE(s.h().tap("BuyPanel/btnAdvEquip"));
    EXPECT_FALSE(s.h().visible("BuyPanel/freeEquip"));
    // The wait holds at once: the tap right after the reward opens nothing and makes no sound.
    EXPECT_EQ(s.clicks(), before);
  }
}

TEST(ShopFreeItem, TheNoteNamesTheItemReceivedOrSaysNothingCame) {
  for (const int64_t watched : {12, 9}) {
    SCOPED_TRACE(watched);
    ShopWorld s;
    s.start({.bag = filler(3), .capacity = 40});
    s.open();
    ASSERT_TRUE(s.h().tap("BuyPanel/btnAdvEquip"));
    ASSERT_TRUE(s.h().tap("BuyPanel/freeEquip/frame/btnAdv"));
    eng::ScriptedRandom r;
    if (watched >= 10)
      r.expectInt(0, 3, 0).expectInt(0, 10, 1).expectInt(0, 100, 7).expectInt(0, 58, 57);
    s.h().useRandom(r);
    s.h().clock.advance(watched);
    GameManager::instance->AdvCallBack();
    ASSERT_TRUE(r.ok());
    // A note appears in both cases, unlike a refused purchase, which says nothing.
    ASSERT_TRUE(s.h().visible("txtReward"));
    EXPECT_EQ(s.h().text("txtReward"),
              watched >= 10 ? "获得装备：" + GameManager::instance->allEquip.at(85)->name + " ★★★★★"
                            : std::string("视频未看完，没有获得奖励。"));
  }
}

TEST(ShopFreeItem, InJapaneseTheNoteNamesTheItemFromOurJapaneseTable) {
  ShopWorld s;
  s.start({.bag = filler(3), .capacity = 40});
  s.open();
  eng::Engine& e = s.h().engine();
  e.localization().setLanguage("ja");
  ASSERT_TRUE(ShownText::japanese(e));
  ASSERT_TRUE(s.h().tap("BuyPanel/btnAdvEquip"));
  ASSERT_TRUE(s.h().tap("BuyPanel/freeEquip/frame/btnAdv"));
  eng::ScriptedRandom r;
  r.expectInt(0, 3, 0).expectInt(0, 10, 1).expectInt(0, 100, 7).expectInt(0, 58, 57);
  s.h().useRandom(r);
  s.h().clock.advance(12);
  GameManager::instance->AdvCallBack();
  ASSERT_TRUE(r.ok());
  const std::string zh = GameManager::instance->allEquip.at(85)->name;
  const std::string ja = ShownText::of(e).itemName(zh);
  // Makes sure that the table really has a Japanese name for this item. If the two were equal, the
  // check below could pass with the Chinese name left untranslated.
  ASSERT_NE(ja, zh);
  EXPECT_EQ(s.h().text("txtReward"), "装備を獲得：" + ja + " ★★★★★");
}

TEST(ShopFreeItem, AnAnswerWhileTheOfferIsClosedGivesNothing) {
  ShopWorld s;
  s.start({});
  s.open();
  ASSERT_TRUE(s.h().tap("BuyPanel/btnAdvEquip"));
  ASSERT_TRUE(s.h().tap("BuyPanel/freeEquip/frame/btnAdv"));
  ASSERT_TRUE(s.h().tap("BuyPanel/freeEquip/frame/btnClose"));
  EXPECT_FALSE(s.h().visible("BuyPanel/freeEquip"));
  eng::ScriptedRandom none;
  s.h().useRandom(none);
  // 30 seconds is well past the 12 that earn the item elsewhere, so the reward can fail here for
  // one reason alone: the offer was closed before the answer came.
  s.h().clock.advance(30);
  GameManager::instance->AdvCallBack();
  EXPECT_TRUE(none.ok());
  EXPECT_TRUE(s.data().items.empty());
  // The wait must not start either, so the player can ask for the free item again straight away.
  EXPECT_EQ(s.h().text("BuyPanel/txtDownTime"), "00:00");
}

}  // namespace
}  // namespace bv
