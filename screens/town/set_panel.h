#pragma once
#include "engine/object.h"

namespace bv {

// Settings: music, sound effects and language.
class SetPanel : public eng::Component {
 public:
};

}  // namespace bv
