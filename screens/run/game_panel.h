#pragma once
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

class Battle;

// The in-run screen: the battle, its heads-up texts, the speed button and the give-up button.
class GamePanel : public eng::Component {
 public:
  // The token of `txtLevel` that holds the floor ("第{level}层").
  static constexpr const char* kLevelToken = "level";
  static constexpr const char* kSpeedSprite = "UI/UI/game/speed";

  void onCreate() override;
  void onShow() override;
  void onHide() override;
  void onFrame() override;

  // The chosen speed: SPEED, or 1 when it reads 0. Writing saves it without a flush.
  int32_t addspeed() const;
  void set_addspeed(int32_t v);
  // Writes the floor into the `txtLevel` token.
  void setLevelText(const std::string& floor);

  void CloseStartText();
  void SetClick();
  void KillOneselfClick();
  void AddSpeedClick();
  void GuideClick();

  eng::Button* btnSet = nullptr;
  eng::Button* btnKillOneself = nullptr;
  eng::LocalizedText* txtLevel = nullptr;
  eng::Text* txtCoin = nullptr;
  eng::Text* txtItemCount = nullptr;
  // The bag's free places for this run's loot, shown beside the drop count once few are left.
  eng::LocalizedText* txtBagRoom = nullptr;
  static constexpr int32_t kFewPlaces = 5;
  // Places the bag still has for loot: its capacity less what it holds and this run's drops.
  static int32_t bagRoom();
  eng::Text* txtGetItem = nullptr;
  eng::Button* btnAddSpeed = nullptr;
  eng::Button* btnGuide = nullptr;
  eng::Text* txtAddPro = nullptr;
  eng::Animator* aniBag = nullptr;
  eng::Animator* aniCoin = nullptr;
  eng::Text* txtGetCoin = nullptr;
  eng::Object* guideGame = nullptr;
  eng::Text* txtgameStart = nullptr;
  Battle* battle = nullptr;

 private:
  void showSpeed(int32_t speed);
  void showSpeedLabel(int32_t speed);
  // Whether the start banner's one-second timer is still to fire for the run on screen.
  bool startTextPending_ = false;
  // The press count when the guide overlay was shown: a later press closes it.
  uint64_t guideShownAt_ = 0;
};

}  // namespace bv
