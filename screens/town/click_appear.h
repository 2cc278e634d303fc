#pragma once
#include "engine/object.h"

namespace bv {

// A note that vanishes at the next tap or after a set time.
class ClickAppear : public eng::Component {
 public:
};

}  // namespace bv
