#pragma once
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// Settings: music, sound effects and language, each stored in the save.
class SetPanel : public eng::Component {
 public:
  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void MusicClick();
  void EffectClick();
  void ChineseClick();
  void JanClick();
  void CloseClick();
  // The calmer screen, a setting of the game's own, and the way to the save tools.
  void MotionClick();
  void DataClick();

  // Hands the stored language choice to the label tables ("zh" or "ja").
  static void applyLanguage(eng::Engine& engine, bool chinese);

  eng::Button* btnClose = nullptr;
  eng::Button* btnMusic = nullptr;
  eng::Button* btnEffect = nullptr;
  eng::Button* btnChinese = nullptr;
  eng::Button* btnJan = nullptr;
  eng::Image* imgMusicOff = nullptr;
  eng::Image* imgMusicOn = nullptr;
  eng::Image* imgEffectOff = nullptr;
  eng::Image* imgEffectOn = nullptr;
  eng::Image* imgChineseTure = nullptr;
  eng::Image* imgJanTure = nullptr;
  eng::Button* btnMotion = nullptr;
  eng::Image* imgMotionOn = nullptr;
  eng::Image* imgMotionOff = nullptr;
  eng::Button* btnData = nullptr;

 private:
  void showMusic(bool on);
  void showEffect(bool on);
  void markLanguage(bool chinese);
  void showMotion(bool on);
  bool shownBefore_ = false;
};

}  // namespace bv
