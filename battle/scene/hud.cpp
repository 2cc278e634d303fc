/*
 * Passes the battle's texts, animations, run-end gold and sounds on to the UIManager and
 * AudioManager singletons. Both are looked up again on each call, so no pointer to a screen is
 * kept between calls. Calls on the in-run screen go through one null-checked lookup, while the
 * run-end screens are reached from the manager directly.
 */
#include "battle/scene/hud.h"

#include "engine/ui.h"
#include "screens/run/back_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/game_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv::hud {

namespace {

// Null stands both for no manager and for a manager without its in-run panel, so callers need one
// test.
GamePanel* game() {
  return UIManager::instance ? UIManager::instance->game : nullptr;
}

void setText(eng::Text* t, const std::string& s) {
  if (t) t->setText(s);
}

// Only activates the object; other screens stay as they are.
void open(eng::Object* screen) {
  if (screen) screen->setActive(true);
}

}  // namespace

void setItemCount(const std::string& text) {
  if (GamePanel* g = game()) setText(g->txtItemCount, text);
}

void setCoin(const std::string& text) {
  if (GamePanel* g = game()) setText(g->txtCoin, text);
}

void setGetCoin(const std::string& text) {
  if (GamePanel* g = game()) setText(g->txtGetCoin, text);
}

void setLevel(const std::string& floor) {
  if (GamePanel* g = game()) g->setLevelText(floor);
}

void playBag() {
  if (GamePanel* g = game(); g && g->aniBag) g->aniBag->play("GetItem");
}

void playCoin() {
  if (GamePanel* g = game(); g && g->aniCoin) g->aniCoin->play("GetItem");
}

// The hint and the button are checked separately, so either may be missing. An integer 2 from
// addspeed() selects "UI/UI/Speed2".
void unlockSpeed() {
  GamePanel* g = game();
  if (!g) return;
  if (g->txtAddPro) g->txtAddPro->object().setActive(false);
  if (g->btnAddSpeed)
    if (auto* img = g->btnAddSpeed->object().get<eng::Image>())
      img->setSprite("UI/UI/Speed" + std::to_string(g->addspeed()));
}

// Stores the amount without opening the panel; showBack does that.
void setBackGold(int32_t gold) {
  if (UIManager::instance && UIManager::instance->back) UIManager::instance->back->getCoin = gold;
}

void setDeadGold(int32_t gold) {
  if (UIManager::instance && UIManager::instance->dead) UIManager::instance->dead->getCoin = gold;
}

void showIfBack() {
  if (UIManager::instance) open(UIManager::instance->ifBackPanel);
}

void showBack() {
  if (UIManager::instance) open(UIManager::instance->backPanel);
}

void showDead() {
  if (UIManager::instance) open(UIManager::instance->deadPanel);
}

void playAudio(const std::string& name) {
  if (AudioManager::instance) AudioManager::instance->PlayAud(name);
}

void playBG() {
  if (AudioManager::instance) AudioManager::instance->PlayBG();
}

}  // namespace bv::hud
