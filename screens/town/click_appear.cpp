/*
 * Adds up frame time from creation and destroys its own object at the first press or once desT
 * seconds have passed.
 */
#include "screens/town/click_appear.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace bv {

void ClickAppear::configure(const nlohmann::json& data) {
  if (data.contains("desT")) desT = data["desT"].get<float>();
}

void ClickAppear::onCreate() {
  t = 0.0f;
}

void ClickAppear::onFrame() {
  t += engine().deltaTime();
  // With desT left at 0 the object goes on its first frame.
  if (engine().pointerPressedThisFrame() || t >= desT) object().destroy();
}

}  // namespace bv
