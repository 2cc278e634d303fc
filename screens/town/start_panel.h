#pragma once
#include "engine/object.h"

namespace bv {

// The start scene's splash, which then loads the game scene.
class StartPanel : public eng::Component {
 public:
};

}  // namespace bv
