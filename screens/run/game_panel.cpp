#include "screens/run/game_panel.h"

#include <algorithm>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {
void playEffect(const char* name) {
  if (AudioManager::instance) AudioManager::instance->PlayAud(name);
}
bool shown(const eng::Object* o) {
  return o && o->visible();
}
}  // namespace

void GamePanel::onCreate() {
  const eng::Object& s = object();
  btnSet = bindElement<eng::Button>(s, "btnSet");
  btnKillOneself = bindElement<eng::Button>(s, "btnKillOneself");
  txtLevel = bindElement<eng::LocalizedText>(s, "txtLevel");
  txtCoin = bindElement<eng::Text>(s, "txtCoin");
  txtItemCount = bindElement<eng::Text>(s, "txtItemCount");
  txtBagRoom = bindElement<eng::LocalizedText>(s, "txtBagRoom");
  txtGetItem = bindElement<eng::Text>(s, "txtGetItem");
  btnAddSpeed = bindElement<eng::Button>(s, "btnAddSpeed");
  btnGuide = bindElement<eng::Button>(s, "btnGuide");
  txtAddPro = bindElement<eng::Text>(s, "txtAddPro");
  aniBag = bindElement<eng::Animator>(s, "imgBag");
  aniCoin = bindElement<eng::Animator>(s, "imgCoin");
  txtGetCoin = bindElement<eng::Text>(s, "txtGetCoin");
  guideGame = bindObject(s, "guideGame");
  txtgameStart = bindElement<eng::Text>(s, "txtgameStart");
  battle = bindElement<Battle>(s, "battle");

  btnSet->addClick([this] { SetClick(); });
  btnKillOneself->addClick([this] { KillOneselfClick(); });
  btnAddSpeed->addClick([this] { AddSpeedClick(); });
  btnGuide->addClick([this] { GuideClick(); });
}

int32_t GamePanel::addspeed() const {
  int32_t v = GameData::LoadInt(Const::SPEED);
  return v == 0 ? 1 : v;
}

void GamePanel::set_addspeed(int32_t v) {
  GameData::file->SaveInt(Const::SPEED, v);
}

void GamePanel::setLevelText(const std::string& floor) {
  txtLevel->setToken(kLevelToken, floor);
}

void GamePanel::showSpeed(int32_t speed) {
  if (auto* img = btnAddSpeed->object().get<eng::Image>())
    img->setSprite(kSpeedSprite + std::to_string(speed));
  showSpeedLabel(speed);
}

void GamePanel::showSpeedLabel(int32_t speed) {
  // The speed in words too, for when the speed pictures are not there.
  if (eng::Object* label = btnAddSpeed->object().find("txtSpeed"))
    if (auto* t = label->get<eng::Text>()) t->setText("×" + std::to_string(speed));
}

void GamePanel::onShow() {
  // The battle sets up (or resumes) the run before anything below reads the floor. Its own
  // shown step would otherwise come after this one, parents being told first; cycling it
  // runs that step now, and it is not shown yet, so nothing is hidden by the cycle.
  eng::Object& battleObject = battle->object();
  battleObject.setActive(false);
  battleObject.setActive(true);

  GameManager* gm = GameManager::instance;
  eng::Engine& e = engine();
  if (GameData::LoadInt(Const::GUIDE + "GAME") == 1) {
    if (gm) gm->level = GameData::LoadInt(Const::LEVEL);
    guideGame->setActive(false);
    e.setTimeScale(static_cast<float>(addspeed()));
    setLevelText(std::to_string(gm ? gm->level : GameData::LoadInt(Const::LEVEL)));
  } else {
    // The first run ever: the guide holds the game until it is tapped away.
    guideGame->setActive(true);
    guideShownAt_ = e.pointerPressCount();
    e.setTimeScale(0.0f);
    GameData::file->SaveInt(Const::GUIDE + "GAME", 1);
    setLevelText("1");
    GameData::file->Sync();
  }

  showSpeedLabel(addspeed());
  txtGetItem->object().setActive(false);
  // The last gold won belongs to the victory that won it: a new or resumed run shows none
  // until its own first victory.
  txtGetCoin->setText("");
  txtgameStart->object().setActive(true);
  txtgameStart->object().toFront();

  if (GameData::allLevel() > 9) {
    txtAddPro->object().setActive(false);
    showSpeed(addspeed());
  }
  startTextPending_ = true;
  invoke(1.0, [this] { CloseStartText(); });
}

void GamePanel::onHide() {
  // The start banner's timer belongs to this screen.
  stopRoutines();
  startTextPending_ = false;
}

int32_t GamePanel::bagRoom() {
  int64_t used = GameData::instance ? static_cast<int64_t>(GameData::instance->items.size()) : 0;
  if (Battle::instance) used += static_cast<int64_t>(Battle::instance->drops.size());
  return static_cast<int32_t>(std::max<int64_t>(0, GameData::bagCount() - used));
}

void GamePanel::onFrame() {
  UIManager* ui = UIManager::instance;
  eng::Engine& e = engine();
  const int32_t room = bagRoom();
  txtBagRoom->object().setActive(room < kFewPlaces);
  if (room < kFewPlaces) txtBagRoom->setToken("n", std::to_string(room));
  // A run given up under the start banner hides the battle while this screen stays beneath
  // the death screen: the banner's timer ends with the run, before it can start the fight.
  if (startTextPending_ && !battle->object().visible()) {
    stopRoutines();
    startTextPending_ = false;
  }
  if (ui && UIManager::backKeyPressed(*this) && !shown(ui->ifBackPanel) && !shown(ui->backPanel) &&
      !shown(ui->deadOneselfPanel) && !shown(ui->deadPanel) && e.timeScale() >= 1.0f)
    KillOneselfClick();

  if (guideGame->visible() && e.pointerPressedSince(guideShownAt_)) {
    e.setTimeScale(static_cast<float>(addspeed()));
    guideGame->setActive(false);
  }
}

void GamePanel::CloseStartText() {
  startTextPending_ = false;
  playEffect("click");
  txtgameStart->object().setActive(false);
  battle->ATKPlay();
}

void GamePanel::GuideClick() {
  engine().setTimeScale(0.0f);
  guideGame->setActive(true);
  guideShownAt_ = engine().pointerPressCount();
}

void GamePanel::SetClick() {
  playEffect("click");
  GameManager::currentModel = GameModel::pause;
  engine().setTimeScale(0.0f);
  if (UIManager* ui = UIManager::instance; ui && ui->setPanel) ui->setPanel->setActive(true);
}

void GamePanel::KillOneselfClick() {
  playEffect("click");
  GameManager::currentModel = GameModel::pause;
  if (UIManager* ui = UIManager::instance; ui && ui->deadOneselfPanel)
    ui->deadOneselfPanel->setActive(true);
  engine().setTimeScale(0.0f);
  if (AudioManager::instance) AudioManager::instance->MusicStop();
}

void GamePanel::AddSpeedClick() {
  GameManager* gm = GameManager::instance;
  int32_t floor = gm ? gm->level : 0;
  // Locked until an easy run has reached floor 10, and within a run until floor 11.
  if (GameData::allLevel() <= 9 && floor <= 10) return;
  playEffect("click");
  int32_t speed = addspeed();
  switch (speed) {
    case 1:
      speed = 2;
      break;
    case 2:
      speed = 4;
      break;
    case 4:
      speed = 8;
      break;
    default:
      speed = 1;
      break;
  }
  set_addspeed(speed);
  engine().setTimeScale(static_cast<float>(speed));
  showSpeed(speed);
  GameData::file->Sync();
}

}  // namespace bv
