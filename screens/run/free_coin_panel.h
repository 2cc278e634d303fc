#pragma once
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// Free gold for a rewarded video; the amount doubles with every video up to its ceiling.
class FreeCoinPanel : public eng::Component {
 public:
  // The last amount that still doubles; 256000 then stays.
  static constexpr int32_t kDoubleUpTo = 249999;

  // The amount offered after a video that paid `paid`.
  static int32_t nextAmount(int32_t paid) { return paid <= kDoubleUpTo ? paid * 2 : paid; }

  // Opens the free-gold screen with one of its two headings: the plain offer, or the offer
  // because the gold ran short (every screen with a "+" gold button comes here).
  static void Open(bool shortOfGold);

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void CloseClick();
  void AdvClick();
  void CallBack(const std::string& a);

  eng::Button* btnClose = nullptr;
  eng::Button* btnGetCoin = nullptr;
  eng::Object* txtGetName = nullptr;
  eng::Object* txtNoEnough = nullptr;
  eng::Text* txtCoin = nullptr;
};

}  // namespace bv
