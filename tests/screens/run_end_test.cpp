// The end of a run: the offer to go home with its countdown, the give-up confirmation, and the
// return and death screens with their records, gold, loot pages and the full-bag offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "platform/shown_text.h"
#include "screens/run/back_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/full_bag_panel.h"
#include "screens/run/game_panel.h"
#include "screens/run/if_back_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "screens/town/history_panel.h"
#include "tests/screens/run_end_world.h"

namespace bv {
namespace {

using testing::BattleWorld;
using namespace testing::run_end_world;

// One row of the bag table: the run ends with `drops` found items, `placedFirst` of them fit at
// once, and the video must bring the bag to `bagAfterVideo`.
struct FitCase {
  const char* label;
  Ending ending;
  int drops;
  int placedFirst;    // drops placed when the screen opens
  const char* offer;  // the full offer's token, or nullptr when it does not open
  // Left at 0 in the rows without an offer, because the test returns before comparing it.
  int bagAfterVideo;
};

class RunEndFit : public RunEnd, public ::testing::WithParamInterface<FitCase> {};

// The run starts with 30 bag items, 2 worn pieces and a capacity of 40. Going home keeps the worn
// pieces and they count against the capacity, so 40 - 30 - 2 = 8 drops fit. Death clears them
// first, so 40 - 30 = 10 fit.
TEST_P(RunEndFit, DropsGoIntoTheBagWhileThereIsRoomAndTheVideoMakesRoomForTheRest) {
  const FitCase& c = GetParam();
  startRun({.bagItems = 30, .worn = 2, .capacity = 40});
  end(c.ending, c.drops);
  const int worn = c.ending == Ending::Return ? 2 : 0;
  EXPECT_EQ(data().items.size(), 30u + c.placedFirst);
  EXPECT_EQ(data().equips.size(), static_cast<size_t>(worn));
  EXPECT_EQ(screen(c.ending).borderList.size(), static_cast<size_t>(c.placedFirst));
  // The saved count must move together with the list in memory, since the items are stored under
  // numbered keys.
  EXPECT_EQ(GameData::LoadInt(Const::ITEMCOUNT), 30 + c.placedFirst);
  EXPECT_EQ(GameData::getItem(), c.placedFirst);
  // The bag's keys run 1..count without gaps, the new items last.
  for (size_t i = 0; i < data().items.size(); ++i)
    EXPECT_EQ(data().items[i]->index, static_cast<int32_t>(i + 1));
  // Rows where everything fits stop here, and the rest of the test covers the overflow alone.
  if (!c.offer) {
    EXPECT_FALSE(host().visible("FullBagPanel"));
    return;
  }
  ASSERT_TRUE(host().visible("FullBagPanel"));
  EXPECT_TRUE(host().visible("FullBagPanel/frame/txtAddFull"));
  EXPECT_FALSE(host().visible("FullBagPanel/frame/txtAdd5"));
  // The token handed to the label and the text it finally shows are checked separately, so a
  // broken format string cannot hide behind a correct value.
  EXPECT_EQ(addFullToken(), c.offer);
  EXPECT_EQ(host().text("FullBagPanel/frame/txtAddFull"), c.offer);
  // Both overflowing rows leave two drops outside the bag: 10 - 8 on the way home and 12 - 10 on
  // death.
  EXPECT_EQ(ui().fullBag->count, 2);

  // The helper taps the video button, moves the clock on by 15, calls the reward callback itself
  // and steps one frame. The capacity then grows by the two missing places, from 40 to 42.
  watchFullBagVideo();
  EXPECT_EQ(GameData::bagCount(), 42);
  EXPECT_EQ(static_cast<int>(data().items.size()), c.bagAfterVideo);
  // The screen's count now covers both batches, those placed at opening and those placed after the
  // video.
  EXPECT_EQ(screen(c.ending).placedCount(), static_cast<size_t>(c.drops));
  EXPECT_FALSE(host().visible("FullBagPanel"));
  // A second store opened on the same folder reads the values back apart from the running game's
  // own store, which shows that they were saved.
  SaveStore disk([](const std::string&) {});
  disk.open(bw->w.folder());
  EXPECT_EQ(disk.LoadInt(Const::ITEMCOUNT), c.bagAfterVideo);
  EXPECT_EQ(disk.LoadInt(Const::BAGCOUNT), 42);
}

// After the video the returning bag holds 30 + 10 = 40 items, with 2 worn pieces filling the 42
// places, while the dead hero's bag holds 30 + 12 = 42. The return offer's text also promises five
// times the gold; the death offer's does not.
INSTANTIATE_TEST_SUITE_P(
    Bags, RunEndFit,
    ::testing::Values(FitCase{"ReturnEightFit", Ending::Return, 8, 8, nullptr, 0},
                      FitCase{"ReturnTenOverflow", Ending::Return, 10, 8,
                              "背包超出2个空格，观看视频可获得2个空位，以及获得金币翻5倍", 40},
                      // Worn items are lost on death, so their room goes to the loot.
                      FitCase{"DeathTenFit", Ending::Death, 10, 10, nullptr, 0},
                      FitCase{"DeathTwelveOverflow", Ending::Death, 12, 10,
                              "背包超出2个空格，观看视频可获得2个空位", 42}),
    [](const auto& info) { return std::string(info.param.label); });

// The bag starts empty with 40 places, so all 31 drops are placed and the page split depends on
// the drop count alone.
TEST_F(RunEnd, ThirtyOneDropsMakeThreePagesBrowsedWithinTheirEnds) {
  startRun({.bagItems = 0, .worn = 0, .capacity = 40});
  end(Ending::Return, 31);
  BackPanel& b = *ui().back;
  ASSERT_EQ(b.page.size(), 3u);
  std::vector<size_t> cells;
  for (eng::Object* p : b.page) cells.push_back(p->childCount());
  EXPECT_EQ(cells, (std::vector<size_t>{15, 15, 1}));
  EXPECT_TRUE(host().visible("BackPanel/btnUp"));
  EXPECT_TRUE(host().visible("BackPanel/btnDown"));
  // Gives the index of the single visible page, or -1 when none or several are visible, so two
  // overlapping pages fail the test as well.
  auto shownPage = [&] {
    int shown = -1, count = 0;
    for (size_t i = 0; i < b.page.size(); ++i)
      if (b.page[i]->visible()) shown = static_cast<int>(i), ++count;
    return count == 1 ? shown : -1;
  };
  EXPECT_EQ(shownPage(), 0);
  // Clicks are counted from here, so sounds made while the run ended do not disturb the comparison
  // below.
  const size_t clicksBefore = host().audio.clipsPlayed(kClickSource).size();
  ASSERT_TRUE(host().tap("BackPanel/btnUp"));  // nothing before the first page, not even a sound
  EXPECT_EQ(shownPage(), 0);
  // Four taps from page 0 go to 1, then 2, and the last two stay at the end. The tap itself still
  // succeeds there, because the button remains visible.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(host().tap("BackPanel/btnDown"));
  EXPECT_EQ(shownPage(), 2);
  EXPECT_EQ(b.index, 2);
  // Two of the five taps so far turned a page, and those two alone may sound: the tap up on the
  // first page and the two past the last stay silent.
  EXPECT_EQ(host().audio.clipsPlayed(kClickSource).size(), clicksBefore + 2);
  ASSERT_TRUE(host().tap("BackPanel/btnUp"));
  EXPECT_EQ(shownPage(), 1);
}

// Fifteen is exactly one full page, the boundary case: no empty second page may be created and the
// buttons stay hidden.
TEST_F(RunEnd, FifteenDropsNeedNoPageButtons) {
  startRun({});
  end(Ending::Death, 15);
  EXPECT_EQ(ui().dead->page.size(), 1u);
  EXPECT_FALSE(host().visible("DeadPanel/btnUp"));
  EXPECT_FALSE(host().visible("DeadPanel/btnDown"));
}

TEST_F(RunEnd, CellsShowTheDropWithItsRankFrame) {
  startRun({});
  // `freshDrops` gives rank 1 + i % 5, so five drops cover ranks 1 to 5 and each frame sprite is
  // compared once.
  end(Ending::Return, 5);
  ASSERT_EQ(ui().back->borderList.size(), 5u);
  for (ltemBorder* cell : ui().back->borderList) {
    // Names the drop in the failure message, since the same checks run for every cell.
    SCOPED_TRACE(cell->item->name);
    eng::Object& o = cell->object();
    EXPECT_EQ(o.findDeep("imgHead")->get<eng::Image>()->sprite(), cell->item->image);
    EXPECT_FALSE(o.findDeep("imgRed")->activeSelf());
    EXPECT_FALSE(o.findDeep("imgLock")->activeSelf());
    EXPECT_EQ(o.findDeep("imgEquipment")->get<eng::Image>()->sprite(),
              "UI/UI/NewlyIncreasedAt0826/Xing" + std::to_string(cell->item->rank) + "ZhuangBei");
  }
}

// Both run-end screens enter each placed drop in the collection book as a copy: working the
// bag's item afterwards (a forge, an enchant) leaves the book's entry as it was found.
TEST_F(RunEnd, TheCollectionBookKeepsItsOwnCopyOfEachPlacedDrop) {
  for (Ending e : {Ending::Return, Ending::Death}) {
    SCOPED_TRACE(root(e));
    startRun({});
    end(e, 3);
    ASSERT_EQ(data().items.size(), 3u);
    for (const ItemPtr& bagItem : data().items) {
      SCOPED_TRACE(bagItem->name);
      // The book is searched by name, which works because `freshDrops` numbers its names and the
      // three drops are distinct.
      auto entry = std::find_if(data().dict_items.begin(), data().dict_items.end(),
                                [&](const DictData& d) { return d.name == bagItem->name; });
      ASSERT_NE(entry, data().dict_items.end());
      ASSERT_NE(entry->item, nullptr);
      // Different pointers with equal descriptions mean a true copy. A shared pointer would pass
      // the text comparison and fail here.
      EXPECT_NE(entry->item, bagItem);
      EXPECT_EQ(entry->item->explain(), bagItem->explain());
      const std::string found = entry->item->explain();
      // Changes the bag's item in place, then compares the entry with the text taken beforehand; a
      // shared item would show the new values.
      bagItem->mix_num += 1;
      bagItem->damage += 50.0f;
      EXPECT_EQ(entry->item->explain(), found);
    }
    // `currentModel` is static and outlives the world, so it is put back by hand. The world is
    // then destroyed explicitly, because assigning a new one in `startRun` would build it while
    // the old one still exists, and both use the same static instances.
    GameManager::currentModel = GameModel::menu;
    bw.reset();
  }
}

TEST_F(RunEnd, GenerationThreeDyingWritesItsRecordAndPassesTheNameOn) {
  startRun({.bagItems = 0, .worn = 1, .capacity = 40, .century = 3}, 23, 1);
  // Taken while the enemy is still in the battle, for comparison with the name in the generation's
  // record.
  const std::string foe = bw->foe().name;
  end(Ending::Death, 2, 480);
  SaveStore& s = bw->file();
  // 0 marks a generation that fell; going home writes 1 under the same key. The other keys carry
  // the number of the generation that ended, 3, while the current century has already moved on to
  // 4.
  EXPECT_EQ(s.LoadInt(Const::CENTURY + "3LIEV"), 0);
  EXPECT_EQ(s.LoadInt(Const::HARD + "3"), 1);
  EXPECT_EQ(s.LoadInt(Const::DEADLEVEL + "3"), 23);
  EXPECT_EQ(s.LoadString(Const::ENEMYNAME + "3"), foe);
  EXPECT_EQ(s.LoadInt(Const::CENTURY), 4);
  EXPECT_EQ(ui().dead->deadIntNValue->tokens().at("value"), "3");
  EXPECT_EQ(ui().dead->txtGetCoin->text(), "480");
  EXPECT_EQ(GameData::coin(), 480);
  EXPECT_EQ(GameData::getCoin(), 480);
  EXPECT_EQ(host().audio.clipsPlayed("AudioManager/fail").size(), 1u);
  // The heir's name is not written when the hero dies. It appears when the death screen is closed,
  // as the check after the tap shows.
  EXPECT_FALSE(s.KeyExists(Const::NAME + "4"));

  ASSERT_TRUE(host().tap("DeadPanel/btnClose"));
  EXPECT_EQ(s.LoadString(Const::NAME + "4"), "阿强");
  EXPECT_FALSE(host().visible("DeadPanel"));
  EXPECT_FALSE(host().visible("GamePanel"));
  EXPECT_TRUE(host().visible("MenuPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  EXPECT_TRUE(ui().dead->page.empty());
}

// The death screen says where and to what the hero fell, the return screen how deep the run
// went, each with the mode under the one name the records give it, in the player's language.
TEST_F(RunEnd, TheEndScreensSayTheModeTheFloorAndTheKiller) {
  struct Case {
    const char* lang;
    int mode;
    int floor;
    Ending ending;
    const char* line;
  };
  const Case cases[] = {
      {"zh", 0, 23, Ending::Death, "死于普通难度第23层，发髻之蛇之手"},
      {"ja", 1, 57, Ending::Death, "ノーマルの地下57階で髷の大蛇に倒された"},
      {"zh", 3, 130, Ending::Return, "本次到达无限关卡第130层"},
      {"ja", 0, 10, Ending::Return, "今回はイージーの地下10階まで到達した"},
      {"en", 2, 40, Ending::Return, "Reached Hard floor 40 this run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.floor));
    startRun({}, c.floor, c.mode);
    host().engine().localization().setLanguage(c.lang);
    bw->battle().enemy->battle->name = "发髻之蛇";
    end(c.ending, 0);
    const char* path =
        c.ending == Ending::Death ? "DeadPanel/txtDeadCause" : "BackPanel/txtBackFloor";
    EXPECT_TRUE(host().visible(path));
    EXPECT_EQ(host().text(path), c.line);
    host().engine().localization().setLanguage("zh");
    GameManager::currentModel = GameModel::menu;
    bw.reset();
  }
}

// A mode goes by one name: the mode select's buttons, the end screens and the records all call
// mode 0 what the records call it ("普通难度", where "普通" once named mode 1 on the select).
TEST_F(RunEnd, EveryModeHasOneNameOnTheSelectTheEndScreensAndTheRecords) {
  startRun({});
  static const char* const kButtons[] = {"btnEasy", "btnNormal", "btnHard", "btnUnlimited"};
  for (const char* lang : {"zh", "ja"}) {
    host().engine().localization().setLanguage(lang);
    ui().selectGamePanel->setActive(true);
    host().step();
    for (int m = 0; m < 4; ++m) {
      SCOPED_TRACE(std::string(lang) + " mode " + std::to_string(m));
      const std::string records = ShownText::fixed(host().engine(), HistoryPre::hardLabel(m));
      EXPECT_EQ(host().text(std::string("GameSelectPanel/frame/") + kButtons[m] + "/txtLabel"),
                records);
      EXPECT_EQ(run_end::modeName(host().engine(), m), records);
    }
    ui().selectGamePanel->setActive(false);
  }
  host().engine().localization().setLanguage("zh");
  GameManager::currentModel = GameModel::menu;
}

// The gold a victory won shows beside the purse until the next victory; the next run starts
// without the last run's "+70".
TEST_F(RunEnd, TheNextRunDoesNotShowTheLastRunsGoldWon) {
  startRun({}, 5);
  bw->battle().enemy->battle->set_hp(0.0f);
  bw->fight();
  host().step();
  const std::string won = ui().game->txtGetCoin->text();
  ASSERT_FALSE(won.empty());
  EXPECT_EQ(won.front(), '+');
  // The next floor's first blow is under way; the hero falls at its end.
  bw->hero().set_hp(0.0f);
  ASSERT_TRUE(host().runUntil([&] { return host().visible("DeadPanel"); }, 5.0));
  ASSERT_TRUE(host().tap("DeadPanel/btnClose"));
  ASSERT_TRUE(host().visible("MenuPanel"));
  ASSERT_TRUE(host().tap("MenuPanel/btnFighting"));
  ASSERT_TRUE(host().visible("GamePanel"));
  EXPECT_EQ(ui().game->txtGetCoin->text(), "");
  GameManager::currentModel = GameModel::menu;
}

// `ADVEQUIP` alone is the flag for a waiting stash, and `ADVEQUIP` plus a slot number holds each
// piece. Death moves the worn pieces from the `EQUIP` keys to these, and the video moves them
// back.
TEST_F(RunEnd, DeathWithEquipmentStashesItAndTheVideoPutsItBackOn) {
  startRun({.bagItems = 39, .worn = 2, .capacity = 40});
  end(Ending::Death, 0);
  SaveStore& s = bw->file();
  EXPECT_EQ(s.LoadInt(Const::ADVEQUIP), 1);
  EXPECT_EQ(s.LoadEquip(Const::ADVEQUIP + "1")->name, "旧装1");
  EXPECT_FALSE(s.KeyExists(Const::EQUIP + "0"));
  EXPECT_TRUE(data().equips.empty());

  ASSERT_TRUE(host().tap("DeadPanel/btnAdv"));
  host().clock.advance(12);
  GameManager::instance->AdvCallBack();
  ASSERT_EQ(data().equips.size(), 2u);
  EXPECT_EQ(s.LoadEquip(Const::EQUIP + "0")->name, "旧装0");
  // The stash keys and the flag are cleared once the pieces are worn again, so the same stash
  // cannot be claimed twice.
  EXPECT_FALSE(s.KeyExists(Const::ADVEQUIP + "0"));
  EXPECT_FALSE(s.KeyExists(Const::ADVEQUIP + "1"));
  EXPECT_EQ(s.LoadInt(Const::ADVEQUIP), 0);
  // 39 in the bag and 2 worn: the capacity grows to hold them all.
  EXPECT_EQ(GameData::bagCount(), 41);
  EXPECT_FALSE(host().visible("DeadPanel/btnAdv"));
}

TEST_F(RunEnd, DeathWithoutEquipmentLeavesAnOlderStashClaimable) {
  startRun({});
  // Written after the run has started, to stand for a stash left by an earlier death. This hero
  // wears nothing, so his death has nothing to stash and must leave both the flag and the piece
  // alone.
  bw->file().SaveInt(Const::ADVEQUIP, 1);
  bw->file().SaveEquip(Const::ADVEQUIP + "2", piece("祖传之盾", 4, 2));
  end(Ending::Death, 0);
  SaveStore& s = bw->file();
  EXPECT_EQ(s.LoadInt(Const::ADVEQUIP), 1);
  EXPECT_EQ(s.LoadEquip(Const::ADVEQUIP + "2")->name, "祖传之盾");

  ASSERT_TRUE(host().tap("DeadPanel/btnAdv"));
  host().clock.advance(12);
  GameManager::instance->AdvCallBack();
  EXPECT_TRUE(data().equips.empty());
  // Nothing was given back, so the older stash stays for the menu's video.
  EXPECT_EQ(s.LoadInt(Const::ADVEQUIP), 1);
  EXPECT_TRUE(s.KeyExists(Const::ADVEQUIP + "2"));
}

// The best floor saved before the run and the one expected after giving up on floor 57.
struct GiveUpCase {
  int32_t bestBefore;
  int32_t bestAfter;
};

class RunEndGiveUp : public RunEnd, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(RunEndGiveUp, GivingUpOnFloor57InNormalModeRecordsADeath) {
  const GiveUpCase& c = GetParam();
  startRun({.bagItems = 0, .worn = 1, .capacity = 40, .century = 2}, 57, 1);
  bw->file().SaveInt(Const::ALLLEVEL, c.bestBefore);
  const std::string foe = bw->foe().name;
  // This test ends the run through the buttons instead of `end`, so the loot and gold are put into
  // the battle directly.
  Battle& b = bw->battle();
  b.drops = freshDrops(3);
  b.sum_gold = 777;
  GameManager::currentModel = GameModel::game;
  ASSERT_TRUE(host().tap("GamePanel/bottomBar/btnKillOneself"));
  ASSERT_TRUE(host().visible("DeadOneslfPanel"));
  ASSERT_TRUE(host().tap("DeadOneslfPanel/frame/btnBackMenu"));

  SaveStore& s = bw->file();
  // The best floor is the larger of the old record and this run's floor, so giving up can raise it
  // but not lower it.
  EXPECT_EQ(GameData::allLevel(), c.bestAfter);
  EXPECT_EQ(s.LoadInt(Const::CENTURY + "2LIEV"), 0);
  EXPECT_EQ(s.LoadString(Const::ENEMYNAME + "2"), foe);
  EXPECT_EQ(s.LoadInt(Const::HARD + "2"), 1);
  EXPECT_EQ(s.LoadInt(Const::DEADLEVEL + "2"), 57);
  EXPECT_EQ(GameData::century(), 3);
  // 1 after a death and 0 after going home, so giving up counts as a death here too.
  EXPECT_EQ(GameData::deadRole(), 1);
  EXPECT_EQ(s.LoadInt(Const::GAMING), 0);
  EXPECT_EQ(s.LoadInt(Const::LEVEL), 1);
  EXPECT_FALSE(s.KeyExists(Const::EQUIP + "0"));
  EXPECT_TRUE(data().equips.empty());
  EXPECT_EQ(s.LoadInt(Const::ADVEQUIP), 1);
  EXPECT_EQ(s.LoadEquip(Const::ADVEQUIP + "0")->name, "旧装0");
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  // The confirmation stops time, so leaving through it has to set the scale back to 1 or the menu
  // would stay frozen.
  EXPECT_FLOAT_EQ(host().engine().timeScale(), 1.0f);
  EXPECT_FALSE(host().visible("DeadOneslfPanel"));
  EXPECT_FALSE(host().visible("GamePanel/battle"));
  ASSERT_TRUE(host().visible("DeadPanel"));
  EXPECT_EQ(ui().dead->txtGetCoin->text(), "777");
  EXPECT_EQ(data().items.size(), 3u);
}

// From a best of 20, floor 57 becomes the record; a best of 80 stays.
INSTANTIATE_TEST_SUITE_P(Best, RunEndGiveUp,
                         ::testing::Values(GiveUpCase{20, 57}, GiveUpCase{80, 80}));

TEST_F(RunEnd, GivingUpDestroysTheHeroAndEnemyViews) {
  startRun({.worn = 1}, 23);
  // These handles test false once their object is destroyed, so they can be checked after the
  // views are gone, where a plain pointer would dangle.
  eng::ObjectRef hero = bw->heroView();
  eng::ObjectRef foe = bw->foeView();
  ASSERT_TRUE(hero && foe);
  GameManager::currentModel = GameModel::game;
  ASSERT_TRUE(host().tap("GamePanel/bottomBar/btnKillOneself"));
  ASSERT_TRUE(host().tap("DeadOneslfPanel/frame/btnBackMenu"));
  ASSERT_TRUE(host().visible("DeadPanel"));
  host().step();
  EXPECT_FALSE(hero);
  EXPECT_FALSE(foe);
  Battle& b = bw->battle();
  // The battle must also drop its own pointers, otherwise the next run would start with views that
  // no longer exist.
  EXPECT_EQ(b.chara, nullptr);
  EXPECT_EQ(b.enemy, nullptr);
  for (size_t i = 0; i < b.object().childCount(); ++i)
    EXPECT_EQ(b.object().child(i)->get<Unit>(), nullptr) << b.object().child(i)->name();
  // The death screen still recovers what the hero wore.
  EXPECT_EQ(GameData::file->LoadEquip(Const::ADVEQUIP + "0")->name, "旧装0");
  // The next run brings fresh views.
  ASSERT_TRUE(host().tap("DeadPanel/btnClose"));
  ui().gamePanel->setActive(true);
  host().step();
  ASSERT_NE(b.chara, nullptr);
  ASSERT_NE(b.enemy, nullptr);
  GameManager::currentModel = GameModel::menu;
}

TEST_F(RunEnd, CancellingTheGiveUpResumesAtTheRunsSpeed) {
  startRun({}, 12);
  // Saved while the run is going on. The confirmation sets the scale to 0, so on cancelling the
  // speed has to come from the stored value.
  bw->file().SaveInt(Const::SPEED, 4);
  GameManager::currentModel = GameModel::game;
  ASSERT_TRUE(host().tap("GamePanel/bottomBar/btnKillOneself"));
  EXPECT_FLOAT_EQ(host().engine().timeScale(), 0.0f);
  host().back();
  EXPECT_FALSE(host().visible("DeadOneslfPanel"));
  EXPECT_FALSE(host().visible("DeadPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::game);
  EXPECT_FLOAT_EQ(host().engine().timeScale(), 4.0f);
  // Still the first generation: opening the confirmation records nothing by itself.
  EXPECT_EQ(GameData::century(), 1);
  GameManager::currentModel = GameModel::menu;
}

// A portrait and the epilogue sentence it must lead to.
struct HomeCase {
  const char* head;
  const char* sentence;
};

class RunEndHome : public RunEnd, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(RunEndHome, GoingHomeRecordsTheGenerationPaysTheGoldAndTellsTheEpilogue) {
  startRun({.bagItems = 0, .worn = 1, .capacity = 40, .century = 2}, 30, 2);
  // Replaces the "Head1" that `seedOwned` stored for this generation; the epilogue is chosen by
  // the portrait of the generation going home.
  bw->file().SaveString(Const::HEAD + "2", GetParam().head);
  bw->file().SaveInt(Const::ALLLEVEL, 12);
  end(Ending::Return, 1, 250);
  SaveStore& s = bw->file();
  EXPECT_EQ(s.LoadInt(Const::HARD + "2"), 2);
  EXPECT_EQ(s.LoadInt(Const::DEADLEVEL + "2"), 30);
  EXPECT_EQ(s.LoadInt(Const::CENTURY + "2LIEV"), 1);
  // The enemy's name belongs to the record of a death, so a return must leave the key unwritten.
  EXPECT_FALSE(s.KeyExists(Const::ENEMYNAME + "2"));
  EXPECT_EQ(GameData::century(), 3);
  EXPECT_EQ(GameData::allLevel(), 30);
  EXPECT_EQ(GameData::deadRole(), 0);
  EXPECT_EQ(s.LoadInt(Const::GAMING), 0);
  EXPECT_EQ(GameManager::instance->level, 1);
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  EXPECT_EQ(data().equips.size(), 1u);  // kept
  EXPECT_EQ(GameData::coin(), 250);
  EXPECT_EQ(ui().back->txtGetCoin->text(), "250");
  EXPECT_TRUE(host().visible("BackPanel/txtBackInt"));
  EXPECT_FALSE(host().visible("BackPanel/txtPassGame"));
  // The century has already advanced to 3, but the screen tells of the generation that came home,
  // number 2.
  EXPECT_EQ(ui().back->backIntNValue->tokens().at("value"), "2");
  EXPECT_EQ(ui().back->backIntMValue->tokens().at("value"), GetParam().sentence);
  EXPECT_FALSE(host().visible("GamePanel/battle"));

  // The back key must do the full work of closing: open the menu, pass the name to generation 3
  // and leave the gold and century on disk.
  host().back();
  EXPECT_FALSE(host().visible("BackPanel"));
  EXPECT_TRUE(host().visible("MenuPanel"));
  EXPECT_EQ(s.LoadString(Const::NAME + "3"), "阿强");
  SaveStore disk([](const std::string&) {});
  disk.open(bw->w.folder());
  EXPECT_EQ(disk.LoadLong(Const::COIN), 250);
  EXPECT_EQ(disk.LoadInt(Const::CENTURY), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Portraits, RunEndHome,
    ::testing::Values(HomeCase{"Head1", "村里的一个姑娘嫁给了你，之后你们过上了幸福快乐的生活。"},
                      HomeCase{"Head6", "嫁给了隔壁村的小伙，从此你们过上了没羞没躁的生活。"}));

// ---- the offer's countdown

class Offer : public RunEnd {
 protected:
  // A real victory on floor 10 brings the offer.
  void reachOffer(int speed) {
    // The enemy has 1 health and the sword has huge damage, speed and hit values, so a real fight
    // is won almost at once and the offer comes up by the normal path.
    bw = std::make_unique<BattleWorld>([&](SaveStore& s) {
      seedOwned(s, {});
      s.SaveInt(Const::GAMING, 1);
      s.SaveInt(Const::LEVEL, 10);
      s.SaveInt(Const::HARD, 0);
      s.SaveString(Const::ENEMY, "发髻之蛇");
      s.SaveFloat(Const::ENEMYHP, 1.0f);
      s.SaveInt(Const::CHARALV, 1);
      s.SaveInt(Const::SPEED, speed);
      EquipItem sword = piece("试炼之剑", 1, 0);
      sword.damage = 1.0e6f;
      sword.speed = 1.0e9f;
      sword.hit = 1.0e6f;
      s.SaveEquip(Const::EQUIP + "0", sword);
    });
    bw->start();
    bw->fight();
    ASSERT_TRUE(host().runUntil([&] { return host().visible("IfBackPanel"); }, 5.0));
    // Set after the offer has appeared, so the countdown runs at the speed under test.
    host().engine().setTimeScale(static_cast<float>(speed));
  }
};

// The countdown runs in the player's time: at speed 4 or 8 the fifteen seconds are still fifteen
// seconds of the frames' real time, where the fight's own time runs four or eight times as fast.
TEST_F(Offer, AtEverySpeedTheFifteenSecondsAreThePlayersOwn) {
  for (int speed : {1, 4, 8}) {
    SCOPED_TRACE(speed);
    reachOffer(speed);
    EXPECT_EQ(host().text("IfBackPanel/frame/txtTimeDown"), "15秒后自动继续前进");
    EXPECT_EQ(ui().ifBackPanel->get<IfBackPanel>()->centeryValue->tokens().at("value"), "1");
    EXPECT_EQ(ui().ifBackPanel->get<IfBackPanel>()->levelValue->tokens().at("value"), "10");
    host().run(0.90);
    EXPECT_EQ(host().text("IfBackPanel/frame/txtTimeDown"), "15秒后自动继续前进");
    host().run(0.20);
    EXPECT_EQ(host().text("IfBackPanel/frame/txtTimeDown"), "14秒后自动继续前进");
    host().run(13.6);
    EXPECT_TRUE(host().visible("IfBackPanel"));
    EXPECT_EQ(GameManager::instance->level, 10);
    ASSERT_TRUE(host().runUntil([&] { return !host().visible("IfBackPanel"); }, 0.6));
    EXPECT_EQ(GameManager::instance->level, 11);
    EXPECT_EQ(GameManager::currentModel, GameModel::game);
    EXPECT_FLOAT_EQ(host().engine().timeScale(), static_cast<float>(speed));
    GameManager::currentModel = GameModel::menu;
    bw.reset();
  }
}

// One of the fights that never end: on floor 41 a goblin assassin more than three times as
// fast as the blinded hero dodges each of his blows for certain, and its own few points of
// damage are healed at once. The fight is offered its way out; fought on, it goes on as before
// and the offer comes back; going home keeps the worn gear and the run's gold.
TEST_F(Offer, AFightNeitherSideCanWinIsOfferedTheWayHome) {
  bw = std::make_unique<BattleWorld>([&](SaveStore& s) {
    seedOwned(s, {});
    s.SaveInt(Const::GAMING, 1);
    s.SaveInt(Const::LEVEL, 41);
    s.SaveInt(Const::HARD, 0);
    s.SaveString(Const::ENEMY, "地精刺客");
    s.SaveInt(Const::CHARALV, 10);
    s.SaveInt(Const::DROPCOIN, 700);
    s.SaveInt(Const::SPEED, 8);
    for (int p = 1; p < 5; ++p) s.DeleteKey(Const::EQUIP + std::to_string(p));
    EquipItem sword = piece("试炼之剑", 1, 0);
    sword.damage = 60;
    sword.max_hp = 600;
    sword.armor = 20;
    sword.auto_heal = 5;
    s.SaveEquip(Const::EQUIP + "0", sword);
  });
  bw->start();
  bw->hero().blinded = true;
  bw->fight();
  const float foeFull = bw->battle().enemy->battle->hp_max();

  // A few hundred blows: under a minute and a half of the player's time at speed 8.
  ASSERT_TRUE(host().runUntil([&] { return host().visible("IfBackPanel"); }, 90.0, 1.0 / 30.0));
  IfBackPanel& offer = *ui().ifBackPanel->get<IfBackPanel>();
  EXPECT_TRUE(bw->battle().stalemateOffered());
  EXPECT_EQ(GameManager::currentModel, GameModel::pause);
  EXPECT_EQ(GameManager::instance->level, 41);
  EXPECT_TRUE(host().visible("IfBackPanel/frame/txtStalemate"));
  EXPECT_FALSE(host().visible("IfBackPanel/frame/levelValue"));
  EXPECT_FALSE(host().visible("IfBackPanel/frame/txtHint"));
  EXPECT_EQ(offer.stalemateValue->tokens().at("value"), "41");
  EXPECT_EQ(bw->battle().enemy->battle->hp(), foeFull);
  EXPECT_GT(bw->hero().hp(), 0.99f * bw->hero().hp_max());
  const uint64_t blows = bw->battle().blowCount();
  EXPECT_GE(blows, fight::StalemateWatch::kStretch);
  // The fight holds while the offer waits.
  host().run(0.5);
  EXPECT_EQ(bw->battle().blowCount(), blows);

  // Fighting on: the same fight, the same floor, and no offer for a good while.
  ASSERT_TRUE(host().tap("IfBackPanel/frame/btnClose"));
  EXPECT_FALSE(host().visible("IfBackPanel"));
  EXPECT_FALSE(bw->battle().stalemateOffered());
  host().run(20.0, 1.0 / 30.0);
  EXPECT_GT(bw->battle().blowCount(), blows + 50);
  EXPECT_FALSE(host().visible("IfBackPanel"));
  EXPECT_EQ(GameManager::instance->level, 41);
  ASSERT_TRUE(host().runUntil([&] { return host().visible("IfBackPanel"); }, 90.0, 1.0 / 30.0));
  EXPECT_TRUE(bw->battle().stalemateOffered());
  EXPECT_EQ(GameManager::instance->level, 41);

  // Home, as from any offer: the gear stays on, the gold is paid, the floor is recorded.
  const int64_t coin = GameData::coin();
  const int32_t c = GameData::century();
  ASSERT_TRUE(host().tap("IfBackPanel/frame/btnBackMenu"));
  host().step();
  EXPECT_TRUE(host().visible("BackPanel"));
  EXPECT_EQ(data().equips.size(), 1u);
  EXPECT_EQ(GameData::coin(), coin + 700);
  EXPECT_EQ(bw->file().LoadInt(Const::DEADLEVEL + std::to_string(c)), 41);
  EXPECT_EQ(bw->file().LoadInt(Const::CENTURY + std::to_string(c) + "LIEV"), 1);
  EXPECT_EQ(bw->file().LoadInt(Const::GAMING), 0);
}

TEST_F(Offer, TheBackKeyAndTheCountdownInOneFrameBringOneFloor) {
  reachOffer(1);
  IfBackPanel& offer = *ui().ifBackPanel->get<IfBackPanel>();
  // Makes the countdown due at once, so it falls in the same frame as the back key. Both lead on
  // to the next floor, and together they may raise it by one, from 10 to 11.
  offer.t = 0;
  host().back();
  EXPECT_FALSE(host().visible("IfBackPanel"));
  EXPECT_EQ(GameManager::instance->level, 11);
  EXPECT_EQ(bw->file().LoadInt(Const::LEVEL), 11);
  // One more frame shows that the expired countdown does not fire again after the offer has
  // closed.
  host().step();
  EXPECT_EQ(GameManager::instance->level, 11);
  GameManager::currentModel = GameModel::menu;
}

TEST_F(Offer, ContinuingTwiceBringsOneFloor) {
  reachOffer(2);
  IfBackPanel& offer = *ui().ifBackPanel->get<IfBackPanel>();
  // Called directly, because a second tap could not reach the button once the offer is hidden. The
  // second call must change neither the floor nor the restored speed.
  offer.CloseClick();
  offer.CloseClick();
  EXPECT_EQ(GameManager::instance->level, 11);
  EXPECT_FLOAT_EQ(host().engine().timeScale(), 2.0f);
  GameManager::currentModel = GameModel::menu;
}

}  // namespace
}  // namespace bv
