// The game's entry on every platform: `main` on the desktop, and `SDL_main` on Android and
// iOS, where SDL's own start calls it. Each platform gathers its services here (the save
// folder, the video shell, the analytics client) and hands them to the one start of the game.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/game/replay.h"
#include "app/game/start.h"
#include "backends/sdl2/sdl_main_support.h"
#include "backends/sdl2/sdl_platform.h"
#include "core/app_settings.h"
#include "core/save_store.h"

#if defined(__ANDROID__)
#include "backends/sdl2/android_support.h"
#include "backends/sdl2/sdl_files.h"
#include "platform/android_analytics.h"
#include "platform/android_audio_focus.h"
#include "platform/android_video_bridge.h"
#elif !defined(BV_IOS)
#include "platform/desktop_video_shell.h"
#endif

#if defined(__ANDROID__) || defined(BV_IOS)
#define BV_ENTRY SDL_main
extern "C" int SDL_main(int argc, char* argv[]);
#else
#define BV_ENTRY main
#endif

namespace {

constexpr const char* kOrg = "kq";
constexpr const char* kApp = "Brightvale";
// The font the phone builds carry among their assets: the Simplified Chinese face of Noto Sans
// CJK (SIL Open Font License), cut at build time to the characters the game can show.
[[maybe_unused]] constexpr const char* kPackedFont = "fonts/NotoSansCJKsc-Game.otf";
// Where the phones carry the pictures the art step drew, beside the assets.
[[maybe_unused]] constexpr const char* kPackedArt = "drawn";

std::filesystem::path appFolder() {
  return eng::appDataFolder(kOrg, kApp);
}

// A session's random seed: BV_SEED when set (to play a session again by hand), else the time.
uint64_t sessionSeed() {
  if (const char* s = std::getenv("BV_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// The replay's end: written where --record asked, and the recording stopped.
void atExit(eng::Engine&) {
  std::string error;
  if (!bv::endSession(error))
    std::fprintf(stderr, "the replay was not written: %s\n", error.c_str());
}

}  // namespace

int BV_ENTRY(int argc, char* argv[]) {
  static bv::PlatformServices services;
  const eng::DesktopArgs args = eng::parseDesktopArgs(argc, argv);
  if (args.error.empty() && !args.options.replayPath.empty()) {
    // Plays a recorded session headless and says whether it went the same way.
    std::string error;
    std::optional<bv::ReplayLog> log = bv::ReplayLog::read(args.options.replayPath, error);
    if (!log) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    const bv::ReplayResult r = bv::playReplay(*log, args.options.assetsDir);
    std::printf("%s\n", r.message.c_str());
    return r.ok ? 0 : 6;
  }
  services.recordSession = true;
  services.seed = sessionSeed();
  services.recordTo = args.options.recordPath;
#if defined(__ANDROID__)
  // The save lives in the app's internal storage; videos and analytics go to the activity.
  // The assets, the drawn pictures and the font stay packed in the APK and are read from
  // there through SDL's file layer, whose root for them is ".".
  services.saveFolder = appFolder();
  auto configure = [](eng::SdlHost::Options& o) {
    static const eng::SdlFiles packed;
    o.files = &packed;
    o.assetsDir = ".";
    o.artDir = std::string("./") + kPackedArt;
    o.fontFile = std::string("./") + kPackedFont;
  };
  auto install = [](eng::Engine& engine) {
    JavaVM* vm = eng::androidJavaVM();
    static bv::AndroidVideoShell videoShell(vm);
    static bv::AndroidAnalytics analytics(vm);
    bv::AndroidVideoShell::bind(&engine);
    bv::bindAudioFocus(&engine);
    services.video = &videoShell;
    services.analytics = &analytics;
    bv::startGame(engine, services);
  };
#elif defined(BV_IOS)
  // The save lives in the app's Library folder. No video is ever asked for on iOS, so the
  // host's shell stays; the assets, the drawn pictures and the font are plain files in the app
  // bundle, SDL's base path.
  services.saveFolder = appFolder();
  auto configure = [](eng::SdlHost::Options& o) {
    o.assetsDir = eng::programFolder() + "assets";
    o.artDir = eng::programFolder() + kPackedArt;
    o.fontFile = o.assetsDir + "/" + kPackedFont;
    o.backgroundInEventWatch = true;
  };
  auto install = [](eng::Engine& engine) { bv::startGame(engine, services); };
#else
  // --save-dir, BV_SAVE_DIR, else the per-user folder (asked for only then: asking creates
  // it), else "save" beside the program. A stand-in overlay plays the rewarded videos.
  services.saveFolder = bv::AppSettings::chooseSaveFolder(
      argc, argv, std::function<std::filesystem::path()>([] {
        std::filesystem::path f = appFolder();
        return f.empty() ? std::filesystem::current_path() / "save" : f;
      }));
  std::function<void(eng::SdlHost::Options&)> configure;
  auto install = [](eng::Engine& engine) {
    static bv::DesktopVideoShell videoShell;
    videoShell.bind(engine);
    services.video = &videoShell;
    bv::startGame(engine, services);
  };
#endif
  // One game per save folder: a second one would tear the file the first one writes. The lock
  // is held until the process ends; the game's own store shares it.
  bv::SaveFolderLock::Result held{};
  std::string why;
  static auto folderLock = bv::SaveFolderLock::acquire(services.saveFolder, held, why);
  if (held == bv::SaveFolderLock::Result::Busy) {
    std::fprintf(stderr, "Brightvale is already running on the save folder %s\n",
                 services.saveFolder.string().c_str());
    return 3;
  }
  return eng::runDesktop(argc, argv, install, configure, atExit);
}

#if defined(BV_IOS)
// SDL's UIKit start, which its SDL2main library would bring otherwise: UIApplicationMain runs
// the app and calls SDL_main once it has launched. SDL's header renames `main` on iOS, so the
// name is taken back for the process's own entry.
#undef main
extern "C" int SDL_UIKitRunApp(int argc, char* argv[], SDL_main_func mainFunction);
int main(int argc, char* argv[]) {
  return SDL_UIKitRunApp(argc, argv, SDL_main);
}
#endif
