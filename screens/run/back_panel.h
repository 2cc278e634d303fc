#pragma once
#include <cstdint>
#include <string>

#include "screens/run/dead_panel.h"

namespace bv {

// The return screen: the run's record, gold and loot after going home or clearing floor 100,
// with the video that multiplies the gold by five.
class BackPanel : public RunEndPanel {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  eng::Object* txtBackInt = nullptr;
  eng::Object* txtPassGame = nullptr;
  eng::LocalizedText* backIntNValue = nullptr;
  eng::LocalizedText* backIntMValue = nullptr;
  // The mode and the floor the run reached.
  eng::Text* txtBackFloor = nullptr;
  int32_t lessCount = 0;

  void CloseClick();
  // Places the drops that did not fit (after the full-bag video made room).
  void AddItem();
  void CallBack(const std::string& a);
  bool goldMultiplied() const { return multiplied_; }

 private:
  bool multiplied_ = false;
};

}  // namespace bv
