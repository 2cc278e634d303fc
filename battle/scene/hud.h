#pragma once
// What the battle writes outside its own views: the in-run screen's heads-up texts, the
// run-end screens it opens and the sound player. Each does nothing when the screen or player
// it needs is absent, so the battle runs the same in a scene without them.
#include <cstdint>
#include <string>

namespace bv::hud {

void setItemCount(const std::string& text);
void setCoin(const std::string& text);
void setGetCoin(const std::string& text);
void setLevel(const std::string& floor);
// Plays "GetItem" on the bag and the gold counters.
void playBag();
void playCoin();
// The speed button unlocks within a run: the hint goes and the button shows the speed.
void unlockSpeed();
// The gold of the run on the return and the death screen.
void setBackGold(int32_t gold);
void setDeadGold(int32_t gold);
void showIfBack();
void showBack();
void showDead();
void playAudio(const std::string& name);
void playBG();

}  // namespace bv::hud
