// What the synthesiser costs: loading the sound data, every effect, and each music loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "synth/library.h"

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

}  // namespace
