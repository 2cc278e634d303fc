#pragma once
#include "engine/object.h"

namespace bv {

// Sale by rank: sells every unprotected bag item of the chosen ranks.
class SellEquipPanel : public eng::Component {
 public:
};

}  // namespace bv
