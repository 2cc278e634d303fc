// libFuzzer entry for the game's start on a save file: any bytes become SaveData.json in a
// folder of its own, and the real scene starts on it headless: the store opens, GameData loads
// the worn items, the bag and the book, the screen registry picks the first screen, and one
// frame of the menu runs. Nothing the file holds may crash the game or hang its start.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game/game.h"
#include "backends/headless/headless.h"
#include "core/app_settings.h"
#include "core/game_data.h"
#include "core/save_store.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path shm =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  g_folder = shm / ("bv-fuzz-game-" + std::to_string(::getpid()));
  fs::create_directories(g_folder);
  if (!std::getenv("BV_ASSETS")) ::setenv("BV_ASSETS", BV_ASSETS_DIR, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh folder each time: no backup, nothing moved aside by an earlier input.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_folder, ec)) fs::remove_all(e.path(), ec);
  {
    std::ofstream out(g_folder / bv::SaveStore::kMainName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  bv::AppSettings::saveFolder = g_folder;
  {
    eng::HeadlessHost host;
    bv::installGame(host.engine(), "Game");
    host.step();  // creation, the start-up load and the first screen
    if (!bv::GameData::instance || !bv::GameData::file) fail("the game started without its data");
    if (eng::Object* menu = host.engine().find("MenuPanel")) {
      menu->setActive(true);
      host.step();  // one frame of the menu
    }
    // What the session would write must open again.
    const std::string written = bv::GameData::file->serialize();
    bv::SaveStore again([](const std::string&) {});
    std::string error;
    if (!again.loadBytes(written, error))
      fail(("the session's own save does not load: " + error).c_str());
  }
  return 0;
}
