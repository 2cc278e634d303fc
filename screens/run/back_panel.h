#pragma once
#include "engine/object.h"

namespace bv {

// The return screen: the run's record, gold and loot after going home.
class BackPanel : public eng::Component {
 public:
};

}  // namespace bv
