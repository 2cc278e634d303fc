/*
 * Shows how a run ended, pays out its gold and loot, and sells nothing but one extra: a video for
 * more gold. Showing the panel is what pays: onShow adds `getCoin` and places the drops, so it
 * must run once per run. CallBack later adds the remaining shares, with `multiplied_` barring a
 * second payout until the next onShow. CloseClick switches back to the menu, flushes, and then
 * tells the listeners about gold and name.
 */
#include "screens/run/back_panel.h"

#include <string>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/full_bag_panel.h"
#include "screens/run/ui_manager.h"

namespace bv {

using namespace run_end;

void BackPanel::onCreate() {
  // Has to run first: btnClose gets its handler below but is not bound in this method.
  bindCommon();
  const eng::Object& s = object();
  txtBackInt = bindObject(s, "txtBackInt");
  txtPassGame = bindObject(s, "txtPassGame");
  backIntNValue = bindElement<eng::LocalizedText>(s, "backIntNValue");
  backIntMValue = bindElement<eng::LocalizedText>(s, "backIntMValue");
  txtBackFloor = bindElement<eng::Text>(s, "txtBackFloor");
  btnClose->addClick([this] { CloseClick(); });
  eng::ObjectRef self(&object());
  if (GameManager* gm = GameManager::instance)
    gm->advCallBack.add([this, self](const std::string& a) {
      if (self) CallBack(a);
    });
}

void BackPanel::onShow() {
  hideBattle();
  engine().setTimeScale(1.0f);
  btnAdv->object().setActive(true);
  resetPages();
  multiplied_ = false;
  // The record shown is the one before the current count: with century() at 8, c_ is 7, and the
  // keys and texts below use 7.
  c_ = GameData::century() - 1;
  const std::string c = std::to_string(c_);

  GameData::file->SaveInt(Const::CENTURY + c + "LIEV", 1);

  GameManager* gm = GameManager::instance;
  // Level 99 still gets the homecoming text, 100 the clear. Without a manager the homecoming is
  // the fallback.
  if (!gm || gm->level < 100) {
    txtBackInt->setActive(true);
    txtPassGame->setActive(false);
    const std::string head = GameData::LoadString(Const::HEAD + c).value_or("");
    // A head that is missing from the save matches none of the three and gets the other ending.
    const bool bride = head == "Head5" || head == "Head6" || head == "Head7";
    backIntMValue->setToken(
        kValueToken,
        ShownText::fixed(engine(), bride
                                       ? "嫁给了隔壁村的小伙，从此你们过上了没羞没躁的生活。"
                                       : "村里的一个姑娘嫁给了你，之后你们过上了幸福快乐的生活。"));
  } else {
    playEffect("win");
    txtBackInt->setActive(false);
    txtPassGame->setActive(true);
    // The hero's button opens the memorial of the first clear.
    if (UIManager* ui = UIManager::instance; ui && ui->menuPanel)
      if (eng::Object* hero = ui->menuPanel->findDeep("btnHero")) hero->setActive(true);
  }
  backIntNValue->setToken(kValueToken, c);
  txtBackFloor->setText(floorLine(engine(), c_));

  const size_t drops = Battle::instance ? Battle::instance->drops.size() : 0;
  // Exactly kPageSize drops still fit one page, so the page buttons appear from one more.
  btnUp->object().setActive(drops > kPageSize);
  btnDown->object().setActive(drops > kPageSize);

  // Taken before placeDrops below changes how full the bag is.
  lessCount = shortage();
  if (lessCount > 0) {
    const std::string n = std::to_string(lessCount);
    if (FullBagPanel* fb = fullBag())
      fb->OpenFull(lessCount, ShownText::say(engine(),
                                             "背包超出" + n + "个空格，观看视频可获得" + n +
                                                 "个空位，以及获得金币翻5倍",
                                             "fullbag.overBack", {{"n", n}}));
  }

  txtGetCoin->setText(std::to_string(getCoin));
  addGold(getCoin);

  index = 0;
  createPage();
  // First pass over the drops; AddItem makes the later one, passing false.
  placeDrops(true);
}

void BackPanel::onFrame() {
  if (backKeyIsMine()) CloseClick();
}

void BackPanel::CloseClick() {
  playEffect("click");
  inheritName();
  object().setActive(false);
  UIManager* ui = UIManager::instance;
  if (ui && ui->gamePanel) ui->gamePanel->setActive(false);
  if (ui && ui->menuPanel) ui->menuPanel->setActive(true);
  flush();
  resetPages();
  if (GameManager* gm = GameManager::instance) {
    // Raised after the panels have switched and the save is flushed, so listeners find the final
    // state.
    gm->coinUpdate.raiseGuarded(engine(), &object(), "coinUpdate");
    gm->nameChange.raiseGuarded(engine(), &object(), "nameChange");
  }
}

void BackPanel::AddItem() {
  placeDrops(false);
  if (FullBagPanel* fb = fullBag()) fb->object().setActive(false);
}

void BackPanel::CallBack(const std::string&) {
  // The event is shared with AdvEquipPanel, so a hidden panel ignores it, and so does one that has
  // already paid.
  if (!object().visible() || multiplied_) return;
  if (!GameData::videoWatchedLongEnough()) return;
  multiplied_ = true;
  // onShow has already paid one share, so four are added: for 300 gold, 1200 more, and the text
  // shows 1500. The cast comes before the multiplication because five times 500000000 would not
  // fit in 32 bits.
  addGold(4 * static_cast<int64_t>(getCoin));
  txtGetCoin->setText(std::to_string(5 * static_cast<int64_t>(getCoin)));
  btnAdv->object().setActive(false);
  if (GameManager* gm = GameManager::instance)
    gm->coinUpdate.raiseGuarded(engine(), &object(), "coinUpdate");
  UIManager::showRewardLabel(engine(), "reward.fiveTimes",
                             {{"n", std::to_string(4 * static_cast<int64_t>(getCoin))}});
  flush();
}

}  // namespace bv
