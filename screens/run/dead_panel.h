#pragma once
#include "engine/object.h"

namespace bv {

// The death screen: the run's record, gold and loot after the hero fell.
class DeadPanel : public eng::Component {
 public:
};

}  // namespace bv
