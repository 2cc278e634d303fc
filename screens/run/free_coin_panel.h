#pragma once
#include "engine/object.h"

namespace bv {

// Free gold for a rewarded video.
class FreeCoinPanel : public eng::Component {
 public:
};

}  // namespace bv
