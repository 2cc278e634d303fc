#pragma once
#include "engine/object.h"

namespace bv {

// The pressed look of the equipment hub's tab buttons.
class ClickChangeSprite : public eng::Component {
 public:
};

}  // namespace bv
