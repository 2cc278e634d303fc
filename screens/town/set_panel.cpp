/*
 * Applies the player's settings to the running game and keeps the screen's pictures in step with
 * them. Creation already sets the language and the calmer motion, so both hold before the screen
 * is ever opened; the first showing then draws the music, effect and language marks. After that
 * each click changes the live state, the picture and the stored value together. A language is
 * handled as a short code and becomes a number only for storage.
 */
#include "screens/town/set_panel.h"

#include <cctype>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "engine/engine.h"
#include "screens/run/game_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/menu_panel.h"

namespace bv {

namespace {
void setShown(eng::Image* img, bool on) {
  img->object().setActive(on);
}
}  // namespace

void SetPanel::applyLanguage(eng::Engine& engine, bool chinese) {
  useLanguage(engine, chinese ? "zh" : "ja");
}

void SetPanel::useLanguage(eng::Engine& engine, const std::string& lang) {
  engine.localization().setLanguage(lang);
}

std::string SetPanel::languageOf(int stored) {
  return stored == 1 ? "ja" : stored == 2 ? "en" : "zh";
}

// The inverse of languageOf for the three codes. An unknown code gives 0, which reads back as
// Chinese.
int SetPanel::storedOf(const std::string& lang) {
  return lang == "ja" ? 1 : lang == "en" ? 2 : 0;
}

// The order of the list decides: {"fr-FR", "en-GB", "ja"} gives "en", since "fr" is passed over
// and the search stops at the first match.
std::string SetPanel::systemLanguage(const std::vector<std::string>& preferred) {
  for (const std::string& tag : preferred) {
    // The language is the tag's first part: "en-GB", "zh_TW", "ja".
    std::string lang = tag.substr(0, tag.find_first_of("-_"));
    // Tags may come in capitals. The cast to unsigned char is needed because std::tolower is
    // undefined for negative char values.
    for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lang == "zh" || lang == "ja" || lang == "en") return lang;
  }
  return "zh";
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
  btnEnglish = bindElement<eng::Button>(s, "btnEnglish");
  imgEnglishTure = bindElement<eng::Image>(s, "imgEnglishTure");
  btnMusic->addClick([this] { MusicClick(); });
  btnEffect->addClick([this] { EffectClick(); });
  btnChinese->addClick([this] { ChineseClick(); });
  btnJan->addClick([this] { JanClick(); });
  btnEnglish->addClick([this] { EnglishClick(); });
  btnClose->addClick([this] { CloseClick(); });
  btnMotion = bindElement<eng::Button>(s, "btnMotion");
  imgMotionOn = bindElement<eng::Image>(s, "imgMotionOn");
  imgMotionOff = bindElement<eng::Image>(s, "imgMotionOff");
  btnData = bindElement<eng::Button>(s, "btnData");
  btnMotion->addClick([this] { MotionClick(); });
  btnData->addClick([this] { DataClick(); });

  // The labels follow the stored language from the start, not only once this screen opens.
  // A stored choice wins. Without one, a new player (the first-start guide not yet passed)
  // gets the device's language, kept only when it is not Chinese, which a missing key
  // already means; an existing player without the key has always read Chinese.
  std::string lang = "zh";
  // Without a save file there is nothing to read, and the language stays Chinese.
  if (GameData::file) {
    if (const std::optional<int32_t> stored = GameData::storedLanguage()) {
      lang = languageOf(*stored);
    } else if (!GameData::guidePassed()) {
      lang = systemLanguage(engine().platform().preferredLanguages());
      if (lang != "zh") GameData::setStoredLanguage(storedOf(lang), false);
    }
  }
  // The game manager's flag and the label tables are two records of one choice, so they are set
  // together here and in choose().
  if (GameManager::instance) GameManager::instance->isChinese = lang == "zh";
  useLanguage(engine(), lang);
  // The engine does the calming, so the stored choice has to be handed to it at start. The picture
  // is drawn here too, which is why onShow leaves it out.
  const bool calm = GameData::reducedMotion();
  engine().setReducedMotion(calm);
  showMotion(calm);
}

// Only the first showing reads the state. Later ones can skip it because the click handlers redraw
// the pictures as they change a setting.
void SetPanel::onShow() {
  if (shownBefore_) return;
  shownBefore_ = true;
  AudioManager* am = AudioManager::instance;
  // With no audio manager both switches are drawn as on.
  showMusic(am ? am->isMusic : true);
  showEffect(am ? am->isEffect : true);
  const std::string lang = languageOf(GameData::LoadInt(Const::LUANGUAGE));
  if (GameManager::instance) GameManager::instance->isChinese = lang == "zh";
  markLanguage(lang);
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

void SetPanel::markLanguage(const std::string& lang) {
  setShown(imgChineseTure, lang == "zh");
  setShown(imgJanTure, lang == "ja");
  setShown(imgEnglishTure, lang == "en");
}

void SetPanel::MusicClick() {
  playClick();
  AudioManager* am = AudioManager::instance;
  if (!am) return;
  // The flag is flipped first, and the picture, the stored value and the playback below all follow
  // its new value.
  am->isMusic = !am->isMusic;
  showMusic(am->isMusic);
  GameData::setMusicOn(am->isMusic);
  if (!am->isMusic && am->audBg) am->audBg->stop();
  if (am->isMusic) am->PlayBG();
}

// The click sound is played only when effects have just been turned on, after the flag is set.
// Turning them off stops the effects without a click.
void SetPanel::EffectClick() {
  AudioManager* am = AudioManager::instance;
  if (!am) return;
  am->isEffect = !am->isEffect;
  showEffect(am->isEffect);
  GameData::setEffectsOn(am->isEffect);
  if (am->isEffect) {
    playClick();
    am->MusicUnStop();
  } else {
    am->EffectStop();
  }
}

void SetPanel::ChineseClick() {
  choose("zh");
}

void SetPanel::JanClick() {
  choose("ja");
}

void SetPanel::EnglishClick() {
  choose("en");
}

// The one path for all three language buttons. The name line is rebuilt last, since it reads the
// language that useLanguage has just set.
void SetPanel::choose(const std::string& lang) {
  playClick();
  if (GameManager::instance) GameManager::instance->isChinese = lang == "zh";
  markLanguage(lang);
  GameData::setStoredLanguage(storedOf(lang));
  useLanguage(engine(), lang);
  // The labels follow by themselves; the menu's name line is built in code and writes the
  // generation in the reader's form.
  if (UIManager* ui = UIManager::instance)
    if (ui->menuPanel)
      if (auto* menu = ui->menuPanel->get<MenuPanel>()) menu->HeadUp();
}

void SetPanel::MotionClick() {
  playClick();
  // The new value is the opposite of what the engine uses now, not of the stored value, so the
  // switch matches what the player sees.
  const bool calm = !engine().reducedMotion();
  engine().setReducedMotion(calm);
  showMotion(calm);
  GameData::setReducedMotion(calm);
}

void SetPanel::DataClick() {
  playClick();
  if (eng::Object* data = engine().find("DataPanel")) data->setActive(true);
}

void SetPanel::CloseClick() {
  playClick();
  // The pause state tells that a run waits behind this screen. Opened from elsewhere, the screen
  // just hides, and neither the time scale nor the sounds are touched.
  if (GameManager::currentModel == GameModel::pause) {
    // Opened from a run: the run goes on at its speed.
    GameManager::currentModel = GameModel::game;
    UIManager* ui = UIManager::instance;
    // The speed is taken from the run itself, so a run that was sped up does not fall back to
    // normal speed.
    if (ui && ui->game) engine().setTimeScale(static_cast<float>(ui->game->addspeed()));
    if (AudioManager::instance) AudioManager::instance->MusicUnStop();
  }
  object().setActive(false);
}

}  // namespace bv
