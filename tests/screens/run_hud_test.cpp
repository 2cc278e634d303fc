// The in-run screen (speed, start banner, guide overlay, give-up and settings buttons), the
// mode select and the memorial.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/game_panel.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Also serves as a prefix: the speed label is read at this path plus "/txtSpeed", so moving the
// button in the scene breaks both lookups.
constexpr const char* kSpeedButton = "GamePanel/bottomBar/btnAddSpeed";
constexpr const char* kBanner = "GamePanel/txtgameStart";
constexpr const char* kGuide = "GamePanel/guideGame";
constexpr const char* kClickSource = "AudioManager/click";
constexpr const char* kMusicSource = "AudioManager/audBg";

// Writes through a store of its own and syncs it, so the keys are in the folder before the game
// opens its save. Call it before w.start(). A failed ASSERT here returns from this helper alone;
// the calling test still goes on.
void seed(GameWorld& w, const std::function<void(SaveStore&)>& fill) {
  SaveStore s;
  s.open(w.folder());
  fill(s);
  ASSERT_TRUE(s.Sync());
}

// What the disk holds, as a restart would see it.
int32_t onDisk(GameWorld& w, const std::string& key) {
  // A store opened just for this read sees what was flushed to the folder, while GameData::file
  // would also show values that are still only in memory.
  SaveStore s;
  s.open(w.folder());
  // -1 stands for an absent key, which keeps "not written" apart from a stored 0. The mode select
  // needs that, because easy is stored as 0.
  return s.KeyExists(key) ? s.LoadInt(key) : -1;
}

// Counts every click since the world's host began, so a test takes the count before an action and
// compares the difference.
size_t clicks(GameWorld& w) {
  return w.host().audio.clipsPlayed(kClickSource).size();
}

// The two conditions cover different moments: a first blow still under way has not raised the
// count yet, and between two blows nothing is in flight but the count is above zero. With no
// Battle instance the answer is false.
bool fightStarted() {
  return Battle::instance &&
         (Battle::instance->blowInFlight() || Battle::instance->blowCount() > 0);
}

// A player past the guide, in town; `extra` adds keys of the case.
class InRun : public ::testing::Test {
 protected:
  // The keys go in before w.start(), so the game loads them as an existing save. The extra
  // callback runs last and can therefore override the defaults set here. Passing guideSeen as
  // false leaves the in-run guide's key out, and the first run then opens the guide and holds the
  // game.
  void startWorld(const std::function<void(SaveStore&)>& extra = nullptr, bool guideSeen = true) {
    seed(w, [&](SaveStore& s) {
      s.SaveString(Const::GUIDE, "PASS");
      if (guideSeen) s.SaveInt(Const::GUIDE + "GAME", 1);
      if (extra) extra(s);
    });
    w.start();
  }
  // The way the menu starts a run: the mode select's easy button.
  void startRun() {
    // The panel is switched on directly instead of through the menu, and gets one frame before the
    // tap. That frame and the taps belong to the helper, so a test that counts clicks takes its
    // starting count after this call.
    w.host().at("GameSelectPanel").setActive(true);
    w.host().step();
    ASSERT_TRUE(w.host().tap("GameSelectPanel/frame/btnEasy"));
    ASSERT_TRUE(w.host().visible("GamePanel"));
  }
  // Looked up through the current UIManager at each call instead of being kept, so it still finds
  // the right panel after w.restart().
  GamePanel& panel() { return *UIManager::instance->game; }
  GameWorld w;
};

TEST_F(InRun, SpeedWithoutAStoredValueReadsOneAndStoresZero) {
  startWorld();
  // This check has to come before addspeed(), because reading the speed is itself what creates the
  // key: the call returns 1 but leaves 0 in the store.
  EXPECT_FALSE(GameData::file->KeyExists(Const::SPEED));
  EXPECT_EQ(panel().addspeed(), 1);
  EXPECT_TRUE(GameData::file->KeyExists(Const::SPEED));
  EXPECT_EQ(GameData::file->LoadInt(Const::SPEED), 0);
}

// The cases sit on both sides of the two limits: best floor 9 against 10, and current floor 10
// against 11. Reaching either limit is enough.
struct LockCase {
  const char* name;
  int32_t allLevel;
  int32_t floor;
  bool unlocked;
};

class SpeedLock : public InRun, public ::testing::WithParamInterface<LockCase> {};

TEST_P(SpeedLock, TheButtonOpensFromBestFloorTenOrFloorElevenOfTheRun) {
  const LockCase& c = GetParam();
  startWorld([&](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, c.allLevel); });
  startRun();
  w.host().run(1.5);  // past the start banner, whose closing also clicks
  // The hint is checked before the case's floor is set, so here it follows the best floor alone.
  // With best floor 9 and floor 11 the hint was showing, yet the button works.
  EXPECT_EQ(w.host().visible("GamePanel/bottomBar/txtAddPro"), c.allLevel <= 9);
  // Set straight on the manager, since the run has just begun and playing up to floor 11 would
  // take many fights.
  GameManager::instance->level = c.floor;
  size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap(kSpeedButton));
  EXPECT_EQ(clicks(w) - before, c.unlocked ? 1u : 0u);
  EXPECT_EQ(w.engine().timeScale(), c.unlocked ? 2.0f : 1.0f);
  EXPECT_EQ(panel().addspeed(), c.unlocked ? 2 : 1);
  EXPECT_EQ(w.host().sprite(kSpeedButton), c.unlocked ? "UI/UI/game/speed2" : "UI/UI/game/speed1");
  if (c.unlocked)
    EXPECT_EQ(onDisk(w, Const::SPEED), 2);  // flushed by the press
  else
    EXPECT_EQ(GameData::file->LoadInt(Const::SPEED), 0);  // only the default read back
}

INSTANTIATE_TEST_SUITE_P(Floors, SpeedLock,
                         ::testing::Values(LockCase{"FirstRunFloor10", 9, 10, false},
                                           LockCase{"FirstRunFloor11", 9, 11, true},
                                           LockCase{"BestFloor10", 10, 10, true},
                                           LockCase{"FreshPlayerFloor1", 0, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InRun, SpeedCyclesOneTwoFourEightAndBackWithItsPicture) {
  startWorld([](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, 10); });
  startRun();
  w.host().run(1.5);
  EXPECT_EQ(w.host().sprite(kSpeedButton), "UI/UI/game/speed1");
  // From 1, the fourth press wraps 8 back to 1, and the fifth shows that the cycle starts over
  // instead of sticking there.
  for (int expected : {2, 4, 8, 1, 2}) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(w.host().tap(kSpeedButton));
    EXPECT_EQ(w.engine().timeScale(), static_cast<float>(expected));
    EXPECT_EQ(w.host().sprite(kSpeedButton), "UI/UI/game/speed" + std::to_string(expected));
    EXPECT_EQ(w.host().text(std::string(kSpeedButton) + "/txtSpeed"),
              "×" + std::to_string(expected));
    EXPECT_EQ(onDisk(w, Const::SPEED), expected);  // flushed at once
  }
}

// 3 is not one of the steps 1, 2, 4, 8. A run still plays at it and asks for its picture by
// number, but the next press finds no successor and falls back to 1.
TEST_F(InRun, AnUnreachableStoredSpeedStepsToOne) {
  startWorld([](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, 10);
    s.SaveInt(Const::SPEED, 3);
  });
  startRun();
  EXPECT_EQ(w.engine().timeScale(), 3.0f);  // the stored speed is what a run plays at
  EXPECT_EQ(w.host().sprite(kSpeedButton), "UI/UI/game/speed3");
  w.host().run(1.5);
  ASSERT_TRUE(w.host().tap(kSpeedButton));
  EXPECT_EQ(panel().addspeed(), 1);
  EXPECT_EQ(w.engine().timeScale(), 1.0f);
}

TEST_F(InRun, TheSpeedChoiceSurvivesARestart) {
  startWorld([](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, 10);
    s.SaveInt(Const::SPEED, 4);
  });
  startRun();
  w.host().run(1.5);
  // This press takes 4 to 8, so reading 8 after the restart shows that the press was saved; the
  // seeded value would read 4.
  ASSERT_TRUE(w.host().tap(kSpeedButton));
  w.restart();
  EXPECT_EQ(UIManager::instance->game->addspeed(), 8);
}

class BannerAtSpeed : public InRun, public ::testing::WithParamInterface<int> {};

// The banner counts game time, so the real wait shrinks with the speed. Each step is divided by
// the speed to land just before and just after one game second.
TEST_P(BannerAtSpeed, TheBannerClosesAfterOneSecondOfGameTimeAndTheFightBegins) {
  const int speed = GetParam();
  startWorld([&](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, 10);
    s.SaveInt(Const::SPEED, speed);
  });
  startRun();
  eng::HeadlessHost& h = w.host();
  EXPECT_TRUE(h.visible(kBanner));
  EXPECT_EQ(w.engine().timeScale(), static_cast<float>(speed));
  // The frame of the show already ran 1/60 s of real time.
  h.step(0.9 / speed - 1.0 / 60.0);
  EXPECT_TRUE(h.visible(kBanner));
  EXPECT_FALSE(fightStarted());
  size_t before = clicks(w);
  // At speed 4 the frames so far add up to 0.225 s of real time, or 0.9 s of game time. This step
  // adds 0.05 s real, 0.2 s of game time, and the total of 1.1 s passes the banner's one second.
  h.step(0.2 / speed);
  EXPECT_FALSE(h.visible(kBanner));
  EXPECT_EQ(clicks(w) - before, 1u);
  EXPECT_TRUE(fightStarted());
}

INSTANTIATE_TEST_SUITE_P(Speeds, BannerAtSpeed, ::testing::Values(1, 2, 4, 8));

// Giving up while the start banner shows ends the run: the banner's timer goes with it, so
// nothing clicks or starts a fight under the death screen, and the next run's banner keeps
// its own full second.
TEST_F(InRun, GivingUpUnderTheStartBannerEndsItsTimer) {
  startWorld();
  startRun();
  eng::HeadlessHost& h = w.host();
  // Leaves about 0.7 s on the banner's timer, so a timer that outlived the run would fire well
  // within the three seconds run below.
  h.step(0.3);
  ASSERT_TRUE(h.visible(kBanner));
  ASSERT_TRUE(h.tap("GamePanel/bottomBar/btnKillOneself"));
  ASSERT_TRUE(h.tap("DeadOneslfPanel/frame/btnBackMenu"));
  ASSERT_TRUE(h.visible("DeadPanel"));
  ASSERT_TRUE(h.visible("GamePanel"));  // the run's screen stays beneath the death screen
  // Counted after the give-up taps, whose own clicks would otherwise be taken for the banner's.
  const size_t before = clicks(w);
  h.run(3.0);
  EXPECT_EQ(clicks(w), before);
  EXPECT_FALSE(fightStarted());

  ASSERT_TRUE(h.tap("DeadPanel/btnClose"));
  ASSERT_FALSE(h.visible("GamePanel"));
  startRun();
  // With the frame from startRun() this makes about 0.82 s, still short of the full second. The
  // wait below allows another 0.5 s, so the banner must close between roughly 0.82 and 1.32 s.
  h.step(0.8);
  EXPECT_TRUE(h.visible(kBanner));
  EXPECT_FALSE(fightStarted());
  EXPECT_TRUE(h.runUntil([&] { return !h.visible(kBanner); }, 0.5));
  EXPECT_TRUE(fightStarted());
}

TEST_F(InRun, TheFirstRunEverHoldsTheBannerUntilTheGuideIsTappedAway) {
  startWorld(nullptr, /*guideSeen=*/false);
  startRun();
  eng::HeadlessHost& h = w.host();
  EXPECT_TRUE(h.visible(kGuide));
  EXPECT_EQ(w.engine().timeScale(), 0.0f);
  EXPECT_EQ(h.text("GamePanel/topBar/txtLevel"), "第1层");
  // The key is already on disk while the guide is still open: showing it marks it as seen, not
  // tapping it away.
  EXPECT_EQ(onDisk(w, Const::GUIDE + "GAME"), 1);  // seen once, for good
  // Five real seconds add no game time while the time scale is 0, so the banner's timer stands
  // still.
  h.run(5.0);
  EXPECT_TRUE(h.visible(kBanner));
  EXPECT_FALSE(fightStarted());

  // The back key while the guide holds the game does not offer to give up.
  h.back();
  EXPECT_FALSE(h.visible("DeadOneslfPanel"));

  h.tap(h.at(kGuide));
  EXPECT_FALSE(h.visible(kGuide));
  EXPECT_EQ(w.engine().timeScale(), 1.0f);
  // None of the banner's second was used up behind the guide, so the limit leaves room for nearly
  // all of it.
  EXPECT_TRUE(h.runUntil([&] { return !h.visible(kBanner); }, 1.2));
  EXPECT_TRUE(fightStarted());

  // The next run does not show the guide by itself.
  w.restart();
  // The game screen is opened directly, without the mode select. The host is asked for again
  // because h was taken before the restart.
  UIManager::instance->gamePanel->setActive(true);
  w.host().step();
  EXPECT_FALSE(w.host().visible(kGuide));
}

TEST_F(InRun, TheGuideButtonReopensTheOverlayAndTheNextTapClosesIt) {
  startWorld([](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, 10);
    s.SaveInt(Const::SPEED, 4);
  });
  startRun();
  eng::HeadlessHost& h = w.host();
  // At speed 4 this is two seconds of game time, enough to get past the start banner and its
  // click.
  h.run(0.5);
  size_t before = clicks(w);
  ASSERT_TRUE(h.tap("GamePanel/topBar/btnGuide"));
  EXPECT_EQ(clicks(w), before);  // no sound
  EXPECT_TRUE(h.visible(kGuide));
  EXPECT_EQ(w.engine().timeScale(), 0.0f);
  h.run(3.0);
  EXPECT_TRUE(h.visible(kGuide));
  h.tap(h.at(kGuide));
  EXPECT_FALSE(h.visible(kGuide));
  // Closing the guide brings back the stored speed, not a plain 1.
  EXPECT_EQ(w.engine().timeScale(), 4.0f);
}

struct BackCase {
  const char* name;
  eng::PlatformId platform;
  bool confirms;
};

class BackKey : public InRun, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackKey, TheBackKeyGivesUpWhereThePhoneHasOne) {
  const BackCase& c = GetParam();
  startWorld();
  // The platform is set once the host exists and before the back key is pressed. Of the three
  // platforms, only the iPhone ignores the key, and there the run goes on at full speed.
  w.host().platform.platform = c.platform;
  startRun();
  w.host().run(1.5);
  w.host().back();
  EXPECT_EQ(w.host().visible("DeadOneslfPanel"), c.confirms);
  EXPECT_EQ(GameManager::currentModel, c.confirms ? GameModel::pause : GameModel::game);
  EXPECT_EQ(w.engine().timeScale(), c.confirms ? 0.0f : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Platforms, BackKey,
                         ::testing::Values(BackCase{"Android", eng::PlatformId::Android, true},
                                           BackCase{"Desktop", eng::PlatformId::Other, true},
                                           BackCase{"IPhone", eng::PlatformId::IPhone, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InRun, GivingUpOpensTheConfirmationAndStopsTheMusic) {
  startWorld();
  startRun();
  eng::HeadlessHost& h = w.host();
  h.run(1.5);
  ASSERT_TRUE(h.audio.isPlaying(kMusicSource));
  size_t before = clicks(w);
  ASSERT_TRUE(h.tap("GamePanel/bottomBar/btnKillOneself"));
  EXPECT_EQ(clicks(w) - before, 1u);
  EXPECT_TRUE(h.visible("DeadOneslfPanel"));
  EXPECT_TRUE(h.visible("GamePanel"));  // the run stays under the confirmation
  EXPECT_EQ(GameManager::currentModel, GameModel::pause);
  EXPECT_EQ(w.engine().timeScale(), 0.0f);
  EXPECT_FALSE(h.audio.isPlaying(kMusicSource));
  // The last audio event is a pause, so the track is held instead of stopped, and no sound follows
  // it.
  EXPECT_EQ(h.audio.events().back().op, "pause");
}

TEST_F(InRun, TheSettingsButtonPausesTheRun) {
  startWorld();
  startRun();
  eng::HeadlessHost& h = w.host();
  h.run(1.5);
  ASSERT_TRUE(h.tap("GamePanel/topBar/btnSet"));
  EXPECT_TRUE(h.visible("SetPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::pause);
  EXPECT_EQ(w.engine().timeScale(), 0.0f);
  EXPECT_TRUE(h.audio.isPlaying(kMusicSource));  // opening the settings silences nothing
}

// allNormal is stored as the best floor under suffix "1" and allHead under suffix "2". Hard opens
// at 100 in the first, unlimited at 100 in the second, and 99 is not enough. In a locked case the
// mode value is not read, because the test returns before comparing it.
struct ModeCase {
  const char* name;
  const char* button;
  int32_t allNormal;
  int32_t allHead;
  bool opens;
  int mode;
};

class ModeSelect : public InRun, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSelect, OpenModesStartARunAndLockedOnesDoNothing) {
  const ModeCase& c = GetParam();
  startWorld([&](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, 100);
    s.SaveInt(Const::ALLLEVEL + "1", c.allNormal);
    s.SaveInt(Const::ALLLEVEL + "2", c.allHead);
  });
  eng::HeadlessHost& h = w.host();
  h.at("GameSelectPanel").setActive(true);
  h.step();
  // Both gated buttons are checked in every case, whichever one is tapped. With 100 and 99, for
  // example, hard has no material while unlimited is gray.
  EXPECT_EQ(h.material("GameSelectPanel/frame/btnHard"),
            c.allNormal == 100 ? "" : "Materical/Gray");
  EXPECT_EQ(h.material("GameSelectPanel/frame/btnUnlimited"),
            c.allHead == 100 ? "" : "Materical/Gray");
  size_t before = clicks(w);
  size_t musicBefore = h.audio.clipsPlayed(kMusicSource).size();
  ASSERT_TRUE(h.tap(std::string("GameSelectPanel/frame/") + c.button));
  if (!c.opens) {
    EXPECT_EQ(clicks(w), before);
    EXPECT_TRUE(h.visible("GameSelectPanel"));
    EXPECT_TRUE(h.visible("MenuPanel"));
    EXPECT_FALSE(h.visible("GamePanel"));
    // The absent key shows that the locked tap stored no mode; a 0 here would mean that easy had
    // been chosen.
    EXPECT_EQ(onDisk(w, Const::HARD), -1);
    EXPECT_EQ(GameManager::currentModel, GameModel::menu);
    return;
  }
  EXPECT_GE(clicks(w) - before, 1u);
  EXPECT_FALSE(h.visible("GameSelectPanel"));
  EXPECT_FALSE(h.visible("MenuPanel"));
  EXPECT_TRUE(h.visible("GamePanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::game);
  EXPECT_EQ(GameManager::instance->hard(), c.mode);
  EXPECT_EQ(onDisk(w, Const::HARD), c.mode);
  std::vector<std::string> music = h.audio.clipsPlayed(kMusicSource);
  // Requires a new clip since the tap, so the name compared next cannot be the menu's earlier
  // music. It also guarantees that the list is not empty before back() is called.
  ASSERT_GT(music.size(), musicBefore);
  EXPECT_EQ(music.back(), "Audio/bg_Monstor");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeSelect,
    ::testing::Values(ModeCase{"Easy", "btnEasy", 0, 0, true, 0},
                      ModeCase{"Normal", "btnNormal", 0, 0, true, 1},
                      ModeCase{"HardLocked", "btnHard", 99, 0, false, 0},
                      ModeCase{"HardOpen", "btnHard", 100, 0, true, 2},
                      ModeCase{"UnlimitedLocked", "btnUnlimited", 100, 99, false, 0},
                      ModeCase{"UnlimitedOpen", "btnUnlimited", 100, 100, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InRun, TheModeSelectClosesByItsButtonAndByTheBackKey) {
  startWorld();
  eng::HeadlessHost& h = w.host();
  h.at("GameSelectPanel").setActive(true);
  h.step();
  size_t before = clicks(w);
  ASSERT_TRUE(h.tap("GameSelectPanel/frame/btnClose"));
  EXPECT_FALSE(h.visible("GameSelectPanel"));
  EXPECT_EQ(clicks(w) - before, 1u);
  // Opened again so that the back key is tried on its own. The menu beneath has to stay, which
  // shows that one press closes just the top panel.
  h.at("GameSelectPanel").setActive(true);
  h.step();
  h.back();
  EXPECT_FALSE(h.visible("GameSelectPanel"));
  EXPECT_TRUE(h.visible("MenuPanel"));
}

struct MemorialCase {
  const char* name;
  // An empty optional leaves the key out of the save altogether, and the text then leaves out the
  // name and still reads as a whole sentence.
  std::optional<std::string> onePass;
  const char* text;
};

class Memorial : public InRun, public ::testing::WithParamInterface<MemorialCase> {};

TEST_P(Memorial, NamesTheFirstHeroAndClosesOnATap) {
  const MemorialCase& c = GetParam();
  startWorld([&](SaveStore& s) {
    if (c.onePass) s.SaveString(Const::ONEPASS, *c.onePass);
  });
  eng::HeadlessHost& h = w.host();
  h.at("WinPanel").setActive(true);
  h.step();
  EXPECT_EQ(h.text("WinPanel/frame/txtContent"), c.text);
  // Ten seconds without input show that the panel does not close on a timer, so the tap below is
  // what closes it.
  h.step(10.0);
  EXPECT_TRUE(h.visible("WinPanel"));
  h.tap(h.at("WinPanel"));
  EXPECT_FALSE(h.visible("WinPanel"));
  h.at("WinPanel").setActive(true);
  h.step();
  h.back();
  EXPECT_FALSE(h.visible("WinPanel"));
}

INSTANTIATE_TEST_SUITE_P(
    Heroes, Memorial,
    ::testing::Values(
        MemorialCase{"NoHeroYet", std::nullopt,
                     "为了纪念完成了地下城boss的首杀，村民一起树立了该勇者的雕像"},
        MemorialCase{"FirstHero", std::string("艾琳一十二世"),
                     "为了纪念艾琳一十二世完成了地下城boss的首杀，村民一起树立了该勇者的雕像"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoomCase {
  const char* name;
  int capacity;
  int bagItems;
  int drops;
  bool shown;
  const char* text;  // what the HUD says, when shown
};

class BagRoom : public InRun, public ::testing::WithParamInterface<RoomCase> {};

// The bag's free places for the run's loot: capacity less the bag and the drops so far.
TEST_P(BagRoom, TheHudShowsTheFreePlacesOnceFewerThanFiveAreLeft) {
  const RoomCase& c = GetParam();
  startWorld([&](SaveStore& s) {
    s.SaveInt(Const::BAGCOUNT, c.capacity);
    std::vector<EquipItem> bag(static_cast<size_t>(c.bagItems));
    // The bag is stored under keys numbered from 1, each item's index matching its key, with the
    // count saved separately. The loop variable starts at 0, hence the k + 1.
    for (size_t k = 0; k < bag.size(); ++k) {
      bag[k].name = "item" + std::to_string(k);
      bag[k].rank = 1;
      bag[k].pos = 2;
      bag[k].index = static_cast<int32_t>(k + 1);
      s.SaveEquip(Const::ITEM + std::to_string(k + 1), bag[k]);
    }
    s.SaveInt(Const::ITEMCOUNT, c.bagItems);
  });
  startRun();
  GameManager::currentModel = GameModel::menu;  // the fight is held; the drops are placed here
  for (int i = 0; i < c.drops; ++i)
    Battle::instance->drops.push_back(std::make_shared<EquipItem>());
  // The drops were added to the battle directly, so the HUD needs a frame to work out the free
  // places again.
  w.host().step();
  EXPECT_EQ(w.host().visible("GamePanel/topBar/bag/txtBagRoom"), c.shown);
  if (c.shown) {
    EXPECT_EQ(w.host().text("GamePanel/topBar/bag/txtBagRoom"), c.text);
  }
}

// Thirty items and seven drops in a bag of 40 leave 3, which is shown; 35 items leave 5, which is
// not. With 39 items and five drops the sum is -4 and the HUD reads 0. The bag of 45 with 40 items
// also leaves 5, so the limit follows the player's capacity and not a fixed 40.
INSTANTIATE_TEST_SUITE_P(Bags, BagRoom,
                         ::testing::Values(RoomCase{"EmptyBag", 40, 0, 0, false, ""},
                                           RoomCase{"FivePlacesLeft", 40, 35, 0, false, ""},
                                           RoomCase{"FourLeft", 40, 36, 0, true, "空位 4"},
                                           RoomCase{"DropsCount", 40, 30, 7, true, "空位 3"},
                                           RoomCase{"Full", 40, 38, 2, true, "空位 0"},
                                           RoomCase{"OverFullReadsZero", 40, 39, 5, true, "空位 0"},
                                           RoomCase{"BiggerBag", 45, 40, 0, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
