#include "screens/run/win_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "engine/engine.h"
#include "screens/run/ui_manager.h"

namespace bv {

void WinPanel::onCreate() {
  txtContent = bindElement<eng::Text>(object(), "txtContent");
}

void WinPanel::onShow() {
  txtContent->setText("为了纪念" + GameData::LoadString(Const::ONEPASS).value_or("") +
                      "完成了地下城boss的首杀，村民一起树立了该勇者的雕像");
}

void WinPanel::onFrame() {
  if (engine().pointerPressedThisFrame() || UIManager::backKeyPressed(*this))
    object().setActive(false);
}

}  // namespace bv
