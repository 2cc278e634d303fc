/*
 * Plays a song's loop in blocks of any size without holding the rendered loop. The constructor
 * flattens the channels into one list of strikes sorted by start, and render walks that list once
 * a round, turning each strike into a Voice at its exact sample. Voices are kept across the
 * round's end, which is how tails reach the next round. songGain runs its own stream at unit gain
 * to measure the level that a playing stream is then given.
 */
#include "synth/stream.h"

#include <algorithm>
#include <cmath>

namespace synth {

SongStream::SongStream(const Song& song, float gain) : gain_(gain), round_(songSamples(song)) {
  const double stepSeconds = 60.0 / (song.bpm * song.stepsPerBeat);
  // The strikes in the order renderSong adds them, which also gives each its noise seed.
  uint32_t seed = 0;
  for (const Channel& ch : song.channels) {
    auto it = song.instruments.find(ch.instrument);
    if (it == song.instruments.end()) continue;
    for (const Note& note : ch.notes) {
      Strike s{0.0, static_cast<float>(note.length * stepSeconds), note.freq, note.velocity,
               seed++};
      const int64_t at = static_cast<int64_t>(std::llround(stepStart(song, note.step)));
      // The upper bound protects render: a strike beyond round_ would become its `until` and carry
      // pos_ past the exact equality that starts the next round.
      if (at >= 0 && at < round_) starts_.push_back({at, &it->second, s});
    }
  }
  std::stable_sort(starts_.begin(), starts_.end(),
                   [](const Start& a, const Start& b) { return a.at < b.at; });
}

void SongStream::render(float* out, int n) {
  std::fill(out, out + std::max(n, 0), 0.0f);
  if (round_ <= 0) return;
  int done = 0;
  while (done < n) {
    if (pos_ - roundBegin_ == round_) {
      roundBegin_ += round_;
      next_ = 0;
    }
    const int64_t at = pos_ - roundBegin_;
    while (next_ < starts_.size() && starts_[next_].at <= at) {
      sounding_.emplace_back(*starts_[next_].tone, starts_[next_].strike);
      ++next_;
    }
    // Up to the next strike, or the round's end.
    const int64_t until = next_ < starts_.size() ? starts_[next_].at : round_;
    // Never zero: every strike due by `at` has already begun, so `until` lies ahead and the loop
    // moves on.
    const int span = static_cast<int>(std::min<int64_t>(n - done, until - at));
    float* to = out + done;
    for (Voice& v : sounding_)
      for (int k = 0; k < span && !v.finished(); ++k) to[k] += v.next();
    sounding_.erase(std::remove_if(sounding_.begin(), sounding_.end(),
                                   [](const Voice& v) { return v.finished(); }),
                    sounding_.end());
    done += span;
    pos_ += span;
  }
  for (int k = 0; k < n; ++k) out[k] *= gain_;
}

float songGain(const Song& song, const std::atomic<bool>* cancel) {
  SongStream stream(song, 1.0f);
  const int64_t round = stream.roundSamples();
  if (round <= 0) return 0.0f;
  constexpr int kBlock = 4096;
  std::vector<float> block(kBlock);
  double sum = 0.0;
  float peak = 0.0f;
  // With a round of 10000 samples, the third block starts at 8192 and counts from its sample 1808;
  // the last one starts at 16384 and is cut to 3616.
  for (int64_t pos = 0; pos < 2 * round; pos += kBlock) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return 0.0f;
    const int n = static_cast<int>(std::min<int64_t>(kBlock, 2 * round - pos));
    stream.render(block.data(), n);
    for (int k = 0; k < n; ++k) {
      if (pos + k < round) continue;  // the first round has no notes ringing into it
      sum += static_cast<double>(block[k]) * block[k];
      peak = std::max(peak, std::fabs(block[k]));
    }
  }
  const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(round)));
  if (peak <= 0.0f || rms <= 0.0f) return 0.0f;
  return std::min(dbToGain(song.loudness) / rms, song.peakLimit / peak);
}

}  // namespace synth
