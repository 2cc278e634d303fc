#pragma once
#include "engine/object.h"

namespace bv {

// The item card: name, text, price and the equip, unequip and sell buttons.
class ItemDes : public eng::Component {
 public:
};

}  // namespace bv
