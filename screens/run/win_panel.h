#pragma once
#include "engine/object.h"

namespace bv {

// The victory banner after the last floor of a mode.
class WinPanel : public eng::Component {
 public:
};

}  // namespace bv
