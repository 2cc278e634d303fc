#pragma once
#include "engine/object.h"

namespace bv {

// A note that vanishes at the next tap or after a set time.
class ClickAppear : public eng::Component {
 public:
  // Layout: {"type": "ClickAppear", "desT": 1.5}.
  void configure(const nlohmann::json& data) override;
  void onCreate() override;
  void onFrame() override;

  float desT = 0.0f;
  float t = 0.0f;
};

}  // namespace bv
