// A track played as a stream: the rounds after the first are the whole rendered loop, in any
// block size, at the loudness the render gives it; the first round rises from silence.
#include "synth/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "screens/town/audio_manager.h"
#include "synth/library.h"

namespace synth {
namespace {

// `n` samples of the stream, asked for `block` at a time.
std::vector<float> play(SongStream& s, int64_t n, int block) {
  std::vector<float> out(static_cast<size_t>(n));
  for (int64_t at = 0; at < n; at += block)
    s.render(out.data() + at, static_cast<int>(std::min<int64_t>(block, n - at)));
  return out;
}

// A bell struck on the last step, ringing past the loop's end, and one half way.
Song ringingSong() {
  Song song;
  song.bpm = 120;
  song.stepsPerBeat = 4;
  song.totalSteps = 16;
  Tone bell;
  bell.wave = Wave::Sine;
  bell.env = Envelope{0.002f, 0.05f, 0.8f, 0.5f};
  song.instruments["bell"] = bell;
  song.channels = {{"bell", {Note{8, 1, 330.0f, 0.5f}, Note{15, 1, 440.0f, 1.0f}}}};
  return song;
}

float maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  float d = 0.0f;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

TEST(SongStream, LaterRoundsAreTheRenderedLoopAndTheFirstRisesFromSilence) {
  Library lib;
  // Appended rather than added: GCC 12 sees a false out-of-bounds copy in the sum at -O1.
  std::string folder = BV_SOURCE_DIR;
  folder += "/assets/synth";
  ASSERT_TRUE(lib.load(folder).empty());
  struct Case {
    const char* what;
    Song song;
  };
  std::vector<Case> cases = {{"a bell ringing past the end", ringingSong()}};
  for (const char* clip :
       {bv::AudioManager::kMenuClip, bv::AudioManager::kMonsterClip, bv::AudioManager::kBossClip})
    cases.push_back({clip, *lib.song(clip)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> whole = renderSong(c.song);
    const float gain = songGain(c.song);
    ASSERT_GT(gain, 0.0f);
    SongStream s(c.song, gain);
    const int64_t round = s.roundSamples();
    ASSERT_EQ(round, static_cast<int64_t>(whole.size()));
    const std::vector<float> played = play(s, 3 * round, 1024);
    const std::vector<float> second(played.begin() + round, played.begin() + 2 * round);
    const std::vector<float> third(played.begin() + 2 * round, played.end());
    // Sums of the same voices in another order: equal to a few parts in a million.
    EXPECT_LT(maxDifference(second, whole), 1e-5f);
    EXPECT_LT(maxDifference(third, whole), 1e-5f);
    EXPECT_NEAR(peakOf(second), peakOf(whole), 1e-5f) << "the render's loudness";
  }
  // Nothing rang before the first round, so it starts in silence.
  const Song bell = ringingSong();
  SongStream s(bell, songGain(bell));
  const std::vector<float> played = play(s, 2 * s.roundSamples(), 4096);
  EXPECT_EQ(played.front(), 0.0f);
  const int64_t late = kSampleRate / 4;  // before the first bell; the last one still rings
  EXPECT_EQ(played[static_cast<size_t>(late)], 0.0f) << "the first round starts from silence";
  EXPECT_NE(played[static_cast<size_t>(s.roundSamples() + late)], 0.0f)
      << "the last bell rings into the second round";
}

TEST(SongStream, TheBlockSizeChangesNoSample) {
  const Song song = ringingSong();
  const float gain = songGain(song);
  SongStream one(song, gain);
  const std::vector<float> want = play(one, 2 * one.roundSamples() + 99, 4096);
  for (int block : {1, 7, 1024, 44100}) {
    SCOPED_TRACE(block);
    SongStream s(song, gain);
    EXPECT_TRUE(play(s, 2 * s.roundSamples() + 99, block) == want);
    EXPECT_EQ(s.position(), 2 * s.roundSamples() + 99);
  }
}

TEST(SongStream, AnEmptyOrSilentTrackIsSilence) {
  Song empty;
  EXPECT_EQ(songGain(empty), 0.0f);
  SongStream s(empty, 1.0f);
  std::vector<float> out(64, 1.0f);
  s.render(out.data(), 64);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
  Song notes = ringingSong();
  notes.channels = {{"no such instrument", {Note{0, 1, 440.0f, 1.0f}}}};
  EXPECT_EQ(songGain(notes), 0.0f);
  std::atomic<bool> cancelled{true};
  EXPECT_EQ(songGain(ringingSong(), &cancelled), 0.0f);
}

}  // namespace
}  // namespace synth
