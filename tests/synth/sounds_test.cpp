// The game's own sound data: every effect the sound player's layout names and every music
// track resolves to a real, repeatable sound of the right length and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "screens/town/audio_manager.h"
#include "synth/library.h"

namespace synth {
namespace {

const std::string kAssets = std::string(BV_SOURCE_DIR) + "/assets";

// FNV-1a over the samples' bits: two renders hash the same only if every sample matches.
uint64_t hashOf(const std::vector<float>& pcm) {
  uint64_t h = 1469598103934665603ull;
  for (float v : pcm) {
    // Hashing the bit pattern rather than the value tells 0.0 from -0.0. The shifts below take the
    // low byte first, so the hash does not depend on the machine's byte order.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Counts one float per sample, so the result holds for single-channel sound only.
float seconds(const std::vector<float>& pcm) {
  return static_cast<float>(pcm.size()) / kSampleRate;
}

// The effect sources of the sound player's layout, by clip.
std::vector<std::string> layoutEffectClips() {
  // If the file cannot be opened, the parse throws, and the calling test fails instead of checking
  // an empty list.
  std::ifstream in(kAssets + "/layout/objects/AudioManager.json");
  nlohmann::json j = nlohmann::json::parse(in);
  std::vector<std::string> clips;
  for (const auto& child : j["children"]) {
    // Skipped so that the list holds effects alone: each clip returned here must pass isEffect in
    // the layout test.
    if (child["name"] == "audBg") continue;
    for (const auto& c : child["components"])
      if (c["type"] == "AudioSource") clips.push_back(c["clip"].get<std::string>());
  }
  return clips;
}

// Taken from the player's own constants, so a track renamed there is looked up under its new name
// here.
const std::vector<std::string> kTracks = {
    bv::AudioManager::kMenuClip, bv::AudioManager::kMonsterClip, bv::AudioManager::kBossClip};

// Loads the sound data once for the whole suite. The tests share one library and one set of
// rendered sounds, so they must only read them; the load's problems are kept for the first test to
// report.
class GameSounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lib_ = new Library();
    problems_ = lib_->load(kAssets + "/synth");
  }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  // Renders a clip on first use and keeps it for the life of the process, which spares rendering
  // the long tracks again in each test. Adding to a std::map does not move its entries, so a
  // returned reference stays good while other clips are rendered.
  static const std::vector<float>& rendered(const std::string& clip) {
    static std::map<std::string, std::vector<float>> cache;
    auto it = cache.find(clip);
    if (it == cache.end()) it = cache.emplace(clip, lib_->render(clip)).first;
    return it->second;
  }
  static Library* lib_;
  static std::vector<std::string> problems_;
};
Library* GameSounds::lib_ = nullptr;
std::vector<std::string> GameSounds::problems_;

TEST_F(GameSounds, DataLoadsWithoutProblems) {
  // Adds one failure per problem, so a single run shows them all.
  for (const auto& p : problems_) ADD_FAILURE() << p;
  EXPECT_EQ(lib_->effectNames().size(), 18u);
  EXPECT_EQ(lib_->musicClips().size(), 3u);
}

TEST_F(GameSounds, EveryEffectOfTheLayoutSoundsShortAndClear) {
  std::vector<std::string> clips = layoutEffectClips();
  ASSERT_EQ(clips.size(), 18u);
  for (const std::string& clip : clips) {
    SCOPED_TRACE(clip);
    ASSERT_TRUE(lib_->isEffect(clip));
    const auto& pcm = rendered(clip);
    EXPECT_GT(peakOf(pcm), 0.1f);
    EXPECT_GE(seconds(pcm), 0.015f);
    EXPECT_LE(seconds(pcm), 1.5f);
  }
}

TEST_F(GameSounds, EveryTrackIsALoopOfAtLeastThirtySecondsThatJoinsItsStart) {
  for (const std::string& clip : kTracks) {
    SCOPED_TRACE(clip);
    ASSERT_TRUE(lib_->isMusic(clip));
    const auto& pcm = rendered(clip);
    EXPECT_GT(peakOf(pcm), 0.1f);
    EXPECT_GE(seconds(pcm), 30.0f);
    EXPECT_LE(seconds(pcm), 90.0f);
    // The length check above does not stop the test, and front() and back() must not be called on
    // an empty vector.
    ASSERT_FALSE(pcm.empty());
    // Played round, the last sample is followed by the first: a jump there is a click.
    EXPECT_NEAR(pcm.front(), pcm.back(), 0.02f);
  }
}

TEST_F(GameSounds, RendersAreRepeatableAndEveryEffectIsItsOwnSound) {
  std::map<uint64_t, std::string> seen;
  std::vector<std::string> clips = lib_->effectNames();
  clips.insert(clips.end(), kTracks.begin(), kTracks.end());
  for (const std::string& clip : clips) {
    SCOPED_TRACE(clip);
    uint64_t first = hashOf(rendered(clip));
    // Calls render directly: rendered() would hand back the cached samples, and the comparison
    // would prove nothing.
    uint64_t second = hashOf(lib_->render(clip));
    EXPECT_EQ(first, second);
    // On a duplicate hash emplace changes nothing and returns the earlier entry, which lets the
    // message name the clip that sounds the same.
    auto [it, fresh] = seen.emplace(first, clip);
    EXPECT_TRUE(fresh) << "sounds the same as " << it->second;
  }
}

// Pitch from the rate of zero crossings over [from, to) of the sound, as fractions.
float pitchOver(const std::vector<float>& pcm, float from, float to) {
  // Needs from below to, both within 0 to 1, or the division below has no samples to work with.
  size_t a = static_cast<size_t>(from * pcm.size()), b = static_cast<size_t>(to * pcm.size());
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) crossings += (pcm[i - 1] < 0.0f) != (pcm[i] < 0.0f);
  // A plain tone crosses zero twice a cycle, hence the half. In a tenth of a second 440 Hz gives
  // about 88 crossings, and 88 * 0.5 / 0.1 is 440 again.
  return crossings * 0.5f * kSampleRate / static_cast<float>(b - a);
}

TEST_F(GameSounds, EffectsHaveTheirCharacter) {
  // A window of 50 ms. Taking the loudest one keeps a long quiet tail from pulling down an
  // effect's level.
  const float window = kSampleRate / 20;
  auto level = [&](const std::string& c) { return loudestRms(rendered(c), window); };
  // 1.25 times the amplitude is about 1.9 dB.
  EXPECT_GT(level("crit"), 1.25f * level("hit")) << "a critical hit lands harder";
  EXPECT_GT(seconds(rendered("crit")), seconds(rendered("hit")));

  struct Slope {
    const char* name;
    bool rises;
  };
  for (const Slope& s : {Slope{"UpLevel", true}, Slope{"fail", false}}) {
    SCOPED_TRACE(s.name);
    const auto& pcm = rendered(s.name);
    // Compares the opening 15% with a stretch past the middle, and leaves out the last 30%, since
    // silence there has no crossings and would read as a low pitch. A rise from 400 must pass 600;
    // a fall from 230 must end below 200.
    float start = pitchOver(pcm, 0.0f, 0.15f), end = pitchOver(pcm, 0.55f, 0.7f);
    if (s.rises)
      EXPECT_GT(end, 1.5f * start);
    else
      EXPECT_LT(end, start / 1.15f);
  }

  EXPECT_LT(seconds(rendered("click")), 0.06f) << "a click is short";
  for (const std::string& other : lib_->effectNames()) {
    // The comparisons below are strict, so click would fail against itself.
    if (other == "click") continue;
    SCOPED_TRACE(other);
    EXPECT_LT(level("click"), level(other)) << "a click is the softest effect";
    EXPECT_LT(seconds(rendered("click")), seconds(rendered(other)));
  }
}

// Works in decibels, so differences are ratios: 6 dB is about twice the amplitude. The click is
// left out because the test above requires it to be softer than the rest. A silent effect gives
// minus infinity and fails the spread check.
TEST_F(GameSounds, EffectsAreEvenAndMusicSitsBelowThem) {
  const int window = kSampleRate / 20;
  std::vector<float> levels;
  for (const std::string& e : lib_->effectNames())
    if (e != "click") levels.push_back(20.0f * std::log10(loudestRms(rendered(e), window)));
  auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
  EXPECT_LT(*hi - *lo, 6.0f) << "no effect much louder than another";
  for (const std::string& t : kTracks) {
    SCOPED_TRACE(t);
    // The average over the whole track is set against the loudest 50 ms of the quietest effect. If
    // that effect is at -18 dB, the track must stay below -21 dB.
    float music = 20.0f * std::log10(rmsOf(rendered(t)));
    EXPECT_LT(music, *lo - 3.0f);
  }
}

// Notes struck per second, over every channel.
float notesPerSecond(const Song& song) {
  size_t notes = 0;
  for (const Channel& c : song.channels) notes += c.notes.size();
  // Notes divided by the loop's length in seconds: 64 notes over 16 seconds give 4. A chord spread
  // over three channels counts as three notes.
  return static_cast<float>(notes) * kSampleRate / static_cast<float>(songSamples(song));
}

// The pitch class (0 = C) struck most often: the track's home key, near enough.
int commonestPitchClass(const Song& song) {
  std::array<int, 12> count{};
  for (const Channel& c : song.channels)
    for (const Note& n : c.notes) {
      // Turns a frequency into the nearest MIDI number: 440 Hz gives 69, and 69 % 12 is 9, which
      // is A. Rounding absorbs small float errors. Frequencies must be above about 8 Hz, or the
      // number turns negative and cannot index the array.
      int midi = static_cast<int>(std::lround(69.0f + 12.0f * std::log2(n.freq / 440.0f)));
      ++count[static_cast<size_t>(midi % 12)];
    }
  // On a tie the class nearest to C from above wins, as max_element returns the first maximum.
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

TEST_F(GameSounds, TracksHaveTheirCharacter) {
  const Song* menu = lib_->song(bv::AudioManager::kMenuClip);
  const Song* monster = lib_->song(bv::AudioManager::kMonsterClip);
  const Song* boss = lib_->song(bv::AudioManager::kBossClip);
  // The comparisons below dereference all three pointers, so a missing track has to end the test
  // here.
  ASSERT_TRUE(menu && monster && boss);
  // The town is calm: slower and sparser than either fight.
  EXPECT_LT(menu->bpm, monster->bpm);
  EXPECT_LT(menu->bpm, boss->bpm);
  EXPECT_LT(2.0f * notesPerSecond(*menu), notesPerSecond(*monster));
  EXPECT_LT(2.0f * notesPerSecond(*menu), notesPerSecond(*boss));
  // A boss is not the ordinary fight again: it sits in another key.
  EXPECT_NE(commonestPitchClass(*boss), commonestPitchClass(*monster));
}

TEST(Notes, NamesGiveEqualTemperedPitches) {
  struct Case {
    const char* name;
    float hz;
  };
  // The tolerance is relative, 0.01% of the pitch, while neighbouring semitones lie about 6%
  // apart, so a name read one semitone off cannot pass.
  for (const Case& c : {Case{"A4", 440.0f}, Case{"C4", 261.626f}, Case{"C#5", 554.365f},
                        Case{"Bb2", 116.541f}, Case{"E1", 41.2034f}, Case{"G#6", 1661.22f}}) {
    SCOPED_TRACE(c.name);
    float hz = 0;
    ASSERT_TRUE(noteFrequency(c.name, hz));
    EXPECT_NEAR(hz, c.hz, c.hz * 1e-4f);
  }
  // Covers an unknown letter, an octave out of range, a missing octave, lower case, a double
  // sharp, trailing text and an empty name.
  for (const char* bad : {"H4", "C9", "C#", "A", "a4", "C##4", "Cb", "A4x", ""}) {
    SCOPED_TRACE(bad);
    float hz = 0;
    EXPECT_FALSE(noteFrequency(bad, hz));
  }
}

TEST(Loops, RingingNotesAtTheEndSoundAtTheStart) {
  // Sixteen steps at four a beat are four beats, which at 120 bpm makes a loop of 2 seconds with
  // 0.125 seconds a step.
  Song song;
  song.bpm = 120;
  song.stepsPerBeat = 4;
  song.totalSteps = 16;
  Tone bell;
  bell.wave = Wave::Sine;
  bell.env = Envelope{0.002f, 0.05f, 0.8f, 0.5f};
  song.instruments["bell"] = bell;

  // Struck on the last step, at 1.875 seconds, the note is still ringing when the loop ends.
  song.channels = {{"bell", {Note{15, 1, 440.0f, 1.0f}}}};
  std::vector<float> wrapped = renderSong(song);
  // The ringing is folded back into the loop and must not make it longer.
  ASSERT_EQ(wrapped.size(), static_cast<size_t>(songSamples(song)));
  std::vector<float> head(wrapped.begin(), wrapped.begin() + kSampleRate / 10);
  EXPECT_GT(peakOf(head), 0.05f) << "the release of the last note lands at the start";

  song.channels = {{"bell", {Note{0, 1, 440.0f, 1.0f}}}};
  std::vector<float> first = renderSong(song);
  EXPECT_EQ(first.front(), 0.0f) << "a note at the start rises from silence";
  std::vector<float> tail(first.end() - kSampleRate / 10, first.end());
  // Nothing of a note struck on step 0 may be left in the last tenth of a second, so the match
  // with zero is exact.
  EXPECT_EQ(peakOf(tail), 0.0f);
}

TEST(Loops, GridStepsLandOnExactSamples) {
  Song song;
  song.bpm = 140;
  song.stepsPerBeat = 4;
  song.totalSteps = 320;
  // 560 is 140 beats times 4 steps, the steps in a minute. The length is rounded once for the
  // whole loop, so rounding does not add up over 320 steps.
  EXPECT_EQ(songSamples(song), std::llround(320 * 60.0 * kSampleRate / 560.0));
  EXPECT_DOUBLE_EQ(stepStart(song, 4), kSampleRate * 60.0 / 140.0);
}

TEST(Library, BadDataIsRefusedWithTheRecordAndFieldNamed) {
  using nlohmann::json;
  struct Case {
    const char* what;
    bool song;
    const char* text;
    const char* message;
  };
  const char* okSong =
      R"({"clip": "Audio/x", "bpm": 100, "steps": 4, "instruments": {"lead": {}},
          "patterns": {"A": {"lead": "C4 - . E4"}}, "order": ["A"]})";
  // The song flag chooses between addSong and addEffects. Steps and entries in the messages count
  // from 1. In a channel name the part before "#" names the instrument, so "lead#2" looks for
  // "lead".
  const Case cases[] = {
      {"unknown wave", false, R"({"effects": {"zap": {"layers": [{"wave": "sqare"}]}}})",
       "effect \"zap\", layer 1"},
      {"unknown field", false, R"({"effects": {"zap": {"layers": [{"frq": 100}]}}})",
       "unknown field \"frq\""},
      {"negative time", false, R"({"effects": {"zap": {"layers": [{"hold": -1}]}}})",
       "\"hold\" must not be negative"},
      {"no layers", false, R"({"effects": {"zap": {}}})", "effect \"zap\": has no \"layers\""},
      {"row of the wrong length", true,
       R"({"clip": "Audio/x", "steps": 4, "instruments": {"lead": {}},
           "patterns": {"A": {"lead": "C4 - ."}}, "order": ["A"]})",
       "pattern \"A\", channel \"lead\": has 3 steps, the track's patterns have 4"},
      {"not a note", true,
       R"({"clip": "Audio/x", "steps": 2, "instruments": {"lead": {}},
           "patterns": {"A": {"lead": "C4 Q4"}}, "order": ["A"]})",
       "step 2: \"Q4\" is not a note"},
      {"hold after a rest", true,
       R"({"clip": "Audio/x", "steps": 2, "instruments": {"lead": {}},
           "patterns": {"A": {"lead": ". -"}}, "order": ["A"]})",
       "step 2 holds no note"},
      {"unknown instrument", true,
       R"({"clip": "Audio/x", "steps": 1, "instruments": {},
           "patterns": {"A": {"lead#2": "C4"}}, "order": ["A"]})",
       "channel \"lead#2\": no instrument \"lead\""},
      {"order names no pattern", true,
       R"({"clip": "Audio/x", "steps": 1, "instruments": {"lead": {}},
           "patterns": {"A": {"lead": "C4"}}, "order": ["A", "B"]})",
       "\"order\" entry 2 names no pattern"},
      {"hit without a pitch", true,
       R"({"clip": "Audio/x", "steps": 1, "instruments": {"kick": {}},
           "patterns": {"A": {"kick": "X"}}, "order": ["A"]})",
       "\"X\" needs the instrument's \"freq\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh library per case, so that empty() below speaks for this table alone.
    Library lib;
    std::string err = c.song ? lib.addSong(json::parse(c.text), "t.json")
                             : lib.addEffects(json::parse(c.text), "t.json");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // rfind from position 0 matches only at the start, so the message must open with the file's
    // name.
    EXPECT_EQ(err.rfind("t.json", 0), 0u) << err;
    EXPECT_TRUE(lib.empty()) << "a table with an error adds nothing";
  }
  Library lib;
  // An empty string means the song was accepted.
  EXPECT_EQ(lib.addSong(json::parse(okSong), "ok.json"), "");
  ASSERT_TRUE(lib.isMusic("Audio/x"));
  const Song* s = lib.song("Audio/x");
  ASSERT_EQ(s->channels.size(), 1u);
  ASSERT_EQ(s->channels[0].notes.size(), 2u);
  EXPECT_EQ(s->channels[0].notes[0].length, 2) << "\"-\" holds the note a step longer";
  // Parsed steps count from 0, so E4, the fourth entry of "C4 - . E4", is on step 3. The rest
  // before it makes no note, which leaves two in all.
  EXPECT_EQ(s->channels[0].notes[1].step, 3);
}

TEST(Library, MissingFolderIsReportedAndLeavesNoSounds) {
  Library lib;
  // load returns its problems instead of throwing, so the caller can go on with an empty library.
  auto problems = lib.load(std::string(BV_BINARY_DIR) + "/no-such-folder");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("index.json"), std::string::npos);
  EXPECT_TRUE(lib.empty());
  // A name the library does not hold renders to no samples.
  EXPECT_TRUE(lib.render("hit").empty());
}

}  // namespace
}  // namespace synth
