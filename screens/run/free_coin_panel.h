#pragma once
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

// Free gold for a rewarded video. For now it shows its title and closes.
class FreeCoinPanel : public eng::Component {
 public:
  void onCreate() override {
    btnClose = bindElement<eng::Button>(object(), "btnClose");
    btnClose->addClick([this] { CloseClick(); });
  }
  void onFrame() override {
    if (UIManager::backKeyPressed(engine())) CloseClick();
  }
  void CloseClick() {
    if (AudioManager::instance) AudioManager::instance->PlayAud("click");
    object().setActive(false);
  }

  eng::Button* btnClose = nullptr;
};

}  // namespace bv
