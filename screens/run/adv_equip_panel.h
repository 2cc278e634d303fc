#pragma once
#include "engine/object.h"

namespace bv {

// The dead hero's equipment, won back for a rewarded video.
class AdvEquipPanel : public eng::Component {
 public:
};

}  // namespace bv
