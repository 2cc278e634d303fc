#pragma once
#include <cstdint>

#include "engine/object.h"

namespace bv {

// The return screen: the run's record, gold and loot after going home.
class BackPanel : public eng::Component {
 public:
  // Gold of the run, written by the battle before the screen opens.
  int32_t getCoin = 0;
};

}  // namespace bv
