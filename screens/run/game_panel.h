#pragma once
#include "engine/object.h"

namespace bv {

// The in-run screen: the battle, its heads-up texts, the speed button and the give-up button.
class GamePanel : public eng::Component {
 public:
};

}  // namespace bv
