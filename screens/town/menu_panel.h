#pragma once
#include "engine/object.h"

namespace bv {

// The town menu: the hero's name line, gold and the buttons to every town screen.
class MenuPanel : public eng::Component {
 public:
};

}  // namespace bv
