// Android's audio focus changes as the game takes them: each change the listener hears means
// full sound, quieter sound or none, and reaches the sound device on the game's own thread.
#include "platform/android_audio_focus.h"

#include <gtest/gtest.h>

#include "backends/headless/headless.h"

namespace bv {
namespace {

TEST(AndroidAudioFocus, EachChangeMeansFullDuckedOrHeldSound) {
  struct Case {
    int change;
    std::optional<eng::AudioFocus> focus;
  };
  const Case cases[] = {
      {kFocusGain, eng::AudioFocus::Full},
      {kFocusGainTransient, eng::AudioFocus::Full},
      {kFocusGainTransientMayDuck, eng::AudioFocus::Full},
      {kFocusGainTransientExclusive, eng::AudioFocus::Full},
      {kFocusLoss, eng::AudioFocus::Lost},
      {kFocusLossTransient, eng::AudioFocus::Lost},
      {kFocusLossTransientCanDuck, eng::AudioFocus::Ducked},
      {0, std::nullopt},  // AUDIOFOCUS_NONE: nothing to do
      {7, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    EXPECT_EQ(audioFocusOf(c.change), c.focus);
  }
}

TEST(AndroidAudioFocus, AChangeReachesTheSoundOnTheGamesThreadAtTheNextFrame) {
  eng::HeadlessHost host;
  postAudioFocus(host.engine(), kFocusLossTransient);
  EXPECT_EQ(host.audio.focus, eng::AudioFocus::Full) << "not on the listener's thread";
  host.step();
  EXPECT_EQ(host.audio.focus, eng::AudioFocus::Lost);
  postAudioFocus(host.engine(), 42);
  host.step();
  EXPECT_EQ(host.audio.focus, eng::AudioFocus::Lost) << "an unknown change changes nothing";
  postAudioFocus(host.engine(), kFocusLossTransientCanDuck);
  postAudioFocus(host.engine(), kFocusGain);
  host.step();
  EXPECT_EQ(host.audio.focus, eng::AudioFocus::Full) << "the last change wins";
}

}  // namespace
}  // namespace bv
