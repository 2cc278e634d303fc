// The sound player, the settings screen, the vanishing note and the hub's tab look.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/music_control.h"
#include "core/save_store.h"
#include "screens/run/game_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/click_appear.h"
#include "screens/town/click_change_sprite.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Runs a complete game world without a display and judges the sound player, settings screen, note
// and tab by the host's audio log, the pictures shown and the save on disk. Fixture tests call
// startWorld first: it fills the save, then starts the world, and player() and the panels can be
// used from then on. Taps or direct PlayAud and PlayBG calls follow. The log keeps growing while a
// world lives, so many tests take a count before acting and compare it afterwards. Widgets adds a
// note and a tab built from templates to the same fixture.
constexpr const char* kMusic = "AudioManager/audBg";
// Ends in a slash so that a node name can be appended. Callers wrap it in std::string first,
// because two character pointers cannot be added.
constexpr const char* kSet = "SetPanel/frame/";

// Works through a store of its own on the world's folder, so it has to run before w.start() loads
// that save. The ASSERT leaves this helper alone: if the sync fails the test is marked failed, but
// the caller still goes on to start the world.
void seed(GameWorld& w, const std::function<void(SaveStore&)>& fill) {
  SaveStore s;
  s.open(w.folder());
  fill(s);
  ASSERT_TRUE(s.Sync());
}

// Opens a second store on the folder instead of asking the running game, so the answer is what
// really reached the disk. A missing key gives -1, which keeps it apart from a stored 0; expecting
// 0 therefore also proves that the key was written.
int32_t onDisk(GameWorld& w, const std::string& key) {
  SaveStore s;
  s.open(w.folder());
  return s.KeyExists(key) ? s.LoadInt(key) : -1;
}

// Holds one world per test, since gtest builds a new fixture object for each test. The helpers
// turn the host's audio log into clip lists, counts and operation strings that the tests can
// compare.
class Audio : public ::testing::Test {
 protected:
  // Seeds the guide keys, then lets the test add its own, then starts the world. A test that needs
  // a stored floor, speed or progress must pass it here; writing it later would miss whatever is
  // decided while the world loads.
  void startWorld(const std::function<void(SaveStore&)>& extra = nullptr) {
    seed(w, [&](SaveStore& s) {
      s.SaveString(Const::GUIDE, "PASS");
      s.SaveInt(Const::GUIDE + "GAME", 1);
      // Runs last, so a test's value replaces a guide value stored under the same key. The default
      // is an empty function, and calling that would throw.
      if (extra) extra(s);
    });
    w.start();
  }
  // Shows the panel directly instead of tapping through the menu, so no button click enters the
  // audio log. The step gives the panel one frame to settle before its pictures are read.
  void openSettings() {
    w.host().at("SetPanel").setActive(true);
    w.host().step();
  }
  // A restart of the same clip adds another entry, so size() counts starts and back() names the
  // latest one. It does not tell whether the track is still sounding; isPlaying does.
  std::vector<std::string> music() { return w.host().audio.clipsPlayed(kMusic); }
  size_t played(const std::string& effect) {
    return w.host().audio.clipsPlayed("AudioManager/" + effect).size();
  }
  // Every operation on one source since the start, as "op clip".
  std::vector<std::string> opsOn(const std::string& source) {
    std::vector<std::string> out;
    // Keeps the log's order, so back() on the result is the last thing done to the source, for
    // example "pause hit" after effects are switched off.
    for (auto& e : w.host().audio.events())
      if (e.source == source) out.push_back(e.op + " " + e.clip);
    return out;
  }
  // Reads the static pointer at each call, so it follows the new player after w.restart(). Before
  // startWorld there is no player to dereference.
  AudioManager& player() { return *AudioManager::instance; }
  GameWorld w;
};

TEST_F(Audio, AFreshSaveHasMusicEffectsAndChinese) {
  startWorld();
  ASSERT_NE(AudioManager::instance, nullptr);
  EXPECT_TRUE(player().isMusic);
  EXPECT_TRUE(player().isEffect);
  // Compares the complete list, so a second start of the menu track during loading would fail here
  // too.
  EXPECT_EQ(music(), std::vector<std::string>{"Audio/bg_Menu"});
  EXPECT_TRUE(w.host().audio.isPlaying(kMusic));
  EXPECT_EQ(w.engine().localization().language(), "zh");
  openSettings();
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnMusic/imgMusicOn"));
  EXPECT_FALSE(w.host().visible(std::string(kSet) + "btnMusic/imgMusicOff"));
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnEffect/imgEffectOn"));
  EXPECT_FALSE(w.host().visible(std::string(kSet) + "btnEffect/imgEffectOff"));
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnChinese/imgChineseTure"));
  EXPECT_FALSE(w.host().visible(std::string(kSet) + "btnJan/imgJanTure"));
  EXPECT_TRUE(GameManager::instance->isChinese);
  // Every effect the game plays has its own source.
  for (const char* name :
       {"click", "hit", "crit", "block", "break", "spike", "poison", "stun", "paralyze", "fear",
        "slow", "hpDrain", "GetHP", "UpLevel", "getCoin", "getItem", "fail", "win"}) {
    SCOPED_TRACE(name);
    // Counted anew for each name, because an effect may have sounded earlier; the check is that
    // this one call adds exactly one play.
    size_t before = played(name);
    player().PlayAud(name);
    EXPECT_EQ(played(name), before + 1);
  }
  // Equals the number of names in the loop above, so a new effect has to be added to both places.
  EXPECT_EQ(player().audios.size(), 18u);
}

// A floor stored before the start and the clip expected to sound first.
struct StartCase {
  int32_t level;
  const char* clip;
};

class MusicAtStart : public Audio, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MusicAtStart, TheStoredFloorPicksTheFirstTrack) {
  // The floor has to be in the save before the world starts, as the choice under test is made
  // during loading.
  startWorld([&](SaveStore& s) { s.SaveInt(Const::LEVEL, GetParam().level); });
  ASSERT_FALSE(music().empty());
  // Looks at the front of the list, so a later change of track cannot affect the result.
  EXPECT_EQ(music().front(), GetParam().clip);
}

// Floor 1 gives the menu track and floor 2 already the monster track. Floor 30 shows that being a
// multiple of ten is not enough for the boss track, while 99 gets it without being one.
INSTANTIATE_TEST_SUITE_P(Floors, MusicAtStart,
                         ::testing::Values(StartCase{1, "Audio/bg_Menu"},
                                           StartCase{2, "Audio/bg_Monstor"},
                                           StartCase{20, "Audio/bg_Boss"},
                                           StartCase{30, "Audio/bg_Monstor"},
                                           StartCase{99, "Audio/bg_Boss"}));

struct FloorCase {
  int32_t floor;
  bool boss;
};

class MusicByFloor : public Audio, public ::testing::WithParamInterface<FloorCase> {};

// Starts from a known monster track on floor 5, moves to the floor under test and calls PlayBG
// twice, as for two enemies in a row. With one start logged beforehand per track, a boss floor
// must add two entries and an ordinary floor none.
TEST_P(MusicByFloor, BossFloorsRestartTheBossTrackAndOthersKeepTheMonsterTrack) {
  const FloorCase& c = GetParam();
  startWorld();
  // Set by hand because the world comes up in menu mode, where PlayBG would choose the menu track
  // whatever the floor.
  GameManager::currentModel = GameModel::game;
  // An ordinary floor's music is playing when the next enemy comes.
  GameData::file->SaveInt(Const::LEVEL, 5);
  player().PlayBG();
  ASSERT_EQ(music().back(), "Audio/bg_Monstor");
  size_t before = music().size();

  // PlayBG takes the floor from the save store, so writing the key is enough to move the run to
  // another floor.
  GameData::file->SaveInt(Const::LEVEL, c.floor);
  player().PlayBG();
  player().PlayBG();
  if (c.boss) {
    EXPECT_EQ(music().size(), before + 2);  // restarted at each enemy
    EXPECT_EQ(music().back(), "Audio/bg_Boss");
  } else {
    EXPECT_EQ(music().size(), before);  // left playing
  }
  EXPECT_TRUE(w.host().audio.isPlaying(kMusic));
  // Asks the rule directly as well, so a failure shows whether the floor test or the playback went
  // wrong.
  EXPECT_EQ(AudioManager::isMusicBossFloor(c.floor), c.boss);
}

// The tens are split: 30, 70 and 90 are ordinary, the other tens up to 100 are boss floors, and 98
// and 99 join them. 97 and 101 mark the edges of that last group. Floor 1 keeps the monster track
// here, though the same stored floor gives menu music at the start of a world.
INSTANTIATE_TEST_SUITE_P(
    Floors, MusicByFloor,
    ::testing::Values(FloorCase{10, true}, FloorCase{20, true}, FloorCase{40, true},
                      FloorCase{50, true}, FloorCase{60, true}, FloorCase{80, true},
                      FloorCase{98, true}, FloorCase{99, true}, FloorCase{100, true},
                      FloorCase{30, false}, FloorCase{70, false}, FloorCase{90, false},
                      FloorCase{1, false}, FloorCase{11, false}, FloorCase{97, false},
                      FloorCase{101, false}),
    [](const auto& info) { return "Floor" + std::to_string(info.param.floor); });

// Floor 10 puts the boss track on, so the call on floor 11 must really change clips; leaving the
// current track alone is right only when it is already the monster track.
TEST_F(Audio, AfterABossTheMonsterTrackComesBack) {
  startWorld();
  GameManager::currentModel = GameModel::game;
  GameData::file->SaveInt(Const::LEVEL, 10);
  player().PlayBG();
  GameData::file->SaveInt(Const::LEVEL, 11);
  player().PlayBG();
  EXPECT_EQ(music().back(), "Audio/bg_Monstor");
  // A paused monster track is started again, not left silent.
  player().MusicStop();
  player().PlayBG();
  EXPECT_TRUE(w.host().audio.isPlaying(kMusic));
}

// Walks through three cases of PlayBG: a menu track already sounding is left alone, pause mode
// silences it, and a return to menu mode starts it again. One added entry over the whole walk
// proves that the first two calls started nothing.
TEST_F(Audio, TheMenuTrackIsKeptPlayingOrStartedAgainAndPauseIsSilence) {
  startWorld();
  size_t before = music().size();
  player().PlayBG();  // menu track already playing
  EXPECT_EQ(music().size(), before);
  GameManager::currentModel = GameModel::pause;
  player().PlayBG();
  EXPECT_FALSE(w.host().audio.isPlaying(kMusic));
  GameManager::currentModel = GameModel::menu;
  player().PlayBG();
  EXPECT_EQ(music().size(), before + 1);
  EXPECT_EQ(music().back(), "Audio/bg_Menu");
}

// An effect is left sounding on purpose, so that the switch has something to pause and later
// resume. The counts are taken after the screen opens and before the first tap, and both halves of
// the test are measured against them.
TEST_F(Audio, SwitchingEffectsOffSilencesThemAndOnResumesThemAndRestartsTheMusic) {
  startWorld();
  openSettings();
  player().PlayAud("hit");
  ASSERT_TRUE(w.host().audio.isPlaying("AudioManager/hit"));
  size_t clicks = played("click");
  size_t tracks = music().size();

  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnEffect"));
  EXPECT_EQ(played("click"), clicks);  // no click on the way off
  EXPECT_FALSE(player().isEffect);
  EXPECT_FALSE(w.host().audio.isPlaying("AudioManager/hit"));
  EXPECT_EQ(opsOn("AudioManager/hit").back(), "pause hit");
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnEffect/imgEffectOff"));
  EXPECT_FALSE(w.host().visible(std::string(kSet) + "btnEffect/imgEffectOn"));
  // The stored value is the reverse of the flag: 1 means effects are off and 0 means on.
  EXPECT_EQ(onDisk(w, Const::EFFECT), 1);
  size_t hits = played("hit");
  // These requests are dropped, not saved up. After the switch goes back on, the click count is
  // exactly one higher, which is the button's own click.
  player().PlayAud("hit");
  player().PlayAud("click");
  EXPECT_EQ(played("hit"), hits);
  EXPECT_EQ(played("click"), clicks);
  EXPECT_EQ(music().size(), tracks);  // the music is not an effect

  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnEffect"));
  EXPECT_TRUE(player().isEffect);
  EXPECT_EQ(opsOn("AudioManager/hit").back(), "resume hit");  // goes on where it stopped
  EXPECT_EQ(played("click"), clicks + 1);
  EXPECT_EQ(music().size(), tracks + 1);  // the track starts again from its beginning
  EXPECT_EQ(music().back(), "Audio/bg_Menu");
  EXPECT_EQ(onDisk(w, Const::EFFECT), 0);
}

// Music off logs a stop, where effects off logs a pause, so switching it on again has to start the
// clip anew and adds one entry to the list.
TEST_F(Audio, MusicOffAndOnInTownRestartsTheMenuTrack) {
  startWorld();
  openSettings();
  size_t tracks = music().size();
  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnMusic"));
  EXPECT_FALSE(player().isMusic);
  EXPECT_FALSE(w.host().audio.isPlaying(kMusic));
  EXPECT_EQ(opsOn(kMusic).back(), "stop Audio/bg_Menu");
  // Stored reversed, like the effects key: 1 is off. The later 0 shows that switching on is
  // written too and does not just leave the key missing.
  EXPECT_EQ(onDisk(w, Const::MUSIC), 1);
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnMusic/imgMusicOff"));
  player().PlayBG();  // music off: nothing starts it
  EXPECT_EQ(music().size(), tracks);

  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnMusic"));
  EXPECT_TRUE(player().isMusic);
  EXPECT_EQ(music().size(), tracks + 1);
  EXPECT_EQ(music().back(), "Audio/bg_Menu");
  EXPECT_EQ(onDisk(w, Const::MUSIC), 0);
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnMusic/imgMusicOn"));
}

// Changes all three settings away from their defaults, so a value that failed to load would show
// up as its default after the restart.
TEST_F(Audio, TheSettingsSurviveARestart) {
  startWorld();
  openSettings();
  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnMusic"));
  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnEffect"));
  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnJan"));

  w.restart();
  EXPECT_FALSE(player().isMusic);
  EXPECT_FALSE(player().isEffect);
  // The log begins again with the restarted world, so an empty list means that no track was
  // started even briefly while loading.
  EXPECT_TRUE(music().empty());
  player().PlayAud("click");
  EXPECT_EQ(played("click"), 0u);
  EXPECT_EQ(w.engine().localization().language(), "ja");
  EXPECT_EQ(w.host().text(std::string(kSet) + "txtTitle"), "設定");
  // The flags were checked before the panel was opened; now the pictures must agree with them,
  // although no button has been tapped in this world.
  openSettings();
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnMusic/imgMusicOff"));
  EXPECT_FALSE(w.host().visible(std::string(kSet) + "btnMusic/imgMusicOn"));
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnEffect/imgEffectOff"));
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnJan/imgJanTure"));
  EXPECT_FALSE(w.host().visible(std::string(kSet) + "btnChinese/imgChineseTure"));
  EXPECT_FALSE(GameManager::instance->isChinese);
}

TEST_F(Audio, TheLanguageChoiceChangesTheLabels) {
  startWorld();
  openSettings();
  // Gives the floor label a value before the language changes. The label must then be built again
  // from its key and the kept value: "第3层" becomes "地下3階" and later returns.
  UIManager::instance->game->setLevelText("3");
  const std::string title = std::string(kSet) + "txtTitle";
  const std::string floor = "GamePanel/topBar/txtLevel";
  EXPECT_EQ(w.host().text(title), "设置");
  EXPECT_EQ(w.host().text(floor), "第3层");
  // The close button is the cross every screen shares; the switch labels carry words.
  EXPECT_EQ(w.host().text(std::string(kSet) + "txtMusic"), "音乐");

  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnJan"));
  EXPECT_EQ(w.host().text(title), "設定");
  EXPECT_EQ(w.host().text(floor), "地下3階");  // the token keeps its value
  EXPECT_EQ(w.host().text(std::string(kSet) + "txtMusic"), "音楽");
  EXPECT_FALSE(GameManager::instance->isChinese);
  EXPECT_TRUE(w.host().visible(std::string(kSet) + "btnJan/imgJanTure"));
  EXPECT_FALSE(w.host().visible(std::string(kSet) + "btnChinese/imgChineseTure"));
  // Japanese is stored as 1 and Chinese as 0.
  EXPECT_EQ(onDisk(w, Const::LUANGUAGE), 1);

  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnChinese"));
  EXPECT_EQ(w.host().text(title), "设置");
  EXPECT_EQ(w.host().text(floor), "第3层");
  EXPECT_TRUE(GameManager::instance->isChinese);
  EXPECT_EQ(onDisk(w, Const::LUANGUAGE), 0);
}

// Compares top-level keys, not texts, so a label added to one language and forgotten in the other
// fails here.
TEST_F(Audio, BothLabelTablesHoldTheSameKeys) {
  startWorld();
  auto keys = [](const std::string& file) {
    std::ifstream in(file);
    // A missing or malformed file makes parse throw, which fails the test. The parsed object hands
    // out its keys in sorted order, so the order of lines in the two files does not matter.
    nlohmann::json j = nlohmann::json::parse(in);
    std::vector<std::string> out;
    for (auto& [k, v] : j.items()) out.push_back(k);
    return out;
  };
  const std::string dir = w.engine().resources().assetPath("locale/");
  std::vector<std::string> zh = keys(dir + "zh.json");
  std::vector<std::string> ja = keys(dir + "ja.json");
  EXPECT_EQ(zh, ja);
  // Two empty tables would also be equal; these known keys rule that out.
  for (const char* k : {"game.level", "select.title", "set.title", "win.title"})
    EXPECT_NE(std::find(zh.begin(), zh.end(), k), zh.end()) << k;
}

TEST_F(Audio, ClosingTheSettingsOfARunResumesItAtItsSpeedWithTheFloorMusic) {
  // The speed of 4 differs from the normal 1, so the check at the end can tell a restored run
  // speed from a plain reset.
  startWorld([](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, 10);
    s.SaveInt(Const::SPEED, 4);
  });
  eng::HeadlessHost& h = w.host();
  h.at("GameSelectPanel").setActive(true);
  h.step();
  ASSERT_TRUE(h.tap("GameSelectPanel/frame/btnEasy"));
  // Gives the run half a second to get under way before the settings button in its top bar is
  // tapped.
  h.run(0.5);
  ASSERT_TRUE(h.tap("GamePanel/topBar/btnSet"));
  ASSERT_EQ(GameManager::currentModel, GameModel::pause);

  // Music switched on while the run is paused stays silent until the run goes on.
  ASSERT_TRUE(h.tap(std::string(kSet) + "btnMusic"));
  // Taken between the two taps, after music went off. Switching it on must leave this count alone
  // during the pause, and closing the screen must raise it by one.
  size_t tracks = music().size();
  ASSERT_TRUE(h.tap(std::string(kSet) + "btnMusic"));
  EXPECT_FALSE(h.audio.isPlaying(kMusic));
  EXPECT_EQ(music().size(), tracks);

  ASSERT_TRUE(h.tap(std::string(kSet) + "btnClose"));
  EXPECT_FALSE(h.visible("SetPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::game);
  EXPECT_EQ(w.engine().timeScale(), 4.0f);
  EXPECT_EQ(music().size(), tracks + 1);
  EXPECT_EQ(music().back(), "Audio/bg_Monstor");
}

// The counterpart of closing during a run: the mode stays menu, the time scale stays 1 and the
// track goes on without a new start.
TEST_F(Audio, ClosingTheSettingsInTownLeavesTownAsItWas) {
  startWorld();
  openSettings();
  size_t tracks = music().size();
  w.host().back();  // the back key is the close button here
  EXPECT_FALSE(w.host().visible("SetPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  EXPECT_EQ(music().size(), tracks);
  EXPECT_EQ(w.engine().timeScale(), 1.0f);
}

TEST_F(Audio, ThePlayerIsTheVideoBridgesMusicSwitch) {
  {
    startWorld();
    // The cast turns the player into its MusicControl base, so both sides of the comparison are
    // pointers of the same type.
    ASSERT_EQ(music::installed(), static_cast<MusicControl*>(AudioManager::instance));
    // Starts an effect too, because stop and resume are expected to act on effects as well as on
    // the music.
    player().PlayAud("win");
    music::stop();
    EXPECT_FALSE(w.host().audio.isPlaying(kMusic));
    EXPECT_FALSE(w.host().audio.isPlaying("AudioManager/win"));
    music::resume();
    EXPECT_TRUE(w.host().audio.isPlaying(kMusic));
    EXPECT_TRUE(w.host().audio.isPlaying("AudioManager/win"));
  }
  w.restart();
  // The installed control must be the new player; a pointer kept from the earlier world would not
  // match.
  EXPECT_EQ(music::installed(), static_cast<MusicControl*>(AudioManager::instance));
}

// Uses a plain TEST with the world in an inner block, because a fixture member would outlive the
// test body and the pointers could not be checked after its destruction.
TEST(AudioLifetime, NoPlayerIsLeftBehindWhenTheWorldGoes) {
  {
    GameWorld w;
    w.start();
    EXPECT_NE(AudioManager::instance, nullptr);
  }
  EXPECT_EQ(AudioManager::instance, nullptr);
  EXPECT_EQ(music::installed(), nullptr);
}

// A note and a tab made from data, placed over the scene.
class Widgets : public Audio {
 protected:
  // The lifetime goes in through the template's "desT" field, in seconds. Callers keep the result
  // in an ObjectRef, which turns false once the note is destroyed; a plain pointer would be left
  // dangling.
  eng::Object* note(float lifetime) {
    w.engine().resources().defineTemplate(
        "test/Note", {{"name", "Note"},
                      {"rect", {200, 600, 320, 100}},
                      {"components", {{{"type", "ClickAppear"}, {"desT", lifetime}}}}});
    return w.engine().resources().instantiate("test/Note", nullptr);
  }
  // The name given to ClickChangeSprite selects the unlock rule and is part of the picture path,
  // so "Buy" leads to "UI/EquipShop/BuyClick" and "UI/EquipShop/BuyUnClick".
  eng::Object* tab(const std::string& name) {
    w.engine().resources().defineTemplate(
        "test/Tab", {{"name", "Tab"},
                     {"rect", {300, 600, 180, 90}},
                     {"components",
                      {{{"type", "Image"}, {"sprite", "UI/EquipShop/TabStart"}},
                       {{"type", "ClickChangeSprite"}, {"name", name}}}}});
    return w.engine().resources().instantiate("test/Tab", nullptr);
  }
};

// With a lifetime of 1.5, the note is still there after 1.4 seconds and gone after 0.2 more, at
// 1.6. The second note gets five host seconds at time scale 0 and must stay, which shows that its
// clock follows game time.
TEST_F(Widgets, ANoteVanishesAfterItsTimeInGameTime) {
  startWorld();
  eng::ObjectRef n = note(1.5f);
  w.host().run(1.4);
  EXPECT_TRUE(n);
  // The tolerance leaves room for time being added in frame steps.
  EXPECT_NEAR(n->get<ClickAppear>()->t, 1.4f, 0.02f);
  w.host().run(0.2);
  EXPECT_FALSE(n);

  eng::ObjectRef frozen = note(1.5f);
  w.engine().setTimeScale(0.0f);
  w.host().run(5.0);
  EXPECT_TRUE(frozen);
  w.engine().setTimeScale(1.0f);
}

TEST_F(Widgets, ANoteVanishesAtTheFirstTapAnywhere) {
  startWorld();
  // A lifetime of 100 seconds rules out the timer as the cause of its going.
  eng::ObjectRef n = note(100.0f);
  w.host().step();
  EXPECT_TRUE(n);
  // The point lies to the left of the note, whose rect begins at x 200, so the tap does not have
  // to hit it.
  w.host().pressAt({20, 20});
  w.host().releaseAt({20, 20});
  EXPECT_FALSE(n);
}

// The progress stored under ALLLEVEL and whether the named tab should then be open.
struct TabCase {
  const char* name;
  int32_t allLevel;
  bool unlocked;
};

class TabLook : public Widgets, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabLook, AnOpenTabShowsItsPressedLookAndATapRunsItsActions) {
  const TabCase& c = GetParam();
  startWorld([&](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, c.allLevel); });
  eng::Object* t = tab(c.name);
  // A width unlike the template's 180, so any change of size during the press would be noticed.
  t->rect.w = 37;
  auto* look = t->get<ClickChangeSprite>();
  int taps = 0;
  // Adding 1 here and 10 in the next action makes the total tell them apart: 11 means each ran
  // once, while 1 or 10 alone would mean that one was skipped.
  look->act.push_back([&] { ++taps; });
  look->act.push_back([&] { taps += 10; });
  EXPECT_EQ(look->unlocked(), c.unlocked);

  // Worked out after the width changes and used for both press and release, so the finger lifts
  // exactly where it came down.
  const eng::Vec2 at = t->worldRect().center();
  w.host().pressAt(at);
  EXPECT_EQ(look->img->sprite(),
            c.unlocked ? "UI/EquipShop/" + std::string(c.name) + "Click" : "UI/EquipShop/TabStart");
  // Resized to the picture's own size either way; with no picture file in the assets the
  // layout's size stays, so the finger is still on the tab when it lifts.
  EXPECT_EQ(t->rect.w, 37.0f);
  w.host().releaseAt(at);
  EXPECT_EQ(look->img->sprite(), c.unlocked ? "UI/EquipShop/" + std::string(c.name) + "UnClick"
                                            : "UI/EquipShop/TabStart");
  EXPECT_EQ(taps, 11);  // the hub decides what a locked tab does
}

// The pairs 39 and 40, and 59 and 60, sit on both sides of the unlock points. The progress value
// is part of the test name because Forging and Enchant appear twice and names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Tabs, TabLook,
    ::testing::Values(TabCase{"Buy", 0, true}, TabCase{"Synthetic", 1, true},
                      TabCase{"Forging", 39, false}, TabCase{"Forging", 40, true},
                      TabCase{"Enchant", 59, false}, TabCase{"Enchant", 60, true}),
    [](const auto& info) {
      return std::string(info.param.name) + std::to_string(info.param.allLevel);
    });

// With an empty action list the tap still goes through press and release, so the tab ends on its
// released picture.
TEST_F(Widgets, ATabWithNoActionsDoesNothingOnATap) {
  startWorld();
  eng::Object* t = tab("Buy");
  w.host().tap(*t);
  EXPECT_TRUE(t->get<ClickChangeSprite>()->act.empty());
  EXPECT_EQ(t->get<ClickChangeSprite>()->img->sprite(), "UI/EquipShop/BuyUnClick");
}

}  // namespace
}  // namespace bv
