#pragma once
// The engine: owns the scene, runs the frame loop, dispatches input, runs routines in scaled
// time and isolates errors. Platform-free: a backend feeds it input and real time, and draws
// what it holds.
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/localization.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/scheduler.h"
#include "engine/services.h"

namespace eng {

class DropZone;
class TextInput;

// What the operating system tells a phone app about its life: it is leaving the screen (and may
// be killed there without warning), it is back, or memory is short.
enum class AppEvent { EnterBackground, EnterForeground, LowMemory };

class Engine {
 public:
  Engine(Services services, std::string assetsDir);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Scenes. A scene builder creates the roots (usually from layout data). Loading happens
  // at once outside a frame, and at the end of the frame when asked from inside one.
  void registerScene(const std::string& name, std::function<void(Engine&)> build);
  void loadScene(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // Objects marked here survive the next scene change.
  void keepAcrossScenes(Object* root);

  Object* createRoot(std::string name);
  size_t rootCount() const { return roots_.size(); }
  Object* root(size_t i) const { return roots_[i].get(); }
  // "Root/child/child".
  Object* find(std::string_view path) const;
  Object* findDeep(std::string_view name) const;

  // Runs a batch of object creation without lifecycle calls; at the end every new component
  // is created (in tree order) and then shown where visible.
  void beginBuild();
  void endBuild();
  bool building() const { return buildDepth_ > 0; }

  // The frame loop.
  void frame(double realDt);
  uint64_t frameCount() const { return frameCount_; }
  float deltaTime() const { return static_cast<float>(delta_ * timeScale_); }
  float unscaledDeltaTime() const { return static_cast<float>(delta_); }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  double gameTime() const { return scheduler_.gameNow(); }
  // The player's calmer screen: animators stop moving, shaking and pulsing. A floating text
  // only fades where it was written, on the fight's own time like every text of a fight.
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool on) {
    reducedMotion_ = on;
    markDirty();
  }
  double realTime() const { return scheduler_.realNow(); }

  // The screen the layout fills, in points (the reference screen until the backend says
  // otherwise). Objects are placed on it by their anchors (Object::worldRect).
  const ScreenSpace& screenSpace() const { return screen_; }
  void setScreenSpace(const ScreenSpace& s);

  // Input.
  void pushInput(InputEvent e);
  Vec2 pointerPosition() const { return pointerPos_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerPressedThisFrame() const { return pressedThisFrame_; }
  bool pointerReleasedThisFrame() const { return releasedThisFrame_; }
  bool backPressedThisFrame() const { return backThisFrame_; }
  // Presses since the engine started. An overlay that closes on "the next tap" notes the
  // count when it is shown and closes on a press that started after that.
  uint64_t pointerPressCount() const { return pressCount_; }
  bool pointerPressedSince(uint64_t mark) const { return pressedThisFrame_ && pressCount_ > mark; }
  // The back key goes to the topmost shown object that takes it (Object::takesBack), and to
  // nothing beneath: whether it was pressed this frame for `o`.
  bool backPressedFor(const Object& o) const { return backThisFrame_ && backTarget_.get() == &o; }
  Object* backTarget() const { return backTarget_.get(); }
  // The topmost shown pointer target under `p`, or nullptr.
  Object* pick(Vec2 p) const;
  void focus(TextInput* input);
  TextInput* focused() const { return focused_; }

  // Services and subsystems.
  Random& random() const { return *services_.random; }
  Clock& clock() const { return *services_.clock; }
  Platform& platform() const { return *services_.platform; }
  AudioDevice& audio() const { return *services_.audio; }
  Analytics& analytics() const { return *services_.analytics; }
  VideoShell& video() const { return *services_.video; }
  const FileSource& files() const { return services_.files ? *services_.files : plainFiles(); }
  const Services& services() const { return services_; }
  void setRandom(Random* r) { services_.random = r; }
  void setClock(Clock* c) { services_.clock = c; }
  void setVideo(VideoShell* v) { services_.video = v; }
  void setPlatform(Platform* p) { services_.platform = p; }
  void setAnalytics(Analytics* a) { services_.analytics = a; }
  // Where the assets are read from from now on (null: plain files).
  void setFiles(const FileSource* f) { services_.files = f; }
  Scheduler& scheduler() { return scheduler_; }
  Localization& localization() { return localization_; }
  // The width of one line of text at `size`, in layout units. The backend that draws the
  // texts installs its font's measure; until then every character is as wide as the size
  // for Chinese and Japanese and 0.6 of it for Latin letters and digits, which keeps the
  // fitting of texts the same on every machine without a font.
  using TextMeasure = std::function<float(const std::string& utf8, int size)>;
  void setTextMeasure(TextMeasure m) { measure_ = std::move(m); }
  float measureText(const std::string& utf8, int size) const;
  static float estimateTextWidth(const std::string& utf8, int size);
  Resources& resources() { return resources_; }
  Log& log() { return log_; }

  // Observers of everything that can change the course of a session (a replay records them):
  // each frame about to run with its number (1, 2, ...) and real time step, and each input
  // event with the number of the frame that will handle it.
  void setFrameObserver(std::function<void(uint64_t frame, double realDt)> fn) {
    frameObserver_ = std::move(fn);
  }
  void setInputObserver(std::function<void(uint64_t frame, const InputEvent&)> fn) {
    inputObserver_ = std::move(fn);
  }

  // The app's life. The host calls appEvent on the main thread; each listener runs under the
  // guard, in the order added. A second EnterBackground (or EnterForeground) in a row is
  // ignored, so a platform that reports "will" and "did" counts once. While in the background
  // frame() does nothing.
  int addAppListener(std::function<void(AppEvent)> fn);
  void removeAppListener(int id);
  void appEvent(AppEvent e);
  bool inBackground() const { return background_; }

  // Work handed to the main thread from elsewhere (the video shell's callback). Thread-safe.
  void post(std::function<void()> fn);

  // Runs fn; an exception ends that operation alone and is logged with the object's path.
  bool guard(const Object* where, const char* what, const std::function<void()>& fn);
  // The same for a callable of any type, without wrapping it in a std::function: for the
  // calls made for every component of every frame.
  template <class F>
  bool guarded(const Object* where, const char* what, F&& fn) {
    try {
      fn();
      return true;
    } catch (const std::exception& e) {
      logFailure(where, what, e.what());
    } catch (...) {
      logFailure(where, what, "unknown error");
    }
    return false;
  }

  // Idle support for the backend: whether anything moves on its own right now, and how long
  // (real seconds) until the next scheduled wake.
  bool animating() const;
  double secondsUntilNextWake() const;
  bool consumeDirty();
  void markDirty() { dirty_ = true; }

  // Registration used by components.
  void addDropZone(DropZone* z);
  void removeDropZone(DropZone* z);
  // Every drop zone of the scene, shown or not, in the order they are updated.
  const std::vector<DropZone*>& dropZones() const { return zones_; }
  void noteAnimating(int delta) { animatingCount_ += delta; }
  // Counts renames and moves of objects: a path worked out before is still right while the
  // count is the same.
  void noteRenamed() { ++namingEpoch_; }
  uint64_t namingEpoch() const { return namingEpoch_; }
  // A component was shown before it has started: the next start pass starts it.
  void noteShownUnstarted(Component* c);

  // Visits every visible object in drawing order (parents before children, siblings in order).
  void forEachVisible(const std::function<void(Object&)>& fn) const;

 private:
  friend class Object;
  friend class Component;
  void logFailure(const Object* where, const char* what, const char* error);
  void createAndShowPending();
  void componentAdded(Component* c);
  void handleEvent(const InputEvent& e);
  void deliver(Object* target, void (Component::*event)(), const char* what);
  Object* receiver(Object* hit) const;
  void runStarts();
  void runFrameSteps();
  void updateDropZones();
  void flushDestroyed();
  void doLoadScene(const std::string& name);
  void objectHidden(Object* o);
  void collectVisible(Object* o, std::vector<Object*>& out) const;

  Services services_;
  std::vector<std::pair<int, std::function<void(AppEvent)>>> appListeners_;
  int nextAppListener_ = 1;
  bool background_ = false;
  bool reducedMotion_ = false;
  ScreenSpace screen_;
  std::function<void(uint64_t, double)> frameObserver_;
  std::function<void(uint64_t, const InputEvent&)> inputObserver_;
  Log log_;
  Scheduler scheduler_;
  Localization localization_;
  TextMeasure measure_;
  Resources resources_;
  std::map<std::string, std::function<void(Engine&)>> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  std::vector<std::unique_ptr<Object>> roots_;
  std::set<Object*> persistent_;
  std::vector<Component*> pendingCreate_;
  int buildDepth_ = 0;
  bool inFrame_ = false;
  uint64_t frameCount_ = 0;
  double delta_ = 0.0;
  float timeScale_ = 1.0f;

  std::deque<InputEvent> input_;
  Vec2 pointerPos_;
  bool pointerHeld_ = false;
  bool pressedThisFrame_ = false;
  bool releasedThisFrame_ = false;
  bool backThisFrame_ = false;
  uint64_t pressCount_ = 0;
  ObjectRef backTarget_;
  ObjectRef pressed_;
  ObjectRef hovered_;
  TextInput* focused_ = nullptr;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;

  std::vector<DropZone*> zones_;
  std::vector<Object*> toDestroy_;
  int animatingCount_ = 0;
  // The frame steps' lists, kept from frame to frame for their room.
  std::vector<Object*> frameObjects_;
  std::vector<std::pair<ObjectRef, Component*>> frameSteps_;
  uint64_t namingEpoch_ = 1;
  bool dirty_ = true;
  // The components shown before they had started, for the next start pass; a long list (a
  // scene being built) makes the pass walk the whole scene instead.
  std::vector<std::pair<ObjectRef, Component*>> startsPending_;
  bool startsOverflow_ = true;
};

}  // namespace eng
