// The screens on saves a player could not have made by playing, and on a save that cannot be
// written or read: every value is held where it is read, and the player is told when progress
// is not being kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/save_notice.h"
#include "screens/run/sell_equip_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/buy_panel.h"
#include "screens/town/history_panel.h"
#include "screens/town/menu_panel.h"
#include "screens/town/synthetic_panel.h"
#include "tests/core/other_user.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"
#include "tests/screens/run_end_world.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using testing::GameWorld;

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr const char* kNotice = "SaveNotice/txtSaveNotice";

// Writes a save into the world's folder, so it has to run before w.start(). The fill runs after
// the guide mark and the first name are set, which lets a test overwrite either of them.
void seed(GameWorld& w, const std::function<void(SaveStore&)>& fill) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  s.SaveString(Const::NAME + "1", "阿福");
  fill(s);
  ASSERT_TRUE(s.Sync());
}

// The steady clock never steps back, so a change of the system time during a test can't spoil the
// limit.
double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST(HostileSave, ABagCapacityAtTheInt32MaximumBuildsCellsOnlyUpToTheCeiling) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveInt(Const::BAGCOUNT, kIntMax);
    testing::storeBag(s, {testing::item("剑", 3, 0), testing::item("盾", 2, 1)}, {});
  });
  const auto began = std::chrono::steady_clock::now();
  w.start();
  eng::HeadlessHost& h = w.host();
  UIManager::instance->bagPanel->setActive(true);
  h.step();
  BagPanel& bag = *UIManager::instance->bag;
  const size_t cells = GameData::kBagCountCeiling;
  EXPECT_EQ(bag.ltemBordersList.size(), cells);
  // Thirty cells go to a page and a part page counts as one: 30 cells give 59 / 30 = 1 page, 31
  // give 60 / 30 = 2.
  EXPECT_EQ(bag.page.size(), (cells + 29) / 30);
  EXPECT_EQ(bag.ltemBordersList[0]->item->name, "剑");
  // The two stored items take places 0 and 1, so place 2 is the first empty one; an empty cell
  // holds a null item.
  EXPECT_EQ(bag.ltemBordersList[2]->item, nullptr);
  // Every page can be reached, and the last one holds the last places.
  size_t turns = 0;
  while (turns < bag.page.size() && h.tap("BagPanel/btnDown")) ++turns;
  // The loop above ends when a tap on the button fails, and the count of turns keeps it finite
  // even if taps go on succeeding. The index starts at 0, so with four pages the last is 3.
  EXPECT_EQ(bag.index, static_cast<int32_t>(bag.page.size()) - 1);
  bag.CloseClick();

  // The shop and the workshops grow to the same capacity and no further.
  w.engine().find("BuyPanel")->setActive(true);
  h.step();
  EXPECT_EQ(w.engine().find("BuyPanel")->get<BuyPanel>()->items.size(), cells);
  w.engine().find("SyntheticPanel")->setActive(true);
  h.step();
  EXPECT_EQ(w.engine().find("SyntheticPanel")->get<SyntheticPanel>()->items.size(), cells);
  EXPECT_LT(secondsSince(began), 30.0);
}

TEST(HostileSave, AGenerationCountAtTheInt32MaximumWalksOnlyTheStoredGenerations) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    // The count claims 2147483647 generations while keys exist for three, so a walk that trusted
    // the count would run about two billion steps.
    s.SaveInt(Const::CENTURY, kIntMax);
    const struct {
      int n, alive, floor;
      const char* name;
    } past[] = {{1, 1, 100, "阿尔"}, {2, 0, 23, "贝拉"}, {3, 1, 40, "凯"}};
    for (const auto& g : past) {
      const std::string k = std::to_string(g.n);
      s.SaveInt(Const::CENTURY + k + "LIEV", g.alive);
      s.SaveInt(Const::DEADLEVEL + k, g.floor);
      s.SaveInt(Const::HARD + k, 0);
      // Generation 1 replaces the name that seed() stored under the same key.
      s.SaveString(Const::NAME + k, g.name);
      s.SaveString(Const::ENEMYNAME + k, "史莱姆");
    }
  });
  const auto began = std::chrono::steady_clock::now();
  w.start();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.visible("MenuPanel"));
  h.step();  // one frame of the menu
  // Counted after the start and the first menu frame, so keys written by those are already in the
  // number and a later difference can come only from opening the lists.
  const size_t keys = GameData::file->size();

  // History and cemetery are open to the stored generations, and list only those.
  ASSERT_TRUE(h.tap("MenuPanel/btnHistory"));
  // Generations 1 and 3 carry the flag 1 and belong here; generation 2 carries 0 and is the single
  // entry of the cemetery below.
  EXPECT_EQ(w.engine().find("HistoryPanel")->get<GenerationListPanel>()->pre.size(), 2u);
  w.engine().find("HistoryPanel")->get<GenerationListPanel>()->CloseClick();
  ASSERT_TRUE(h.tap("MenuPanel/btnCemtery"));
  EXPECT_EQ(w.engine().find("CemeteryPanel")->get<GenerationListPanel>()->pre.size(), 1u);
  EXPECT_EQ(GameData::file->size(), keys);  // the walks wrote nothing back
  EXPECT_EQ(GameData::file->numberedKeys(Const::CENTURY, "LIEV").size(), 3u);
  EXPECT_LT(secondsSince(began), 30.0);
}

TEST(HostileSave, ADropCountAtTheInt32MaximumResumesWithTheStoredDrops) {
  testing::BattleWorld bw([](SaveStore& s) {
    s.SaveInt(Const::GAMING, 1);
    s.SaveInt(Const::LEVEL, 5);
    s.SaveString(Const::ENEMY, "史莱姆");
    s.SaveFloat(Const::ENEMYHP, 10.0f);
    // The count is far above the two names stored under the numbers 0 and 1, so the resume has to
    // go by the names that exist.
    s.SaveInt(Const::DROP, kIntMax);
    s.SaveString(Const::DROPNAME + "0", "碧玉剑");
    s.SaveString(Const::DROPNAME + "1", "碧玉剑");
  });
  const auto began = std::chrono::steady_clock::now();
  bw.start();
  EXPECT_LT(secondsSince(began), 30.0);
  // Both drops have the same name and still count as two; nothing merges duplicates. The count in
  // the save is then brought down to match.
  EXPECT_EQ(bw.battle().drops.size(), 2u);
  EXPECT_EQ(bw.file().LoadInt(Const::DROP), 2);
}

// Joins the run-end fixture with a parameter, so one test body runs once for a return and once for
// a death.
class GoldAtTheTop : public testing::run_end_world::RunEnd,
                     public ::testing::WithParamInterface<testing::run_end_world::Ending> {};

TEST_P(GoldAtTheTop, TheEndOfARunHoldsTheGoldAtTheInt64Maximum) {
  startRun({.bagItems = 2, .worn = 1});
  // Set after the run has started and before it ends. The purse has room for 100 more and the
  // lifetime total for none, so a plain addition of a larger gain would overflow the signed 64-bit
  // value.
  GameData::file->SaveLong(Const::COIN, kLongMax - 100);
  GameData::file->SaveLong(Const::ALLGETCOIN, kLongMax);
  end(GetParam(), 0, 300);
  EXPECT_EQ(GameData::coin(), kLongMax);
  EXPECT_EQ(GameData::getCoin(), kLongMax);
}

INSTANTIATE_TEST_SUITE_P(Endings, GoldAtTheTop,
                         ::testing::Values(testing::run_end_world::Ending::Return,
                                           testing::run_end_world::Ending::Death));

TEST(HostileSave, SellingAtTheInt64MaximumHoldsTheGold) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveLong(Const::COIN, kLongMax);
    // One below the maximum: a price of 1 just reaches it, and a higher price must be held there.
    // The purse above is already full, yet the sale must still go through and take the item out of
    // the bag.
    s.SaveLong(Const::ALLGETCOIN, kLongMax - 1);
    testing::storeBag(s, {testing::item("剑", 3, 0), testing::item("盾", 2, 1)}, {});
  });
  w.start();
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  ASSERT_TRUE(UIManager::instance->bag->sellFromBag(GameData::instance->items[0]));
  EXPECT_EQ(GameData::coin(), kLongMax);
  EXPECT_EQ(GameData::getCoin(), kLongMax);
  EXPECT_EQ(GameData::instance->items.size(), 1u);
}

TEST(Flushing, SellingAnItemFromItsCardWritesTheFileOnce) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    testing::storeBag(
        s, {testing::item("剑", 3, 0), testing::item("盾", 2, 1), testing::item("甲", 1, 2)}, {});
  });
  w.start();
  eng::HeadlessHost& h = w.host();
  UIManager::instance->bagPanel->setActive(true);
  h.step();
  SaveStore& file = *GameData::file;
  // Flushes what the start and the opening of the bag left pending, so that the count taken next
  // grows by the sale alone.
  ASSERT_TRUE(file.Sync());
  const uint64_t before = file.filesWritten();
  eng::Object* card =
      w.engine().resources().instantiate("Prefab/ItemDes", &UIManager::instance->object());
  card->get<ItemDes>()->Init(GameData::instance->items[0], false);
  h.step();
  ASSERT_TRUE(h.tap(card->get<ItemDes>()->btnSold->object()));
  EXPECT_EQ(GameData::instance->items.size(), 2u);
  // The renumbering's flush writes the sale; the flush that ends the tap finds nothing new.
  EXPECT_EQ(file.filesWritten(), before + 1);
  EXPECT_FALSE(file.dirty());
}

TEST(HostileSave, NamesAreLimitedAtInputOnTheGuideAndTheHeroSheet) {
  std::string typed;
  // Each of these characters takes three bytes in UTF-8, so the 60 typed make 180 bytes; the limit
  // is checked in characters, not bytes.
  for (int i = 0; i < 60; ++i) typed += "名";
  const std::string kept = GameData::limitName(typed);
  ASSERT_EQ(MenuPanel::charCount(kept), GameData::kNameMaxChars);
  {
    // Nothing is seeded here, so the guide has not been passed and its name field is on screen.
    GameWorld w;
    w.start();
    w.host().typeInto("GuidelinesPanel/imgHeadBorder/guidelines1/inputName", typed);
    ASSERT_TRUE(w.host().tap("GuidelinesPanel/imgHeadBorder/guidelines1/btnSetName"));
    EXPECT_EQ(GameData::file->LoadString("NAME1"), kept);
  }
  {
    GameWorld w;
    // Even an empty fill marks the guide as passed and stores a name, so this world opens on the
    // menu and the sheet renames an existing hero.
    seed(w, [](SaveStore&) {});
    w.start();
    eng::HeadlessHost& h = w.host();
    ASSERT_TRUE(h.tap("MenuPanel/topBar/btnPlayer"));
    const std::string sheet = "InformationPanel/frame/";
    ASSERT_TRUE(h.tap(sheet + "btnName"));
    // The text stays in the field without being submitted, so the name is taken by the button's
    // own path and the limit is tested there.
    h.typeInto(sheet + "SelectNameObj/nameFrame/inputName", typed, /*submit=*/false);
    ASSERT_TRUE(h.tap(sheet + "SelectNameObj/nameFrame/btnChangeName"));
    EXPECT_EQ(GameData::file->LoadString("NAME1"), kept);
  }
}

TEST(HostileSave, AFlushBetweenTheStepsOfASaleKeepsGoldAndBagTogether) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveLong(Const::COIN, 100);
    testing::storeBag(
        s, {testing::item("A", 1, 2), testing::item("B", 1, 2), testing::item("C", 4, 2)}, {});
  });
  w.start();
  eng::HeadlessHost& h = w.host();
  UIManager::instance->bagPanel->setActive(true);
  h.step();
  ASSERT_TRUE(h.tap("BagPanel/btnLevelSell"));
  SellEquipPanel& p = *UIManager::instance->sellEquipPanel->get<SellEquipPanel>();
  ASSERT_TRUE(h.tap("SellEquipPanel/btnSelect0"));
  // Read before the sale starts; it is the payment for A and B, the two items the first check mark
  // covers.
  const int64_t paid = p.getCoin[0];
  ASSERT_GT(paid, 0);
  p.SellClick();  // step 1 runs at once
  // A check-mark tap handled before the next step flushes the store.
  p.SelectClick(1);
  // The sale must still be under way here, otherwise the look at the disk would show a finished
  // sale and prove nothing about the steps between.
  ASSERT_TRUE(p.selling());
  // What a kill right now would leave: the gold and the bag it paid for, together.
  SaveStore disk;
  // A second store reads the folder afresh, so it sees what was written and not what the running
  // game holds in memory.
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadLong(Const::COIN), 100 + paid);
  // Three items became one, and C moved from number 3 to number 1. Gold without this change, or
  // this change without the gold, would mean the flush split the sale.
  ASSERT_EQ(disk.LoadInt(Const::ITEMCOUNT), 1);
  EXPECT_EQ(disk.LoadEquip(Const::ITEM + "1")->name, "C");
}

TEST(SaveNoticeTest, ShownInBothLanguagesWhileSyncsFailAndGoneWhenOneSucceeds) {
  GameWorld w;
  seed(w, [](SaveStore& s) { testing::storeBag(s, {testing::item("A", 1, 2)}, {}); });
  w.start();
  eng::HeadlessHost& h = w.host();
  h.step();
  EXPECT_FALSE(h.visible(kNotice));
  UIManager::instance->bagPanel->setActive(true);
  h.step();
  ASSERT_TRUE(h.tap("BagPanel/btnLevelSell"));

  // The folder goes away under the game: every flush fails until it is back. The test lets
  // the save's writer finish before it looks, and the frame after tells what it found.
  SaveStore& file = *GameData::file;
  // Lets a write already under way finish first, so it can't run into the removal of the folder.
  file.drain();
  const fs::path folder = w.folder();
  fs::remove_all(folder);
  // A plain file now occupies the folder's path. Unlike removed permissions, this also stops a
  // process running as root.
  std::ofstream(folder) << "not a folder";
  // Tapping a check mark changes the save and flushes it, which makes it a handy way to cause a
  // sync here and twice more below.
  ASSERT_TRUE(h.tap("SellEquipPanel/btnSelect0"));
  file.drain();
  h.step();
  ASSERT_TRUE(h.visible(kNotice));
  EXPECT_EQ(h.text(kNotice), "进度无法保存");
  w.engine().localization().setLanguage("ja");
  h.step();
  EXPECT_EQ(h.text(kNotice), "進行状況を保存できません");
  // Not in the way: a tap through it still reaches the screens below.
  EXPECT_FALSE(h.at(kNotice).get<eng::Image>()->raycast);
  ASSERT_TRUE(h.tap("SellEquipPanel/btnSelect1"));
  file.drain();
  h.step();
  EXPECT_TRUE(h.visible(kNotice));

  fs::remove(folder);
  fs::create_directory(folder);
  ASSERT_TRUE(h.tap("SellEquipPanel/btnSelect2"));
  file.drain();
  h.step();
  EXPECT_FALSE(h.visible(kNotice));
  SaveStore disk;
  disk.open(folder);
  // The new folder started empty, so this value can only come from the flush after the third tap,
  // which stores its mark under the key 2.
  EXPECT_EQ(disk.LoadInt("2"), 1);
}

// Where the headless host finds the assets, as it looks for them.
fs::path assetsFolder() {
  const char* env = std::getenv("BV_ASSETS");
  // An unset or empty variable falls back to the assets folder under the working directory. The
  // path is made absolute so it stays right if the working directory changes.
  return fs::absolute(env && *env ? fs::path(env) : fs::path("assets"));
}

TEST(SaveNoticeTest, AnUnreadableSaveStartsOnTheBackupAndSaysSoInOneLine) {
  std::random_device rd;
  // The random numbers keep test runs on the same machine out of each other's folders.
  const fs::path folder =
      fs::temp_directory_path() / ("bv-unreadable-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(folder);
  {
    SaveStore s;
    s.open(folder);
    s.SaveString(Const::GUIDE, "PASS");
    testing::storeBag(s, {testing::item("旧", 1, 2)}, {});
    ASSERT_TRUE(s.Sync());
    // The first save must be on disk before the second is made, because it is the one that becomes
    // the backup. The backup holds one item and the newer save two, so the check below can tell
    // which was loaded.
    ASSERT_TRUE(s.wait());
    testing::storeBag(s, {testing::item("新", 1, 2), testing::item("新2", 1, 2)}, {});
    ASSERT_TRUE(s.Sync());
  }
  ASSERT_EQ(::chmod((folder / SaveStore::kMainName).c_str(), 0), 0);
  // Root can read a file whatever its mode, so the game runs as an ordinary user. The body gathers
  // its failures as text, which is handed back and compared after the run.
  auto run = testing::runAsOrdinaryUser(
      folder,
      [&] {
        testing::Failures f;
        GameWorld w(folder);
        w.start();
        eng::HeadlessHost& h = w.host();
        h.step();
        f.check(GameData::instance->items.size() == 1 && GameData::instance->items[0]->name == "旧",
                "play did not start on the backup");
        f.check(h.visible(kNotice), "the unreadable save is not told");
        f.check(h.text(kNotice) == "存档无法读取，本次进度无法保存",
                "the line reads \"" + h.text(kNotice) + "\"");
        return f.text();
      },
      {assetsFolder()});
  std::error_code ec;
  if (run.skipped) {
    // Cleaned up here because the skip leaves the test at once. With an error code passed in, a
    // failed removal does not throw.
    fs::remove_all(folder, ec);
    GTEST_SKIP() << run.reason;
  }
  EXPECT_EQ(run.failures, "");
  struct stat st {};
  ASSERT_EQ(::stat((folder / SaveStore::kMainName).c_str(), &st), 0);
  // The mask drops the file-type bits and keeps the permissions: a regular file of mode 0 has
  // st_mode 0100000, which gives 0.
  EXPECT_EQ(st.st_mode & 0777, 0u);  // left as it was
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace bv
