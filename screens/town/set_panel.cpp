/*
 * Drives the settings screen: music, effects, language and reduced motion, plus the way to the
 * data panel. onCreate applies the stored language and motion at once, while onShow sets the
 * remaining marks on the first showing only. After that each click handler updates the running
 * state, the on/off pictures and the save together, so all three must change in step. Closing also
 * resumes a paused run.
 */
#include "screens/town/set_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/game_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {
void setShown(eng::Image* img, bool on) {
  img->object().setActive(on);
}
}  // namespace

// Only two languages are handed on: anything that isn't Chinese becomes "ja".
void SetPanel::applyLanguage(eng::Engine& engine, bool chinese) {
  engine.localization().setLanguage(chinese ? "zh" : "ja");
}

void SetPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnMusic = bindElement<eng::Button>(s, "btnMusic");
  btnEffect = bindElement<eng::Button>(s, "btnEffect");
  btnChinese = bindElement<eng::Button>(s, "btnChinese");
  btnJan = bindElement<eng::Button>(s, "btnJan");
  imgMusicOff = bindElement<eng::Image>(s, "imgMusicOff");
  imgMusicOn = bindElement<eng::Image>(s, "imgMusicOn");
  imgEffectOff = bindElement<eng::Image>(s, "imgEffectOff");
  imgEffectOn = bindElement<eng::Image>(s, "imgEffectOn");
  imgChineseTure = bindElement<eng::Image>(s, "imgChineseTure");
  imgJanTure = bindElement<eng::Image>(s, "imgJanTure");
  btnMusic->addClick([this] { MusicClick(); });
  btnEffect->addClick([this] { EffectClick(); });
  btnChinese->addClick([this] { ChineseClick(); });
  btnJan->addClick([this] { JanClick(); });
  btnClose->addClick([this] { CloseClick(); });
  btnMotion = bindElement<eng::Button>(s, "btnMotion");
  imgMotionOn = bindElement<eng::Image>(s, "imgMotionOn");
  imgMotionOff = bindElement<eng::Image>(s, "imgMotionOff");
  btnData = bindElement<eng::Button>(s, "btnData");
  btnMotion->addClick([this] { MotionClick(); });
  btnData->addClick([this] { DataClick(); });

  // The labels follow the stored language from the start, not only once this screen opens.
  // Only read here: a missing key stays missing.
  bool japanese = GameData::file && GameData::file->KeyExists(Const::LUANGUAGE) &&
                  GameData::file->LoadInt(Const::LUANGUAGE) == 1;
  if (GameManager::instance) GameManager::instance->isChinese = !japanese;
  applyLanguage(engine(), !japanese);
  // Reduced motion is off unless a 1 is stored, matching what MotionClick writes.
  const bool calm = GameData::file && GameData::file->KeyExists(Const::REDUCEDMOTION) &&
                    GameData::file->LoadInt(Const::REDUCEDMOTION) == 1;
  engine().setReducedMotion(calm);
  showMotion(calm);
}

// The marks are read from the running state once. Later showings rely on the click handlers having
// kept them current, so a setting changed elsewhere wouldn't appear here.
void SetPanel::onShow() {
  if (shownBefore_) return;
  shownBefore_ = true;
  AudioManager* am = AudioManager::instance;
  // Without an AudioManager both sounds are shown as on.
  showMusic(am ? am->isMusic : true);
  showEffect(am ? am->isEffect : true);
  bool chinese = GameData::LoadInt(Const::LUANGUAGE) != 1;
  if (GameManager::instance) GameManager::instance->isChinese = chinese;
  markLanguage(chinese);
}

void SetPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void SetPanel::showMusic(bool on) {
  setShown(imgMusicOn, on);
  setShown(imgMusicOff, !on);
}

void SetPanel::showEffect(bool on) {
  setShown(imgEffectOn, on);
  setShown(imgEffectOff, !on);
}

void SetPanel::showMotion(bool on) {
  setShown(imgMotionOn, on);
  setShown(imgMotionOff, !on);
}

void SetPanel::markLanguage(bool chinese) {
  setShown(imgChineseTure, chinese);
  setShown(imgJanTure, !chinese);
}

// The stored flag is the reverse of isMusic: 1 means off and 0 means on. Turning music off stops
// the background track if there is one; turning it on sets isMusic before PlayBG is called.
void SetPanel::MusicClick() {
  playClick();
  AudioManager* am = AudioManager::instance;
  if (!am) return;
  if (am->isMusic) {
    am->isMusic = false;
    showMusic(false);
    GameData::file->SaveInt(Const::MUSIC, 1);
    if (am->audBg) am->audBg->stop();
  } else {
    am->isMusic = true;
    showMusic(true);
    GameData::file->SaveInt(Const::MUSIC, 0);
    am->PlayBG();
  }
  GameData::file->Sync();
}

// Stores the same reversed flag as MusicClick, 1 for off. There is no click sound at the top:
// switching off stays silent, and switching on plays the click only once isEffect is true again.
void SetPanel::EffectClick() {
  AudioManager* am = AudioManager::instance;
  if (!am) return;
  if (am->isEffect) {
    am->isEffect = false;
    showEffect(false);
    GameData::file->SaveInt(Const::EFFECT, 1);
    am->EffectStop();
  } else {
    am->isEffect = true;
    showEffect(true);
    GameData::file->SaveInt(Const::EFFECT, 0);
    playClick();
    am->MusicUnStop();
  }
  GameData::file->Sync();
}

// Four things change together: GameManager's flag, the tick marks, the stored value (0 for
// Chinese, 1 in JanClick) and the label language. Leaving one out would make the screen and the
// next start disagree.
void SetPanel::ChineseClick() {
  playClick();
  if (GameManager::instance) GameManager::instance->isChinese = true;
  markLanguage(true);
  GameData::file->SaveInt(Const::LUANGUAGE, 0);
  applyLanguage(engine(), true);
  GameData::file->Sync();
}

void SetPanel::JanClick() {
  playClick();
  if (GameManager::instance) GameManager::instance->isChinese = false;
  markLanguage(false);
  GameData::file->SaveInt(Const::LUANGUAGE, 1);
  applyLanguage(engine(), false);
  GameData::file->Sync();
}

// Flips the engine's current value rather than the stored one. If motion is normal, calm becomes
// true, the on picture appears and 1 is saved for onCreate to read at the next start.
void SetPanel::MotionClick() {
  playClick();
  const bool calm = !engine().reducedMotion();
  engine().setReducedMotion(calm);
  showMotion(calm);
  GameData::file->SaveInt(Const::REDUCEDMOTION, calm ? 1 : 0);
  GameData::file->Sync();
}

void SetPanel::DataClick() {
  playClick();
  // The panel is looked up by its object name; if no such object is found, the click has no
  // further effect. The settings stay open.
  if (eng::Object* data = engine().find("DataPanel")) data->setActive(true);
}

// The back key ends here too, so both ways of closing resume a paused run. In any other mode the
// panel is just hidden, and time scale and music are left alone.
void SetPanel::CloseClick() {
  playClick();
  if (GameManager::currentModel == GameModel::pause) {
    // Opened from a run: the run goes on at its speed.
    GameManager::currentModel = GameModel::game;
    UIManager* ui = UIManager::instance;
    // The run's speed comes from the game panel; without one the time scale stays as it is.
    if (ui && ui->game) engine().setTimeScale(static_cast<float>(ui->game->addspeed()));
    if (AudioManager::instance) AudioManager::instance->MusicUnStop();
  }
  object().setActive(false);
}

}  // namespace bv
