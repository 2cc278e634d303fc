#pragma once
#include "engine/object.h"

namespace bv {

// The history of past generations.
class HistoryPanel : public eng::Component {
 public:
};

}  // namespace bv
