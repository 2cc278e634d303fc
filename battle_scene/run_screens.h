#pragma once
// What the battle needs from the run's screens: the in-run heads-up texts and animations, the
// screens a run opens (the offer to go home, the return and death screens, the hero sheet) and
// the sound player. The screens implement it and install it at scene load, so the battle never
// reaches up into them; with nothing installed every call does nothing, and the battle runs the
// same in a scene without screens.
#include <cstdint>
#include <string>

namespace bv {

class RunScreens {
 public:
  virtual ~RunScreens() = default;

  // Heads-up texts of the in-run screen.
  virtual void setItemCount(const std::string& text) = 0;
  virtual void setCoin(const std::string& text) = 0;
  virtual void setGetCoin(const std::string& text) = 0;
  virtual void setLevel(const std::string& floor) = 0;
  // Plays "GetItem" on the bag and on the gold counter.
  virtual void playBag() = 0;
  virtual void playCoin() = 0;
  // The speed button unlocks within a run: the hint goes and the button shows the speed.
  virtual void unlockSpeed() = 0;

  // The gold of the run, shown by the return and the death screen.
  virtual void setBackGold(int32_t gold) = 0;
  virtual void setDeadGold(int32_t gold) = 0;
  virtual void showIfBack() = 0;
  virtual void showBack() = 0;
  virtual void showDead() = 0;
  // The hero sheet, opened by tapping the hero.
  virtual void showHeroSheet() = 0;

  virtual void playAudio(const std::string& name) = 0;
  virtual void playBG() = 0;
};

namespace runscreens {
// The installed screens, or a stand-in that does nothing when none are installed.
RunScreens& get();
RunScreens* installed();
void install(RunScreens* screens);
}  // namespace runscreens

}  // namespace bv
