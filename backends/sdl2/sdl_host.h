#pragma once
// The desktop host: runs the engine in an SDL2 window, or offscreen for screenshots.
// backends/sdl2/ is the only code of the game that includes SDL.
//
// Implements:
//  [x] Window of any size showing the layout 720 points wide and as tall as the window up to
//      21:9 (a wider window keeps the 720x1280 column in the middle, its backgrounds
//      reaching the sides); resizable
//      (default 405x720); drawn at the screen's full pixel size on a HiDPI display; the
//      safe area kept clear of a notch and a home indicator (--safe-area, or the phone's).
//  [x] Mouse as the finger: left press/drag/release -> pointer down/move/up in reference
//      coordinates. Escape -> back key. Typed text, Backspace and Return -> the focused input;
//      SDL text input runs only while an input has the focus.
//  [x] Drawing through Engine::forEachVisible: images (assets/<path>.png, else a generated
//      stand-in, see placeholder.cpp), tint, fill amount from the left, materials from
//      assets/materials.json (grey, damage tints); texts in one CJK font (fontconfig) with
//      alignment, wrapping and colour, cached as textures; animator offset/scale/fade;
//      pressed buttons darker; caret of the input being edited.
//  [x] Sound through SDL2_mixer (mixer_audio.h); clips without a file are synthesised from
//      assets/synth, clips with neither are silent.
//  [x] Services: system clock, random seeded from the time (or BV_SEED), the platform as SDL
//      names it (Android, iOS or a desktop) with keep-awake as the screen saver switch,
//      analytics that do nothing, a video shell the game can replace.
//  [x] Idle: sleeps until input or the next scheduled wake (at most 0.5 s) when nothing
//      moves, and draws only when something changed; a frame's delta is at most 1 s.
//  [x] Offscreen: software renderer on a surface, PNG after N frames or after an input
//      script (script.h); an idle loop without a window for measurements.
//  [x] Start-up on two cores: the font lookup and face are made on a thread of their own while
//      SDL and the engine start; whoever first needs the font waits for it. The sound device
//      opens once the first frame is out.
//  [ ] Not done: several fingers, gamepads, window icon, audio fades.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/sdl2/app_event_watch.h"
#include "backends/sdl2/script.h"
#include "backends/sdl2/sdl_platform.h"
#include "backends/sdl2/viewport.h"
#include "backends/sdl2/window_frame.h"
#include "engine/engine.h"
#include "engine/ui.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace eng {

class FontSet;
class MaterialTable;
class MixerAudio;
class SceneRenderer;

// A thread that is joined when it goes, so that a start left by an exception still waits for
// its helpers. (The phones' C++ library has no std::jthread; these threads are never asked to
// stop early, so a join is all that is needed.)
class JoiningThread {
 public:
  JoiningThread() = default;
  template <typename F>
  explicit JoiningThread(F&& f) : thread_(std::forward<F>(f)) {}
  JoiningThread(JoiningThread&&) = default;
  JoiningThread& operator=(JoiningThread&& other) noexcept {
    join();
    thread_ = std::move(other.thread_);
    return *this;
  }
  ~JoiningThread() { join(); }
  bool joinable() const { return thread_.joinable(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// Analytics are not started on the desktop.
class NullAnalytics final : public Analytics {
 public:
  void start(const std::string&, const std::string&) override {}
};

// Hands video requests to whatever shell the game installs; without one it logs once.
class ForwardingVideoShell final : public VideoShell {
 public:
  explicit ForwardingVideoShell(Log& log) : log_(log) {}
  void showVideo() override;
  void setTarget(VideoShell* target) { target_ = target; }
  VideoShell* target() const { return target_; }

 private:
  Log& log_;
  VideoShell* target_ = nullptr;
  bool warned_ = false;
};

class SdlHost {
 public:
  struct Options {
    std::string assetsDir = "assets";
    std::string artDir;      // pictures drawn by the art step; searched after assetsDir
    std::string saveDir;     // passed through for the game; the host does not use it
    std::string recordPath;  // passed through for the game: where the session's replay goes
    std::string replayPath;  // passed through for the game: a replay to play and check
    bool offscreen = false;  // software renderer on a surface, no window
    int frames = 0;          // offscreen: frames of 1/60 s to run before the screenshot
    std::string scriptPath;  // offscreen: input script to run after the frames
    std::string screenshotPath;
    double seconds = 0;  // idle loop: stop after this much real time (0: until closed)
    // Idle loop: stop right after the first frame presented with the object at this path
    // shown, saying when on standard output (how start-up is measured in a real window).
    std::string quitWhenShown;
    int width = 0;  // window size (default 405x720) or screenshot size (720x1280)
    int height = 0;
    // The safe area's insets, in the units of the size above (window units, or the picture's
    // pixels): what a phone's notch and home indicator cover. A phone's own win when larger.
    Insets safeArea;
    std::string fontFile;  // "path" or "path:index"; empty: found through fontconfig
    // Where the assets, the pictures, the sounds and the font are read from; null: plain
    // files. Android hands SDL's file layer, which reads them packed in the APK.
    const FileSource* files = nullptr;
    // The app's leaving (background, termination) reaches the engine from inside SDL's event
    // watch, as SDL raises it, rather than from the queue: an iPhone may suspend the app before
    // the loop reads the queue again. Off on the desktop and Android.
    bool backgroundInEventWatch = false;
  };
  // What run() returns besides 0.
  static constexpr int kNoDisplay = 3;
  static constexpr int kScriptFailed = 4;
  static constexpr int kRenderFailed = 5;
  // Whether these options ask for a real window, and whether this machine plainly has no
  // display to put one on; the one line that says so.
  static bool windowed(const Options& o);
  static bool displayMissing();
  static void printNoDisplay();

  explicit SdlHost(Options options);
  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  Engine& engine() { return *engine_; }
  const Options& options() const { return options_; }
  const FileSource& files() const { return options_.files ? *options_.files : plainFiles(); }
  // Offscreen when asked, with --screenshot, or when SDL_VIDEODRIVER is offscreen or dummy.
  bool offscreen() const { return offscreen_; }

  // The window loop, or the offscreen run (frames, script, screenshot).
  int run();
  // Draws the current scene with the software renderer and writes a PNG.
  bool renderToPng(const std::string& path);
  // Draws the current scene with the software renderer into the offscreen surface only: what
  // changed since the last drawing, or all of it when `whole`.
  bool drawOffscreen(bool whole = false);
  // Runs one frame of `dt` seconds (offscreen runs and tests).
  void step(double dt = 1.0 / 60.0);
  // Runs a parsed input script; returns 0 or kScriptFailed (message in the log).
  int runScript(const std::vector<ScriptStep>& steps);

  void setVideoShell(VideoShell* shell) { video_.setTarget(shell); }
  // The font, found and opened while the host starts; waits until it is.
  FontSet& fonts();
  MixerAudio& audio() { return *audio_; }
  SdlPlatform& platform() { return platform_; }
  const MaterialTable& materials() const { return *materials_; }
  Viewport shotViewport() const;

 private:
  int runWindow();
  int runOffscreen();
  // The window (or offscreen idle) loop and its steps.
  using LoopClock = std::chrono::steady_clock;
  struct LoopState {
    LoopClock::time_point last, started;
    bool held = false;    // the left button, as the finger
    bool redraw = true;   // draw even if the scene did not change (window events)
    bool textOn = false;  // SDL's text input is running
  };
  int idleLoop(SDL_Window* window, SDL_Renderer* renderer, SceneRenderer& scene);
  Viewport loopViewport(SDL_Window* window, SDL_Renderer* renderer);
  // Whether the object at `path` is shown in the frame just presented; says so when it is.
  bool shownNow(const std::string& path) const;
  // Returns false when the window was closed.
  bool takeEvents(SDL_Window* window, const Viewport& vp, SceneRenderer& scene, LoopState& st);
  void followTextInput(SDL_Window* window, const Viewport& vp, LoopState& st);
  // The steps of the start, in order.
  void startFontLookup();
  void startSdl();
  void makeSoundAndMaterials();
  void makeEngine();
  void measureTextsWithTheFont();
  void ensureShotRenderer();
  void shotSize(int& w, int& h) const;

  Options options_;
  bool offscreen_ = false;
  bool sdlStarted_ = false;
  SystemClock clock_;
  SeededRandom random_;
  SdlPlatform platform_;
  NullAnalytics analytics_;
  Log hostLog_;
  ForwardingVideoShell video_{hostLog_};
  std::unique_ptr<MixerAudio> audio_;
  // Found (fontconfig reads all of its configuration) and opened on threads of their own while
  // the rest starts: nothing else uses the font library until fonts() has joined them.
  std::unique_ptr<FontSet> fonts_;
  JoiningThread fontThread_;
  bool fontsLogged_ = false;
  std::unique_ptr<MaterialTable> materials_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<AppEventWatch> leaveWatch_;  // backgroundInEventWatch: goes before engine_
  SDL_Surface* shotSurface_ = nullptr;
  WindowFrame windowFrame_;
  SDL_Renderer* shotRenderer_ = nullptr;
  std::unique_ptr<SceneRenderer> shotScene_;
  // The phone's own safe area (window units), asked again after each window event.
  Insets phoneSafe_;
  bool safeStale_ = true;
};

}  // namespace eng
