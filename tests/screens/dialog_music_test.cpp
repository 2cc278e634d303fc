// Music under the game's dialogs: it plays on under every question and sheet, and stops only
// where the game means it to, under the give-up question and the offer to go home.
#include <gtest/gtest.h>

#include <string>

#include "core/const.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

constexpr const char* kMusic = "AudioManager/audBg";

class DialogMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveInt(Const::ALLLEVEL, 12);
    ASSERT_TRUE(s.Sync());
    w.start();
  }
  bool playing() { return w.host().audio.isPlaying(kMusic); }
  testing::GameWorld w;
};

TEST_F(DialogMusic, TownMusicPlaysOnUnderEveryTownDialog) {
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(playing());
  const struct {
    const char* tile;
    const char* screen;
  } dialogs[] = {{"MenuPanel/btnDayGift", "DayGiftPanel"},
                 {"MenuPanel/topBar/btnSet", "SetPanel"},
                 {"MenuPanel/topBar/btnAddCoin", "FreeCoinPanel"},
                 {"MenuPanel/btnBag", "BagPanel"},
                 {"MenuPanel/topBar/btnPlayer", "InformationPanel"}};
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.screen);
    ASSERT_TRUE(h.tap(d.tile));
    h.run(0.5);
    ASSERT_TRUE(h.visible(d.screen));
    EXPECT_TRUE(playing());
    h.at(d.screen).setActive(false);
    h.step();
  }
}

TEST_F(DialogMusic, FloorMusicPlaysOnUnderTheSettingsButStopsForTheGiveUpQuestion) {
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap("MenuPanel/btnFighting"));
  h.run(1.5);
  ASSERT_TRUE(playing());
  ASSERT_TRUE(h.tap("GamePanel/topBar/btnSet"));
  h.run(0.5);
  EXPECT_TRUE(playing()) << "under the settings of a run";
  ASSERT_TRUE(h.tap("SetPanel/frame/btnClose"));
  h.run(0.5);
  EXPECT_TRUE(playing());
  // The give-up question is the one place of a run where the music is meant to stop.
  ASSERT_TRUE(h.tap("GamePanel/bottomBar/btnKillOneself"));
  h.step();
  EXPECT_FALSE(playing());
  ASSERT_TRUE(h.tap("DeadOneslfPanel/frame/btnClose"));
  h.step();
  EXPECT_TRUE(playing()) << "back from the question, the floor music is on again";
}

}  // namespace
}  // namespace bv
