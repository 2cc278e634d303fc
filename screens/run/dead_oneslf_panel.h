#pragma once
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The give-up confirmation during a run.
class DeadOneslfPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  eng::Button* btnClose = nullptr;
  eng::Button* btnBackMenu = nullptr;

  void CloseClick();
  void BackMenuClick();

 private:
  bool answered_ = false;
};

}  // namespace bv
