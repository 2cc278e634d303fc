#pragma once
#include "engine/object.h"

namespace bv {

// The enchant workshop: adds a random property to an item.
class EnChantPanel : public eng::Component {
 public:
};

}  // namespace bv
