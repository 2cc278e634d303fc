#pragma once
#include "engine/object.h"

namespace bv {

// The bag: pages of item cells, the five worn slots, protect and sell modes.
class BagPanel : public eng::Component {
 public:
};

}  // namespace bv
