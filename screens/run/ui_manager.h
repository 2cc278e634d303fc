#pragma once
#include "engine/object.h"

namespace bv {

// The registry of every screen, and what the player sees first.
class UIManager : public eng::Component {
 public:
};

}  // namespace bv
