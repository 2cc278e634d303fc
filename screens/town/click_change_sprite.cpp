/*
 * Swaps a tab's picture while it is pressed and runs the stored actions on a click. Both picture
 * changes ask unlocked(), so a locked tab keeps its sprite.
 */
#include "screens/town/click_change_sprite.h"

#include <nlohmann/json.hpp>

#include "core/game_data.h"

namespace bv {

void ClickChangeSprite::configure(const nlohmann::json& data) {
  if (data.contains("name")) name = data["name"].get<std::string>();
}

void ClickChangeSprite::onCreate() {
  img = object().get<eng::Image>();
}

bool ClickChangeSprite::unlocked() const {
  if (name == "Forging") return GameData::allLevel() >= 40;
  if (name == "Enchant") return GameData::allLevel() >= 60;
  return true;
}

void ClickChangeSprite::onPointerDown() {
  if (!img) return;
  // The sprite path is built from the name: "Forging" gives UI/EquipShop/ForgingClick while
  // pressed and ForgingUnClick after release.
  if (unlocked()) img->setSprite("UI/EquipShop/" + name + "Click");
  img->setNativeSize();
}

void ClickChangeSprite::onPointerUp() {
  if (!img) return;
  if (unlocked()) img->setSprite("UI/EquipShop/" + name + "UnClick");
  img->setNativeSize();
}

void ClickChangeSprite::onPointerClick() {
  // A copy: an action may add another.
  std::vector<std::function<void()>> actions = act;
  // The lock is not asked here, so an action that depends on it must check for itself.
  for (auto& a : actions) a();
}

}  // namespace bv
