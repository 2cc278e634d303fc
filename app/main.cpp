// The desktop game: an SDL window (or an offscreen run for screenshots) with the game
// installed, keeping its save in --save-dir, BV_SAVE_DIR or the app's per-user folder.
#include <filesystem>

#include "app/game/game.h"
#include "backends/sdl2/sdl_main_support.h"
#include "core/app_settings.h"
#include "platform/desktop_video_shell.h"

int main(int argc, char** argv) {
  // The app's own folder, as on the phone; "save" beside the program where there is none.
  std::filesystem::path fallback = eng::userDataFolder("kq", "Brightvale");
  if (fallback.empty()) fallback = std::filesystem::current_path() / "save";
  bv::AppSettings::saveFolder = bv::AppSettings::chooseSaveFolder(argc, argv, fallback);
  // The desktop has no phone shell: a stand-in overlay plays the rewarded videos.
  static bv::DesktopVideoShell videoShell;
  return eng::runDesktop(argc, argv, [](eng::Engine& engine) {
    videoShell.bind(engine);
    engine.setVideo(&videoShell);
    bv::installGame(engine);
  });
}
