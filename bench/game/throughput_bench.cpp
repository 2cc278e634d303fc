// The headless game against the bare rules loop: the same easy runs (same seeds, same hero, the
// same blows, as BareRun.ReachesWhatTheHeadlessGameReachesOnTheSameSeed checks) played through
// the whole scene and on the rules alone, interleaved seed by seed, in floors a second. The
// ratio is how many times slower the game is than its rules. Argument 0: the save store never
// waits for the disk (what a headless tool may choose); 1: every flush fsyncs, as on a phone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/battle/bare_run.h"
#include "bench/game/headless_run.h"
#include "core/app_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_HeadlessAgainstBare(benchmark::State& state) {
  const bool durable = state.range(0) != 0;
  const bool wasDurable = bv::AppSettings::durableSaves;
  bv::AppSettings::durableSaves = durable;
  // The bare loop is so much quicker that each seed is played several times to time it.
  constexpr int kBareRepeats = 20;
  double headlessSeconds = 0, bareSeconds = 0;
  int64_t headlessFloors = 0, bareFloors = 0;
  uint64_t seedNo = 7;
  for (auto _ : state) {
    const uint64_t runSeed = seedNo++;
    double took = 0;
    {
      bv::testing::GameWorld w;
      w.engine().log().setEcho(false);
      bv::headlessrun::seed(w.folder(), 0, false, true, bv::bare::sturdySword());
      w.start();
      const Clock::time_point t0 = Clock::now();
      const bv::headlessrun::RunStats r = bv::headlessrun::play(w, 0, 1000, 0.5, runSeed);
      took = since(t0);
      headlessSeconds += took;
      headlessFloors += r.floor - 1;
      bv::GameManager::currentModel = bv::GameModel::menu;
    }
    {
      eng::SeededRandom rnd;
      bv::bare::BareRules rules(rnd, 0);
      const Clock::time_point t0 = Clock::now();
      for (int i = 0; i < kBareRepeats; ++i) {
        rnd.seed(runSeed);
        const std::vector<bv::ItemPtr> worn{
            std::make_shared<bv::EquipItem>(bv::bare::sturdySword())};
        const bv::bare::Result r = bv::bare::play(worn, 0, 1000);
        if (r.stalled) state.SkipWithError("a fight neither side can win");
        benchmark::DoNotOptimize(r.gold);
        bareFloors += r.floor - 1;
      }
      const double bare = since(t0);
      bareSeconds += bare;
      took += bare;
    }
    state.SetIterationTime(took);
  }
  bv::AppSettings::durableSaves = wasDurable;
  const double headlessRate = static_cast<double>(headlessFloors) / headlessSeconds;
  const double bareRate = static_cast<double>(bareFloors) / bareSeconds;
  state.counters["headless_floors_per_s"] = headlessRate;
  state.counters["bare_floors_per_s"] = bareRate;
  state.counters["ratio"] = bareRate / headlessRate;
  state.counters["floors_per_run"] =
      static_cast<double>(headlessFloors) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessAgainstBare)
    ->ArgName("fsync")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

}  // namespace
