#pragma once
// The platform services the game calls, each behind a small interface so that the headless
// backend and the tests can stand in for the phone.
#include <functional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/file_source.h"
#include "engine/random.h"

namespace eng {

enum class PlatformId { Android, IPhone, Other };

// The running platform's identity, the keep-screen-awake switch, the clipboard and a folder
// the player can reach with the device's own file tools (for moving a save between devices).
class Platform {
 public:
  virtual ~Platform() = default;
  virtual PlatformId id() const = 0;
  virtual void keepScreenAwake(bool on) = 0;
  // The clipboard's text (empty when it holds none), and putting text on it.
  virtual std::string clipboardText() const { return {}; }
  virtual bool setClipboardText(const std::string& text) { return false; }
  // The player's documents or downloads folder; empty when the platform has none.
  virtual std::string sharedFolder() const { return {}; }
  // The languages the player set on the device, most preferred first, as language tags with
  // an optional region ("en-US", "zh_CN", "ja"); empty when the platform does not say.
  virtual std::vector<std::string> preferredLanguages() const { return {}; }
  // Leaves the app the way the platform's back key does at an app's root screen (Android
  // sends the app to the background, or closes it on old versions); nothing where the
  // platform has no such thing (the desktop, an iPhone).
  virtual void leaveApp() {}
};

// Whether the game's sound may be heard now. A phone hands the sound to another app for a call,
// a navigation prompt or its music, and back afterwards.
enum class AudioFocus {
  Full,    // ours: at full volume
  Ducked,  // another app speaks over us for a moment: quieter
  Lost,    // another app plays: silent and held where it was until the focus comes back
};

// Sound output: sources are named; each plays one clip at a time.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void play(const std::string& source, const std::string& clip, bool loop) = 0;
  virtual void pause(const std::string& source) = 0;
  virtual void resume(const std::string& source) = 0;
  virtual void stop(const std::string& source) = 0;
  virtual bool isPlaying(const std::string& source) const = 0;
  // Holds or quietens everything at once for another app's sound, leaving every source's
  // state as the game set it (a held track still counts as playing); nothing where the
  // platform never takes the sound away.
  virtual void setFocus(AudioFocus focus) {}
};

// The usage-analytics client.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void start(const std::string& appKey, const std::string& channel) = 0;
};

// The phone shell that plays rewarded videos. `onEnded` must be posted to the main thread
// (Engine::post) by whoever calls it from another thread.
class VideoShell {
 public:
  virtual ~VideoShell() = default;
  virtual void showVideo() = 0;
};

// The services an engine runs with. The host (headless or SDL2) owns them.
struct Services {
  Random* random = nullptr;
  Clock* clock = nullptr;
  Platform* platform = nullptr;
  AudioDevice* audio = nullptr;
  Analytics* analytics = nullptr;
  VideoShell* video = nullptr;
  // Where the assets are read from; null: plain files.
  const FileSource* files = nullptr;
};

}  // namespace eng
