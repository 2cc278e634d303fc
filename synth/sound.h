#pragma once
// Effects and music as data, and their rendering to mono float PCM at kSampleRate.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "synth/voice.h"

namespace synth {

// One layer of an effect: a tone struck once, `delay` seconds into the effect.
struct Layer {
  Tone tone;
  float delay = 0.0f;
  float freq = 440.0f;
  float hold = 0.05f;  // seconds the gate stays open
};

// A short sound effect, several layers mixed. `loudness` is the level it is normalised to,
// in dB of full scale, measured over its loudest 50 ms.
struct Effect {
  std::vector<Layer> layers;
  float loudness = -14.0f;
};

// A note of one music channel, in steps of the song's grid.
struct Note {
  int step = 0;
  int length = 1;
  float freq = 440.0f;
  float velocity = 1.0f;
};

struct Channel {
  std::string instrument;
  std::vector<Note> notes;  // over the whole song, in step order
};

// A looping track: instruments, notes on a grid and a tempo. Notes that ring past the end
// are folded into the beginning, so the loop joins itself without a seam. `loudness` is the
// level of the whole loop, in dB of full scale.
struct Song {
  float bpm = 120.0f;
  int stepsPerBeat = 4;
  int totalSteps = 0;
  std::map<std::string, Tone> instruments;
  std::vector<Channel> channels;
  float loudness = -22.0f;
  float peakLimit = 0.7f;
};

// A level in dB of full scale as a linear gain.
float dbToGain(float db);

// Sample position of a grid step (exact for any step, so a loop's length never drifts).
double stepStart(const Song& song, int step);
int64_t songSamples(const Song& song);

// Renders and normalises. `cancel`, when set during a render, makes it return early (empty).
std::vector<float> renderEffect(const Effect& effect);
std::vector<float> renderSong(const Song& song, const std::atomic<bool>* cancel = nullptr);

// Levels used for normalising and by tests and tools: the highest absolute sample, the RMS
// of the whole buffer, and the RMS of the loudest window of `windowSamples`.
float peakOf(const std::vector<float>& pcm);
float rmsOf(const std::vector<float>& pcm);
float loudestRms(const std::vector<float>& pcm, int windowSamples);

}  // namespace synth
