#pragma once
#include "engine/object.h"

namespace bv {

// The monster card of the collection book.
class MonDes : public eng::Component {
 public:
};

}  // namespace bv
