#pragma once
#include "engine/object.h"

namespace bv {

// The full-bag offer: room for the loot that did not fit.
class FullBagPanel : public eng::Component {
 public:
};

}  // namespace bv
