/*
 * Writes a 44-byte header and then the samples, building the file in memory byte by byte so the
 * result is little-endian on any host.
 */
#include "synth/wav.h"

#include <algorithm>
#include <cmath>

namespace synth {

std::vector<uint8_t> wavBytes(const std::vector<float>& pcm, int sampleRate) {
  std::vector<uint8_t> out;
  out.reserve(44 + pcm.size() * 2);
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(s[i]));
  };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
  text("RIFF");
  // The RIFF size leaves out its own tag and size field, hence 44 - 8.
  u32(36 + data);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(sampleRate));
  u32(static_cast<uint32_t>(sampleRate) * 2);
  u16(2);
  u16(16);
  text("data");
  u32(data);
  for (float v : pcm) {
    // Clamping comes first because a louder sample would overflow 16 bits; 1.5 becomes 32767.
    float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(s))));
  }
  return out;
}

}  // namespace synth
