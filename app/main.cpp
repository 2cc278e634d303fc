// The desktop game: an SDL window (or an offscreen run for screenshots) with the game
// installed, keeping its save in --save-dir, BV_SAVE_DIR or the user's own data folder.
#include <cstdlib>
#include <filesystem>

#include "app/game/game.h"
#include "backends/sdl2/sdl_main_support.h"
#include "core/app_settings.h"
#include "platform/desktop_video_shell.h"

namespace {

// The per-user data folder a desktop app keeps its files in (on Linux, following the XDG
// convention: $XDG_DATA_HOME/kq/Brightvale, else ~/.local/share/kq/Brightvale).
std::filesystem::path userDataFolder() {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "kq" / "Brightvale";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "kq" / "Brightvale";
  return fs::current_path() / "save";
}

}  // namespace

int main(int argc, char** argv) {
  bv::AppSettings::saveFolder = bv::AppSettings::chooseSaveFolder(argc, argv, userDataFolder());
  // The desktop has no phone shell: a stand-in overlay plays the rewarded videos.
  static bv::DesktopVideoShell videoShell;
  return eng::runDesktop(argc, argv, [](eng::Engine& engine) {
    videoShell.bind(engine);
    engine.setVideo(&videoShell);
    bv::installGame(engine);
  });
}
