#pragma once
#include "engine/object.h"

namespace bv {

// The mode select: easy, normal, hard and unlimited.
class GameSelectPanel : public eng::Component {
 public:
};

}  // namespace bv
