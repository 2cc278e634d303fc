// A phone app leaves the screen and comes back: what was done up to that moment is on disk,
// the music pauses and goes on, and the fight does not go on unseen.
#include <gtest/gtest.h>

#include <string>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/town/audio_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr const char* kMusic = "AudioManager/audBg";

class AppLife : public ::testing::Test {
 protected:
  void startWorld(bool musicOn) {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveInt(Const::MUSIC, musicOn ? 0 : 1);
    ASSERT_TRUE(s.Sync());
    w.start();
  }
  bool onDisk(const std::string& key) {
    SaveStore s;
    s.open(w.folder());
    return s.KeyExists(key);
  }
  bool musicPlaying() { return w.host().audio.isPlaying(kMusic); }
  GameWorld w;
};

TEST_F(AppLife, LeavingTheScreenFlushesTheSaveAndPausesTheMusic) {
  startWorld(true);
  ASSERT_TRUE(musicPlaying());
  // A write the game has not flushed yet, as the counters of a fight are.
  GameData::file->SaveInt("UNFLUSHED", 7);
  ASSERT_FALSE(onDisk("UNFLUSHED"));

  w.engine().appEvent(eng::AppEvent::EnterBackground);
  EXPECT_TRUE(onDisk("UNFLUSHED"));
  EXPECT_FALSE(musicPlaying());
  w.host().audio.clear();

  w.engine().appEvent(eng::AppEvent::EnterForeground);
  EXPECT_TRUE(musicPlaying());
  ASSERT_EQ(w.host().audio.events().size(), 1u);
  EXPECT_EQ(w.host().audio.events()[0].op, "resume");  // where it was, not from the start
}

TEST_F(AppLife, ReturningWithMusicOffStartsNoMusic) {
  startWorld(false);
  ASSERT_FALSE(musicPlaying());
  w.engine().appEvent(eng::AppEvent::EnterBackground);
  w.engine().appEvent(eng::AppEvent::EnterForeground);
  EXPECT_FALSE(musicPlaying());
  EXPECT_TRUE(w.host().audio.clipsPlayed(kMusic).empty());
}

TEST_F(AppLife, NoGameTimePassesInTheBackgroundAndTheSpeedIsKept) {
  startWorld(true);
  w.host().tap("MenuPanel/btnFighting");
  w.host().step();
  ASSERT_EQ(GameManager::currentModel, GameModel::game);
  w.engine().setTimeScale(4.0f);
  w.engine().appEvent(eng::AppEvent::EnterBackground);
  const double before = w.engine().gameTime();
  for (int i = 0; i < 120; ++i) w.host().step(0.5);
  EXPECT_EQ(w.engine().gameTime(), before);

  w.engine().appEvent(eng::AppEvent::EnterForeground);
  EXPECT_EQ(w.engine().timeScale(), 4.0f);
  w.host().step(0.25);
  EXPECT_DOUBLE_EQ(w.engine().gameTime(), before + 1.0);
}

}  // namespace
}  // namespace bv
