#pragma once
// A music track played as it is heard: its notes are synthesised a block at a time as the loop
// goes round, so nothing of the track is held but the voices sounding now. From the second
// round on, the notes that ring past the loop's end carry on into the next round, so it sounds
// as the whole rendered loop does (renderSong), with its seam folded; the first round starts
// from silence, as a track does when it begins.
#include <atomic>
#include <cstdint>
#include <vector>

#include "synth/sound.h"

namespace synth {

class SongStream {
 public:
  // Plays `song` (which must outlive the stream) from its start, every sample times `gain`.
  SongStream(const Song& song, float gain);
  // Writes the next `n` samples: mono, at kSampleRate.
  void render(float* out, int n);
  // Samples played since the start.
  int64_t position() const { return pos_; }
  // Samples in one round of the loop.
  int64_t roundSamples() const { return round_; }

 private:
  struct Start {
    int64_t at;  // sample of the round at which the strike begins
    const Tone* tone;
    Strike strike;
  };
  float gain_;
  std::vector<Start> starts_;  // one round's strikes, in the order they begin
  int64_t round_ = 0;
  int64_t pos_ = 0;
  int64_t roundBegin_ = 0;  // where the round being played began
  size_t next_ = 0;         // the next strike of this round to begin
  std::vector<Voice> sounding_;
};

// The gain renderSong gives the track: its level measured over one round of the loop with the
// notes of the round before ringing into it. Synthesises two rounds a block at a time, keeping
// nothing; 0 for a silent or empty track or when `cancel` is set.
float songGain(const Song& song, const std::atomic<bool>* cancel = nullptr);

}  // namespace synth
