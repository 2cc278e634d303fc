/*
 * Offers bag room for a video in two modes: five places, or exactly the number the loot lacks.
 * OpenAdd5 and OpenFull set the mode through the texts they show, and CallBack reads it back from
 * there. In the second mode CallBack raises the capacity and then has the visible run-end screen
 * place its remaining loot. Because this screen may be hidden during an answer, a snapshot handler
 * records beforehand whether it was shown.
 */
#include "screens/run/full_bag_panel.h"

#include <string>

#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/back_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/ui_manager.h"

namespace bv {

using namespace run_end;

void FullBagPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnAdv = bindElement<eng::Button>(s, "btnAdv");
  txtAdd5 = bindObject(s, "txtAdd5");
  txtAddFull = bindObject(s, "txtAddFull");
  addFull = bindElement<eng::LocalizedText>(s, "txtAddFull");
  btnClose->addClick([this] { CloseClick(); });
  btnAdv->addClick([this] { AdvClick(); });
  // Must precede the add below, so that the snapshot is taken before CallBack can hide the screen.
  armArrivalSnapshot();
  eng::ObjectRef self(&object());
  if (GameManager* gm = GameManager::instance)
    gm->advCallBack.add([this, self](const std::string& a) {
      if (self) CallBack(a);
    });
}

void FullBagPanel::armArrivalSnapshot() {
  GameManager* gm = GameManager::instance;
  // armed_ is set only once a game manager exists, so a call made too early can be repeated.
  if (armed_ || !gm) return;
  armed_ = true;
  eng::ObjectRef self(&object());
  gm->advCallBack.add([this, self](const std::string&) {
    if (self) shownOnArrival_ = object().visible();
  });
}

void FullBagPanel::showDecline(const char* key) {
  if (eng::Object* label = btnClose->object().find("txtLabel"))
    if (auto* t = label->get<eng::LocalizedText>()) t->setKey(key);
}

void FullBagPanel::OpenAdd5() {
  showDecline(kDeclineAdd5);
  // Which text is active is the mode itself: fiveSlotMode looks at txtAdd5, so both texts are set
  // on each opening.
  txtAddFull->setActive(false);
  txtAdd5->setActive(true);
  object().setActive(true);
}

void FullBagPanel::OpenFull(int32_t n, const std::string& offer) {
  // Kept for CallBack, which adds exactly this many places.
  count = n;
  addFull->setToken(kAddFullToken, offer);
  // Declining here leaves behind the loot that does not fit, and the button says so.
  showDecline(kDeclineFull);
  txtAdd5->setActive(false);
  txtAddFull->setActive(true);
  object().setActive(true);
}

void FullBagPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void FullBagPanel::AdvClick() {
  requestVideo();
}

void FullBagPanel::CloseClick() {
  playEffect("click");
  object().setActive(false);
}

void FullBagPanel::CallBack(const std::string&) {
  if (!object().visible()) return;
  if (!GameData::videoWatchedLongEnough()) return;
  GameManager* gm = GameManager::instance;
  // This mode leaves the offer open, so another video can add five more: 20 becomes 25, then 30.
  if (fiveSlotMode()) {
    GameData::set_bagCount(GameData::bagCount() + 5);
    if (gm) gm->bagAdd.raiseGuarded(engine(), &object(), "bagAdd");
    UIManager::showRewardLabel(engine(), "reward.room", {{"n", "5"}});
    flush();
    return;
  }
  // The room must exist before the calls below, as placing stops at the capacity.
  GameData::set_bagCount(GameData::bagCount() + count);
  UIManager::showRewardLabel(engine(), "reward.room", {{"n", std::to_string(count)}});
  UIManager* ui = UIManager::instance;
  if (ui && ui->back && ui->back->object().visible()) ui->back->AddItem();
  if (ui && ui->dead && ui->dead->object().visible()) ui->dead->BagNoEnghou();
  // The room is granted once: the offer goes even when no run-end screen took the loot.
  object().setActive(false);
  flush();
}

}  // namespace bv
