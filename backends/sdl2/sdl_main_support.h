#pragma once
// The desktop executable's start: reads the common flags, builds the SDL host, lets the game
// install itself into the engine, and runs.
//
//   --assets DIR        assets folder (default: BV_ASSETS, else "assets")
//   --art DIR           drawn pictures, looked in after the assets (default: BV_ART, else
//                       "art" beside the executable's folder)
//   --save-dir DIR      where the game keeps its save file (read by the game)
//   --record FILE       write the session's replay there at the end (read by the game)
//   --replay FILE       play a replay headless and check it (read by the game)
//   --size WxH          window size, or screenshot size offscreen
//   --safe-area T,B,L,R the insets a phone's notch and home indicator cover, in the units of
//                       --size (window units, or the picture's pixels)
//   --screenshot FILE   offscreen: write a PNG at the end
//   --frames N          offscreen: frames of 1/60 s before the screenshot
//   --script FILE       offscreen: input script (see script.h)
//   --seconds S         stop after S seconds of the window or idle loop
//   --offscreen         no window, even with a display
//   --help
#include <functional>
#include <optional>
#include <string>

#include "backends/sdl2/sdl_host.h"

namespace eng {

// The parsed command line, or the error text of a bad one.
struct DesktopArgs {
  SdlHost::Options options;
  bool help = false;
  std::string error;
};
DesktopArgs parseDesktopArgs(int argc, const char* const* argv);
const char* desktopUsage();

// The options of the desktop run in progress (valid inside installGame), so the game can
// read --save-dir and the others.
const SdlHost::Options& desktopOptions();

// Returns the process exit code: 0, 2 for a bad command line, or SdlHost's codes.
// `configure`, when given, adjusts the options after the command line is read (a phone sets
// where its packed assets are read from, and its font).
// `atExit`, when given, runs after the loop ends, while the engine still stands.
int runDesktop(int argc, char** argv, std::function<void(Engine&)> installGame,
               std::function<void(SdlHost::Options&)> configure = nullptr,
               std::function<void(Engine&)> atExit = nullptr);

}  // namespace eng
