#pragma once
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The mode select: easy, normal, hard and unlimited, each opening once the previous mode's
// floor 100 is cleared.
class GameSelectPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void CloseClick();
  void EasyClick();
  void NormalClick();
  void HardClick();
  void UnlimitedClick();

  eng::Button* btnEasy = nullptr;
  eng::Button* btnNormal = nullptr;
  eng::Button* btnHard = nullptr;
  eng::Button* btnClose = nullptr;
  eng::Button* btnUnlimited = nullptr;

 private:
  void startMode(int m);
};

}  // namespace bv
