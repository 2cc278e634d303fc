#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The pressed look of the equipment hub's tab buttons, and the actions a tap on a tab runs.
class ClickChangeSprite : public eng::Component {
 public:
  // Layout: {"type": "ClickChangeSprite", "name": "Forging"} on the tab's object; the tab's
  // picture is the Image on the same object.
  void configure(const nlohmann::json& data) override;
  void onCreate() override;
  bool wantsPointer() const override { return true; }
  void onPointerDown() override;
  void onPointerUp() override;
  void onPointerClick() override;

  // Forge opens at best easy floor 40, enchant at 60; every other tab is always open.
  bool unlocked() const;

  std::string name;
  eng::Image* img = nullptr;
  std::vector<std::function<void()>> act;
};

}  // namespace bv
