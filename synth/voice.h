#pragma once
// The sound generator shared by effects and music: one oscillator (or pitched noise) with an
// envelope, a pitch path and a filter, written into a mono float buffer.
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// The wave named in the data ("sine", "square", "saw", "triangle", "noise"); false if unknown.
bool waveFromName(const std::string& name, Wave& out);

// Attack, decay to the sustain level, hold while the gate is open, then release (seconds).
struct Envelope {
  float attack = 0.004f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.08f;
};

// The sound of one voice: what an effect layer or a music instrument is made of.
struct Tone {
  Wave wave = Wave::Square;
  float duty = 0.5f;   // square waves: the high part of each cycle
  float noise = 0.0f;  // 0..1: share of white noise mixed into the wave
  float gain = 1.0f;   // linear
  Envelope env;
  float slideRatio = 1.0f;    // pitch at the end of the slide over pitch at the start
  float slideTime = 0.0f;     // seconds; 0 slides over the whole gate
  std::vector<float> arp;     // semitone steps played one after another
  float arpStep = 0.06f;      // seconds per arpeggio step
  float vibrato = 0.0f;       // depth in semitones
  float vibratoRate = 5.5f;   // Hz
  float vibratoDelay = 0.0f;  // seconds before vibrato sets in
  float lowpass = 0.0f;       // Hz at the start, 0 = open
  float lowpassEnd = 0.0f;    // Hz at the end of the sound, 0 = same as the start
  float resonance = 0.7f;     // filter Q
  float highpass = 0.0f;      // Hz, 0 = off
  float detune = 0.0f;        // cents of a second, detuned oscillator (0 = none)
  uint32_t seed = 1;
};

// One sounding: `gate` seconds held at `freq` Hz and `velocity`, starting at sample `start`.
// Samples past the buffer wrap round to its start when `wrap` is set (a loop's ringing
// notes land at its beginning), and are dropped otherwise.
struct Strike {
  double start = 0;
  float gate = 0.1f;
  float freq = 440.0f;
  float velocity = 1.0f;
  uint32_t seed = 0;
};

// Length in samples of a strike, its release included.
int64_t strikeSamples(const Tone& tone, const Strike& s);

// One strike sounding, a sample at a time: what addStrike writes into a whole buffer, and
// what a stream plays a block at a time with nothing more kept than the voice's own state.
class Voice {
 public:
  // `tone` must outlive the voice.
  Voice(const Tone& tone, const Strike& s);
  // The next sample; 0 once the strike has ended.
  float next();
  bool finished() const { return i_ >= n_; }
  int64_t length() const { return n_; }

 private:
  struct Noise {
    uint32_t state;
    float next();
  };
  struct Oscillator {
    float phase = 0.0f;
    float held = 0.0f;  // pitched noise: the value held until the next cycle
    float next(const Tone& tone, float dt, Noise& noise);
  };
  struct LowPass {
    float ic1 = 0.0f, ic2 = 0.0f;
    float g = 0.0f, k = 1.0f, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    void set(float cutoff, float q);
    float next(float x);
  };
  struct HighPass {
    float a = 1.0f, y = 0.0f, x1 = 0.0f;
    void set(float cutoff);
    float next(float x);
  };

  const Tone* tone_;
  Strike s_;
  int64_t n_ = 0, i_ = 0;
  float total_ = 0.0f, slideTime_ = 0.0f, detuneRatio_ = 1.0f, lpEnd_ = 0.0f;
  Noise noise_;
  Oscillator osc_, osc2_;
  LowPass lp_;
  HighPass hp_;
  float dt_ = 0.0f, env_ = 0.0f, envStep_ = 0.0f;
};

// Adds the strike to `out`.
void addStrike(const Tone& tone, const Strike& s, std::vector<float>& out, bool wrap);

}  // namespace synth
