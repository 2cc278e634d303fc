/*
 * Adds strikes into one mono buffer, then scales it once so that its measured level meets the
 * data's loudness without the peak passing a limit. An effect's buffer is long enough for its last
 * layer to die away, while a song's is exactly its grid, with ringing notes wrapped to the start.
 * Strikes are numbered in the order they are added and the number seeds their noise, so the same
 * data gives the same samples.
 */
#include "synth/sound.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr int kLoudnessWindow = kSampleRate / 20;  // 50 ms
constexpr float kEffectPeakLimit = 0.9f;

// Scales the sound to `rms` (measured as `measured`), unless that would push its peak past
// `peakLimit`, in which case the peak sets the scale.
void normalise(std::vector<float>& pcm, float measured, float rms, float peakLimit) {
  float peak = peakOf(pcm);
  if (peak <= 0.0f || measured <= 0.0f) return;
  // With rms 0.2, a measured 0.1 and a peak of 0.6 under a limit of 0.9, loudness asks for 2 but
  // the peak allows 1.5, so 1.5 is used.
  float scale = std::min(rms / measured, peakLimit / peak);
  for (float& v : pcm) v *= scale;
}

}  // namespace

float dbToGain(float db) {
  return std::pow(10.0f, db / 20.0f);
}

double stepStart(const Song& song, int step) {
  // At 120 bpm and 4 steps a beat, step 1 falls at 5512.5 and step 2 at 11025; callers round each
  // position by itself, so the halves do not add up.
  return static_cast<double>(step) * 60.0 * kSampleRate / (song.bpm * song.stepsPerBeat);
}

int64_t songSamples(const Song& song) {
  return static_cast<int64_t>(std::llround(stepStart(song, song.totalSteps)));
}

std::vector<float> renderEffect(const Effect& effect) {
  int64_t n = 0;
  for (const Layer& l : effect.layers) {
    Strike s{l.delay * kSampleRate, l.hold, l.freq, 1.0f, 0};
    n = std::max(n, static_cast<int64_t>(std::llround(s.start)) + strikeSamples(l.tone, s));
  }
  std::vector<float> out(static_cast<size_t>(n), 0.0f);
  uint32_t seed = 0;
  for (const Layer& l : effect.layers) {
    Strike s{l.delay * kSampleRate, l.hold, l.freq, 1.0f, seed++};
    addStrike(l.tone, s, out, false);
  }
  normalise(out, loudestRms(out, kLoudnessWindow), dbToGain(effect.loudness), kEffectPeakLimit);
  return out;
}

std::vector<float> renderSong(const Song& song, const std::atomic<bool>* cancel) {
  std::vector<float> out(static_cast<size_t>(std::max<int64_t>(songSamples(song), 0)), 0.0f);
  if (out.empty()) return out;
  const double stepSeconds = 60.0 / (song.bpm * song.stepsPerBeat);
  uint32_t seed = 0;
  for (const Channel& ch : song.channels) {
    auto it = song.instruments.find(ch.instrument);
    // A skipped channel uses up no seeds; SongStream skips alike, so a note gets the same noise in
    // both.
    if (it == song.instruments.end()) continue;
    for (const Note& note : ch.notes) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return {};
      Strike s{stepStart(song, note.step), static_cast<float>(note.length * stepSeconds), note.freq,
               note.velocity, seed++};
      addStrike(it->second, s, out, true);
    }
  }
  normalise(out, rmsOf(out), dbToGain(song.loudness), song.peakLimit);
  return out;
}

float peakOf(const std::vector<float>& pcm) {
  float peak = 0.0f;
  for (float v : pcm) peak = std::max(peak, std::fabs(v));
  return peak;
}

float rmsOf(const std::vector<float>& pcm) {
  if (pcm.empty()) return 0.0f;
  double sum = 0.0;
  for (float v : pcm) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / pcm.size()));
}

float loudestRms(const std::vector<float>& pcm, int windowSamples) {
  if (pcm.empty()) return 0.0f;
  size_t w = std::min(static_cast<size_t>(std::max(windowSamples, 1)), pcm.size());
  double sum = 0.0, best = 0.0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    sum += static_cast<double>(pcm[i]) * pcm[i];
    // Once the window is full, the sample leaving it is taken off, so the scan stays a single
    // pass.
    if (i >= w) sum -= static_cast<double>(pcm[i - w]) * pcm[i - w];
    if (i + 1 >= w) best = std::max(best, sum);
  }
  return static_cast<float>(std::sqrt(std::max(best, 0.0) / w));
}

}  // namespace synth
