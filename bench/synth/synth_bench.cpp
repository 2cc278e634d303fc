// What the synthesiser costs: loading the sound data, every effect, each music loop rendered
// whole, measured for its level, and streamed as it plays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "synth/library.h"
#include "synth/stream.h"

namespace {

// BV_ASSETS has to be set before the run: getenv gives null for an unset variable, and a
// std::string cannot be built from null.
std::string synthDir() {
  return std::string(std::getenv("BV_ASSETS")) + "/synth";
}

void BM_LoadSoundData(benchmark::State& state) {
  // A new Library each pass keeps a pass from reusing what an earlier one loaded; building the
  // path and destroying the library are timed too.
  for (auto _ : state) {
    synth::Library lib;
    benchmark::DoNotOptimize(lib.load(synthDir()));
  }
}
BENCHMARK(BM_LoadSoundData)->Unit(benchmark::kMillisecond);

void BM_RenderEveryEffect(benchmark::State& state) {
  synth::Library lib;
  lib.load(synthDir());
  // One iteration renders the whole list, so the reported time is the sum over the effects.
  for (auto _ : state)
    for (const std::string& e : lib.effectNames()) benchmark::DoNotOptimize(lib.render(e));
}
BENCHMARK(BM_RenderEveryEffect)->Unit(benchmark::kMillisecond);

void BM_RenderTrack(benchmark::State& state, const char* clip) {
  synth::Library lib;
  // Loaded before the loop, so only rendering is timed.
  lib.load(synthDir());
  for (auto _ : state) benchmark::DoNotOptimize(lib.render(clip));
}
BENCHMARK_CAPTURE(BM_RenderTrack, menu, "Audio/bg_Menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderTrack, monster, "Audio/bg_Monstor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderTrack, boss, "Audio/bg_Boss")->Unit(benchmark::kMillisecond);

// What the game measures of a track before it streams it, on a thread of its own.
void BM_TrackLevel(benchmark::State& state, const char* clip) {
  synth::Library lib;
  lib.load(synthDir());
  for (auto _ : state) benchmark::DoNotOptimize(synth::songGain(*lib.song(clip)));
}
BENCHMARK_CAPTURE(BM_TrackLevel, menu, "Audio/bg_Menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrackLevel, boss, "Audio/bg_Boss")->Unit(benchmark::kMillisecond);

// One second of a track streamed, as the mixer's thread synthesises it while it plays:
// `share_of_core` is the part of one core that playing it takes.
void BM_StreamSecond(benchmark::State& state, const char* clip) {
  synth::Library lib;
  lib.load(synthDir());
  synth::SongStream stream(*lib.song(clip), 1.0f);
  std::vector<float> block(1024);
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int done = 0; done < synth::kSampleRate; done += 1024) stream.render(block.data(), 1024);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["share_of_core"] = seconds / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_StreamSecond, menu, "Audio/bg_Menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamSecond, monster, "Audio/bg_Monstor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamSecond, boss, "Audio/bg_Boss")->Unit(benchmark::kMillisecond);

}  // namespace
