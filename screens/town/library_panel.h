#pragma once
#include "engine/object.h"

namespace bv {

// The collection book of items and monsters.
class LibraryPanel : public eng::Component {
 public:
};

}  // namespace bv
