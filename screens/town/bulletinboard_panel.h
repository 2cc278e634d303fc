#pragma once
#include "engine/object.h"

namespace bv {

// The statistics board.
class BulletinboardPanel : public eng::Component {
 public:
};

}  // namespace bv
