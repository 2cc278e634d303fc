#pragma once
#include "engine/object.h"

namespace bv {

// The equipment hub: tabs to the shop, synthesis, forge and enchant screens.
class EquipmentPanel : public eng::Component {
 public:
};

}  // namespace bv
