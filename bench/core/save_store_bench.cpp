// Cost of the save store on a late-game save: a Sync followed to the disk against the plainest
// durable write of the same bytes, what a flush costs the game's own thread, and opening the
// file again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/save_store.h"

namespace {

namespace fs = std::filesystem;

bv::EquipItem lateGameItem(int n) {
  bv::EquipItem item;
  item.name = "传说之剑" + std::to_string(n);
  item.index = n;
  item.image = "UI/Item/item" + std::to_string(100 + n % 107);
  item.desc = "远古英雄留下的武器，剑身上刻着看不懂的文字。";
  item.mix_num = 10 + n % 40;
  item.rank = 1 + n % 5;
  item.seal = n % 3 == 0 ? "炎" : "";
  item.pos = n % 6;
  item.damage = 1234.5f + static_cast<float>(n);
  item.damage_rate = 0.15f;
  item.armor = 88.25f;
  item.hit = 31.7f;
  item.crit_rate = 0.12f;
  item.crit_dmg_rate = 0.55f;
  item.element = n % 6;
  item.poison = 0.05f;
  item.max_hp = 5000.0f + static_cast<float>(n) * 3.3f;
  item.speed = -1.5f;
  item.gold_up = 0.3f;
  item.is_new = n % 2 == 0;
  return item;
}

// The folder and store of a save of a player deep in the game: a full bag, five worn items,
// the whole collection book and 300 generations of records.
struct LateGame {
  fs::path folder;
  bv::SaveStore store{[](const std::string&) {}};

  LateGame() {
    std::string tmpl = (fs::temp_directory_path() / "bv-save-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    folder = tmpl;
    store.open(folder);
    for (int k = 1; k <= 200; ++k) store.SaveEquip("ITEM" + std::to_string(k), lateGameItem(k));
    store.SaveInt("ITEMCOUNT", 200);
    for (int p = 0; p < 5; ++p) store.SaveEquip("EQUIP" + std::to_string(p), lateGameItem(p));
    for (int i = 0; i < 107; ++i) {
      auto item = std::make_shared<bv::EquipItem>(lateGameItem(i));
      store.SaveDict("DICTITEM" + std::to_string(i),
                     bv::DictData{item->name, item->image, item->desc, item});
    }
    store.SaveInt("DICTITEMCOUNT", 107);
    for (int i = 0; i < 59; ++i) {
      store.SaveDict("DICTENEMY" + std::to_string(i),
                     bv::DictData{"史莱姆" + std::to_string(i), "Monster/m" + std::to_string(i),
                                  "在地下城深处游荡的魔物。", nullptr});
    }
    store.SaveInt("DICTENEMYCOUNT", 59);
    for (int n = 1; n <= 300; ++n) {
      const std::string g = std::to_string(n);
      store.SaveString("NAME" + g, "勇者" + g);
      store.SaveString("HEAD" + g, "Head" + std::to_string(n % 12));
      store.SaveInt("CEBTYRY" + g + "LIEV", n % 2);
      store.SaveString("ENEMYNAME" + g, "暗黑骑士");
      store.SaveInt("DEADLEVEL" + g, n % 100);
      store.SaveInt("HARD" + g, n % 4);
      store.SaveInt("ALLLEVEL" + g, n % 100);
      store.SaveInt("DROP" + g, n % 17);
      store.SaveLong("DROPCOIN" + g, 123456789LL * n);
      store.SaveFloat("CHARAHP" + g, 987.25f * static_cast<float>(n));
    }
    store.SaveInt("CEBTYRY", 300);
    store.SaveLong("COIN", 987654321012LL);
    store.SaveString("FREEEQUIPT", "2026/12/23 5:14:49");
    if (!store.Sync() || !store.wait()) std::abort();
  }
  ~LateGame() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

LateGame& lateGame() {
  static LateGame g;
  return g;
}

// A flush followed all the way to the disk: Sync, then the wait for the writer thread to put
// the file in place. Against the plainest durable write below, this is what the store's
// safety costs.
void BM_SaveStoreSync(benchmark::State& state) {
  auto& g = lateGame();
  int64_t coin = 0;
  for (auto _ : state) {
    g.store.SaveLong("COIN", ++coin);  // a change, so Sync writes
    if (!g.store.Sync() || !g.store.wait()) state.SkipWithError("Sync failed");
  }
  const auto bytes = static_cast<int64_t>(g.store.serialize().size());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveStoreSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a flush costs the game's thread: the change and the Sync that hands the snapshot to an
// idle writer. The wait for the disk after each one is not counted.
void BM_SaveStoreFlushOnTheGamesThread(benchmark::State& state) {
  auto& g = lateGame();
  int64_t coin = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    g.store.SaveLong("COIN", ++coin);
    const bool ok = g.store.Sync();
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok || !g.store.wait()) state.SkipWithError("Sync failed");
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_SaveStoreFlushOnTheGamesThread)->Unit(benchmark::kMillisecond)->UseManualTime();

// The least a durable replace can do: write the same bytes, flush them, rename, and with
// `folderToo` flush the folder after the rename, as Sync does, so the rename itself survives
// a power cut.
void minimalDurableReplace(benchmark::State& state, bool folderToo) {
  auto& g = lateGame();
  const std::string bytes = g.store.serialize();
  const fs::path tmp = g.folder / "plain.tmp";
  const fs::path dest = g.folder / "plain";
  for (auto _ : state) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), dest.c_str()) != 0)
      state.SkipWithError("write failed");
    if (!folderToo) continue;
    int dir = ::open(g.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0) state.SkipWithError("flush failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
void BM_MinimalWriteFsyncRename(benchmark::State& state) {
  minimalDurableReplace(state, false);
}
BENCHMARK(BM_MinimalWriteFsyncRename)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_MinimalWriteFsyncRenameFolderFsync(benchmark::State& state) {
  minimalDurableReplace(state, true);
}
BENCHMARK(BM_MinimalWriteFsyncRenameFolderFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU part of Sync: building the file's bytes from the in-memory entries.
void BM_SaveStoreSerialize(benchmark::State& state) {
  auto& g = lateGame();
  for (auto _ : state) benchmark::DoNotOptimize(g.store.serialize());
}
BENCHMARK(BM_SaveStoreSerialize)->Unit(benchmark::kMillisecond);

void BM_SaveStoreOpen(benchmark::State& state) {
  auto& g = lateGame();
  bv::SaveStore reader([](const std::string&) {});
  for (auto _ : state) {
    if (reader.open(g.folder).source != bv::SaveStore::Source::Main)
      state.SkipWithError("open failed");
  }
  state.counters["keys"] = static_cast<double>(reader.size());
}
BENCHMARK(BM_SaveStoreOpen)->Unit(benchmark::kMillisecond);

// Opening without the disk: checks and parsing of the bytes alone.
void BM_SaveStoreLoadBytes(benchmark::State& state) {
  auto& g = lateGame();
  const std::string bytes = g.store.serialize();
  bv::SaveStore reader([](const std::string&) {});
  std::string error;
  for (auto _ : state) {
    if (!reader.loadBytes(bytes, error)) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_SaveStoreLoadBytes)->Unit(benchmark::kMillisecond);

}  // namespace
