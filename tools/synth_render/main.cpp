// Writes every synthesised sound of the game to WAV files: effects as <name>.wav, music
// tracks under the last part of their clip path (bg_Menu.wav). Prints one line per file with
// its length, peak and RMS as the synthesiser measures them.
//
//   synth_render [--assets DIR] [--out DIR] [name ...]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "synth/library.h"
#include "synth/wav.h"

namespace {

float db(float v) {
  return v > 0.0f ? 20.0f * std::log10(v) : -120.0f;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = "assets";
  std::string out = "build/sounds";
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: synth_render [--assets DIR] [--out DIR] [name ...]\n");
      return 0;
    } else {
      only.push_back(a);
    }
  }
  synth::Library lib;
  auto problems = lib.load(assets + "/synth");
  for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (lib.empty()) {
    std::fprintf(stderr, "no sounds under %s/synth\n", assets.c_str());
    return 1;
  }
  std::filesystem::create_directories(out);

  std::vector<std::string> clips = lib.effectNames();
  for (auto& c : lib.musicClips()) clips.push_back(c);
  std::printf("%-18s %8s %8s %8s %9s\n", "sound", "seconds", "peak dB", "RMS dB", "render ms");
  int written = 0;
  for (const std::string& clip : clips) {
    if (!only.empty() && std::find(only.begin(), only.end(), clip) == only.end()) continue;
    auto t0 = std::chrono::steady_clock::now();
    std::vector<float> pcm = lib.render(clip);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::string file = out + "/" + clip.substr(clip.rfind('/') + 1) + ".wav";
    std::vector<uint8_t> bytes = synth::wavBytes(pcm, synth::kSampleRate);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::printf("%-18s %8.3f %8.1f %8.1f %9.1f\n", clip.c_str(),
                static_cast<double>(pcm.size()) / synth::kSampleRate, db(synth::peakOf(pcm)),
                db(synth::rmsOf(pcm)), ms);
    ++written;
  }
  std::printf("%d files in %s\n", written, out.c_str());
  return problems.empty() ? 0 : 1;
}
