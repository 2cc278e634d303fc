/*
 * Declares the hub that opens four equipment sub-screens and locks two of them by level. The
 * sub-screen pointers come from UIManager and may be null, while the other elements are bound from
 * the hub's own object.
 */
#pragma once
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

class ClickChangeSprite;

// The equipment hub: tabs to the shop, synthesis, forge and enchant screens.
class EquipmentPanel : public eng::Component {
 public:
  // The lowest allLevel at which the forge tab opens; one less still shows the lock.
  static constexpr int kForgeFloor = 40;
  static constexpr int kEnchantFloor = 60;

  void onCreate() override;
  void onShow() override;
  void onStart() override;
  void onFrame() override;

  void BuyClick();
  void SyntheticClick();
  void ForgingClick();
  void EnchatClick();
  void BuyCloseClick();
  void SyntheticCloseClick();
  void ForgingloseClick();
  void EnchatCloseClick();
  void AddCoinClick();
  void CloseClick();

  // The view behind the tabs, hidden while a sub-screen is open.
  eng::Object* initial = nullptr;
  eng::Object* buy = nullptr;
  eng::Object* synthetic = nullptr;
  eng::Object* forging = nullptr;
  eng::Object* enchat = nullptr;
  eng::Image* imgBuy = nullptr;
  eng::Image* imgSynthetic = nullptr;
  eng::Image* imgForging = nullptr;
  eng::Image* imgEnchat = nullptr;
  // These two texts are visible just while their tab is locked.
  eng::Object* txtForgingPro = nullptr;
  eng::Object* txtEnchatPro = nullptr;
  eng::Button* btnClose = nullptr;
  ClickChangeSprite* btnBuy = nullptr;
  ClickChangeSprite* btnSynthetic = nullptr;
  ClickChangeSprite* btnForging = nullptr;
  ClickChangeSprite* btnEnchat = nullptr;
  eng::Object* txtNoMix = nullptr;

 private:
  void openSub(eng::Image* img, const char* sprite, eng::Object* sub);
  // Counterpart of openSub: it brings the initial view back.
  void closeSub(eng::Object* sub);
  // Gives a sub-screen's close button the hub's handler unless its own screen wired one.
  void wireClose(eng::Object* sub, void (EquipmentPanel::*handler)());
  eng::Button* btnAddCoin_ = nullptr;
};

}  // namespace bv
