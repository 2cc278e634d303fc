#pragma once
#include "battle_scene/run_screens.h"

namespace bv {

// The run's screens as the battle sees them: writes the in-run heads-up, opens the run-end
// screens and plays sounds through the screen registry and the sound player of the scene.
// Each call does nothing when the screen or player it needs is absent.
class BattleScreens final : public RunScreens {
 public:
  void setItemCount(const std::string& text) override;
  void setCoin(const std::string& text) override;
  void setGetCoin(const std::string& text) override;
  void setLevel(const std::string& floor) override;
  void playBag() override;
  void playCoin() override;
  void unlockSpeed() override;
  void setBackGold(int32_t gold) override;
  void setDeadGold(int32_t gold) override;
  void showIfBack() override;
  void showBack() override;
  void showDead() override;
  void showHeroSheet() override;
  void playAudio(const std::string& name) override;
  void playBG() override;
};

}  // namespace bv
