#pragma once
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The offer to go home after every tenth floor, and in a fight neither side can win, which
// continues by itself after 15 seconds of the player's own time (at any game speed).
class IfBackPanel : public eng::Component {
 public:
  static constexpr int32_t kSeconds = 15;
  static constexpr const char* kTimeDownSuffix = "秒后自动继续前进";

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  eng::Button* btnClose = nullptr;
  eng::Button* btnBackMenu = nullptr;
  eng::Text* txtTimeDown = nullptr;
  int32_t t = kSeconds;
  float tempt = 0.0f;
  eng::LocalizedText* centeryValue = nullptr;
  eng::LocalizedText* levelValue = nullptr;
  // What the offer says in a fight that cannot end, in place of the floor cleared and the hint.
  eng::LocalizedText* stalemateValue = nullptr;

  void CloseClick();
  void BackMenuClick();

 private:
  // Continue with or without the click (the countdown plays none).
  void carryOn(bool click);
  void showTimeDown();
  // One answer per showing: a back key and the countdown in one frame bring one floor.
  bool answered_ = false;
  eng::Object* hint_ = nullptr;
};

}  // namespace bv
