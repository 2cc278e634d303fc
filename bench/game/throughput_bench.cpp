// The headless game against the bare rules loop: the same easy runs (same seeds, same hero, the
// same blows, as BareRun.ReachesWhatTheHeadlessGameReachesOnTheSameSeed checks) played through
// the whole scene and on the rules alone, interleaved seed by seed, in floors a second. The
// ratio is how many times slower the game is than its rules. `fsync` 0: the save store never
// waits for the disk (what a headless tool may choose); 1: every flush fsyncs, as on a phone.
// `run` 0: easy runs by a hero with a sturdy sword, to the death on floor 50 (bosses, treasures,
// every kind of blow); 1: 300 unlimited floors by a hero nothing hurts (a blow a floor), where
// the cost of a run's start and end is spread thin and a floor's own overhead shows.
// `frame` 0: frames of half a second, as the simulator plays; 1: the game's own frames of 1/60 s,
// as a phone plays (a fight then costs many frames per blow, and every frame's own work shows).
// The timed part of a headless run ends only once the save's writer thread has put the last
// snapshot on disk, so with fsync its disk work is in the figure; `cpu_ratio` weighs the
// process's CPU time (every thread) instead of the wall clock, which a writer thread working
// on another core would otherwise hide.
// Every run is played in a fresh world whose templates have been read once, as they are for
// every run of a session after its first (a built scene lets go of its layout documents, and
// the first template instantiated after that reads its file again, once).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

// CPU seconds used by the whole process so far, every thread counted.
double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reads every template a run may instantiate (the combatants, the run-end screens' cells).
void readTemplates(eng::Engine& e) {
  const std::filesystem::path folder = BV_SOURCE_DIR "/assets/layout/Prefab";
  for (const auto& f : std::filesystem::directory_iterator(folder))
    if (f.path().extension() == ".json") e.resources().layout("Prefab/" + f.path().stem().string());
}

void BM_HeadlessAgainstBare(benchmark::State& state) {
  const bool durable = state.range(0) != 0;
  const bool unlimited = state.range(1) != 0;
  const double frame = state.range(2) != 0 ? 1.0 / 60.0 : 0.5;
  const int mode = unlimited ? 3 : 0;
  const int floors = unlimited ? 300 : 1000;
  const bv::EquipItem worn =
      unlimited ? bv::headlessrun::strongHeroItem() : bv::bare::sturdySword();
  const bool wasDurable = bv::AppSettings::durableSaves;
  bv::AppSettings::durableSaves = durable;
  // The bare loop is so much quicker that each seed is played several times over.
  constexpr int kBareRepeats = 20;
  double headlessSeconds = 0, bareSeconds = 0, headlessCpu = 0, bareCpu = 0;
  int64_t headlessFloors = 0, bareFloors = 0;
  // Each seed's own ratio (its headless run over the median of its bare runs, the same floors):
  // their median holds steadier than the totals on a machine that is busy with other work.
  std::vector<double> seedRatios;
  uint64_t seedNo = 7;
  for (auto _ : state) {
    const uint64_t runSeed = seedNo++;
    double took = 0;
    double headlessRun = 0;
    std::vector<double> bareRuns;
    {
      bv::testing::GameWorld w;
      w.engine().log().setEcho(false);
      bv::headlessrun::seed(w.folder(), mode, false, true, worn);
      w.start();
      readTemplates(w.engine());
      const Clock::time_point t0 = Clock::now();
      const double cpu0 = processCpu();
      const bv::headlessrun::RunStats r = bv::headlessrun::play(w, mode, floors, frame, runSeed);
      if (bv::GameData::file) bv::GameData::file->drain();
      took = since(t0);
      headlessCpu += processCpu() - cpu0;
      headlessRun = took;
      headlessSeconds += took;
      headlessFloors += r.floor - 1;
      bv::GameManager::currentModel = bv::GameModel::menu;
    }
    for (int i = 0; i < kBareRepeats; ++i) {
      // Fresh catalogs for every run, untimed: the unlimited mode fights the catalog's own
      // records, which a run leaves changed.
      eng::SeededRandom rnd(runSeed);
      bv::bare::BareRules rules(rnd, mode);
      const std::vector<bv::ItemPtr> wearing{std::make_shared<bv::EquipItem>(worn)};
      const Clock::time_point t0 = Clock::now();
      const double cpu0 = processCpu();
      const bv::bare::Result r = bv::bare::play(wearing, mode, floors);
      const double bare = since(t0);
      bareCpu += processCpu() - cpu0;
      if (r.stalled) state.SkipWithError("a fight neither side can win");
      bareSeconds += bare;
      bareRuns.push_back(bare);
      took += bare;
      bareFloors += r.floor - 1;
    }
    std::nth_element(bareRuns.begin(), bareRuns.begin() + kBareRepeats / 2, bareRuns.end());
    seedRatios.push_back(headlessRun / bareRuns[kBareRepeats / 2]);
    state.SetIterationTime(took);
  }
  std::nth_element(seedRatios.begin(), seedRatios.begin() + seedRatios.size() / 2,
                   seedRatios.end());
  bv::AppSettings::durableSaves = wasDurable;
  const double headlessRate = static_cast<double>(headlessFloors) / headlessSeconds;
  const double bareRate = static_cast<double>(bareFloors) / bareSeconds;
  state.counters["headless_floors_per_s"] = headlessRate;
  state.counters["bare_floors_per_s"] = bareRate;
  state.counters["ratio"] = bareRate / headlessRate;
  state.counters["cpu_ratio"] = (headlessCpu / static_cast<double>(headlessFloors)) /
                                (bareCpu / static_cast<double>(bareFloors));
  state.counters["ratio_median"] = seedRatios[seedRatios.size() / 2];
  state.counters["floors_per_run"] =
      static_cast<double>(headlessFloors) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessAgainstBare)
    ->ArgNames({"fsync", "run", "frame"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

}  // namespace
