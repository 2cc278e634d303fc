#include "backends/sdl2/sdl_host.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "backends/sdl2/font.h"
#include "backends/sdl2/input_map.h"
#include "backends/sdl2/mixer_audio.h"
#include "backends/sdl2/safe_area.h"
#include "backends/sdl2/scene_renderer.h"
#include "backends/sdl2/screenshot_png.h"

namespace eng {

namespace {

constexpr int kDefaultWindowW = 405;
constexpr int kDefaultWindowH = 720;

bool videoDriverIsOffscreen() {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}

// The random source starts from the time, or from BV_SEED when set, so that screenshot runs
// can be played again draw for draw.
uint64_t timeSeed() {
  if (const char* s = std::getenv("BV_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

void SdlHost::printNoDisplay() {
  std::fprintf(
      stderr,
      "No display available. Take an offscreen screenshot instead: "
      "SDL_VIDEODRIVER=offscreen build/app/brightvale --screenshot shot.png --frames 120\n");
}

bool SdlHost::windowed(const Options& o) {
  return !(o.offscreen || !o.screenshotPath.empty() || videoDriverIsOffscreen());
}

bool SdlHost::displayMissing() {
#if defined(__ANDROID__) || defined(BV_IOS)
  return false;  // a phone always has its screen
#endif
  // With neither an X display nor a Wayland socket there is nothing to open (unless a video
  // driver is chosen by hand).
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !std::getenv("SDL_VIDEODRIVER") && (!x11 || !*x11) && (!wayland || !*wayland);
}

void ForwardingVideoShell::showVideo() {
  if (target_) {
    target_->showVideo();
    return;
  }
  if (!warned_) log_.warning("a video was asked for, but no video shell is installed");
  warned_ = true;
}

SdlHost::SdlHost(Options options) : options_(std::move(options)), random_(timeSeed()) {
  offscreen_ = options_.offscreen || !options_.screenshotPath.empty() || videoDriverIsOffscreen();
  // An offscreen run never needs a sound card. (Set before any thread starts: the font lookup
  // reads the environment.)
  if (offscreen_) SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  startFontLookup();
  startSdl();
  makeSoundAndMaterials();
  makeEngine();
  measureTextsWithTheFont();
}

void SdlHost::startFontLookup() {
  // The font (the longest: fontconfig reads all of its configuration, and the face is opened)
  // is found and opened on another core while SDL, the sound and the engine start here.
  // Nothing here uses the font library until fonts() has joined the font's thread.
  // (SDL keeps a thread's error text until the thread lets it go; the font keeps its own copy.)
  fontThread_ = JoiningThread([this] {
    fonts_ = openCjkFont(options_.fontFile);
    SDL_TLSCleanup();
  });
}

void SdlHost::startSdl() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0)
    sdlStarted_ = true;
  else
    hostLog_.error(std::string("SDL does not start: ") + SDL_GetError());
  IMG_Init(IMG_INIT_PNG);
}

void SdlHost::makeSoundAndMaterials() {
  // A run that only takes pictures plays no sound: no device is opened (and closed again at
  // exit), no music is rendered.
  bool picturesOnly =
      offscreen_ && options_.seconds <= 0 &&
      (options_.frames > 0 || !options_.scriptPath.empty() || !options_.screenshotPath.empty());
  audio_ = std::make_unique<MixerAudio>(options_.assetsDir, hostLog_, !picturesOnly, files());
  materials_ = std::make_unique<MaterialTable>();
  std::string err = materials_->load(options_.assetsDir + "/materials.json", files());
  if (!err.empty()) hostLog_.warning(err + " (materials draw as plain pictures)");
}

void SdlHost::makeEngine() {
  Services s;
  s.random = &random_;
  s.clock = &clock_;
  s.platform = &platform_;
  s.audio = audio_.get();
  s.analytics = &analytics_;
  s.video = &video_;
  s.files = options_.files;
  engine_ = std::make_unique<Engine>(s, options_.assetsDir);
  if (options_.backgroundInEventWatch)
    leaveWatch_ = std::make_unique<AppEventWatch>([this](AppEvent e) { engine_->appEvent(e); });
  // An offscreen picture's size is known now: the scene is laid out on it from the start.
  if (offscreen_) engine_->setScreenSpace(shotViewport().space);
}

void SdlHost::measureTextsWithTheFont() {
  // Texts that fit themselves to their rectangles measure with the font they are drawn in,
  // at the layout's own scale.
  // A text is measured every time it is drawn, and the one face forgets its glyphs whenever
  // it changes size, so the widths found are kept (a few thousand at most). Without a font,
  // texts are measured by the engine's estimate.
  auto known = std::make_shared<std::unordered_map<std::string, int>>();
  engine_->setTextMeasure([this, known](const std::string& utf8, int size) {
    FontSet& fontSet = this->fonts();
    if (!fontSet.ok()) return Engine::estimateTextWidth(utf8, size);
    FontSet* fonts = &fontSet;
    std::string key = std::to_string(size);
    key += '|';
    key += utf8;
    if (auto it = known->find(key); it != known->end()) return static_cast<float>(it->second);
    size_t nl = 0, start = 0;
    int widest = 0;
    do {
      nl = utf8.find('\n', start);
      widest = std::max(widest, fonts->width(fonts->at(size), utf8.substr(start, nl - start)));
      start = nl + 1;
    } while (nl != std::string::npos);
    if (known->size() >= 4096) known->clear();
    known->emplace(std::move(key), widest);
    return static_cast<float>(widest);
  });
}

SdlHost::~SdlHost() {
  // The font's thread is done before anything it made goes.
  fonts();
  shotScene_.reset();
  if (shotRenderer_) SDL_DestroyRenderer(shotRenderer_);
  if (shotSurface_) SDL_FreeSurface(shotSurface_);
  leaveWatch_.reset();
  engine_.reset();
  fonts_.reset();
  audio_.reset();
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

FontSet& SdlHost::fonts() {
  if (fontThread_.joinable()) fontThread_.join();
  if (!fontsLogged_ && !fonts_->ok()) hostLog_.error("text will not show: " + fonts_->error());
  fontsLogged_ = true;
  return *fonts_;
}

void SdlHost::shotSize(int& w, int& h) const {
  bool given = options_.width > 0 && options_.height > 0;
  w = given ? options_.width : static_cast<int>(kRefWidth);
  h = given ? options_.height : static_cast<int>(kRefHeight);
}

Viewport SdlHost::shotViewport() const {
  int w, h;
  shotSize(w, h);
  return Viewport::fit(w, h, options_.safeArea);
}

void SdlHost::ensureShotRenderer() {
  if (shotRenderer_) return;
  int w, h;
  shotSize(w, h);
  if (!shotSurface_)
    shotSurface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shotSurface_) return;
  shotRenderer_ = SDL_CreateSoftwareRenderer(shotSurface_);
  if (!shotRenderer_) return;
  shotScene_ =
      std::make_unique<SceneRenderer>(shotRenderer_, fonts(), *materials_, options_.assetsDir,
                                      engine_->log(), options_.artDir, files());
  // The surface is the host's own and keeps its pixels, so a pass redraws only what changed,
  // and pictures can be put on it directly.
  shotScene_->keepFrameBetweenDraws(true);
  shotScene_->drawDirectlyOn(shotSurface_);
}

bool SdlHost::drawOffscreen(bool whole) {
  ensureShotRenderer();
  if (!shotScene_) {
    engine_->log().error(std::string("no software renderer: ") + SDL_GetError());
    return false;
  }
  if (whole) shotScene_->redrawAll();
  shotScene_->draw(*engine_, shotViewport());
  SDL_RenderFlush(shotRenderer_);
  return true;
}

bool SdlHost::renderToPng(const std::string& path) {
  if (!drawOffscreen()) return false;
  std::string why;
  if (!writeScreenshotPng(shotSurface_, path, why)) {
    engine_->log().error("cannot write " + path + ": " + why);
    return false;
  }
  return true;
}

void SdlHost::step(double dt) {
  engine_->frame(dt);
  audio_->update();
}

int SdlHost::runScript(const std::vector<ScriptStep>& steps) {
  using K = ScriptStep::Kind;
  using T = InputEvent::Type;
  auto push = [&](T type, Vec2 p = {}, std::string text = {}) {
    engine_->pushInput({type, p, std::move(text)});
    step();
  };
  for (const ScriptStep& s : steps) {
    switch (s.kind) {
      case K::Wait: {
        long n = static_cast<long>(s.numbers[0] / kFrameSeconds + 0.5);
        for (long i = 0; i < n; ++i) step();
        break;
      }
      case K::RealWait: {
        // The same frames at the pace of the real clock, for the rules that read the device
        // clock (a rewarded video pays only after 10 seconds of it).
        long n = static_cast<long>(s.numbers[0] / kFrameSeconds + 0.5);
        auto next = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
          step();
          next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(kFrameSeconds));
          std::this_thread::sleep_until(next);
        }
        break;
      }
      case K::Tap:
        push(T::PointerDown, {s.numbers[0], s.numbers[1]});
        push(T::PointerUp, {s.numbers[0], s.numbers[1]});
        break;
      case K::TapName: {
        Object* o = engine_->find(s.text);
        if (!o) {
          engine_->log().error("script line " + std::to_string(s.line) + ": no object at \"" +
                               s.text + "\"");
          return kScriptFailed;
        }
        if (!o->visible())
          engine_->log().warning("script line " + std::to_string(s.line) + ": \"" + s.text +
                                 "\" is hidden; tapping where it would be");
        Vec2 c = o->worldRect().center();
        push(T::PointerDown, c);
        push(T::PointerUp, c);
        break;
      }
      case K::Drag: {
        Vec2 a{s.numbers[0], s.numbers[1]}, b{s.numbers[2], s.numbers[3]};
        push(T::PointerDown, a);
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
          float k = static_cast<float>(i) / kSteps;
          push(T::PointerMove, {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
        }
        push(T::PointerMove, b);
        push(T::PointerUp, b);
        break;
      }
      case K::Back:
        push(T::Back);
        break;
      case K::Type:
        push(T::Text, {}, s.text);
        break;
      case K::Backspace:
        push(T::Backspace);
        break;
      case K::Submit:
        push(T::Submit);
        break;
      case K::Shot:
        if (!renderToPng(s.text)) return kRenderFailed;
        std::printf("wrote %s\n", s.text.c_str());
        break;
    }
  }
  return 0;
}

int SdlHost::run() {
  const int rc = offscreen_ ? runOffscreen() : runWindow();
  // However the loop ended (the window closed, the frames or the script done), the game
  // leaves the screen: its listeners flush the save as they do for the background.
  engine_->appEvent(AppEvent::EnterBackground);
  return rc;
}

int SdlHost::runOffscreen() {
  bool scripted =
      options_.frames > 0 || !options_.scriptPath.empty() || !options_.screenshotPath.empty();
  if (!scripted) {
    // No pictures asked for: the idle loop without a window (for measuring the idle cost).
    ensureShotRenderer();
    if (!shotScene_) return kRenderFailed;
    return idleLoop(nullptr, shotRenderer_, *shotScene_);
  }
  for (int i = 0; i < options_.frames; ++i) step();
  if (!options_.scriptPath.empty()) {
    std::vector<ScriptStep> steps;
    try {
      steps = loadScript(options_.scriptPath);
    } catch (const ScriptError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return kScriptFailed;
    }
    if (int rc = runScript(steps); rc != 0) return rc;
  }
  std::string out = options_.screenshotPath;
  if (out.empty() && options_.scriptPath.empty()) out = "screenshot.png";
  if (!out.empty()) {
    if (!renderToPng(out)) return kRenderFailed;
    std::printf("wrote %s\n", out.c_str());
  }
  return 0;
}

int SdlHost::runWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    printNoDisplay();
    return kNoDisplay;
  }
  // Without a display SDL may settle on a driver that shows nothing; a window there would
  // be a loop nobody can see.
  if (const char* d = SDL_GetCurrentVideoDriver();
      !d || std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0) {
    printNoDisplay();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return kNoDisplay;
  }
  int w = options_.width > 0 ? options_.width : kDefaultWindowW;
  int h = options_.height > 0 ? options_.height : kDefaultWindowH;
  SDL_Window* window =
      SDL_CreateWindow("Brightvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    printNoDisplay();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return kNoDisplay;
  }
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (asked && SDL_strcasecmp(asked, "software") == 0)
    WindowFrame::preferNativeSurfaceForSoftware();
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) {
    WindowFrame::preferNativeSurfaceForSoftware();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) {
    engine_->log().error(std::string("no renderer: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return kRenderFailed;
  }
  SDL_StopTextInput();
  // The screen saver switch only works once video runs; apply what the game asked before.
  platform_.keepScreenAwake(platform_.awake());
  int rc;
  {
    SceneRenderer scene(renderer, fonts(), *materials_, options_.assetsDir, engine_->log(),
                        options_.artDir, files());
    rc = idleLoop(window, renderer, scene);
  }
  windowFrame_.release();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return rc;
}

int SdlHost::idleLoop(SDL_Window* window, SDL_Renderer* renderer, SceneRenderer& scene) {
  LoopState st;
  st.last = st.started = LoopClock::now();
  for (;;) {
    const Viewport vp = loopViewport(window, renderer);
    engine_->setScreenSpace(vp.space);
    if (!takeEvents(window, vp, scene, st)) return 0;  // the window was closed
    if (engine_->inBackground()) {
      // Nothing to run or draw until the app is back on screen.
      SDL_Event ev;
      if (SDL_WaitEvent(&ev)) SDL_PushEvent(&ev);
      continue;
    }
    auto now = LoopClock::now();
    double dt = std::min(std::chrono::duration<double>(now - st.last).count(), kMaxFrameDelta);
    st.last = now;
    engine_->frame(dt);
    audio_->update();
    followTextInput(window, vp, st);
    if (engine_->consumeDirty() || st.redraw) {
      if (st.redraw) scene.redrawAll();
      const bool whole = st.redraw;
      st.redraw = false;
      if (window) {
        if (!windowFrame_.present(window, renderer, scene, *engine_, vp, whole)) continue;
      } else {
        scene.draw(*engine_, vp);
        SDL_RenderFlush(renderer);
      }
      if (shownNow(options_.quitWhenShown)) return 0;
    }
    if (options_.seconds > 0 &&
        std::chrono::duration<double>(now - st.started).count() >= options_.seconds)
      return 0;
  }
}

bool SdlHost::shownNow(const std::string& path) const {
  if (path.empty()) return false;
  const Object* o = engine_->find(path);
  if (!o || !o->visible()) return false;
  // The wall clock, so that whoever started the process can tell how long it took.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::printf(
      "shown %s at %lld ns\n", path.c_str(),
      static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  return true;
}

Viewport SdlHost::loopViewport(SDL_Window* window, SDL_Renderer* renderer) {
  if (!window) return shotViewport();
  // The mouse and the finger come in window units; the renderer draws the screen's pixels,
  // more of them on a HiDPI display.
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (SDL_GetRendererOutputSize(renderer, &pw, &ph) != 0 || pw <= 0 || ph <= 0) {
    pw = w;
    ph = h;
  }
  const float k = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
  // The phone is asked again only after a window event (a turn, a resize): it is a call into
  // the system, too slow for every frame.
  if (safeStale_) {
    phoneSafe_ = platformSafeArea(window);
    safeStale_ = false;
  }
  Insets safe = phoneSafe_;
  const Insets& asked = options_.safeArea;
  safe.top = std::max(safe.top, asked.top) * k;
  safe.bottom = std::max(safe.bottom, asked.bottom) * k;
  safe.left = std::max(safe.left, asked.left) * k;
  safe.right = std::max(safe.right, asked.right) * k;
  return Viewport::fitWindow(w, h, pw, ph, safe);
}

bool SdlHost::takeEvents(SDL_Window* window, const Viewport& vp, SceneRenderer& scene,
                         LoopState& st) {
  // Sleeps until an event or the next thing the game wants to do, then takes every event.
  double since = std::chrono::duration<double>(LoopClock::now() - st.last).count();
  int waitMs = idleWaitMs(engine_->animating(), engine_->secondsUntilNextWake(), since);
  SDL_Event ev;
  bool have;
  if (window) {
    have = SDL_WaitEventTimeout(&ev, waitMs) != 0;
  } else {
    // The offscreen driver has no way to wait for events; nothing arrives but a quit.
    if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
    have = SDL_PollEvent(&ev) != 0;
  }
  while (have) {
    if (ev.type == SDL_QUIT) return false;
    if (ev.type == SDL_WINDOWEVENT) {
      st.redraw = true;
      safeStale_ = true;
    }
    if (auto life = translateAppEvent(ev)) {
      // Handled here, on the main thread, with the rest of the queue: SDL queues these
      // before it holds the loop on a phone, so the flush is done before the app sleeps.
      engine_->appEvent(*life);
      if (*life == AppEvent::LowMemory) {
        scene.dropCaches();
        audio_->dropUnusedSynthesised();
      }
      if (*life == AppEvent::EnterForeground) {
        st.last = LoopClock::now();  // the time away is not game time
        st.redraw = true;
      }
    } else if (auto in = translateEvent(ev, vp, st.held)) {
      engine_->pushInput(std::move(*in));
    }
    have = SDL_PollEvent(&ev) != 0;
  }
  return true;
}

void SdlHost::followTextInput(SDL_Window* window, const Viewport& vp, LoopState& st) {
  // SDL's text input (and a phone's keyboard) runs only while an input has the focus.
  bool wantText = engine_->focused() != nullptr;
  if (!window || wantText == st.textOn) return;
  if (wantText) {
    Rect r = vp.toWindowUnits(engine_->focused()->object().worldRect());
    SDL_Rect area{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                  static_cast<int>(r.h)};
    SDL_SetTextInputRect(&area);
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
  st.textOn = wantText;
}

}  // namespace eng
