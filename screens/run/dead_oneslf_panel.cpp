/*
 * Takes the player's answer to giving up a run. Closing hides the panel and puts the game model,
 * battle speed and music back. Giving up writes the run's record under keys that end in the
 * century number, strips the equipment, hands gold and sorted drops to the death screen and only
 * then shows it. Both answers share `answered_`, which onShow clears, so one showing accepts one
 * answer.
 */
#include "screens/run/dead_oneslf_panel.h"

#include <algorithm>
#include <string>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/dead_panel.h"
#include "screens/run/game_panel.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

using namespace run_end;

void DeadOneslfPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnBackMenu = bindElement<eng::Button>(s, "btnBackMenu");
  btnClose->addClick([this] { CloseClick(); });
  btnBackMenu->addClick([this] { BackMenuClick(); });
}

void DeadOneslfPanel::onShow() {
  answered_ = false;
}

void DeadOneslfPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void DeadOneslfPanel::CloseClick() {
  // Stops a second click or a late back key; ending the run twice would raise the century by two.
  if (answered_) return;
  answered_ = true;
  playEffect("click");
  object().setActive(false);
  GameManager::currentModel = GameModel::game;
  UIManager* ui = UIManager::instance;
  // Without a game panel the speed falls back to 1.
  engine().setTimeScale(static_cast<float>(ui && ui->game ? ui->game->addspeed() : 1));
  if (AudioManager::instance) AudioManager::instance->MusicUnStop();
}

void DeadOneslfPanel::BackMenuClick() {
  if (answered_) return;
  answered_ = true;
  playEffect("click");
  SaveStore& s = *GameData::file;
  GameManager* gm = GameManager::instance;
  Battle* battle = Battle::instance;
  // Read before the level is set back to 1 below, or the record would name floor 1.
  const int32_t floor = gm ? gm->level : GameData::LoadInt(Const::LEVEL);
  const int32_t c = GameData::century();
  const std::string cs = std::to_string(c);
  s.SaveInt(Const::CENTURY + cs + "LIEV", 0);
  // The stored name is the fallback; a live enemy in the battle overrides it.
  std::string foe = GameData::LoadString(Const::ENEMY).value_or("");
  if (battle && battle->enemy && battle->enemy->battle) foe = battle->enemy->battle->name;
  s.SaveString(Const::ENEMYNAME + cs, foe);
  s.SaveInt(Const::HARD + cs, gm ? gm->hard() : 0);
  s.SaveInt(Const::DEADLEVEL + cs, floor);
  // The best floor never drops here: with 40 stored, ending on 25 keeps 40 and ending on 45 stores
  // 45.
  GameData::set_allLevel(std::max(GameData::allLevel(), floor));

  for (int p = 0; p < 5; ++p) s.DeleteKey(Const::EQUIP + std::to_string(p));
  object().setActive(false);
  // The battle keeps the worn list for the death screen to stash; the hero wears nothing now.
  if (battle) {
    battle->loseEquipment();
  } else if (GameData::instance) {
    GameData::instance->equips = std::vector<ItemPtr>();
  }

  if (gm) gm->level = 1;
  s.SaveInt(Const::LEVEL, 1);

  UIManager* ui = UIManager::instance;
  if (battle) {
    GameManager::ItemSort(battle->drops);
    // Must be set before the death screen opens, because its onShow pays out `getCoin`.
    if (ui && ui->dead) ui->dead->getCoin = battle->sum_gold;
  }

  if (battle) battle->destroyViews();
  GameData::set_deadRole(GameData::deadRole() + 1);
  // The death screen reads century() - 1: a run recorded under 7 leaves 8 here, and the screen
  // shows 7.
  GameData::set_century(c + 1);
  GameManager::GameSaveDelete();

  hideBattle();
  GameManager::currentModel = GameModel::menu;
  engine().setTimeScale(1.0f);
  if (ui && ui->deadPanel) ui->deadPanel->setActive(true);
  flush();
}

}  // namespace bv
