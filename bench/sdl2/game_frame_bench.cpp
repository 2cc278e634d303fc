// What a drawn frame of the real game costs in the software renderer offscreen at 720x1280,
// against a frame that only clears and presents: the menu, a fight at x1 and a full page of
// the bag. The "x_clear" counter is the frame's cost in clear-and-present frames, measured in
// the same process a moment before. The renderer redraws only what changed since the last
// frame; the "Whole" cases redraw all of the screen every frame, as after a page turn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game/game.h"
#include "backends/sdl2/clear_frame.h"
#include "backends/sdl2/script.h"
#include "backends/sdl2/sdl_host.h"
#include "core/app_settings.h"
#include "core/const.h"
#include "core/save_store.h"
#include "equipment/equip_item.h"

namespace {

namespace fs = std::filesystem;

// A save past the opening guide and the in-run guide, with `bagItems` pieces in the bag.
fs::path seededSave(int bagItems) {
  fs::path dir = fs::temp_directory_path() /
                 ("bv-bench-" + std::to_string(::getpid()) + "-" + std::to_string(bagItems));
  fs::remove_all(dir);
  fs::create_directories(dir);
  bv::SaveStore s([](const std::string&) {});
  s.open(dir);
  s.SaveString(bv::Const::GUIDE, "PASS");
  s.SaveInt(bv::Const::GUIDE + "GAME", 1);
  s.SaveString(bv::Const::NAME + "1", "勇者");
  s.SaveString(bv::Const::HEAD + "1", "Head1");
  s.SaveInt(bv::Const::BAGCOUNT, 40);
  for (int i = 1; i <= bagItems; ++i) {
    bv::EquipItem e;
    char image[32];
    std::snprintf(image, sizeof image, "UI/Item/item%03d", 1 + (i * 7) % 97);
    e.name = "布衣" + std::to_string(i);
    e.image = image;
    e.rank = 1 + i % 5;
    e.pos = i % 5;
    e.index = i;
    s.SaveEquip(bv::Const::ITEM + std::to_string(i), e);
  }
  s.SaveInt(bv::Const::ITEMCOUNT, bagItems);
  s.Sync();
  return dir;
}

// The game in an offscreen host, brought to one screen by a short input script.
struct GameOnScreen {
  fs::path dir;
  std::unique_ptr<eng::SdlHost> host;

  // `w` x `h` pixels with the safe area `safe` (pixels); 0: the 720x1280 reference screen.
  GameOnScreen(int bagItems, const std::vector<std::string>& script, int w = 0, int h = 0,
               eng::Insets safe = {}) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir = seededSave(bagItems);
    bv::AppSettings::saveFolder = dir;
    eng::SdlHost::Options o;
    o.assetsDir = BV_SOURCE_DIR "/assets";
    o.offscreen = true;
    o.width = w;
    o.height = h;
    o.safeArea = safe;
    host = std::make_unique<eng::SdlHost>(o);
    host->engine().log().setEcho(false);
    bv::installGame(host->engine());
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    host->runScript(eng::parseScript(text, "bench"));
    host->drawOffscreen();  // every picture and text made once, as after the first frame
  }
  ~GameOnScreen() {
    host.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const std::vector<std::string> kToMenu = {"wait 3.5"};
const std::vector<std::string> kToFight = {"wait 3.5", "tap-name MenuPanel/btnFighting", "wait 3"};
const std::vector<std::string> kToBag = {"wait 3.5", "tap-name MenuPanel/btnBag", "wait 1"};

void BM_ClearAndPresent(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  eng::ClearPresentFrame c;
  for (auto _ : state) c.frame();
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond);

// One frame of the game (its step and its drawing) on the screen the script leads to.
// The thread's own CPU seconds: what a frame costs, whatever else the machine runs.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each iteration also runs one clear-and-present frame beside it, and "x_clear" is the ratio
// of their CPU times, so it holds on a machine whose load changes during the run.
void gameFrame(benchmark::State& state, int bagItems, const std::vector<std::string>& script,
               bool whole = false, int w = 0, int h = 0, eng::Insets safe = {}) {
  GameOnScreen g(bagItems, script, w, h, safe);
  eng::ClearPresentFrame yardstick;
  double frames = 0, clears = 0;
  for (auto _ : state) {
    double t0 = cpuSeconds();
    g.host->step();
    g.host->drawOffscreen(whole);
    double t1 = cpuSeconds();
    yardstick.frame();
    double t2 = cpuSeconds();
    frames += t1 - t0;
    clears += t2 - t1;
  }
  state.counters["x_clear"] = clears > 0 ? frames / clears : 0;
}

void BM_MenuFrame(benchmark::State& state) {
  gameFrame(state, 0, kToMenu);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_FightFrame(benchmark::State& state) {
  gameFrame(state, 0, kToFight);
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

// A 3x phone with a notch: 1170x2532 pixels, the layout 1558 points tall and placed by its
// anchors.
void BM_FightFrameTallPhone(benchmark::State& state) {
  gameFrame(state, 0, kToFight, false, 1170, 2532, {141, 102, 0, 0});
}
BENCHMARK(BM_FightFrameTallPhone)->Unit(benchmark::kMicrosecond);

void BM_FullBagPageFrame(benchmark::State& state) {
  gameFrame(state, 30, kToBag);
}
BENCHMARK(BM_FullBagPageFrame)->Unit(benchmark::kMicrosecond);

void BM_FightFrameWhole(benchmark::State& state) {
  gameFrame(state, 0, kToFight, true);
}
BENCHMARK(BM_FightFrameWhole)->Unit(benchmark::kMicrosecond);

void BM_FullBagPageFrameWhole(benchmark::State& state) {
  gameFrame(state, 30, kToBag, true);
}
BENCHMARK(BM_FullBagPageFrameWhole)->Unit(benchmark::kMicrosecond);

}  // namespace
