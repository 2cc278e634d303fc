#pragma once
// The desktop stand-in for the phone shell's rewarded video: a full-screen overlay that
// "plays" for about 15 seconds of real time, can be closed after 5, and answers the game
// through GameManager::AdvCallBack either way. A reward needs 10 seconds of watching, so
// closing earlier first asks whether to close and lose it. While the overlay is shown the
// back key is its close button.
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/services.h"
#include "engine/task.h"

namespace bv {

// Plays the stand-in video on the engine it is bound to.
class DesktopVideoShell final : public eng::VideoShell {
 public:
  static constexpr const char* kRootName = "VideoStandIn";
  static constexpr int kLengthSeconds = 15;
  static constexpr int kClosableAfterSeconds = 5;
  static constexpr int kRewardAfterSeconds = 10;

  DesktopVideoShell() = default;
  explicit DesktopVideoShell(eng::Engine& engine) : engine_(&engine) {}
  // The engine is made after its services, so the app binds it afterwards.
  void bind(eng::Engine& engine) { engine_ = &engine; }

  // Opens the overlay; a request while one is already playing is ignored.
  void showVideo() override;

 private:
  eng::Engine* engine_ = nullptr;
};

// The overlay's controller: counts the seconds down, unlocks the close button and answers
// once, when the video ends or is closed.
class VideoStandInPanel final : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;
  // The close button: closes at once from the 10th second on, and before that asks first.
  void CloseClick();
  // The question's answers: close and lose the reward, or keep watching.
  void CloseYesClick();
  void CloseNoClick();
  int secondsLeft() const { return left_; }

 private:
  eng::Task play();
  void showCount();
  void finish();
  bool closable() const;
  eng::Object* askClose_ = nullptr;
  int left_ = DesktopVideoShell::kLengthSeconds;
  int played_ = 0;
  bool answered_ = false;
};

}  // namespace bv
