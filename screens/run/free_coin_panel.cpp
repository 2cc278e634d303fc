/*
 * Pays the player gold for watching a video, on a screen that others open through the static Open.
 * AdvClick asks for the video, and the answer comes back later through the handler that onCreate
 * adds to the game manager's video answers. CallBack then pays the amount stored in GameData,
 * stores the next one and hides the screen.
 */
#include "screens/run/free_coin_panel.h"

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/dead_panel.h"
#include "screens/run/ui_manager.h"

namespace bv {

void FreeCoinPanel::Open(bool shortOfGold) {
  UIManager* ui = UIManager::instance;
  if (!ui || !ui->freeCoinPanel) return;
  eng::Object* screen = ui->freeCoinPanel;
  if (eng::Object* o = screen->findDeep("txtGetName")) o->setActive(!shortOfGold);
  if (eng::Object* o = screen->findDeep("txtNoEnough")) o->setActive(shortOfGold);
  screen->setActive(true);
}

void FreeCoinPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnGetCoin = bindElement<eng::Button>(s, "btnGetCoin");
  txtGetName = bindObject(s, "txtGetName");
  txtNoEnough = bindObject(s, "txtNoEnough");
  txtCoin = bindElement<eng::Text>(s, "txtCoin");
  btnClose->addClick([this] { CloseClick(); });
  btnGetCoin->addClick([this] { AdvClick(); });
  eng::ObjectRef self(&object());
  if (GameManager* gm = GameManager::instance)
    gm->advCallBack.add([this, self](const std::string& a) {
      // The handler can outlive this object, so self is tested before the captured this is used.
      if (self) CallBack(a);
    });
}

void FreeCoinPanel::onShow() {
  txtCoin->setText(std::to_string(GameData::advCoin()));
}

void FreeCoinPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void FreeCoinPanel::CloseClick() {
  run_end::playEffect("click");
  object().setActive(false);
}

void FreeCoinPanel::AdvClick() {
  run_end::requestVideo();
}

void FreeCoinPanel::CallBack(const std::string&) {
  // Video answers asked for by other screens arrive here too; a hidden panel must not pay for
  // them.
  if (!object().visible()) return;
  if (!GameData::videoWatchedLongEnough()) return;
  // Read before the stored amount changes, so the label names what was paid: with 128000 stored,
  // 128000 is earned and 256000 is offered next.
  const int32_t paid = GameData::advCoin();
  GameData::earnGold(paid);
  GameData::set_advCoin(nextAmount(paid));
  if (GameManager::instance) GameManager::instance->coinUpdate();
  txtCoin->setText(std::to_string(GameData::advCoin()));
  object().setActive(false);
  UIManager::showRewardLabel(engine(), "reward.coin", {{"n", std::to_string(paid)}});
  run_end::flush();
}

}  // namespace bv
