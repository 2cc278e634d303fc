/*
 * Shows the memorial line with the stored hero's name until a tap or the back key hides it.
 */
#include "screens/run/win_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/ui_manager.h"

namespace bv {

void WinPanel::onCreate() {
  txtContent = bindElement<eng::Text>(object(), "txtContent");
}

void WinPanel::onShow() {
  // Read at each showing, so a name stored since the last one appears; with none stored, the line
  // has an empty name.
  const std::string name = GameData::LoadString(Const::ONEPASS).value_or("");
  txtContent->setText(ShownText::say(
      engine(), "为了纪念" + name + "完成了地下城boss的首杀，村民一起树立了该勇者的雕像",
      "win.memorial", {{"name", name}}));
}

void WinPanel::onFrame() {
  if (engine().pointerPressedThisFrame() || UIManager::backKeyPressed(*this))
    object().setActive(false);
}

}  // namespace bv
