#pragma once
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// The full-bag offer: five more places (from the shop), or room for the loot that did not fit
// (from the return and death screens), for a video.
class FullBagPanel : public eng::Component {
 public:
  static constexpr const char* kAddFullToken = "addFull";
  // The decline button's label in each mode.
  static constexpr const char* kDeclineAdd5 = "fullbag.close";
  static constexpr const char* kDeclineFull = "fullbag.decline";

  void onCreate() override;
  void onFrame() override;

  eng::Button* btnClose = nullptr;
  eng::Button* btnAdv = nullptr;
  eng::Object* txtAdd5 = nullptr;
  eng::Object* txtAddFull = nullptr;
  eng::LocalizedText* addFull = nullptr;
  int32_t count = 0;

  // The two ways to open the screen.
  void OpenAdd5();
  void OpenFull(int32_t n, const std::string& offer);
  bool fiveSlotMode() const { return txtAdd5 && txtAdd5->activeSelf(); }

  void AdvClick();
  void CloseClick();
  void CallBack(const std::string& a);

  // Whether the screen was shown when the current video answer arrived. Taken by a handler
  // that runs before every reward handler of the run-end screens, so a handler that hides this
  // screen cannot change what the others see.
  bool shownOnArrival() const { return shownOnArrival_; }
  // Adds that first handler to the game manager's video answers (once). The death screen and
  // this screen both call it before adding their own handlers, whichever is created first.
  void armArrivalSnapshot();

 private:
  void showDecline(const char* key);
  bool armed_ = false;
  bool shownOnArrival_ = false;
};

}  // namespace bv
