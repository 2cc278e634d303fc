#pragma once
// The headless backend: no window and no sound card. Every test and tool drives the game
// through it: a manual clock, a scripted pointer, and readable state (texts, sprites,
// visibility, animator states, sounds played).
//
// Implements: frame loop with chosen deltas; pointer press/move/release at named objects;
// back key; text typing; recording audio; fake clock, platform, analytics and video shell.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace eng {

// Remembers every sound operation, and which sources are playing.
class RecordingAudio final : public AudioDevice {
 public:
  struct Event {
    std::string op, source, clip;
  };
  void play(const std::string& source, const std::string& clip, bool loop) override;
  void pause(const std::string& source) override;
  void resume(const std::string& source) override;
  void stop(const std::string& source) override;
  bool isPlaying(const std::string& source) const override;
  void setFocus(AudioFocus f) override { focus = f; }
  AudioFocus focus = AudioFocus::Full;
  const std::vector<Event>& events() const { return events_; }
  // Clips started, in order ("play" events), optionally only for sources whose path ends
  // with `sourceSuffix`.
  std::vector<std::string> clipsPlayed(const std::string& sourceSuffix = "") const;
  std::string clipOf(const std::string& source) const;
  void clear() { events_.clear(); }

 private:
  struct State {
    std::string clip;
    bool playing = false;
  };
  std::vector<Event> events_;
  std::vector<std::pair<std::string, State>> sources_;
  State& state(const std::string& source);
};

class FakePlatform final : public Platform {
 public:
  PlatformId id() const override { return platform; }
  void keepScreenAwake(bool on) override { awake = on; }
  std::string clipboardText() const override { return clipboard; }
  bool setClipboardText(const std::string& text) override {
    clipboard = text;
    return true;
  }
  std::string sharedFolder() const override { return shared; }
  std::vector<std::string> preferredLanguages() const override { return languages; }
  void leaveApp() override { ++leaveRequests; }
  int leaveRequests = 0;  // how often the game asked to leave the app
  PlatformId platform = PlatformId::Other;
  // A fixed device language, the game's own, so that a fresh save starts in Chinese unless a
  // test says otherwise.
  std::vector<std::string> languages = {"zh-CN"};
  bool awake = false;
  std::string clipboard;
  std::string shared;  // empty: no folder the player can reach
};

class RecordingAnalytics final : public Analytics {
 public:
  void start(const std::string& key, const std::string& channel) override {
    starts.push_back({key, channel});
  }
  std::vector<std::pair<std::string, std::string>> starts;
};

class RecordingVideoShell final : public VideoShell {
 public:
  void showVideo() override { ++requests; }
  int requests = 0;
};

// One engine with headless services and a driver for tests.
class HeadlessHost {
 public:
  // assetsDir defaults to the BV_ASSETS environment variable, then "assets".
  explicit HeadlessHost(std::string assetsDir = "");
  ~HeadlessHost();

  Engine& engine() { return *engine_; }
  FakeClock clock;
  SeededRandom seeded{12345};
  RecordingAudio audio;
  FakePlatform platform;
  RecordingAnalytics analytics;
  RecordingVideoShell video;
  // Replaces the engine's random source (for example with a ScriptedRandom).
  void useRandom(Random& r);

  // Frames.
  void step(double dt = 1.0 / 60.0);
  void frames(int n, double dt = 1.0 / 60.0);
  // Runs frames of `dt` until `seconds` of real time have passed.
  void run(double seconds, double dt = 1.0 / 60.0);
  // Runs frames until pred() holds or maxSeconds of real time pass; returns pred().
  bool runUntil(const std::function<bool()>& pred, double maxSeconds, double dt = 1.0 / 60.0);

  // Objects by path ("BagPanel/btnClose"); throws std::runtime_error when missing.
  Object& at(const std::string& path);
  Object* tryAt(const std::string& path) { return engine_->find(path); }

  // Pointer. Each gesture runs one frame per event. tap() returns whether the object was
  // really the one the pointer reached (false when something covers it).
  bool tap(const std::string& path);
  bool tap(Object& o);
  void pressAt(Vec2 p);
  void moveTo(Vec2 p);
  void releaseAt(Vec2 p);
  // Presses `from`, moves out and on to `to` in a few steps, and releases there.
  void drag(Object& from, Object& to, int steps = 6);
  void back();
  // Types into an input as a player would: tap it, type, then confirm.
  void typeInto(const std::string& path, const std::string& utf8, bool submit = true);

  // Reading state.
  std::string text(const std::string& path);
  bool visible(const std::string& path);
  std::string sprite(const std::string& path);
  std::string material(const std::string& path);
  float fill(const std::string& path);
  std::vector<std::string> animations(const std::string& path);
  std::vector<std::string> effectsPlayed() const { return audio.clipsPlayed(); }

 private:
  std::unique_ptr<Engine> engine_;
  Random* random_;
};

}  // namespace eng
