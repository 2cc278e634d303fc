// The video rewards of the run-end screens: the request, the 10-second rule, each screen's own
// reward only while it is shown, and the full-bag offer taking the answer alone.
#include <gtest/gtest.h>

#include <string>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/run_end_world.h"

namespace bv {
namespace {

using namespace testing::run_end_world;

// A tap on a screen's button makes the request and answerAfter plays the shell's reply, so each
// test chooses the time between the two.
class VideoReward : public RunEnd {
 protected:
  // The clock has to move before AdvCallBack, because the reward is judged by the time since the
  // stamp saved under ADVT. The host step then gives the screens a frame before the caller checks
  // them.
  void answerAfter(int64_t seconds) {
    host().clock.advance(seconds);
    GameManager::instance->AdvCallBack();
    host().step();
  }
};

TEST_F(VideoReward, TheRequestPlaysClickStampsTheTimeAndAsksTheShell) {
  startRun({});
  end(Ending::Return, 0, 100);
  const size_t clicks = host().audio.clipsPlayed(kClickSource).size();
  ASSERT_TRUE(host().tap("BackPanel/btnAdv"));
  EXPECT_EQ(host().audio.clipsPlayed(kClickSource).size(), clicks + 1);
  EXPECT_EQ(GameData::LoadString(Const::ADVT), host().clock.now().toText());
  EXPECT_EQ(host().video.requests, 1);
}

struct WaitCase {
  int64_t seconds;
  bool granted;
};

class VideoRewardWait : public VideoReward, public ::testing::WithParamInterface<WaitCase> {};

// The run's 100 gold is paid before the video is watched, so a grant adds four more shares: 100 +
// 4 * 100 = 500. The total, the value from getCoin and the label on the return screen have to
// agree either way.
TEST_P(VideoRewardWait, OnlyAVideoOfTenWholeSecondsMultipliesTheGold) {
  const WaitCase& c = GetParam();
  startRun({});
  end(Ending::Return, 0, 100);
  ASSERT_TRUE(host().tap("BackPanel/btnAdv"));
  answerAfter(c.seconds);
  EXPECT_EQ(GameData::coin(), c.granted ? 500 : 100);
  EXPECT_EQ(GameData::getCoin(), c.granted ? 500 : 100);
  EXPECT_EQ(ui().back->txtGetCoin->text(), c.granted ? "500" : "100");
  // A video that ended too early leaves the button for another try.
  EXPECT_EQ(host().visible("BackPanel/btnAdv"), !c.granted);
}

// 9 and 10 sit on the two sides of the limit, and 10 itself is enough. 70 shows that a wait of
// more than a minute is granted too.
INSTANTIATE_TEST_SUITE_P(Seconds, VideoRewardWait,
                         ::testing::Values(WaitCase{9, false}, WaitCase{10, true},
                                           WaitCase{70, true}));

// Both videos promise the gold, but only the first may pay it: 200 + 4 * 200 = 1000. Were each to
// add its own 800, the total would be 1800, nine times the gold.
TEST_F(VideoReward, ReturnVideoThenFullBagVideoGiveFiveTimesTheGoldNotNine) {
  // 30 items in the bag, 2 worn and 10 drops need 42 places and the capacity is 40, so the offer
  // comes up 2 places short.
  startRun({.bagItems = 30, .worn = 2, .capacity = 40});
  end(Ending::Return, 10, 200);
  // The return screen's own video while the offer is out of the way ...
  ui().fullBagPanel->setActive(false);
  ASSERT_TRUE(host().tap("BackPanel/btnAdv"));
  answerAfter(11);
  EXPECT_EQ(GameData::coin(), 1000);
  EXPECT_EQ(GameData::bagCount(), 40);
  // ... and then the full-bag video, whose text also promises the gold.
  ui().fullBagPanel->setActive(true);
  watchFullBagVideo();
  EXPECT_EQ(GameData::bagCount(), 42);
  // Worn pieces aren't in items: 30 + 10 gives 40 here, while bagCount is the capacity and its 42
  // places leave room for the 2 worn ones.
  EXPECT_EQ(data().items.size(), 40u);
  EXPECT_EQ(GameData::coin(), 1000);
  EXPECT_EQ(GameData::getCoin(), 1000);
  EXPECT_EQ(ui().back->txtGetCoin->text(), "1000");
}

TEST_F(VideoReward, TheFullBagVideoOnTheReturnScreenMakesRoomAndMultipliesTheGold) {
  startRun({.bagItems = 30, .worn = 2, .capacity = 40});
  end(Ending::Return, 10, 200);
  watchFullBagVideo();
  EXPECT_EQ(GameData::bagCount(), 42);
  EXPECT_EQ(GameData::coin(), 1000);
  EXPECT_TRUE(ui().back->goldMultiplied());
  EXPECT_FALSE(host().visible("BackPanel/btnAdv"));
  // A second video can't multiply again.
  ui().back->AdvClick();
  // AdvClick is called directly because the button is hidden by now. 11 seconds would earn a
  // reward, so the earlier grant alone keeps another 800 from being added.
  answerAfter(11);
  EXPECT_EQ(GameData::coin(), 1000);
}

TEST_F(VideoReward, AScreenShownOnceAndThenHiddenIgnoresLaterAnswers) {
  startRun({.bagItems = 0, .worn = 2, .capacity = 40});
  end(Ending::Return, 0, 100);
  ASSERT_TRUE(host().tap("BackPanel/btnClose"));
  ASSERT_FALSE(host().visible("BackPanel"));
  // The stamp is written by hand, since the closed screen has no button left to tap. 30 seconds
  // passes the time rule, so what withholds the gold is that the screen is hidden.
  GameData::saveTimeStamp(Const::ADVT);
  answerAfter(30);
  EXPECT_EQ(GameData::coin(), 100);
  EXPECT_EQ(GameData::bagCount(), 40);
}

TEST_F(VideoReward, WithTheDeathAndFullBagScreensShownOnlyTheFullBagRewardIsGranted) {
  startRun({.bagItems = 30, .worn = 2, .capacity = 40});
  // Death takes the worn pair, so the bag alone needs 30 + 12 = 42 places against 40, and the
  // offer shows together with the death screen.
  end(Ending::Death, 12);
  ASSERT_TRUE(host().visible("DeadPanel"));
  ASSERT_TRUE(host().visible("FullBagPanel"));
  watchFullBagVideo();
  EXPECT_EQ(GameData::bagCount(), 42);
  EXPECT_EQ(data().items.size(), 42u);
  EXPECT_TRUE(data().equips.empty());
  EXPECT_FALSE(ui().dead->equipmentRestored());
  // The save is checked as well as the lists in memory: no first worn piece is written back. The
  // death screen keeps its button, which the second half of this test needs.
  EXPECT_EQ(GameData::LoadInt(Const::ADVEQUIP), 1);
  EXPECT_TRUE(host().visible("DeadPanel/btnAdv"));
  EXPECT_FALSE(GameData::file->KeyExists(Const::EQUIP + "0"));

  // The death screen's own video, with the full-bag offer gone, gives the equipment back.
  ASSERT_TRUE(host().tap("DeadPanel/btnAdv"));
  answerAfter(10);
  EXPECT_TRUE(ui().dead->equipmentRestored());
  EXPECT_EQ(data().equips.size(), 2u);
  EXPECT_EQ(GameData::bagCount(), 44);  // 42 in the bag and 2 worn
}

TEST_F(VideoReward, TheFullBagAnswerWinsEvenWhenItsHandlerHidesTheOfferFirst) {
  startRun({.bagItems = 30, .worn = 2, .capacity = 40});
  end(Ending::Death, 12);
  ASSERT_TRUE(host().tap("FullBagPanel/frame/btnAdv"));
  // With no host step after AdvCallBack, the test can call the two handlers itself and fix their
  // order. The 10 seconds added later bring the wait to 15, enough for a grant.
  host().clock.advance(5);
  // The answer arrives while the offer is shown (too early to grant anything) ...
  GameManager::instance->AdvCallBack();
  ASSERT_TRUE(ui().fullBag->shownOnArrival());
  // ... and the full-bag handler runs before the death screen's, hiding the offer.
  host().clock.advance(10);
  ui().fullBag->CallBack("");
  ASSERT_FALSE(host().visible("FullBagPanel"));
  // If the death screen looked at whether the offer is visible now, it would find it hidden and
  // give the equipment back too. It has to go by what was shown when the answer arrived.
  ui().dead->CallBack("");
  EXPECT_FALSE(ui().dead->equipmentRestored());
  EXPECT_TRUE(data().equips.empty());
  EXPECT_EQ(GameData::bagCount(), 42);
}

// ---- What the player is told after a video

constexpr const char* kNote = "txtReward";

struct NoteCase {
  const char* name;
  Ending ending;
  Owned owned;
  int drops;
  const char* button;  // the video button pressed
  int64_t seconds;
  const char* note;  // what the note says, empty when no note may show
};

class VideoRewardNote : public VideoReward, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(VideoRewardNote, AGrantSaysWhatCameAndAnEarlyCloseSaysNothingCame) {
  const NoteCase& c = GetParam();
  startRun(c.owned);
  end(c.ending, c.drops, 100);
  EXPECT_FALSE(host().visible(kNote));
  ASSERT_TRUE(host().tap(c.button));
  answerAfter(c.seconds);
  ASSERT_TRUE(host().visible(kNote));
  EXPECT_EQ(host().text(kNote), c.note);
  // The note goes by itself after a few seconds.
  host().run(UIManager::kRewardNoteSeconds + 0.1);
  EXPECT_FALSE(host().visible(kNote));
}

// The amounts follow from each case: five times 100 gold is 400 extra, and 30 + 2 + 10 items
// against 40 places is 2 more. In RoomForTheLoot the same answer also multiplies the gold of the
// return screen, yet the note speaks of the bag alone.
INSTANTIATE_TEST_SUITE_P(Answers, VideoRewardNote,
                         ::testing::Values(NoteCase{"FiveTimesTheGold",
                                                    Ending::Return,
                                                    {},
                                                    0,
                                                    "BackPanel/btnAdv",
                                                    10,
                                                    "金币五倍：额外获得400金币！"},
                                           NoteCase{"ClosedEarly",
                                                    Ending::Return,
                                                    {},
                                                    0,
                                                    "BackPanel/btnAdv",
                                                    9,
                                                    "视频未看完，没有获得奖励。"},
                                           NoteCase{"RoomForTheLoot",
                                                    Ending::Return,
                                                    {.bagItems = 30, .worn = 2, .capacity = 40},
                                                    10,
                                                    "FullBagPanel/frame/btnAdv",
                                                    12,
                                                    "背包增加了2个空位！"},
                                           NoteCase{"WornEquipmentBack",
                                                    Ending::Death,
                                                    {.worn = 2},
                                                    0,
                                                    "DeadPanel/btnAdv",
                                                    10,
                                                    "找回了2件装备！"},
                                           NoteCase{"DeathClosedEarly",
                                                    Ending::Death,
                                                    {.worn = 2},
                                                    0,
                                                    "DeadPanel/btnAdv",
                                                    3,
                                                    "视频未看完，没有获得奖励。"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoReward, TheNoteGoesAtTheNextTapAndAStrayAnswerShowsNone) {
  startRun({});
  end(Ending::Return, 0, 100);
  ASSERT_TRUE(host().tap("BackPanel/btnAdv"));
  answerAfter(10);
  ASSERT_TRUE(host().visible(kNote));
  const std::string videoNote = host().text(kNote);
  host().tap("BackPanel/btnClose");
  // The video's note is gone; the town may greet the player with a note of its own (a tile
  // the run unlocked), which is not this one.
  EXPECT_TRUE(!host().visible(kNote) || host().text(kNote) != videoNote) << host().text(kNote);
  host().pressAt({360, 1270});  // a tap where nothing is closes that note too
  host().releaseAt({360, 1270});
  EXPECT_FALSE(host().visible(kNote));
  // An answer with no video asked for on this save tells nothing.
  GameData::file->DeleteKey(Const::ADVT);
  GameManager::instance->AdvCallBack();
  host().step();
  EXPECT_FALSE(host().visible(kNote));
}

}  // namespace
}  // namespace bv
