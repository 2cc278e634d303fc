#include "backends/sdl2/mixer_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Writes a 16-bit mono tone of `seconds` as a WAV file.
void writeTone(const fs::path& file, double seconds) {
  // A 3 second tone has 66150 samples of 2 bytes, so the data chunk holds 132300 bytes and the
  // RIFF size is 36 more, 132336. The fields after "fmt " are its length of 16, PCM, one channel,
  // the rate, bytes per second, bytes per frame and bits per sample.
  const uint32_t rate = 22050;
  const uint32_t n = static_cast<uint32_t>(seconds * rate);
  std::ofstream out(file, std::ios::binary);
  // The integers go out in the machine's own byte order, which matches WAV only on a little-endian
  // one.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + n * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(n * 2);
  // The sample passes through int16_t first because converting a negative double straight to an
  // unsigned type is undefined.
  for (uint32_t i = 0; i < n; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.05))));
}

class MixerAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useOffscreenSdl();
    dir_ = fs::path(BV_BINARY_DIR) / ("audio_assets-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "Audio");
    writeTone(dir_ / "Audio" / "bg_Menu.wav", 3.0);
    writeTone(dir_ / "Audio" / "click.wav", 3.0);
    log_.setEcho(false);
    audio_ = std::make_unique<MixerAudio>(dir_.string(), log_);
    audio_->openDeviceNow();
  }
  int linesMentioning(const std::string& s) const {
    int n = 0;
    for (auto& l : log_.lines()) n += l.find(s) != std::string::npos;
    return n;
  }
  fs::path dir_;
  Log log_;
  std::unique_ptr<MixerAudio> audio_;
};

TEST_F(MixerAudioTest, SourcesPauseResumeAndStopOnTheirOwn) {
  ASSERT_TRUE(audio_->deviceOpen()) << "the dummy sound driver should open";
  EXPECT_EQ(audio_->clipFile("Audio/bg_Menu"), (dir_ / "Audio" / "bg_Menu.wav").string());
  audio_->play("AudioManager/audBg", "Audio/bg_Menu", true);
  audio_->play("AudioManager/click", "Audio/click", false);
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_TRUE(audio_->isPlaying("AudioManager/click"));

  audio_->pause("AudioManager/audBg");
  EXPECT_FALSE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_TRUE(audio_->isPlaying("AudioManager/click")) << "pausing one source pauses only it";
  audio_->resume("AudioManager/audBg");
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));

  audio_->stop("AudioManager/click");
  EXPECT_FALSE(audio_->isPlaying("AudioManager/click"));
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  audio_->resume("AudioManager/click");
  EXPECT_FALSE(audio_->isPlaying("AudioManager/click")) << "a stopped source does not resume";

  // Playing again on the same source replaces its clip rather than adding a second sound.
  audio_->play("AudioManager/audBg", "Audio/click", true);
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  // Mix_Playing(-1) counts busy channels, so 1 means the menu clip was let go when click took over
  // its source.
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_FALSE(audio_->isPlaying("never/played"));
}

// The state of the device the mixer opened (the only one open).
SDL_AudioStatus deviceStatus() {
  for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
    if (SDL_AudioStatus s = SDL_GetAudioDeviceStatus(id); s != SDL_AUDIO_STOPPED) return s;
  return SDL_AUDIO_STOPPED;
}

// Another app's sound holds the whole device or quietens it; the sources keep the state the
// game gave them, so nothing of the game's music logic sees the difference.
TEST_F(MixerAudioTest, AudioFocusHoldsOrQuietensEverythingAndLeavesTheSourcesAsTheyWere) {
  ASSERT_TRUE(audio_->deviceOpen());
  audio_->play("AudioManager/audBg", "Audio/bg_Menu", true);
  audio_->play("AudioManager/click", "Audio/click", false);
  audio_->pause("AudioManager/click");
  struct Case {
    AudioFocus focus;
    SDL_AudioStatus device;
    int volume;
  };
  const Case cases[] = {
      {AudioFocus::Lost, SDL_AUDIO_PAUSED, MIX_MAX_VOLUME},
      {AudioFocus::Full, SDL_AUDIO_PLAYING, MIX_MAX_VOLUME},
      {AudioFocus::Ducked, SDL_AUDIO_PLAYING, MixerAudio::kDuckedVolume},
      {AudioFocus::Lost, SDL_AUDIO_PAUSED, MIX_MAX_VOLUME},
      {AudioFocus::Full, SDL_AUDIO_PLAYING, MIX_MAX_VOLUME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.focus));
    audio_->setFocus(c.focus);
    EXPECT_EQ(audio_->focus(), c.focus);
    EXPECT_EQ(deviceStatus(), c.device);
    EXPECT_EQ(Mix_MasterVolume(-1), c.volume);
    EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg")) << "held, not stopped";
    EXPECT_FALSE(audio_->isPlaying("AudioManager/click")) << "the game's own pause stays";
  }
  audio_->resume("AudioManager/click");
  EXPECT_TRUE(audio_->isPlaying("AudioManager/click"));
}

TEST_F(MixerAudioTest, MissingClipIsSilentAndReportedOnce) {
  audio_->play("AudioManager/audBg", "Audio/bg_Boss", true);
  audio_->play("AudioManager/audBg", "Audio/bg_Boss", true);
  audio_->play("AudioManager/hit", "Audio/bg_Boss", false);
  // The same missing clip was asked for three times through two sources, so a single line shows
  // that the report goes by clip, not by source or call.
  EXPECT_EQ(linesMentioning("Audio/bg_Boss"), 1);
  EXPECT_TRUE(log_.errors().empty());
  // A silent looping track still reads as playing until stopped, as the game expects of a
  // track it started; a silent one-shot is over at once.
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_FALSE(audio_->isPlaying("AudioManager/hit"));
  audio_->pause("AudioManager/audBg");
  EXPECT_FALSE(audio_->isPlaying("AudioManager/audBg"));
  audio_->resume("AudioManager/audBg");
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  audio_->stop("AudioManager/audBg");
  EXPECT_FALSE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioTest, WithoutADeviceSourcesKeepTheirStateInSilence) {
  const Uint32 audioBefore = SDL_WasInit(SDL_INIT_AUDIO);
  audio_.reset();  // the fixture's device
  // Read again once the fixture's mixer is gone: the comparison below then holds even if something
  // else in the process keeps the sound subsystem up.
  const Uint32 audioAfterClose = SDL_WasInit(SDL_INIT_AUDIO);
  audio_ = std::make_unique<MixerAudio>(dir_.string(), log_, false);
  EXPECT_FALSE(audio_->deviceOpen());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), audioAfterClose) << "no sound subsystem started";
  EXPECT_NE(audioBefore, 0u);
  audio_->play("AudioManager/audBg", "Audio/bg_Menu", true);
  audio_->play("AudioManager/click", "Audio/click", false);
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg")) << "a looping track plays on in silence";
  EXPECT_FALSE(audio_->isPlaying("AudioManager/click")) << "a one-shot is over at once";
  audio_->pause("AudioManager/audBg");
  EXPECT_FALSE(audio_->isPlaying("AudioManager/audBg"));
  audio_->resume("AudioManager/audBg");
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_TRUE(log_.errors().empty());
}

// A copy of the game's sound data beside a real recording of "block", which must win.
class SynthAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useOffscreenSdl();
    dir_ = fs::path(BV_BINARY_DIR) / ("synth_audio_assets-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(fs::path(test::sourceAssets()) / "synth", dir_ / "synth", fs::copy_options::recursive);
    writeTone(dir_ / "block.wav", 3.0);
    log_.setEcho(false);
    audio_ = std::make_unique<MixerAudio>(dir_.string(), log_);
    audio_->openDeviceNow();
    ASSERT_TRUE(audio_->deviceOpen()) << "the dummy sound driver should open";
  }
  // A quarter of a second of the music stream, in the device's format (16-bit stereo here):
  // the loudest sample.
  int loudestStreamed() {
    std::vector<int16_t> buffer(44100 / 4 * 2, 0);
    audio_->mixMusicInto(reinterpret_cast<Uint8*>(buffer.data()),
                         static_cast<int>(buffer.size() * sizeof(int16_t)));
    int peak = 0;
    for (int16_t v : buffer) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
  }
  void TearDown() override {
    audio_.reset();
    fs::remove_all(dir_);
  }
  // Seconds of the one sound now on a channel (0 with none, -1 with several).
  static double secondsOnChannel() {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    double found = 0;
    int n = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
      if (!Mix_Playing(ch)) continue;
      Mix_Chunk* c = Mix_GetChunk(ch);
      found = c->alen / static_cast<double>(freq * channels * (SDL_AUDIO_BITSIZE(format) / 8));
      ++n;
    }
    return n > 1 ? -1 : found;
  }
  fs::path dir_;
  Log log_;
  std::unique_ptr<MixerAudio> audio_;
};

TEST_F(SynthAudioTest, EffectsWithoutAFileAreSynthesisedAndARealFileWins) {
  EXPECT_TRUE(audio_->synthesises("hit"));
  EXPECT_FALSE(audio_->synthesises("block"));
  EXPECT_EQ(audio_->clipFile("block"), (dir_ / "block.wav").string());
  EXPECT_FALSE(audio_->synthesises("Audio/nothing"));

  struct Case {
    const char* clip;
    double minSeconds, maxSeconds;
  };
  // The 2.9 to 3.1 range fits the 3 second tone written in SetUp, which shows that block plays
  // from its file.
  for (const Case& c :
       {Case{"hit", 0.05, 0.5}, Case{"UpLevel", 0.5, 1.5}, Case{"block", 2.9, 3.1}}) {
    SCOPED_TRACE(c.clip);
    // Looped, so a busy machine cannot let the sound end before its channel is read.
    audio_->play("AudioManager/fx", c.clip, true);
    EXPECT_TRUE(audio_->isPlaying("AudioManager/fx"));
    double s = secondsOnChannel();
    EXPECT_GE(s, c.minSeconds);
    EXPECT_LE(s, c.maxSeconds);
    audio_->stop("AudioManager/fx");
    EXPECT_EQ(Mix_Playing(-1), 0);
  }
  audio_->play("AudioManager/fx", "Audio/nothing", false);
  EXPECT_FALSE(audio_->isPlaying("AudioManager/fx"));
  EXPECT_TRUE(log_.errors().empty());
}

TEST_F(SynthAudioTest, TheDeviceOpensAndATrackIsMeasuredOnlyOnceTheFrameBeforeIsOut) {
  audio_ = std::make_unique<MixerAudio>(dir_.string(), log_);
  audio_->play("AudioManager/audBg", "Audio/bg_Menu", true);
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg")) << "waiting counts as playing";
  EXPECT_FALSE(audio_->deviceOpen()) << "the first frame does not wait for the device";
  audio_->update();  // after the first frame, before it is drawn
  EXPECT_FALSE(audio_->deviceOpen());
  audio_->update();  // the first frame is out
  ASSERT_TRUE(audio_->deviceOpen());
  EXPECT_FALSE(audio_->rendersStarted())
      << "the frame in which the track was asked for comes first";
  audio_->update();
  EXPECT_TRUE(audio_->rendersStarted());
  audio_->waitForRenders();
  EXPECT_EQ(audio_->streamingSource(), "") << "handed over at the next frame";
  audio_->update();
  EXPECT_EQ(audio_->streamingSource(), "AudioManager/audBg");
  EXPECT_GT(loudestStreamed(), 300) << "the track is heard";
  EXPECT_GT(audio_->streamedSamples(), 0);
  EXPECT_TRUE(log_.errors().empty());
}

TEST_F(SynthAudioTest, TracksStreamAndPauseResumeAndStopLikeFiles) {
  // Asked for and paused while it is still being measured: the track counts as playing until
  // paused, and stays paused once it streams, until it is resumed.
  audio_->play("AudioManager/audBg", "Audio/bg_Boss", true);
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  audio_->pause("AudioManager/audBg");
  audio_->waitForRenders();
  audio_->update();
  EXPECT_FALSE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_EQ(audio_->streamingSource(), "AudioManager/audBg");
  EXPECT_EQ(loudestStreamed(), 0) << "a paused track is silent";
  audio_->resume("AudioManager/audBg");
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_GT(loudestStreamed(), 300);

  // The menu track replaces it on the same source, and pauses and resumes like a file.
  audio_->play("AudioManager/audBg", "Audio/bg_Menu", true);
  audio_->waitForRenders();
  audio_->update();
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_EQ(audio_->streamingSource(), "AudioManager/audBg");
  EXPECT_LT(audio_->streamedSamples(), 44100) << "the new track starts from its beginning";
  audio_->pause("AudioManager/audBg");
  EXPECT_FALSE(audio_->isPlaying("AudioManager/audBg"));
  audio_->resume("AudioManager/audBg");
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));

  // Another source asking for a track takes the stream; the first plays on in silence.
  audio_->play("AudioManager/other", "Audio/bg_Boss", true);
  audio_->update();
  EXPECT_EQ(audio_->streamingSource(), "AudioManager/other");
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  audio_->stop("AudioManager/other");

  audio_->stop("AudioManager/audBg");
  EXPECT_FALSE(audio_->isPlaying("AudioManager/audBg"));
  EXPECT_EQ(audio_->streamingSource(), "");
  audio_->update();
  EXPECT_EQ(loudestStreamed(), 0) << "a stopped track does not start again";
  EXPECT_EQ(Mix_Playing(-1), 0) << "music takes no channel";
  EXPECT_TRUE(log_.errors().empty());
}

// A streamed track ducks with the rest: a quarter of its loudness while another app speaks.
TEST_F(SynthAudioTest, AStreamedTrackDucksWithTheFocusAndComesBackAfter) {
  audio_->play("AudioManager/audBg", "Audio/bg_Menu", true);
  audio_->waitForRenders();
  audio_->update();
  ASSERT_EQ(audio_->streamingSource(), "AudioManager/audBg");
  const int full = loudestStreamed();
  ASSERT_GT(full, 300);
  audio_->setFocus(AudioFocus::Ducked);
  const int ducked = loudestStreamed();
  EXPECT_GT(ducked, 0);
  EXPECT_LT(ducked, full / 2);
  audio_->setFocus(AudioFocus::Full);
  EXPECT_GT(loudestStreamed(), ducked * 2);
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
}

TEST_F(SynthAudioTest, MusicIsNeverHeldWholeAndLowMemoryDropsEffectsNotPlaying) {
  audio_->play("AudioManager/audBg", "Audio/bg_Menu", true);
  audio_->play("AudioManager/hit", "hit", true);
  audio_->play("AudioManager/win", "win", false);
  audio_->stop("AudioManager/win");
  audio_->waitForRenders();
  audio_->update();
  ASSERT_EQ(audio_->streamingSource(), "AudioManager/audBg");
  for (int i = 0; i < 40; ++i) loudestStreamed();  // ten seconds of the track
  // A whole track as the mixer would hold it is over 5 MB; only the two effects are held.
  EXPECT_LT(audio_->synthesisedBytes(), 1024u * 1024);
  EXPECT_GT(audio_->synthesisedBytes(), 0u);

  // The stopped "win" goes; the paused hit and the streaming track stay as they are.
  audio_->pause("AudioManager/hit");
  EXPECT_GT(audio_->dropUnusedSynthesised(), 0u);
  EXPECT_EQ(audio_->dropUnusedSynthesised(), 0u) << "nothing more to free";
  EXPECT_TRUE(audio_->isPlaying("AudioManager/audBg"));
  audio_->resume("AudioManager/hit");
  EXPECT_TRUE(audio_->isPlaying("AudioManager/hit"));
  audio_->play("AudioManager/win", "win", true);
  EXPECT_TRUE(audio_->isPlaying("AudioManager/win")) << "an effect renders again at once";
  EXPECT_TRUE(log_.errors().empty());
}

}  // namespace
}  // namespace eng
