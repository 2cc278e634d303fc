#pragma once
#include <cstdint>

#include "engine/object.h"

namespace bv {

// The death screen: the run's record, gold and loot after the hero fell.
class DeadPanel : public eng::Component {
 public:
  // Gold of the run, written by the battle before the screen opens.
  int32_t getCoin = 0;
};

}  // namespace bv
