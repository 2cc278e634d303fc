#pragma once
#include <string>
#include <vector>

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
  void EnglishClick();
  void CloseClick();
  // The calmer screen, a setting of the game's own, and the way to the save tools.
  void MotionClick();
  void DataClick();

  // Hands the stored language choice to the label tables ("zh" or "ja").
  static void applyLanguage(eng::Engine& engine, bool chinese);
  // The same for any of the game's languages: "zh", "ja" or "en".
  static void useLanguage(eng::Engine& engine, const std::string& lang);
  // The language a stored LUANGUAGE value means: 1 Japanese, 2 English, anything else
  // Chinese (the value written before English existed keep their meaning).
  static std::string languageOf(int stored);
  static int storedOf(const std::string& lang);
  // The first of the device's languages that the game speaks; Chinese when none is.
  static std::string systemLanguage(const std::vector<std::string>& preferred);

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
  eng::Button* btnEnglish = nullptr;
  eng::Image* imgEnglishTure = nullptr;
  eng::Button* btnMotion = nullptr;
  eng::Image* imgMotionOn = nullptr;
  eng::Image* imgMotionOff = nullptr;
  eng::Button* btnData = nullptr;

 private:
  void showMusic(bool on);
  void showEffect(bool on);
  void markLanguage(const std::string& lang);
  void choose(const std::string& lang);
  void showMotion(bool on);
  bool shownBefore_ = false;
};

}  // namespace bv
