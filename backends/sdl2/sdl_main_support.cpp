/*
 * Turns a command line into SdlHost::Options and takes one run from start to exit code. runDesktop
 * parses first, lets configure adjust the result, and answers help or an error before a host
 * exists. The finished options are stored in gCurrent ahead of the host, so desktopOptions() gives
 * the game the values the host was built with. Parsing prints nothing: a bad argument comes back
 * as text in DesktopArgs::error.
 */
#include "backends/sdl2/sdl_main_support.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "backends/sdl2/sdl_platform.h"

namespace eng {

namespace {

SdlHost::Options gCurrent;

// Digits alone are accepted, so a sign or a space fails. The nine-character cap keeps the largest
// value at 999999999, which fits a 32-bit int, so atoi cannot overflow. A failure leaves out
// untouched.
bool parseInt(const std::string& s, int& out) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9)
    return false;
  out = std::atoi(s.c_str());
  return true;
}

// "T,B,L,R": the safe area's four insets, whole numbers.
bool parseInsets(const std::string& s, Insets& out) {
  int v[4];
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    size_t comma = s.find(',', at);
    // The first three parts must end at a comma and the fourth must not: "1,2,3" fails on the
    // third pass, "1,2,3,4,5" on the fourth.
    if ((i < 3) != (comma != std::string::npos)) return false;
    std::string part = s.substr(at, i < 3 ? comma - at : std::string::npos);
    if (!parseInt(part, v[i]) || v[i] > 8192) return false;
    // After the fourth part comma is npos and this wraps to 0, which is not read again because the
    // loop ends.
    at = comma + 1;
  }
  out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
         static_cast<float>(v[3])};
  return true;
}

// The build's drawn pictures sit in "art" beside the folder of the executable
// (build/app/brightvale and build/art).
std::string defaultArtFolder() {
  // SDL's base path ends with a separator, so "/build/app/" becomes "/build/app/../art".
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::string out = std::string(base) + "../art";
  SDL_free(base);
  return out;
}

}  // namespace

const char* desktopUsage() {
  return "usage: brightvale [--assets DIR] [--art DIR] [--save-dir DIR] [--size WxH] "
         "[--safe-area T,B,L,R] [--offscreen]\n"
         "                  [--screenshot FILE] [--frames N] [--script FILE] [--seconds S]\n"
         "                  [--record FILE] [--replay FILE] [--quit-when-shown PATH]\n";
}

DesktopArgs parseDesktopArgs(int argc, const char* const* argv) {
  DesktopArgs a;
  // Read before the flags, so --assets and --art override the environment; an empty variable
  // counts as unset.
  if (const char* env = std::getenv("BV_ASSETS"); env && *env) a.options.assetsDir = env;
  if (const char* env = std::getenv("BV_ART"); env && *env) a.options.artDir = env;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        a.error = flag + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (flag == "--help" || flag == "-h") {
      a.help = true;
    } else if (flag == "--offscreen") {
      a.options.offscreen = true;
    } else if (flag == "--assets") {
      // This break leaves the argument loop, so the first error is the one reported.
      if (!value(a.options.assetsDir)) break;
    } else if (flag == "--art") {
      if (!value(a.options.artDir)) break;
    } else if (flag == "--save-dir") {
      if (!value(a.options.saveDir)) break;
    } else if (flag == "--record") {
      if (!value(a.options.recordPath)) break;
    } else if (flag == "--replay") {
      if (!value(a.options.replayPath)) break;
    } else if (flag == "--screenshot") {
      if (!value(a.options.screenshotPath)) break;
    } else if (flag == "--script") {
      if (!value(a.options.scriptPath)) break;
    } else if (flag == "--quit-when-shown") {
      if (!value(a.options.quitWhenShown)) break;
    } else if (flag == "--frames") {
      if (!value(v)) break;
      if (!parseInt(v, a.options.frames)) {
        a.error = "--frames wants a whole number, not \"" + v + "\"";
        break;
      }
    } else if (flag == "--seconds") {
      if (!value(v)) break;
      char* end = nullptr;
      a.options.seconds = std::strtod(v.c_str(), &end);
      // strtod stops at the first character it cannot use, so "1.5s" leaves end on the s and is
      // refused.
      if (v.empty() || *end != '\0' || a.options.seconds < 0) {
        a.error = "--seconds wants a number of seconds, not \"" + v + "\"";
        break;
      }
    } else if (flag == "--size") {
      if (!value(v)) break;
      size_t x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
          w < 16 || h < 16 || w > 8192 || h > 8192) {
        a.error = "--size wants WIDTHxHEIGHT (16 to 8192), not \"" + v + "\"";
        break;
      }
      a.options.width = w;
      a.options.height = h;
    } else if (flag == "--safe-area") {
      if (!value(v)) break;
      if (!parseInsets(v, a.options.safeArea)) {
        a.error =
            "--safe-area wants TOP,BOTTOM,LEFT,RIGHT (whole numbers, 0 to 8192), not \"" + v + "\"";
        break;
      }
    } else {
      a.error = "unknown option \"" + flag + "\"";
      break;
    }
  }
  // Insets that leave no screen between them are a mistake in the command line.
  const Insets& safe = a.options.safeArea;
  // Checked after the loop so that the two flags may come in either order, and only when --size
  // gave a width. With a height of 1280, insets of 700 and 580 are refused, since their sum leaves
  // no row.
  if (a.error.empty() && a.options.width > 0 &&
      (safe.top + safe.bottom >= static_cast<float>(a.options.height) ||
       safe.left + safe.right >= static_cast<float>(a.options.width)))
    a.error = "--safe-area leaves nothing of the --size between its insets";
  return a;
}

const SdlHost::Options& desktopOptions() {
  return gCurrent;
}

int runDesktop(int argc, char** argv, std::function<void(Engine&)> installGame,
               std::function<void(SdlHost::Options&)> configure,
               std::function<void(Engine&)> atExit) {
  DesktopArgs args = parseDesktopArgs(argc, argv);
  if (configure && args.error.empty()) configure(args.options);
  // Help is tested before the error, so --help followed by an unknown option still prints the
  // usage and returns 0.
  if (args.help) {
    std::fputs(desktopUsage(), stdout);
    return 0;
  }
  if (!args.error.empty()) {
    std::fprintf(stderr, "%s\n%s", args.error.c_str(), desktopUsage());
    return 2;
  }
  if (args.options.artDir.empty()) args.options.artDir = defaultArtFolder();
  gCurrent = args.options;
  // Said before anything opens, so the sound and windowing libraries add nothing to it.
  if (SdlHost::windowed(args.options) && SdlHost::displayMissing()) {
    SdlHost::printNoDisplay();
    return SdlHost::kNoDisplay;
  }
  SdlHost host(args.options);
  try {
    // A std::exception from the game's installation ends the run with 1, before run() or atExit.
    if (installGame) installGame(host.engine());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the game does not start: %s\n", e.what());
    return 1;
  }
  const int rc = host.run();
  // rc is taken first, so atExit runs whatever the result was and cannot change it.
  if (atExit) atExit(host.engine());
  return rc;
}

}  // namespace eng
