/*
 * Offers to end the run or go on, with a countdown that ends in going on. onShow fills the texts
 * and restarts the count, onFrame runs it down, and the close button, the back key and the end of
 * the count meet in carryOn, which hands control back to the battle. BackMenuClick instead files
 * the run's result, moves on to the next century and opens backPanel. Either answer sets
 * answered_, and later ones are ignored until the screen is shown again.
 */
#include "screens/run/if_back_panel.h"

#include <algorithm>
#include <string>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/dead_panel.h"
#include "screens/run/game_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

using namespace run_end;

void IfBackPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnBackMenu = bindElement<eng::Button>(s, "btnBackMenu");
  txtTimeDown = bindElement<eng::Text>(s, "txtTimeDown");
  centeryValue = bindElement<eng::LocalizedText>(s, "centeryValue");
  levelValue = bindElement<eng::LocalizedText>(s, "levelValue");
  stalemateValue = bindElement<eng::LocalizedText>(s, "txtStalemate");
  hint_ = bindObject(s, "txtHint");
  btnClose->addClick([this] { CloseClick(); });
  btnBackMenu->addClick([this] { BackMenuClick(); });
}

void IfBackPanel::onShow() {
  GameManager* gm = GameManager::instance;
  centeryValue->setToken(kValueToken, std::to_string(GameData::century()));
  const std::string floor = std::to_string(gm ? gm->level : 0);
  levelValue->setToken(kValueToken, floor);
  // In a fight that cannot end the floor is not cleared: the offer says why it came instead.
  const bool stalemate = Battle::instance && Battle::instance->stalemateOffered();
  // Both texts get the floor, but one of them is shown: the stalemate text alone, or the level
  // text together with the hint.
  stalemateValue->setToken(kValueToken, floor);
  stalemateValue->object().setActive(stalemate);
  levelValue->object().setActive(!stalemate);
  hint_->setActive(!stalemate);
  if (AudioManager::instance) AudioManager::instance->MusicStop();
  t = kSeconds;
  tempt = 0.0f;
  answered_ = false;
  showTimeDown();
}

void IfBackPanel::showTimeDown() {
  txtTimeDown->setText(ShownText::say(engine(), std::to_string(t) + kTimeDownSuffix,
                                      "ifback.timeDown", {{"seconds", std::to_string(t)}}));
}

void IfBackPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
  // Stops the countdown when the back key above has already answered in this same frame.
  if (answered_) return;
  if (t <= 0) {
    t = 0;
    showTimeDown();
    carryOn(false);
    return;
  }
  // The player's time, not the fight's: at the fastest speed the offer still waits its whole
  // fifteen seconds.
  tempt += engine().unscaledDeltaTime();
  // The remainder is dropped, so a single frame of 2.5 seconds takes one second off t, not two.
  if (tempt >= 1.0f) {
    t -= 1;
    tempt = 0.0f;
    showTimeDown();
  }
}

void IfBackPanel::CloseClick() {
  carryOn(true);
}

void IfBackPanel::carryOn(bool click) {
  if (answered_) return;
  answered_ = true;
  if (click) playEffect("click");
  GameManager::currentModel = GameModel::game;
  UIManager* ui = UIManager::instance;
  const int32_t speed = ui && ui->game ? ui->game->addspeed() : 1;
  engine().setTimeScale(static_cast<float>(speed));
  // After a fight that cannot end, the same fight goes on; after a tenth floor the battle brings
  // one floor per victory, whatever asks for it.
  if (Battle* b = Battle::instance) {
    if (b->stalemateOffered()) {
      b->fightOn();
    } else {
      b->appearEnemy();
    }
  }
  object().setActive(false);
}

void IfBackPanel::BackMenuClick() {
  if (answered_) return;
  answered_ = true;
  playEffect("click");
  GameManager::GameSaveDelete();
  GameManager::currentModel = GameModel::menu;
  object().setActive(false);

  SaveStore& s = *GameData::file;
  GameManager* gm = GameManager::instance;
  // Copied now because level goes back to 1 further down, after the floor has been filed.
  const int32_t floor = gm ? gm->level : GameData::LoadInt(Const::LEVEL);
  const int32_t c = GameData::century();
  const std::string cs = std::to_string(c);
  // The run is filed under its century number: with century 7 these keys end in 7, or in 7LIEV for
  // the last, and the counter then moves to 8.
  s.SaveInt(Const::HARD + cs, gm ? gm->hard() : 0);
  s.SaveInt(Const::DEADLEVEL + cs, floor);
  // The best floor can only rise: a run that ends on floor 20 leaves a stored 30 alone.
  if (GameData::allLevel() < floor) GameData::set_allLevel(floor);
  s.SaveInt(Const::CENTURY + cs + "LIEV", 1);
  GameData::set_century(c + 1);
  if (gm) gm->level = 1;
  s.SaveInt(Const::LEVEL, 1);

  UIManager* ui = UIManager::instance;
  if (ui && ui->backPanel) ui->backPanel->setActive(true);
  if (AudioManager::instance) AudioManager::instance->PlayBG();
  flush();
}

}  // namespace bv
