// Writing one 720x1280 frame to a PNG file, as every offscreen run does at its end: the writer
// that compresses the frame in strips on several threads against the single-threaded libpng
// writer with the same settings. Two frames: the game's own first screen after start-up, and
// a busy made-up one with rows of detailed little pictures that deflate can hardly shrink.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game/game.h"
#include "backends/sdl2/screenshot_png.h"
#include "backends/sdl2/script.h"
#include "backends/sdl2/sdl_host.h"
#include "core/app_settings.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& what) {
  return fs::temp_directory_path() / ("bv-bench-shot-" + std::to_string(::getpid()) + "-" + what);
}

// The game's screen a few seconds after a first start, drawn offscreen and read back.
SDL_Surface* gameFrame() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path dir = scratch("save"), png = scratch("game.png");
  fs::create_directories(dir);
  bv::AppSettings::saveFolder = dir;
  SDL_Surface* frame = nullptr;
  {
    eng::SdlHost::Options o;
    o.assetsDir = BV_SOURCE_DIR "/assets";
    o.offscreen = true;
    eng::SdlHost host(o);
    host.engine().log().setEcho(false);
    bv::installGame(host.engine());
    host.runScript(eng::parseScript("wait 3.5\n", "bench"));
    if (host.renderToPng(png.string())) {
      if (SDL_Surface* raw = IMG_Load(png.string().c_str())) {
        frame = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
      }
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::remove(png, ec);
  return frame;
}

SDL_Surface* detailedFrame() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
  uint32_t seed = 12345;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      uint32_t c = 0xFF000000u | static_cast<uint32_t>(20 + y / 20) << 16 |
                   static_cast<uint32_t>(18 + y / 32) << 8 | static_cast<uint32_t>(30 + x / 24);
      const bool panel = y > 160 && y < 1100 && x > 40 && x < 680;
      if (panel) c = 0xFF3A3040u;
      if (panel && (y / 56) % 2 == 0 && x % 118 < 52) {
        seed = seed * 1664525u + 1013904223u;
        c = 0xFF000000u | (seed >> 8 & 0xFFFFFFu);
      }
      row[x] = c;
    }
  }
  return s;
}

// range(0): 0 the game's screen, 1 the detailed one.
void BM_WriteFramePng(benchmark::State& state) {
  SDL_Surface* frame = state.range(0) == 0 ? gameFrame() : detailedFrame();
  if (!frame) {
    state.SkipWithError("no frame to write");
    return;
  }
  const std::string path = scratch("out.png").string();
  std::string why;
  for (auto _ : state) {
    const bool ok = eng::writeScreenshotPng(frame, path, why);
    if (!ok) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
  std::error_code ec;
  const auto bytes = fs::file_size(path, ec);
  if (!ec) state.counters["file_KiB"] = static_cast<double>(bytes) / 1024;
  fs::remove(path, ec);
  SDL_FreeSurface(frame);
  state.SetLabel(state.range(0) == 0 ? "the game's screen" : "a detailed screen");
}
BENCHMARK(BM_WriteFramePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
