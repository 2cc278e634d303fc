#pragma once
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The memorial to the first hero who cleared floor 100, shown from the menu.
class WinPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  eng::Text* txtContent = nullptr;
};

}  // namespace bv
