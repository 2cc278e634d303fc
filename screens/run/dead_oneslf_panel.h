#pragma once
#include "engine/object.h"

namespace bv {

// The give-up confirmation during a run.
class DeadOneslfPanel : public eng::Component {
 public:
};

}  // namespace bv
