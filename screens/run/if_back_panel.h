#pragma once
#include "engine/object.h"

namespace bv {

// The offer to go home after every tenth floor.
class IfBackPanel : public eng::Component {
 public:
};

}  // namespace bv
