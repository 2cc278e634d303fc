#pragma once
#include "engine/object.h"

namespace bv {

// The one player of background music and sound effects.
class AudioManager : public eng::Component {
 public:
};

}  // namespace bv
