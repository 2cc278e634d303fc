#pragma once
// Mono float PCM as the bytes of a 16-bit WAV file, for players that load sound from memory
// and for the tool that writes renders to disk.
#include <cstdint>
#include <vector>

namespace synth {

std::vector<uint8_t> wavBytes(const std::vector<float>& pcm, int sampleRate);

}  // namespace synth
