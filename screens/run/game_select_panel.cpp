/*
 * Starts a run in one of four modes, numbered 0 to 3 from easy to unlimited. The mode buttons lead
 * to startMode, which stores the mode, swaps the menu for the game screen and starts the
 * background music. Hard and unlimited need a stored level of 100, read from GameData both for the
 * look in onShow and again at the click.
 */
#include "screens/run/game_select_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {
void clearLockedLook(eng::Button* b) {
  if (auto* img = b->object().get<eng::Image>()) img->setMaterial("");
}
}  // namespace

void GameSelectPanel::onCreate() {
  const eng::Object& s = object();
  btnEasy = bindElement<eng::Button>(s, "btnEasy");
  btnNormal = bindElement<eng::Button>(s, "btnNormal");
  btnHard = bindElement<eng::Button>(s, "btnHard");
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnUnlimited = bindElement<eng::Button>(s, "btnUnlimited");
  btnClose->addClick([this] { CloseClick(); });
  btnEasy->addClick([this] { EasyClick(); });
  btnHard->addClick([this] { HardClick(); });
  btnNormal->addClick([this] { NormalClick(); });
  btnUnlimited->addClick([this] { UnlimitedClick(); });
}

void GameSelectPanel::onShow() {
  // The locked look is the layout's; once open, a mode never looks locked again.
  if (GameData::allNormalLevel() == 100) clearLockedLook(btnHard);
  if (GameData::allHeadLevel() == 100) clearLockedLook(btnUnlimited);
}

void GameSelectPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void GameSelectPanel::CloseClick() {
  playClick();
  object().setActive(false);
}

void GameSelectPanel::EasyClick() {
  startMode(0);
}

void GameSelectPanel::NormalClick() {
  startMode(1);
}

void GameSelectPanel::HardClick() {
  // The locked look is a material on the picture and does not stop the click, so the mode is kept
  // shut here.
  if (GameData::allNormalLevel() != 100) return;
  startMode(2);
}

void GameSelectPanel::UnlimitedClick() {
  if (GameData::allHeadLevel() != 100) return;
  startMode(3);
}

void GameSelectPanel::startMode(int m) {
  playClick();
  // The mode has to be set before gamePanel is shown: that runs GamePanel::onShow, which makes the
  // battle set up or resume the run.
  if (GameManager::instance) GameManager::instance->set_hard(m);
  GameData::setMode(m);
  object().setActive(false);
  if (UIManager* ui = UIManager::instance) {
    if (ui->menuPanel) ui->menuPanel->setActive(false);
    if (ui->gamePanel) ui->gamePanel->setActive(true);
  }
  GameManager::currentModel = GameModel::game;
  if (AudioManager::instance) AudioManager::instance->PlayBG();
}

}  // namespace bv
