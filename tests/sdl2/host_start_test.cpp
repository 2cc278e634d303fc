#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backends/sdl2/font.h"
#include "backends/sdl2/sdl_host.h"
#include "tests/sdl2/sdl_test_env.h"

namespace {

using eng::SdlHost;

// How the host starts: the font found and opened on another core, and the loop's end.
class HostStartTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::test::useOffscreenSdl(); }
  SdlHost::Options options() const {
    SdlHost::Options o;
    o.assetsDir = eng::test::sourceAssets();
    o.offscreen = true;
    o.frames = 1;
    o.screenshotPath = shot;
    return o;
  }
  const std::string shot =
      std::string(BV_BINARY_DIR) + "/host_start-" + std::to_string(::getpid()) + ".png";
  void TearDown() override { std::filesystem::remove(shot); }
};

// A font that cannot be opened says why, and texts that fit themselves are then measured by
// the engine's estimate; the font found on its own measures with its glyphs.
TEST_F(HostStartTest, TextsMeasureWithTheFontOnceItIsOpenedAndByEstimateWithout) {
  const std::string text = "勇者の剣 Lv.1";
  {
    SdlHost::Options o = options();
    o.fontFile = "/nonexistent/font.ttc";
    SdlHost host(o);
    host.engine().log().setEcho(false);
    EXPECT_EQ(host.engine().measureText(text, 28), eng::Engine::estimateTextWidth(text, 28));
    EXPECT_FALSE(host.fonts().ok());
    EXPECT_NE(host.fonts().error().find("/nonexistent/font.ttc"), std::string::npos)
        << host.fonts().error();
  }
  SdlHost host(options());
  host.engine().log().setEcho(false);
  const float measured = host.engine().measureText(text, 28);
  ASSERT_TRUE(host.fonts().ok()) << host.fonts().error();
  EXPECT_EQ(measured, static_cast<float>(host.fonts().width(host.fonts().at(28), text)));
}

// However its loop ends, the host leaves the screen as the game goes: the listeners that flush
// the save on going to the background hear it once, after the last frame.
TEST_F(HostStartTest, TheEndOfTheLoopIsALeavingOfTheScreen) {
  SdlHost host(options());
  host.engine().log().setEcho(false);
  int left = 0;
  uint64_t framesBefore = 0;
  host.engine().addAppListener([&](eng::AppEvent e) {
    if (e == eng::AppEvent::EnterBackground) {
      ++left;
      framesBefore = host.engine().frameCount();
    }
  });
  ASSERT_EQ(host.run(), 0);
  EXPECT_EQ(left, 1);
  EXPECT_GE(framesBefore, 1u);
}

}  // namespace
