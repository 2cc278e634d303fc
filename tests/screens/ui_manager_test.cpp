// The screen registry: what a player sees first, the registry's fields, and the notice that
// a tap closes.
#include "screens/run/ui_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/dead_panel.h"
#include "screens/run/game_panel.h"
#include "screens/town/menu_panel.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Starts the game from different saves and checks which screens appear, what the registry's fields
// point to and how long its global pointers live. Keys are filled into a store on the world's
// folder and flushed before the world starts; seeding after the start would come too late for the
// choice of first screen. The tests then read the results through the static instances of the
// registry, the game manager and the game data, so these are valid only while a world exists. A
// failed flush marks the test as failed but returns only from this helper, not from the test that
// called it.
void seed(GameWorld& w, const std::function<void(SaveStore&)>& fill) {
  SaveStore s;
  s.open(w.folder());
  fill(s);
  ASSERT_TRUE(s.Sync());
}

// One save state and what the start must make of it. The name becomes the suffix of the generated
// test's name, so it has to be unique and made of letters, digits or underscores.
struct GuideCase {
  const char* name;
  std::optional<std::string> guide;  // nullopt: no GUIDE key at all
  bool guideShown;
  int32_t allLevelAfter;  // seeded as 37
};

class FirstStart : public ::testing::TestWithParam<GuideCase> {};

TEST_P(FirstStart, GuideShowsUnlessPassedAndStartsTheFirstGeneration) {
  const GuideCase& c = GetParam();
  GameWorld w;
  seed(w, [&](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, 37);
    // A missing key and a stored empty text are different saves, so with nullopt nothing is
    // written at all.
    if (c.guide) s.SaveString(Const::GUIDE, *c.guide);
  });
  w.start();
  eng::HeadlessHost& h = w.host();

  EXPECT_EQ(h.visible("GuidelinesPanel"), c.guideShown);
  EXPECT_TRUE(h.visible("MenuPanel"));  // the guide opens over the menu, it does not replace it
  EXPECT_FALSE(h.visible("GamePanel"));
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(GameManager::instance->isGuide, c.guideShown);
  // Showing the guide resets the stored level from 37 to 1; a passed guide leaves the 37 alone.
  EXPECT_EQ(GameData::file->LoadInt(Const::ALLLEVEL), c.allLevelAfter);
  if (c.guideShown) {
    // The key is checked before its value, so that an empty name that was stored is told apart
    // from one that was never written.
    ASSERT_TRUE(GameData::file->KeyExists("NAME1"));
    EXPECT_EQ(GameData::file->LoadString("NAME1"), "");
  } else {
    EXPECT_FALSE(GameData::file->KeyExists("NAME1"));
  }
}

// Only the exact text PASS counts as passed: the comparison is case-sensitive, so the lower-case
// row still gets the guide and the reset to 1.
INSTANTIATE_TEST_SUITE_P(Guide, FirstStart,
                         ::testing::Values(GuideCase{"FreshSave", std::nullopt, true, 1},
                                           GuideCase{"Passed", std::string("PASS"), false, 37},
                                           GuideCase{"EmptyText", std::string(""), true, 1},
                                           GuideCase{"AnythingElse", std::string("pass"), true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UIManagerStart, FreshSaveWritesTheNewPlayerKeysOnlyInMemory) {
  GameWorld w;
  w.start();
  // Written without a flush of their own: the file on disk does not have them yet.
  SaveStore disk;
  // A second store on the same folder sees only what was flushed, while the game's own store also
  // holds the unsaved keys.
  disk.open(w.folder());
  EXPECT_FALSE(disk.KeyExists("NAME1"));
  EXPECT_TRUE(GameData::file->KeyExists("NAME1"));
}

// With the in-progress flag at 1, the start skips the menu and takes up the stored level: the 7
// reaches both the game manager and the label in the top bar.
TEST(UIManagerStart, AnInterruptedRunStartsOnTheInRunScreen) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveInt(Const::GAMING, 1);
    s.SaveInt(Const::LEVEL, 7);
  });
  w.start();
  eng::HeadlessHost& h = w.host();
  EXPECT_FALSE(h.visible("MenuPanel"));
  EXPECT_TRUE(h.visible("GamePanel"));
  EXPECT_TRUE(h.visible("GamePanel/battle"));
  EXPECT_FALSE(h.visible("GuidelinesPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::game);
  EXPECT_EQ(GameManager::instance->level, 7);
  EXPECT_EQ(h.text("GamePanel/topBar/txtLevel"), "第7层");
}

// The level is 7 here as well, so it is the in-progress flag alone that decides between town and
// run; a level left over from earlier must not open the run screen.
TEST(UIManagerStart, NoRunInProgressStaysInTown) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GAMING, 0);
    s.SaveInt(Const::LEVEL, 7);
  });
  w.start();
  EXPECT_TRUE(w.host().visible("MenuPanel"));
  EXPECT_FALSE(w.host().visible("GamePanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
}

TEST(UIManagerRegistry, EveryScreenFieldAndControllerIsFilled) {
  GameWorld w;
  w.start();
  UIManager* ui = UIManager::instance;
  ASSERT_NE(ui, nullptr);
  // Pairs each registry field with the name of its object in the scene. The names are lookup keys
  // and must match the scene letter for letter, including unusual spellings such as
  // DeadOneslfPanel.
  const std::pair<eng::Object*, const char*> screens[] = {
      {ui->menuPanel, "MenuPanel"},
      {ui->bulletinboardPanel, "BulletinboardPanel"},
      {ui->historyPanel, "HistoryPanel"},
      {ui->backPanel, "BackPanel"},
      {ui->libraryPanel, "LibraryPanel"},
      {ui->gamePanel, "GamePanel"},
      {ui->guidelinesPanel, "GuidelinesPanel"},
      {ui->deadPanel, "DeadPanel"},
      {ui->cemeteryPanel, "CemeteryPanel"},
      {ui->informationPanel, "InformationPanel"},
      {ui->bagPanel, "BagPanel"},
      {ui->deadOneselfPanel, "DeadOneslfPanel"},
      {ui->setPanel, "SetPanel"},
      {ui->ifBackPanel, "IfBackPanel"},
      {ui->freeCoinPanel, "FreeCoinPanel"},
      {ui->equipmentPanel, "EquipmentPanel"},
      {ui->buyPanel, "BuyPanel"},
      {ui->syntheticPanel, "SyntheticPanel"},
      {ui->forgingPanel, "ForgingPanel"},
      {ui->enchantPanel, "EnChantPanel"},
      {ui->fullBagPanel, "FullBagPanel"},
      {ui->winPanel, "WinPanel"},
      {ui->dayGiftPanel, "DayGiftPanel"},
      {ui->selectGamePanel, "GameSelectPanel"},
      {ui->advEquipPanel, "AdvEquipPanel"},
      {ui->sellEquipPanel, "SellEquipPanel"},
      {ui->txtNoAdv, "txtNoAdv"},
  };
  for (auto& [field, name] : screens) {
    SCOPED_TRACE(name);
    ASSERT_NE(field, nullptr);
    // Comparing pointers catches a field that is filled but holds the wrong screen, which a null
    // check would let through.
    EXPECT_EQ(field, w.engine().find(name));
    EXPECT_EQ(field->parent(), nullptr);  // every screen is a root
  }
  EXPECT_EQ(ui->game, ui->gamePanel->get<GamePanel>());
  EXPECT_EQ(ui->menu, ui->menuPanel->get<MenuPanel>());
  // The controllers have unrelated types, so they are gathered as untyped pointers. That allows
  // only a null check; the two lines above also prove that the game and menu controllers belong to
  // their own screens.
  const void* controllers[] = {ui->freeCoin,  ui->menu,    ui->bag,     ui->buy,
                               ui->Synthetic, ui->forging, ui->enChant, ui->game,
                               ui->fullBag,   ui->back,    ui->dead,    ui->library};
  for (const void* c : controllers) EXPECT_NE(c, nullptr);
  // At load only the menu (and here the new player's guide) is shown.
  for (auto& [field, name] : screens) {
    std::string n = name;
    // No save was seeded, so the start treats this as a new player and the guide is open as well.
    if (n == "MenuPanel" || n == "GuidelinesPanel") continue;
    EXPECT_FALSE(field->visible()) << n;
  }
}

TEST(UIManagerRegistry, TheFirstRegistryStaysAndGoesWithItsWorld) {
  {
    // The inner block destroys the world before the last check, which expects the static pointer
    // to be null again.
    GameWorld w;
    w.start();
    UIManager* first = UIManager::instance;
    ASSERT_NE(first, nullptr);
    eng::Object* extra = w.engine().createRoot("SecondUIManager");
    extra->add<UIManager>();
    EXPECT_EQ(UIManager::instance, first);
    // Removing the second registry must not clear the pointer that belongs to the first. The frame
    // after it gives the removal time to take effect before the check.
    extra->destroy();
    w.host().step();
    EXPECT_EQ(UIManager::instance, first);
    w.restart();
    EXPECT_NE(UIManager::instance, nullptr);
    // A restart builds a new registry, so the pointer is compared with the object found in the new
    // scene and no longer with the one remembered above.
    EXPECT_EQ(UIManager::instance, w.engine().find("UIManager")->get<UIManager>());
  }
  EXPECT_EQ(UIManager::instance, nullptr);
}

// The battle reaches the run's screens only through the seam the registry installs.
TEST(UIManagerRegistry, InstallsTheRunScreensForTheBattleWhileItLives) {
  {
    GameWorld w;
    seed(w, [](SaveStore& s) { s.SaveString(Const::GUIDE, "PASS"); });
    w.start();
    ASSERT_NE(runscreens::installed(), nullptr);
    EXPECT_EQ(&runscreens::get(), runscreens::installed());
    // The calls go in through the seam and the results are read from the real screens, which
    // proves that the two are connected. The gold is set before the dead screen is shown and must
    // still be 77 afterwards.
    runscreens::get().setCoin("4321");
    runscreens::get().setDeadGold(77);
    runscreens::get().showDead();
    w.host().step();
    EXPECT_EQ(UIManager::instance->game->txtCoin->text(), "4321");
    EXPECT_EQ(UIManager::instance->dead->getCoin, 77);
    EXPECT_TRUE(w.host().visible("DeadPanel"));

    // A second registry leaves the first one's screens in place, even when it goes.
    eng::Object* extra = w.engine().createRoot("SecondUIManager");
    // Remembered before the second registry is added, so the check below would notice a
    // replacement as well as a removal.
    RunScreens* first = runscreens::installed();
    extra->add<UIManager>();
    extra->destroy();
    w.host().step();
    EXPECT_EQ(runscreens::installed(), first);
  }
  // With the world gone the seam is empty and the battle's calls go nowhere.
  EXPECT_EQ(runscreens::installed(), nullptr);
  // Even with nothing installed, the getter must return an object that accepts calls. Nothing is
  // checked afterwards; the test passes if these two calls simply return.
  runscreens::get().setCoin("1");
  runscreens::get().showBack();
}

// Starts in town with the guide passed, so no guide lies over the notice, then shows the notice
// directly and runs a frame before the test taps.
class NoticeTap : public ::testing::Test {
 protected:
  void SetUp() override {
    seed(w, [](SaveStore& s) { s.SaveString(Const::GUIDE, "PASS"); });
    w.start();
    notice = &w.host().at("txtNoAdv");
    notice->setActive(true);
    w.host().step();
  }
  GameWorld w;
  // Points into the scene owned by the world above and is valid only as long as that scene is; a
  // restart would leave it dangling.
  eng::Object* notice = nullptr;
};

TEST_F(NoticeTap, ATapOnTheNoticeHidesIt) {
  EXPECT_TRUE(w.host().visible("txtNoAdv"));
  w.host().step(5.0);  // time alone does not close it
  EXPECT_TRUE(w.host().visible("txtNoAdv"));
  w.host().tap(*notice);
  EXPECT_FALSE(w.host().visible("txtNoAdv"));
}

TEST_F(NoticeTap, ATapElsewhereHidesItAndStillReachesItsButton) {
  w.host().at("SetPanel").setActive(true);
  w.host().step();
  // The same tap has to do two things: close the notice and press the music button. A notice that
  // swallowed the tap would pass the visibility check but leave the music setting unchanged.
  ASSERT_TRUE(w.host().tap("SetPanel/frame/btnMusic"));
  EXPECT_FALSE(w.host().visible("txtNoAdv"));
  EXPECT_EQ(GameData::file->LoadInt(Const::MUSIC), 1);  // the tap switched the music off too
}

}  // namespace
}  // namespace bv
