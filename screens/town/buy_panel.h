#pragma once
#include "engine/object.h"

namespace bv {

// The shop: random equipment at three prices.
class BuyPanel : public eng::Component {
 public:
};

}  // namespace bv
