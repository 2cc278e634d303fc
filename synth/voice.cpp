/*
 * Produces one strike a sample at a time: oscillators first, then the noise mix, low-pass,
 * high-pass and envelope. Pitch, envelope and low-pass settings are worked out afresh from the
 * elapsed time at each block's start, while phases and filter memory run on between blocks. The
 * result depends only on the tone and the strike, so addStrike, which fills a whole buffer, and a
 * caller pulling samples itself get the same sound.
 */
#include "synth/voice.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr float kTwoPi = 6.28318530718f;
// Pitch, envelope and filter settings move in blocks of this many samples: smooth to the
// ear and a fraction of the cost of computing them every sample.
constexpr int kBlock = 16;

// Softens the corners of square and saw waves so high notes do not alias into whistles.
float polyBlep(float t, float dt) {
  // `t` is the phase and `dt` its step, so only the samples next to the jump at phase 0 are
  // changed. With dt 0.1, phase 0.05 gives -0.25 and phase 0.95 gives 0.25, which turns a square's
  // jump from -1 to 1 into -0.75 to 0.75.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

}  // namespace

// White noise in [-1, 1).
float Voice::Noise::next() {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  // The top 24 bits fit a float exactly, which keeps the result below 1.
  return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

float Voice::Oscillator::next(const Tone& tone, float dt, Noise& noise) {
  float v = 0.0f;
  switch (tone.wave) {
    case Wave::Sine:
      v = std::sin(kTwoPi * phase);
      break;
    case Wave::Square: {
      float duty = std::clamp(tone.duty, 0.05f, 0.95f);
      v = phase < duty ? 1.0f : -1.0f;
      v += polyBlep(phase, dt);
      // Shifts the phase so the falling edge sits at 0: with duty 0.25, phase 0.1 becomes 0.85.
      // That edge drops, so its correction is subtracted.
      float t2 = phase - duty;
      if (t2 < 0.0f) t2 += 1.0f;
      v -= polyBlep(t2, dt);
      break;
    }
    case Wave::Saw:
      v = 2.0f * phase - 1.0f - polyBlep(phase, dt);
      break;
    case Wave::Triangle:
      v = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
      break;
    case Wave::Noise:
      // Starts at 0, so pitched noise is silent until the phase first wraps; at 440 Hz each value
      // then lasts about 100 samples.
      v = held;
      break;
  }
  phase += dt;
  if (phase >= 1.0f) {
    phase -= std::floor(phase);
    if (tone.wave == Wave::Noise) held = noise.next();
  }
  return v;
}

// Zavalishin's state-variable filter: stays stable however the cutoff moves.
void Voice::LowPass::set(float cutoff, float q) {
  // The top is 19845 Hz, short of half the sample rate, where the tangent below would run to
  // infinity. Only coefficients change here; ic1 and ic2 carry on, so a moving cutoff does not
  // restart the filter.
  cutoff = std::clamp(cutoff, 20.0f, 0.45f * kSampleRate);
  g = std::tan(3.14159265359f * cutoff / kSampleRate);
  k = 1.0f / std::max(q, 0.3f);
  a1 = 1.0f / (1.0f + g * (g + k));
  a2 = g * a1;
  a3 = g * a2;
}

float Voice::LowPass::next(float x) {
  float v3 = x - ic2;
  float v1 = a1 * ic1 + a2 * v3;
  float v2 = ic2 + a2 * ic1 + a3 * v3;
  ic1 = 2.0f * v1 - ic1;
  ic2 = 2.0f * v2 - ic2;
  return v2;
}

void Voice::HighPass::set(float cutoff) {
  float rc = 1.0f / (kTwoPi * cutoff);
  float dt = 1.0f / kSampleRate;
  a = rc / (rc + dt);
}

float Voice::HighPass::next(float x) {
  y = a * (y + x - x1);
  x1 = x;
  return y;
}

namespace {

float envelopeAt(const Envelope& e, float gate, float t) {
  auto held = [&](float u) {
    if (u < e.attack) return e.attack > 0.0f ? u / e.attack : 1.0f;
    u -= e.attack;
    if (u < e.decay) return 1.0f - (1.0f - e.sustain) * (u / e.decay);
    return e.sustain;
  };
  if (t < gate) return held(t);
  // Release starts from the level actually reached: an attack of 0.1 s with a gate of 0.05 s
  // releases from 0.5, not from 1.
  float level = held(gate);
  if (e.release <= 0.0f) return 0.0f;
  float x = 1.0f - (t - gate) / e.release;
  // Squared, so the fall is quick at first: halfway through the release a quarter of the level is
  // left.
  return x <= 0.0f ? 0.0f : level * x * x;
}

float semitonesAt(const Tone& tone, float t) {
  float semis = 0.0f;
  if (!tone.arp.empty() && tone.arpStep > 0.0f) {
    size_t i = static_cast<size_t>(t / tone.arpStep);
    // The arpeggio does not repeat; past its end the last entry holds.
    semis += tone.arp[std::min(i, tone.arp.size() - 1)];
  }
  if (tone.vibrato > 0.0f && t > tone.vibratoDelay) {
    float in = std::min((t - tone.vibratoDelay) / 0.2f, 1.0f);
    semis += in * tone.vibrato * std::sin(kTwoPi * tone.vibratoRate * (t - tone.vibratoDelay));
  }
  return semis;
}

}  // namespace

bool waveFromName(const std::string& name, Wave& out) {
  static const std::pair<const char*, Wave> kNames[] = {{"sine", Wave::Sine},
                                                        {"square", Wave::Square},
                                                        {"saw", Wave::Saw},
                                                        {"triangle", Wave::Triangle},
                                                        {"noise", Wave::Noise}};
  for (auto& [n, w] : kNames)
    if (name == n) {
      out = w;
      return true;
    }
  return false;
}

int64_t strikeSamples(const Tone& tone, const Strike& s) {
  float seconds = std::max(s.gate, 0.0f) + std::max(tone.env.release, 0.0f);
  return static_cast<int64_t>(std::ceil(seconds * kSampleRate)) + 1;
}

Voice::Voice(const Tone& tone, const Strike& s)
    : tone_(&tone),
      s_(s),
      n_(strikeSamples(tone, s)),
      noise_{tone.seed * 2654435761u ^ (s.seed + 1u) * 40503u} {
  // A zero state would stay zero through every shift and xor, giving a constant instead of noise.
  if (noise_.state == 0) noise_.state = 0x9e3779b9u;
  total_ = static_cast<float>(n_) / kSampleRate;
  slideTime_ = tone.slideTime > 0.0f ? tone.slideTime : std::max(s.gate, 1e-3f);
  detuneRatio_ = std::exp2(tone.detune / 1200.0f);
  if (tone.highpass > 0.0f) hp_.set(tone.highpass);
  lpEnd_ = tone.lowpassEnd > 0.0f ? tone.lowpassEnd : tone.lowpass;
}

float Voice::next() {
  if (i_ >= n_) return 0.0f;
  const Tone& tone = *tone_;
  if (i_ % kBlock == 0) {
    float t = static_cast<float>(i_) / kSampleRate;
    // Moves evenly in musical pitch: a ratio of 2 is at 1.414, half an octave, midway through the
    // slide.
    float slide = std::pow(tone.slideRatio, std::min(t / slideTime_, 1.0f));
    float f = s_.freq * slide * std::exp2(semitonesAt(tone, t) / 12.0f);
    dt_ = std::min(f / kSampleRate, 0.5f);
    // The envelope ramps linearly across the block, so a fast attack has no steps in it.
    env_ = envelopeAt(tone.env, s_.gate, t);
    float envNext = envelopeAt(tone.env, s_.gate, t + static_cast<float>(kBlock) / kSampleRate);
    envStep_ = (envNext - env_) / kBlock;
    if (tone.lowpass > 0.0f) {
      float u = std::min(t / total_, 1.0f);
      // The cutoff sweeps by equal ratios, so from 8000 to 2000 Hz it passes 4000 halfway through
      // the sound.
      lp_.set(tone.lowpass * std::pow(lpEnd_ / tone.lowpass, u), tone.resonance);
    }
  }
  float v = osc_.next(tone, dt_, noise_);
  if (tone.detune != 0.0f)
    v = 0.5f * (v + osc2_.next(tone, std::min(dt_ * detuneRatio_, 0.5f), noise_));
  if (tone.noise > 0.0f) v = (1.0f - tone.noise) * v + tone.noise * noise_.next();
  if (tone.lowpass > 0.0f) v = lp_.next(v);
  if (tone.highpass > 0.0f) v = hp_.next(v);
  v *= env_ * tone.gain * s_.velocity;
  env_ += envStep_;
  ++i_;
  return v;
}

void addStrike(const Tone& tone, const Strike& s, std::vector<float>& out, bool wrap) {
  // An empty buffer would make the modulo below divide by zero.
  if (out.empty()) return;
  const int64_t size = static_cast<int64_t>(out.size());
  const int64_t start = static_cast<int64_t>(std::llround(s.start));
  Voice voice(tone, s);
  for (int64_t i = 0; i < voice.length(); ++i) {
    const float v = voice.next();
    int64_t at = start + i;
    if (at >= size) {
      if (!wrap) break;
      at %= size;
    }
    if (at >= 0) out[static_cast<size_t>(at)] += v;
  }
}

}  // namespace synth
