// The sale by rank: filters kept under the keys "0" to "4", the three steps one frame apart,
// protected items kept, the bag renumbered, and no second sale while one runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/sell_equip_panel.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Items from this helper differ in name, rank and protection alone: pos is fixed at 2 and damage
// grows by 7 per rank, so rank 3 gives 21. The index stays unset here because seed assigns it from
// the item's place in the bag.
EquipItem record(const std::string& name, int rank, bool precious = false) {
  EquipItem e;
  e.name = name;
  e.image = "UI/Item/" + name;
  e.rank = rank;
  e.pos = 2;
  e.is_precious = precious;
  e.damage = 7.0f * static_cast<float>(rank);
  return e;
}

// Must run before w.start(), which loads what is written here. Places count from 1: the third item
// gets index 3 and the key Const::ITEM + "3", and ITEMCOUNT holds the total. An empty list stores
// a count of 0 and no item. A failed Sync ends this helper but not the calling test, as a fatal
// assertion leaves just the function it stands in.
void seed(GameWorld& w, const std::vector<EquipItem>& bag) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  for (size_t k = 0; k < bag.size(); ++k) {
    EquipItem e = bag[k];
    e.index = static_cast<int32_t>(k + 1);
    s.SaveEquip(Const::ITEM + std::to_string(k + 1), e);
  }
  s.SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(bag.size()));
  ASSERT_TRUE(s.Sync());
}

// The bag panel is made active and given one frame before its sale button is tapped. The tests use
// the returned reference up to a restart of the world and not beyond it.
SellEquipPanel& openSale(GameWorld& w) {
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  w.host().tap("BagPanel/btnLevelSell");
  return *UIManager::instance->sellEquipPanel->get<SellEquipPanel>();
}

TEST(SellByRank, AFreshSaveSelectsNothingAndStoresZeroUnderTheBareDigits) {
  GameWorld w;
  seed(w, {});
  w.start();
  SellEquipPanel& p = openSale(w);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(p.isSelect[static_cast<size_t>(i)]);
    EXPECT_FALSE(p.imgSelect[static_cast<size_t>(i)]->object().activeSelf());
    // The key's existence is checked apart from its value, so the result does not hang on what
    // LoadInt gives for an absent key.
    ASSERT_TRUE(GameData::file->KeyExists(std::to_string(i)));
    EXPECT_EQ(GameData::file->LoadInt(std::to_string(i)), 0);
  }
}

TEST(SellByRank, RanksOneAndTwoSellUnprotectedItemsAndRenumberTheRest) {
  GameWorld w;
  // Ranks 1 and 2 are chosen below, so R1a, R1b and R2 go, while R2p stays by its protection and
  // R3 by its rank.
  seed(w, {record("R1a", 1), record("R2p", 2, true), record("R3", 3), record("R2", 2),
           record("R1b", 1)});
  w.start();
  // Summed before the sale, while the items are still in the bag. The check that it is above zero
  // keeps the later gold comparisons from passing on a sale that paid nothing.
  int64_t expected = 0;
  for (const ItemPtr& it : GameData::instance->items)
    if (!it->is_precious && it->rank <= 2) expected += it->sell_price();
  ASSERT_GT(expected, 0);

  SellEquipPanel& p = openSale(w);
  eng::HeadlessHost& h = w.host();
  h.tap("SellEquipPanel/btnSelect0");
  h.tap("SellEquipPanel/btnSelect1");
  // Filter position i stands for rank i + 1, so entries 0 and 1 hold the gold for ranks 1 and 2.
  // The protected R2p must not be counted in them.
  EXPECT_EQ(p.getCoin[0] + p.getCoin[1], expected);
  h.tap("SellEquipPanel/btnSell");
  // The sale asks first; the player confirms.
  ASSERT_TRUE(h.visible("SellEquipPanel/confirm"));
  h.tap("SellEquipPanel/confirm/frame/btnConfirm");
  h.frames(3);

  EXPECT_FALSE(p.selling());
  EXPECT_EQ(GameData::coin(), expected);
  EXPECT_EQ(GameData::getCoin(), expected);
  const std::vector<ItemPtr>& items = GameData::instance->items;
  ASSERT_EQ(items.size(), 2u);
  // R2p was seeded ahead of R3 but comes after it here: the survivors stand with the highest rank
  // first, and the numbering below follows that order.
  EXPECT_EQ(items[0]->name, "R3");
  EXPECT_EQ(items[1]->name, "R2p");
  for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ(items[k]->index, static_cast<int32_t>(k + 1));
  EXPECT_TRUE(h.visible("SellEquipPanel"));  // the screen stays open
  EXPECT_TRUE(p.level1.empty());
  EXPECT_TRUE(p.level2.empty());
  // Two items remain and fill cells 0 and 1, so the third cell must have let go of what it showed
  // before the sale.
  EXPECT_EQ(UIManager::instance->bag->ltemBordersList[2]->item, nullptr);

  // The file holds the sale and the filters; a restart loads the renumbered bag.
  w.restart();
  ASSERT_EQ(GameData::instance->items.size(), 2u);
  EXPECT_EQ(GameData::instance->items[0]->name, "R3");
  EXPECT_EQ(GameData::instance->items[1]->name, "R2p");
  EXPECT_EQ(GameData::coin(), expected);
  EXPECT_EQ(GameData::file->LoadInt("0"), 1);
  EXPECT_EQ(GameData::file->LoadInt("1"), 1);
  EXPECT_EQ(GameData::file->LoadInt("2"), 0);
}

TEST(SellByRank, TheSaleSaysHowManyWentAndForHowMuchWithTheGoldSound) {
  struct Case {
    const char* lang;
    // These are filter positions, one below the rank. With the bag A, B, protected P (rank 1) and
    // C (rank 4), {0} sells A and B, which makes 2, and {0, 3} adds C, which makes 3.
    std::vector<int> ranks;  // the ranks chosen
    const char* note;        // {gold} stands for the gold paid; empty: no note at all
  };
  const Case cases[] = {
      {"zh", {0}, "卖出2件装备，获得{gold}金币"},
      {"ja", {0, 3}, "装備を3個売却：{gold}ゴールド獲得"},
      {"zh", {2}, ""},  // nothing of rank 3 in the bag: nothing sold, nothing said
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang + std::string(" ") + std::to_string(c.ranks.size()));
    GameWorld w;
    seed(w, {record("A", 1), record("B", 1), record("P", 1, true), record("C", 4)});
    w.start();
    w.engine().localization().setLanguage(c.lang);
    SellEquipPanel& p = openSale(w);
    eng::HeadlessHost& h = w.host();
    for (int r : c.ranks) h.tap("SellEquipPanel/btnSelect" + std::to_string(r));
    // Read ahead of the sale because it is worked out from the items chosen at that moment;
    // afterwards they are gone.
    const int64_t gold = p.chosenGold();
    const size_t sounds = h.audio.clipsPlayed("getCoin").size();
    // Calling SellClick directly starts the sale at once, whereas a tap on btnSell puts the
    // question first.
    p.SellClick();
    h.frames(3);
    if (*c.note == '\0') {
      EXPECT_FALSE(h.visible("txtReward"));
      EXPECT_EQ(h.audio.clipsPlayed("getCoin").size(), sounds);
      continue;
    }
    ASSERT_GT(gold, 0);
    std::string want = c.note;
    // The 6 is the length of "{gold}". An empty note holds no such mark, which is why that case
    // has to leave the loop body before this point.
    want.replace(want.find("{gold}"), 6, std::to_string(gold));
    ASSERT_TRUE(h.visible("txtReward"));
    EXPECT_EQ(h.text("txtReward"), want);
    // One sound for the whole sale, not one per item: the case that sells three items also expects
    // a rise of one.
    EXPECT_EQ(h.audio.clipsPlayed("getCoin").size(), sounds + 1);
    EXPECT_EQ(GameData::coin(), gold);
  }
}

TEST(SellByRank, TheStepsRunOneFrameApartAndASecondSellClickIsIgnored) {
  GameWorld w;
  seed(w, {record("A", 1), record("B", 1), record("C", 4)});
  w.start();
  SellEquipPanel& p = openSale(w);
  eng::HeadlessHost& h = w.host();
  h.tap("SellEquipPanel/btnSelect0");
  const int64_t expected = p.getCoin[0];
  const size_t clicks = h.audio.clipsPlayed().size();

  p.SellClick();
  EXPECT_TRUE(p.selling());
  EXPECT_EQ(GameData::instance->items.size(), 1u);  // step 1 at once, with the bag saved
  EXPECT_EQ(GameData::instance->items[0]->index, 1);
  EXPECT_EQ(GameData::file->LoadInt(Const::ITEMCOUNT), 1);
  p.SellClick();
  // Two calls to SellClick add a single sound between them, so the second call returned without
  // starting anything.
  EXPECT_EQ(h.audio.clipsPlayed().size(), clicks + 1);
  h.step();
  EXPECT_EQ(GameData::instance->items[0]->index, 1);  // step 2 one frame later
  EXPECT_TRUE(p.selling());
  // The first step ran inside SellClick and the second on the previous frame. This frame runs the
  // third, after which the gold is paid and selling() turns false.
  h.step();
  EXPECT_FALSE(p.selling());
  EXPECT_EQ(GameData::coin(), expected);
}

TEST(SellByRank, ClosingMidSaleStillFinishesIt) {
  GameWorld w;
  seed(w, {record("A", 1), record("C", 4)});
  w.start();
  SellEquipPanel& p = openSale(w);
  w.host().tap("SellEquipPanel/btnSelect0");
  p.SellClick();
  // No frame passes between the two calls, so CloseClick itself has to run the steps still
  // waiting. Left to later frames, they would fail the checks that follow directly.
  p.CloseClick();
  EXPECT_FALSE(p.selling());
  EXPECT_EQ(GameData::instance->items[0]->index, 1);
  // A second store opened on the same folder reads what reached the disk, not the state held by
  // the running game. C was seeded in place 2 and must now be stored in place 1.
  SaveStore disk;
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadInt(Const::ITEMCOUNT), 1);
  EXPECT_EQ(disk.LoadEquip("ITEM1")->name, "C");
}

struct AskCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores, as GoogleTest demands of parameter names.
  const char* name;
  std::vector<int> chosen;  // rank filter positions tapped
  // Equals sold.size(). Zero selects the other form of the question, with its own text and no
  // confirm button.
  int32_t count;
  std::vector<std::string> sold;  // names that leave the bag once confirmed
};

class SellByRankAsks : public ::testing::TestWithParam<AskCase> {};

// Ranks 1, 1, 2 (protected), 3 and 5: the question counts what the sale will really take.
TEST_P(SellByRankAsks, TheQuestionCountsTheSaleAndNothingGoesBeforeTheAnswer) {
  const AskCase& c = GetParam();
  GameWorld w;
  seed(w, {record("A", 1), record("B", 1), record("P", 2, true), record("C", 3), record("E", 5)});
  w.start();
  // Added up from the loaded items by name, so the expected gold follows sell_price() and needs no
  // change when prices do. With an empty sold list it stays 0.
  int64_t gold = 0;
  for (const ItemPtr& it : GameData::instance->items)
    if (std::find(c.sold.begin(), c.sold.end(), it->name) != c.sold.end()) gold += it->sell_price();
  SellEquipPanel& p = openSale(w);
  eng::HeadlessHost& h = w.host();
  for (int i : c.chosen) h.tap("SellEquipPanel/btnSelect" + std::to_string(i));
  const size_t sounds = h.audio.clipsPlayed().size();
  h.tap("SellEquipPanel/btnSell");
  EXPECT_EQ(h.audio.clipsPlayed().size(), sounds + 1);  // the question's click
  ASSERT_TRUE(h.visible("SellEquipPanel/confirm"));
  EXPECT_EQ(p.chosenCount(), c.count);
  EXPECT_EQ(p.chosenGold(), gold);
  const std::string ask = h.text("SellEquipPanel/confirm/frame/txtAsk");
  // Just the two numbers with their units are looked for, so the rest of the sentence may be
  // reworded without touching this test.
  if (c.count > 0) {
    EXPECT_NE(ask.find(std::to_string(c.count) + "件"), std::string::npos) << ask;
    EXPECT_NE(ask.find(std::to_string(gold) + "金币"), std::string::npos) << ask;
  } else {
    EXPECT_EQ(ask, w.engine().localization().text("sell.confirmNone"));
    EXPECT_FALSE(h.visible("SellEquipPanel/confirm/frame/btnConfirm"));
  }
  // Nothing is sold while the question stands, and cancelling keeps it all.
  h.frames(3);
  EXPECT_EQ(GameData::instance->items.size(), 5u);
  EXPECT_EQ(GameData::coin(), 0);
  h.tap("SellEquipPanel/confirm/frame/btnCancel");
  h.frames(3);
  EXPECT_FALSE(h.visible("SellEquipPanel/confirm"));
  EXPECT_EQ(GameData::instance->items.size(), 5u);
  EXPECT_EQ(GameData::coin(), 0);
  if (c.count == 0) return;
  // Asked again and confirmed, exactly what was announced goes.
  h.tap("SellEquipPanel/btnSell");
  h.tap("SellEquipPanel/confirm/frame/btnConfirm");
  h.frames(3);
  EXPECT_EQ(GameData::coin(), gold);
  EXPECT_EQ(GameData::instance->items.size(), 5u - c.sold.size());
  for (const ItemPtr& it : GameData::instance->items)
    EXPECT_EQ(std::find(c.sold.begin(), c.sold.end(), it->name), c.sold.end()) << it->name;
}

// In OneTwoAndFive, positions 0, 1 and 4 choose ranks 1, 2 and 5; that matches A, B, P and E, and
// P is protected, which leaves 3. OnlyProtectedLeft chooses rank 2, where P is the sole item, so
// it must look just like choosing nothing.
INSTANTIATE_TEST_SUITE_P(Choices, SellByRankAsks,
                         ::testing::Values(AskCase{"RankOne", {0}, 2, {"A", "B"}},
                                           AskCase{"OnlyProtectedLeft", {1}, 0, {}},
                                           AskCase{"OneTwoAndFive", {0, 1, 4}, 3, {"A", "B", "E"}},
                                           AskCase{"NothingChosen", {}, 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SellByRank, BackKeyTakesBackTheQuestionBeforeClosingTheScreen) {
  GameWorld w;
  seed(w, {record("A", 1)});
  w.start();
  openSale(w);
  eng::HeadlessHost& h = w.host();
  h.tap("SellEquipPanel/btnSelect0");
  h.tap("SellEquipPanel/btnSell");
  ASSERT_TRUE(h.visible("SellEquipPanel/confirm"));
  // Each press takes away one layer: first the question, with the item unsold, then the sale
  // screen, which uncovers the bag panel it was opened from.
  h.back();
  EXPECT_FALSE(h.visible("SellEquipPanel/confirm"));
  EXPECT_TRUE(h.visible("SellEquipPanel"));
  EXPECT_EQ(GameData::instance->items.size(), 1u);
  h.back();
  EXPECT_FALSE(h.visible("SellEquipPanel"));
  EXPECT_TRUE(h.visible("BagPanel"));
}

}  // namespace
}  // namespace bv
