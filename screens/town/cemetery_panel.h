#pragma once
#include "engine/object.h"

namespace bv {

// The cemetery of heroes who died.
class CemeteryPanel : public eng::Component {
 public:
};

}  // namespace bv
