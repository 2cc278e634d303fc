#pragma once
#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"

namespace bv {

// The start scene's splash, which then loads the game scene.
class StartPanel : public eng::Component {
 public:
  static constexpr const char* kGameScene = "Game";

  void configure(const nlohmann::json& data) override;
  void onCreate() override;
  void onFrame() override;

  float t = 0.0f;
  // Set in the layout: this build shows a partner splash (`panel`) first.
  bool isTarvo = false;
  eng::Object* panel = nullptr;
};

}  // namespace bv
