/*
 * Waits on the start scene for a short time, then loads the game scene.
 */
#include "screens/town/start_panel.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "screens/run/ui_manager.h"

namespace bv {

void StartPanel::configure(const nlohmann::json& data) {
  // A missing key keeps the default false; a value that isn't a boolean makes get<bool>() throw.
  if (data.contains("isTarvo")) isTarvo = data["isTarvo"].get<bool>();
}

void StartPanel::onCreate() {
  panel = bindObject(object(), "panel");
  t = 0.0f;
  if (isTarvo) panel->setActive(true);
}

// With isTarvo set, the panel shows for one second, t restarts, and a further second passes before
// the load, two in all. Otherwise the load comes after 1.5 seconds.
void StartPanel::onFrame() {
  t += engine().deltaTime();
  if (isTarvo) {
    if (t >= 1.0f && panel->visible()) {
      panel->setActive(false);
      t = 0.0f;
    } else if (t >= 1.0f) {
      engine().loadScene(kGameScene);
    }
  } else if (t >= 1.5f) {
    engine().loadScene(kGameScene);
  }
}

}  // namespace bv
