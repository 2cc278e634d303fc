/*
 * Shows saved counters as text lines on a board the player can close. The lines and the close
 * button are bound once in onCreate, and onShow copies the current numbers into the lines' tokens.
 * The frame handler only watches for the back key, so a counter that changes while the board is
 * open appears at the next showing.
 */
#include "screens/town/bulletinboard_panel.h"

#include <string>

#include "core/game_data.h"
#include "equipment/number_text.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

namespace bv {

void BulletinboardPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  // Each counter's line carries a token of the same name as its element.
  playerValue = bindElement<eng::LocalizedText>(s, "playerValue");
  DeadValue = bindElement<eng::LocalizedText>(s, "DeadValue");
  EnemyCountValue = bindElement<eng::LocalizedText>(s, "EnemyCountValue");
  GetCoinValue = bindElement<eng::LocalizedText>(s, "GetCoinValue");
  GetItemValue = bindElement<eng::LocalizedText>(s, "GetItemValue");
  SyntheticCountValue = bindElement<eng::LocalizedText>(s, "SyntheticCountValue");
  ForgingCountValue = bindElement<eng::LocalizedText>(s, "ForgingCountValue");
  EnchantCountValue = bindElement<eng::LocalizedText>(s, "EnchantCountValue");
  btnClose->addClick([this] { CloseClick(); });
}

void BulletinboardPanel::onShow() {
  playerValue->setToken("playerValue", std::to_string(GameData::century()));
  DeadValue->setToken("DeadValue", std::to_string(GameData::deadRole()));
  EnemyCountValue->setToken("EnemyCountValue", std::to_string(GameData::deadEnemy()));
  // The gold total goes through a float, exact for whole numbers only up to 16,777,216; a larger
  // total may be rounded here, for display only.
  GetCoinValue->setToken("GetCoinValue", generalText(static_cast<float>(GameData::getCoin())));
  GetItemValue->setToken("GetItemValue", std::to_string(GameData::getItem()));
  SyntheticCountValue->setToken("SyntheticCountValue", std::to_string(GameData::synthetic()));
  ForgingCountValue->setToken("ForgingCountValue", std::to_string(GameData::forging()));
  EnchantCountValue->setToken("EnchantCountValue", std::to_string(GameData::enchant()));
}

void BulletinboardPanel::onFrame() {
  // The back key takes the button's path, so both play the click and hide the board.
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void BulletinboardPanel::CloseClick() {
  playClick();
  object().setActive(false);
}

}  // namespace bv
