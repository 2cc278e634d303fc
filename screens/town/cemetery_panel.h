#pragma once
#include "screens/town/history_panel.h"

namespace bv {

// The cemetery: the past generations that died, with where and by whom.
class CemeteryPanel : public GenerationListPanel {
 protected:
  int32_t listedEnding() const override { return 0; }
};

}  // namespace bv
