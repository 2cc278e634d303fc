/*
 * Passes the battle's calls on to the screens and the sound player. Screens are looked up in
 * UIManager on each call and no pointer is kept, so the battle can call at any time, even with no
 * registry present. The gold setters only store a number in the end screen; opening that screen is
 * a separate call.
 */
#include "screens/run/battle_screens.h"

#include "engine/ui.h"
#include "screens/run/back_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/game_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

namespace {

GamePanel* game() {
  return UIManager::instance ? UIManager::instance->game : nullptr;
}

void setText(eng::Text* t, const std::string& s) {
  if (t) t->setText(s);
}

// Takes a pointer to a UIManager member, so one function opens whichever screen the caller names,
// and the member is read only after the registry is known to exist.
void open(eng::Object* UIManager::*screen) {
  if (UIManager::instance)
    if (eng::Object* o = UIManager::instance->*screen) o->setActive(true);
}

}  // namespace

void BattleScreens::setItemCount(const std::string& text) {
  if (GamePanel* g = game()) setText(g->txtItemCount, text);
}

void BattleScreens::setCoin(const std::string& text) {
  if (GamePanel* g = game()) setText(g->txtCoin, text);
}

void BattleScreens::setGetCoin(const std::string& text) {
  if (GamePanel* g = game()) setText(g->txtGetCoin, text);
}

void BattleScreens::setLevel(const std::string& floor) {
  if (GamePanel* g = game()) g->setLevelText(floor);
}

void BattleScreens::playBag() {
  if (GamePanel* g = game(); g && g->aniBag) g->aniBag->play("GetItem");
}

void BattleScreens::playCoin() {
  if (GamePanel* g = game(); g && g->aniCoin) g->aniCoin->play("GetItem");
}

// Hides the unlock hint and picks the button picture by the current speed: a speed of 2 loads
// "UI/UI/Speed2".
void BattleScreens::unlockSpeed() {
  GamePanel* g = game();
  if (!g) return;
  if (g->txtAddPro) g->txtAddPro->object().setActive(false);
  if (!g->btnAddSpeed) return;
  if (auto* img = g->btnAddSpeed->object().get<eng::Image>())
    img->setSprite("UI/UI/Speed" + std::to_string(g->addspeed()));
}

// Must come before showBack: BackPanel pays getCoin as soon as it is shown, so a later value would
// miss the payment.
void BattleScreens::setBackGold(int32_t gold) {
  if (UIManager::instance && UIManager::instance->back) UIManager::instance->back->getCoin = gold;
}

void BattleScreens::setDeadGold(int32_t gold) {
  if (UIManager::instance && UIManager::instance->dead) UIManager::instance->dead->getCoin = gold;
}

void BattleScreens::showIfBack() {
  open(&UIManager::ifBackPanel);
}

void BattleScreens::showBack() {
  open(&UIManager::backPanel);
}

void BattleScreens::showDead() {
  open(&UIManager::deadPanel);
}

void BattleScreens::showHeroSheet() {
  open(&UIManager::informationPanel);
}

void BattleScreens::playAudio(const std::string& name) {
  if (AudioManager::instance) AudioManager::instance->PlayAud(name);
}

void BattleScreens::playBG() {
  if (AudioManager::instance) AudioManager::instance->PlayBG();
}

}  // namespace bv
