// The full-bag offer in both of its modes, its close button and back key, and the rule that no
// two places in the bag or the worn slots share an object or hold a catalog row.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "tests/screens/run_end_world.h"

namespace bv {
namespace {

using namespace testing::run_end_world;

class FullBag : public RunEnd {};

TEST_F(FullBag, FiveSlotModeAddsFivePlacesRaisesBagAddAndStaysOpen) {
  startRun({});
  GameManager::currentModel = GameModel::menu;
  int grown = 0;
  GameManager::instance->bagAdd.add([&] { ++grown; });
  ui().fullBag->OpenAdd5();
  host().step();
  EXPECT_TRUE(host().visible("FullBagPanel/frame/txtAdd5"));
  EXPECT_FALSE(host().visible("FullBagPanel/frame/txtAddFull"));
  ASSERT_TRUE(host().tap("FullBagPanel/frame/btnAdv"));
  host().clock.advance(10);
  GameManager::instance->AdvCallBack();
  EXPECT_EQ(GameData::bagCount(), 45);
  EXPECT_EQ(grown, 1);
  EXPECT_TRUE(host().visible("FullBagPanel"));
  SaveStore disk([](const std::string&) {});
  disk.open(bw->w.folder());
  EXPECT_EQ(disk.LoadInt(Const::BAGCOUNT), 45);
}

TEST_F(FullBag, DecliningTheOfferLosesTheDropsThatDidNotFit) {
  startRun({.bagItems = 30, .worn = 2, .capacity = 40});
  end(Ending::Death, 12);
  const size_t clicks = host().audio.clipsPlayed(kClickSource).size();
  // The back key closes the offer on top, not the death screen under it.
  host().back();
  EXPECT_FALSE(host().visible("FullBagPanel"));
  EXPECT_TRUE(host().visible("DeadPanel"));
  EXPECT_EQ(host().audio.clipsPlayed(kClickSource).size(), clicks + 1);
  ASSERT_TRUE(host().tap("DeadPanel/btnClose"));
  host().clock.advance(30);
  GameManager::instance->AdvCallBack();
  EXPECT_EQ(data().items.size(), 40u);
  EXPECT_EQ(GameData::bagCount(), 40);
}

TEST_F(FullBag, TheCloseButtonHidesTheOffer) {
  startRun({.bagItems = 35, .worn = 2, .capacity = 40});
  end(Ending::Return, 5);
  ASSERT_TRUE(host().tap("FullBagPanel/frame/btnClose"));
  EXPECT_FALSE(host().visible("FullBagPanel"));
  EXPECT_TRUE(host().visible("BackPanel"));
  EXPECT_EQ(ui().back->lessCount, 2);
}

// The decline button never says "放弃" (the in-run screen's word for giving up): on the run-end
// offer it says that the loot that does not fit is left behind.
TEST_F(FullBag, TheDeclineButtonSaysWhatDecliningCosts) {
  const char* kLabel = "FullBagPanel/frame/btnClose/txtLabel";
  startRun({.bagItems = 35, .worn = 2, .capacity = 40});
  eng::Localization& labels = bw->w.engine().localization();
  end(Ending::Return, 5);
  ASSERT_TRUE(host().visible("FullBagPanel/frame/txtAddFull"));
  EXPECT_EQ(host().text(kLabel), "舍弃放不下的装备");
  // The shop's offer of five more places loses nothing by a decline.
  ASSERT_TRUE(host().tap("FullBagPanel/frame/btnClose"));
  ui().fullBag->OpenAdd5();
  host().step();
  EXPECT_EQ(host().text(kLabel), labels.text("fullbag.close"));
  for (const char* lang : {"zh", "ja"}) {
    SCOPED_TRACE(lang);
    labels.setLanguage(lang);
    for (const char* key : {"fullbag.close", "fullbag.decline"}) {
      EXPECT_NE(labels.text(key), key);
      EXPECT_NE(labels.text(key), "放弃");
      EXPECT_NE(labels.text(key), labels.text("game.giveUp"));
    }
  }
}

TEST_F(FullBag, NoPlaceSharesAnObjectOrHoldsACatalogRow) {
  startRun({.bagItems = 0, .worn = 2, .capacity = 40});
  Battle& b = bw->battle();
  ItemPtr row = GameManager::instance->allEquip.at(0);
  ItemPtr once = std::make_shared<EquipItem>(piece("重复之物", 3, 1));
  b.drops = {row, once, once, data().equips.front()};
  b.sum_gold = 0;
  ui().ifBackPanel->setActive(true);
  host().step();
  ASSERT_TRUE(host().tap("IfBackPanel/frame/btnBackMenu"));
  ASSERT_EQ(data().items.size(), 4u);
  std::set<EquipItem*> seen;
  for (const ItemPtr& p : data().items) seen.insert(p.get());
  for (const ItemPtr& p : data().equips) seen.insert(p.get());
  EXPECT_EQ(seen.size(), 6u);
  for (const ItemPtr& p : data().items) {
    SCOPED_TRACE(p->name);
    EXPECT_EQ(std::count(GameManager::instance->allEquip.rows.begin(),
                         GameManager::instance->allEquip.rows.end(), p),
              0);
  }
  // The catalog row itself was not renumbered by the bag.
  EXPECT_EQ(data().items[0]->name, row->name);
  EXPECT_EQ(row->index, 0);
}

}  // namespace
}  // namespace bv
