// The bare rules loop alone: whole runs on the rules with no scene, no save and no engine, in
// floors a second. The yardstick the headless game is measured against (bench_game's
// BM_HeadlessAgainstBare plays both on the same seeds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/battle/bare_run.h"

namespace {

void BM_BareRun(benchmark::State& state) {
  eng::SeededRandom rnd;
  bv::bare::BareRules rules(rnd, 0);
  int64_t floors = 0;
  uint64_t blows = 0;
  uint64_t runs = 0;
  for (auto _ : state) {
    // The twenty seeds of BM_HeadlessAgainstBare, over and over.
    rnd.seed(7 + runs++ % 20);
    const std::vector<bv::ItemPtr> worn{std::make_shared<bv::EquipItem>(bv::bare::sturdySword())};
    const bv::bare::Result r = bv::bare::play(worn, 0, 1000);
    if (r.stalled) state.SkipWithError("a fight neither side can win");
    floors += r.floor - 1;
    blows += r.blows;
    benchmark::DoNotOptimize(r.gold);
  }
  state.counters["floors_per_s"] =
      benchmark::Counter(static_cast<double>(floors), benchmark::Counter::kIsRate);
  state.counters["blows_per_s"] =
      benchmark::Counter(static_cast<double>(blows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareRun)->Unit(benchmark::kMicrosecond);

}  // namespace
