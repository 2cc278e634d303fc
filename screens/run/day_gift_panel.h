#pragma once
#include "engine/object.h"

namespace bv {

// The daily gift.
class DayGiftPanel : public eng::Component {
 public:
};

}  // namespace bv
