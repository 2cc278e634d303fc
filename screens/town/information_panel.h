#pragma once
#include "engine/object.h"

namespace bv {

// The hero sheet: worn items, statistics, portrait and name.
class InformationPanel : public eng::Component {
 public:
};

}  // namespace bv
