// The rewarded-video bridge: the request per platform, the answer to every reward screen with
// the music around it, the 10-second rule, and the desktop stand-in video.
#include <gtest/gtest.h>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/music_control.h"
#include "engine/ui.h"
#include "platform/desktop_video_shell.h"
#include "tests/core/world_fixture.h"

namespace bv {
namespace {

// Stands in for the sound player; writes what it was asked into a shared journal.
class JournalMusic final : public MusicControl {
 public:
  explicit JournalMusic(std::vector<std::string>& journal) : journal_(journal) {
    music::install(this);
  }
  ~JournalMusic() override { music::uninstall(this); }
  void MusicStop() override { journal_.push_back("music stop"); }
  void MusicUnStop() override { journal_.push_back("music resume"); }

 private:
  std::vector<std::string>& journal_;
};

class VideoBridgeTest : public testing::CoreWorldTest {
 protected:
  std::vector<std::string> journal;
  JournalMusic music{journal};
};

TEST_F(VideoBridgeTest, ARequestStopsTheMusicAndAsksTheShellExceptOnIPhone) {
  struct Case {
    eng::PlatformId platform;
    int requests;
  };
  for (const Case& c : {Case{eng::PlatformId::Android, 1}, Case{eng::PlatformId::Other, 1},
                        Case{eng::PlatformId::IPhone, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    journal.clear();
    testing::CoreWorld w(folder());
    w.host().platform.platform = c.platform;
    w.start();
    w.manager().AdvPlay();
    EXPECT_EQ(w.host().video.requests, c.requests);
    EXPECT_EQ(journal, std::vector<std::string>{"music stop"});
  }
}

TEST_F(VideoBridgeTest, NoSoundPlayerMeansNoMusicToStop) {
  music::uninstall(&music);
  start();
  manager().AdvPlay();
  manager().AdvCallBack();
  EXPECT_EQ(host().video.requests, 1);
  EXPECT_TRUE(journal.empty());
}

TEST_F(VideoBridgeTest, TheAnswerReachesEveryHandlerInOrderThenTheMusicResumes) {
  start();
  manager().advCallBack.add(
      [this](std::string s) { journal.push_back("return screen [" + s + "]"); });
  manager().advCallBack.add([](const std::string&) { throw std::runtime_error("broken handler"); });
  manager().advCallBack.add([this](std::string s) { journal.push_back("full bag [" + s + "]"); });
  manager().AdvCallBack();
  EXPECT_EQ(journal, (std::vector<std::string>{"return screen []", "full bag []", "music resume"}));
  EXPECT_EQ(host().engine().log().errors().size(), 1u);
  manager().InterstitialPlay();
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(VideoBridgeTest, TenWholeSecondsMustPassBeforeAReward) {
  start();
  struct Case {
    int64_t elapsed;
    bool granted;
  };
  for (const Case& c :
       {Case{9, false}, Case{10, true}, Case{70, true}, Case{0, false}, Case{-20, false}}) {
    SCOPED_TRACE(c.elapsed);
    GameData::saveTimeStamp(Const::ADVT);
    host().clock.advance(c.elapsed);
    EXPECT_EQ(GameData::videoWatchedLongEnough(), c.granted);
  }
}

TEST_F(VideoBridgeTest, AStampThatDoesNotParseGrantsNothingAndIsLogged) {
  start();
  int granted = 0;
  manager().advCallBack.add([&](std::string) {
    if (GameData::videoWatchedLongEnough()) ++granted;
  });
  store().SaveString(Const::ADVT, "2026/01/01 12:00");
  host().clock.advance(60);
  manager().AdvCallBack();
  EXPECT_EQ(granted, 0);
  ASSERT_EQ(host().engine().log().errors().size(), 1u);
  EXPECT_NE(host().engine().log().errors()[0].find("ADVT"), std::string::npos);
  EXPECT_EQ(journal.back(), "music resume");

  // With no request at all there is nothing to reward either.
  store().DeleteKey(Const::ADVT);
  manager().AdvCallBack();
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(host().engine().log().errors().size(), 2u);
}

// Counts the back presses that reach its object.
class BackCounter : public eng::Component {
 public:
  explicit BackCounter(int* count) : count_(count) {}
  void onFrame() override {
    if (engine().backPressedFor(object())) ++*count_;
  }

 private:
  int* count_;
};

class DesktopVideoTest : public VideoBridgeTest {
 protected:
  void SetUp() override {
    VideoBridgeTest::SetUp();
    start();
    // A screen beneath with a full-screen button that must not hear taps during the video.
    eng::Object* under = host().engine().createRoot("Under");
    under->rect = {0, 0, eng::kRefWidth, eng::kRefHeight};
    under->add<eng::Button>()->addClick([this] { ++tapsBeneath; });
    under->takesBack = true;
    under->add<BackCounter>(&backsBeneath);
    manager().advCallBack.add([this](std::string) { ++answers; });
    shell.bind(host().engine());
  }
  bool overlayShown() { return host().visible("VideoStandIn"); }
  bool askShown() { return host().visible("VideoStandIn/askClose"); }
  eng::Button& closeButton() { return *host().at("VideoStandIn/btnClose").get<eng::Button>(); }

  DesktopVideoShell shell;
  int tapsBeneath = 0;
  int backsBeneath = 0;
  int answers = 0;
};

TEST_F(DesktopVideoTest, CountsDownInRealTimeAndAnswersWhenItEnds) {
  host().engine().setTimeScale(0.0f);  // a paused game does not freeze the video
  shell.showVideo();
  ASSERT_TRUE(overlayShown());
  EXPECT_EQ(host().text("VideoStandIn/txtCount"), "15");
  EXPECT_FALSE(closeButton().interactable);
  EXPECT_EQ(host().material("VideoStandIn/btnClose"), eng::kGrayMaterial);

  host().run(2.5);
  EXPECT_EQ(host().text("VideoStandIn/txtCount"), "13");
  EXPECT_FALSE(host().tap("Under"));
  EXPECT_EQ(tapsBeneath, 0);
  host().tap("VideoStandIn/btnClose");  // locked: nothing happens
  EXPECT_TRUE(overlayShown());

  host().run(3.0);  // 5.5 s
  EXPECT_EQ(host().text("VideoStandIn/txtCount"), "10");
  EXPECT_TRUE(closeButton().interactable);
  EXPECT_EQ(host().material("VideoStandIn/btnClose"), "");

  shell.showVideo();  // a second request while one plays is ignored
  host().run(9.0);    // 14.5 s
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(answers, 0);
  host().run(1.0);  // 15.5 s
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(journal, std::vector<std::string>{"music resume"});
  host().run(20.0);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(host().tap("Under"));
  EXPECT_EQ(tapsBeneath, 1);
}

TEST_F(DesktopVideoTest, ClosingAfterFiveSecondsAnswersOnce) {
  shell.showVideo();
  host().run(6.0);
  EXPECT_TRUE(host().tap("VideoStandIn/btnClose"));
  // Before the reward is earned the overlay asks first.
  ASSERT_TRUE(askShown());
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(host().tap("VideoStandIn/askClose/btnCloseYes"));
  host().step();
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(answers, 1);
  host().run(15.0);
  EXPECT_EQ(answers, 1);
  // The next request plays again.
  shell.showVideo();
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(host().text("VideoStandIn/txtCount"), "15");
}

// While the overlay is shown the back key is its close button and never reaches the screen
// beneath: nothing while the button is locked, the question before the reward is earned,
// and the close itself from the tenth second on.
TEST_F(DesktopVideoTest, TheBackKeyIsTheCloseButtonOfTheOverlay) {
  struct Case {
    const char* name;
    double at;  // real seconds into the video when the back key is pressed
    bool asks;
    bool closes;
  };
  const Case cases[] = {
      {"locked", 2.5, false, false},
      {"unlocked, reward not earned", 6.5, true, false},
      {"just short of the reward", 9.5, true, false},
      {"reward earned", 10.5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.showVideo();
    host().run(c.at);
    answers = 0;
    host().back();
    host().step();
    EXPECT_EQ(backsBeneath, 0);
    EXPECT_EQ(askShown(), c.asks);
    EXPECT_EQ(overlayShown(), !c.closes);
    EXPECT_EQ(answers, c.closes ? 1 : 0);
    if (c.asks) {
      // Back again answers the question as keep watching; the video plays on to its end.
      host().back();
      host().step();
      EXPECT_FALSE(askShown());
      EXPECT_TRUE(overlayShown());
    }
    host().run(16.0);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(answers, 1);
  }
  // With the overlay gone the key reaches the screen again.
  host().back();
  EXPECT_EQ(backsBeneath, 1);
}

TEST_F(DesktopVideoTest, ClosingEarlyAsksInTheChosenLanguage) {
  eng::Localization& loc = host().engine().localization();
  ASSERT_TRUE(loc.loadFile("zh", BV_SOURCE_DIR "/assets/locale/zh.json"));
  ASSERT_TRUE(loc.loadFile("ja", BV_SOURCE_DIR "/assets/locale/ja.json"));
  struct Case {
    const char* lang;
    const char* ask;
    const char* yes;
    const char* no;
  };
  const Case cases[] = {
      {"zh", "观看满10秒才能获得奖励。现在关闭将失去奖励，确定要关闭吗？", "关闭", "继续观看"},
      {"ja", "報酬は10秒以上視聴すると受け取れます。今閉じると報酬を失います。閉じますか？",
       "閉じる", "視聴を続ける"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    loc.setLanguage(c.lang);
    shell.showVideo();
    host().run(7.0);
    answers = 0;
    ASSERT_TRUE(host().tap("VideoStandIn/btnClose"));
    ASSERT_TRUE(askShown());
    EXPECT_EQ(host().text("VideoStandIn/askClose/txtAsk"), c.ask);
    EXPECT_EQ(host().text("VideoStandIn/askClose/btnCloseYes/txtLabel"), c.yes);
    EXPECT_EQ(host().text("VideoStandIn/askClose/btnCloseNo/txtLabel"), c.no);
    // Keep watching: the question goes, the count goes on.
    ASSERT_TRUE(host().tap("VideoStandIn/askClose/btnCloseNo"));
    EXPECT_FALSE(askShown());
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(answers, 0);
    // From the tenth second the close button closes at once.
    host().run(3.5);
    ASSERT_TRUE(host().tap("VideoStandIn/btnClose"));
    host().step();
    EXPECT_FALSE(askShown());
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(answers, 1);
  }
}

TEST_F(DesktopVideoTest, AnUnboundShellShowsNothing) {
  DesktopVideoShell unbound;
  unbound.showVideo();
  host().step();
  EXPECT_FALSE(overlayShown());
}

}  // namespace
}  // namespace bv
