#pragma once
#include "engine/object.h"

namespace bv {

// The forge: raises an item's statistics by the forge level.
class ForgingPanel : public eng::Component {
 public:
};

}  // namespace bv
