// What synthesised sound adds before the first frame: opening the mixer with the game's
// sound data and asking for the menu track and a click, as the sound player does at start.
// The tracks render on their own threads meanwhile; handing a finished track to the mixer
// is measured apart, as it happens on the frame the track becomes ready.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "backends/sdl2/mixer_audio.h"
#include "engine/log.h"

namespace {

void quietSdl() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void BM_MixerStartWithSynthesisedSound(benchmark::State& state) {
  quietSdl();
  eng::Log log;
  log.setEcho(false);
  for (auto _ : state) {
    auto audio = std::make_unique<eng::MixerAudio>(std::getenv("BV_ASSETS"), log);
    audio->play("AudioManager/audBg", "Audio/bg_Menu", true);
    audio->play("AudioManager/click", "click", false);
    benchmark::DoNotOptimize(audio->isPlaying("AudioManager/audBg"));
    state.PauseTiming();
    audio.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MixerStartWithSynthesisedSound)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MixerTakesAFinishedTrack(benchmark::State& state) {
  quietSdl();
  eng::Log log;
  log.setEcho(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto audio = std::make_unique<eng::MixerAudio>(std::getenv("BV_ASSETS"), log);
    audio->waitForRenders();
    state.ResumeTiming();
    audio->play("AudioManager/audBg", "Audio/bg_Menu", true);
    benchmark::DoNotOptimize(audio->isPlaying("AudioManager/audBg"));
    state.PauseTiming();
    audio.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MixerTakesAFinishedTrack)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
