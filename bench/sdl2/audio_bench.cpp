// What sound costs the game's thread: opening the device with the game's sound data and
// asking for the menu track and a click, as the sound player does once the first frame is
// out; and handing a measured track to the music stream, as it happens on the frame after.
// The track's level is measured on a thread of its own meanwhile (bench_synth's
// BM_TrackLevel), and the stream is synthesised on the mixer's thread (BM_StreamSecond).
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
    audio->openDeviceNow();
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
    audio->openDeviceNow();
    audio->play("AudioManager/audBg", "Audio/bg_Menu", true);
    audio->waitForRenders();
    state.ResumeTiming();
    audio->update();
    benchmark::DoNotOptimize(audio->streamingSource());
    state.PauseTiming();
    audio.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MixerTakesAFinishedTrack)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
