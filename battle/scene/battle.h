#pragma once
#include "engine/object.h"

namespace bv {

// The run: one hero against one enemy at a time, floor after floor.
class Battle : public eng::Component {
 public:
};

}  // namespace bv
