// Whole runs played headless with the whole scene running: how many blows and how many game
// seconds the game gets through per real second, and a soak of 10,000 unlimited floors that
// watches the resident memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "bench/game/headless_run.h"

namespace {

using bv::Const;
using bv::headlessrun::play;
using bv::headlessrun::RunStats;
using bv::headlessrun::seed;

long residentKiB() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_WholeEasyRun(benchmark::State& state) {
  uint64_t blows = 0;
  double game = 0;
  double real = 0;
  int64_t floors = 0;
  uint64_t seedNo = 7;
  for (auto _ : state) {
    bv::testing::GameWorld w;
    w.host().seeded.seed(seedNo++);
    w.engine().log().setEcho(false);
    seed(w.folder(), 0, false);
    w.start();
    // Only the play is timed: loading the scene and removing the save folder are not.
    auto t0 = std::chrono::steady_clock::now();
    RunStats r = play(w, 0, 1000, 0.5);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(took);
    real += took;
    blows += r.blowsEnded;
    game += r.gameSeconds;
    floors += r.floors;
    bv::GameManager::currentModel = bv::GameModel::menu;
  }
  state.counters["blows_per_s"] = static_cast<double>(blows) / real;
  state.counters["game_s_per_s"] = game / real;
  state.counters["floors_per_run"] =
      static_cast<double>(floors) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeEasyRun)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

void BM_SoakUnlimitedTenThousandFloors(benchmark::State& state) {
  for (auto _ : state) {
    bv::testing::GameWorld w;
    w.engine().log().setEcho(false);
    const bool loot = state.range(0) != 0;
    seed(w.folder(), 3, true, loot);
    const long before = residentKiB();
    w.start();
    // The first thousand floors warm every cache (catalog records, texture-free layouts).
    RunStats warm = play(w, 3, 1000, 2.0);
    const long warmed = residentKiB();
    bv::Battle& b = *bv::Battle::instance;
    bv::GameManager::currentModel = bv::GameModel::game;
    int startFloor = bv::GameManager::instance->level;
    while (bv::GameManager::instance->level - startFloor < 9000 &&
           bv::GameData::LoadInt(Const::GAMING) == 1) {
      w.host().step(2.0);
      // The headless host records every sound for tests; that record is not the game's.
      w.host().audio.clear();
      if (b.awaitingNextFloor() && bv::GameManager::currentModel == bv::GameModel::pause) {
        bv::GameManager::currentModel = bv::GameModel::game;
        w.engine().setTimeScale(8.0f);
        bv::UIManager::instance->ifBackPanel->setActive(false);
        b.appearEnemy();
      }
    }
    const long after = residentKiB();
    state.counters["floors"] = warm.floors + bv::GameManager::instance->level - startFloor;
    state.counters["rss_before_KiB"] = static_cast<double>(before);
    state.counters["rss_at_1000_KiB"] = static_cast<double>(warmed);
    state.counters["rss_after_KiB"] = static_cast<double>(after);
    state.counters["drops"] = static_cast<double>(b.drops.size());
    bv::GameManager::currentModel = bv::GameModel::menu;
  }
}
// Argument 1: with the run's loot (which the run keeps by design, so memory grows with it);
// argument 0: no drops, so anything that grows is a leak of the scene.
BENCHMARK(BM_SoakUnlimitedTenThousandFloors)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
