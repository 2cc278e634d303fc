#pragma once
#include "engine/object.h"

namespace bv {

// The synthesis workshop: two slots combine into one stronger item.
class SyntheticPanel : public eng::Component {
 public:
};

}  // namespace bv
