#pragma once
#include "engine/object.h"

namespace bv {

// The first-start guide: the hero's name and portrait.
class GuidelinesPanel : public eng::Component {
 public:
};

}  // namespace bv
