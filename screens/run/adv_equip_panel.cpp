/*
 * Shows the dead hero's held pieces, one button per slot, and gives them back once a rewarded
 * video has been watched. onShow reads the records into `equips`, which feeds the buttons and the
 * item card. AdvClick just asks for the video; the payout arrives later in CallBack, through the
 * GameManager event that onCreate subscribes to. CallBack reads the records afresh instead of
 * using `equips`, then releases and places them one at a time.
 */
#include "screens/run/adv_equip_panel.h"

#include <map>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "screens/run/dead_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/menu_panel.h"

namespace bv {

ItemPtr AdvEquipPanel::readStash(int slot) {
  try {
    return GameData::heldForRecovery(slot);
  } catch (const SaveError& e) {
    // One damaged record must not keep the others from being shown or won back.
    engine().log().error(std::string("AdvEquipPanel: ") + e.what());
    // To the callers a damaged slot looks like an empty one: onShow hides its button, and CallBack
    // neither releases nor places it.
    return nullptr;
  }
}

void AdvEquipPanel::onCreate() {
  const eng::Object& s = object();
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnAdv = bindElement<eng::Button>(s, "btnAdv");
  txtName = bindElement<eng::Text>(s, "txtName");
  // The subscription sits in the manager, so the handler tests `self` before it touches `this`.
  eng::ObjectRef self(&object());
  if (GameManager* gm = GameManager::instance)
    gm->advCallBack.add([this, self](const std::string& a) {
      if (self) CallBack(a);
    });
  btnAdv->addClick([this] { AdvClick(); });
  btnClose->addClick([this] { CloseClick(); });
  for (int k = 0; k < kSlots; ++k) {
    btnEquip[k] = bindElement<eng::Button>(s, "btnEquip" + std::to_string(k));
    btnEquip[k]->addClick([this, k] {
      run_end::playEffect("click");
      openCard(k);
    });
  }
}

void AdvEquipPanel::onShow() {
  for (int k = 0; k < kSlots; ++k) {
    eng::Object& button = btnEquip[k]->object();
    equips[k] = readStash(k);
    button.setActive(equips[k] != nullptr);
    if (!equips[k]) continue;
    if (auto* img = button.get<eng::Image>()) img->setSprite(equips[k]->image);
    if (eng::Object* frame = button.childCount() ? button.child(0) : nullptr)
      if (auto* img = frame->get<eng::Image>()) ltemBorder::applyRankFrame(*equips[k], *img);
  }
}

void AdvEquipPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void AdvEquipPanel::CloseClick() {
  run_end::playEffect("click");
  object().setActive(false);
}

void AdvEquipPanel::AdvClick() {
  run_end::requestVideo();
}

void AdvEquipPanel::CallBack(const std::string&) {
  // BackPanel listens to the same event, so a hidden panel must ignore the call.
  if (!object().visible()) return;
  // A video cut short leaves the records held and the panel open.
  if (!GameData::videoWatchedLongEnough()) return;
  GameData* gd = GameData::instance;
  if (!gd) return;
  std::vector<std::pair<int, ItemPtr>> stash;
  for (int k = 0; k < kSlots; ++k)
    if (ItemPtr item = readStash(k)) stash.emplace_back(k, std::move(item));
  // Pieces whose slot is free go back on, as the death screen's recovery puts them; the others
  // go into the bag, with room made for each.
  int worn = 0;
  // Each pass sees what earlier ones put on. If slot 0 held a two-handed weapon and slot 1 a
  // shield, and both slots are free, the weapon is worn and the shield goes to the bag.
  for (auto& [slot, item] : stash) {
    GameData::releaseHeld(slot);
    if (canWearAgain(*item)) {
      gd->wear(item);
      ++worn;
      continue;
    }
    // Room grows by one just when the list has filled it: 30 items with a count of 30 make it 31.
    if (static_cast<int64_t>(gd->items.size()) >= GameData::bagCount())
      GameData::set_bagCount(GameData::bagCount() + 1);
    item->isEquip = false;
    gd->addToBag(item);
  }
  UIManager* ui = UIManager::instance;
  if (ui && ui->menu && ui->menu->btnGetEquip) ui->menu->btnGetEquip->object().setActive(false);
  GameData::setRecoveryPending(false);
  object().setActive(false);
  const int total = static_cast<int>(stash.size());
  const std::map<std::string, std::string> counts = {{"n", std::to_string(total)},
                                                     {"worn", std::to_string(worn)},
                                                     {"bag", std::to_string(total - worn)}};
  // This test must come first, because with nothing recovered 0 == 0 would also pass as "all
  // worn".
  if (stash.empty())
    UIManager::showRewardLabel(engine(), "reward.recoveredNone");
  else if (worn == total)
    UIManager::showRewardLabel(engine(), "reward.recoveredWorn", counts);
  else if (worn == 0)
    UIManager::showRewardLabel(engine(), "reward.recoveredBag", counts);
  else
    UIManager::showRewardLabel(engine(), "reward.recoveredSplit", counts);
  // Comes last so that it covers the releases, the placements and the cleared pending flag.
  run_end::flush();
}

bool AdvEquipPanel::canWearAgain(const EquipItem& item) {
  GameData* gd = GameData::instance;
  // A `pos` outside 0 to 4 has no slot here, so such a piece goes to the bag.
  if (!gd || item.pos < 0 || item.pos >= kSlots || gd->equip_pos(item.pos)) return false;
  // The slot rules of the bag: no two-handed weapon beside a shield, and the other way round.
  if (item.pos == 0 && item.twohand && gd->equip_pos(1)) return false;
  if (item.pos == 1 && GameData::twohand(gd->equip_pos(0))) return false;
  return true;
}

void AdvEquipPanel::openCard(int slot) {
  const ItemPtr& item = equips[slot];
  if (!item) return;
  UIManager* ui = UIManager::instance;
  eng::Object* card =
      engine().resources().instantiate("Prefab/ItemDes", ui ? &ui->object() : nullptr);
  auto* des = card ? card->get<ItemDes>() : nullptr;
  if (!des) return;
  des->Init(item, false);
  // The piece is still held, not in the bag, so its card offers neither wearing nor selling.
  des->btnEquip->object().setActive(false);
  des->btnSold->object().setActive(false);
}

}  // namespace bv
