#include "screens/run/day_gift_panel.h"

#include <algorithm>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "platform/shown_text.h"
#include "screens/run/dead_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"

namespace bv {

namespace {
constexpr const char* kGray = "Materical/Gray";

// Gold of every claim, block by block; the two zeros are the equipment gifts.
constexpr std::array<std::array<int32_t, DayGiftPanel::kBlock>, 4> kSchedule{{
    {500, 20000, 0, 50000, 800000, 0},
    {1000000, 1500000, 2000000, 2500000, 3000000, 3500000},
    {4000000, 4500000, 5000000, 5000000, 5000000, 5000000},
    {5000000, 5000000, 5000000, 5000000, 5000000, 5000000},
}};
}  // namespace

std::array<int32_t, DayGiftPanel::kBlock> DayGiftPanel::blockOf(int32_t dayt) {
  // A count below zero can only come from a damaged save; it gets the first block.
  const int32_t block = std::clamp(dayt / kBlock, 0, static_cast<int32_t>(kSchedule.size()) - 1);
  return kSchedule[block];
}

bool DayGiftPanel::claimAllowed(const std::optional<std::string>& lastClaim,
                                const eng::DateTime& now) {
  if (!lastClaim) return true;
  const std::optional<eng::DateTime> last = eng::DateTime::parse(*lastClaim);
  // A stamp that no longer reads as a date would otherwise lock the gift for good; the next
  // claim writes a sound one.
  if (!last) return true;
  return last->day != now.day;
}

int32_t DayGiftPanel::day() {
  return GameData::dayGiftsClaimed();
}

std::string DayGiftPanel::dayText(int32_t dayt, bool claimed) {
  std::string out = "第" + std::to_string(dayt) + "天";
  if (claimed) out += " · 已领取";
  return out;
}

int32_t DayGiftPanel::shownDayNumber(int32_t dayt, bool claimable) {
  // The day the line names is the gift of today: the next one while it can be claimed, the
  // last one claimed once it has been. Never "day 0".
  return std::max(1, claimable ? dayt + 1 : dayt);
}

std::string DayGiftPanel::shownDay() const {
  const int32_t n = shownDayNumber(day(), isCanGet);
  return ShownText::say(engine(), dayText(n, !isCanGet), isCanGet ? "gift.day" : "gift.dayClaimed",
                        {{"day", std::to_string(n)}});
}

void DayGiftPanel::markClaimed() {
  // The block shown is the one of the count when the panel was made; its gifts numbered below
  // the count now are claimed.
  const int32_t first = std::max(0, blockDay_) / kBlock * kBlock;
  const int32_t claimed = std::clamp(day() - first, 0, static_cast<int32_t>(kBlock));
  for (int k = 0; k < kBlock; ++k)
    if (imgClaimed[k]) imgClaimed[k]->setActive(k < claimed);
}

void DayGiftPanel::onShow() {
  // The texts follow a language chosen since the panel was made.
  txtDay->setText(shownDay());
  markClaimed();
  if (day() <= 5 && item3 && item6) {
    const bool tr = ShownText::translated(engine());
    txtGet[2]->setText(tr ? ShownText::of(engine()).itemName(item3->name) : item3->name);
    txtGet[5]->setText(tr ? ShownText::of(engine()).itemName(item6->name) : item6->name);
  }
}

void DayGiftPanel::onCreate() {
  const eng::Object& s = object();
  isCanGet = false;
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnGet = bindElement<eng::Button>(s, "btnGet");
  btnEquip1 = bindElement<eng::Button>(s, "btnEquip1");
  btnEquip2 = bindElement<eng::Button>(s, "btnEquip2");
  imgEquip = {bindElement<eng::Image>(s, "btnEquip1"), bindElement<eng::Image>(s, "btnEquip2")};
  for (int k = 0; k < kBlock; ++k)
    txtGet[k] = bindElement<eng::Text>(s, "txtGet" + std::to_string(k));
  txtDay = bindElement<eng::Text>(s, "txtDay");
  for (int k = 0; k < kBlock; ++k)
    if (eng::Object* cell = s.findDeep("cell" + std::to_string(k)))
      imgClaimed[k] = cell->find("imgClaimed");
  btnClose->addClick([this] { CloseClick(); });
  btnGet->addClick([this] { GetClick(); });
  if (GameManager* gm = GameManager::instance) {
    item3 = gm->allEquip.at(kItem3Position);
    item6 = gm->allEquip.at(kItem6Position);
  }

  if (claimAllowed(GameData::LoadString(Const::DAY), engine().clock().now())) {
    isCanGet = true;
    if (auto* img = btnGet->object().get<eng::Image>()) img->setMaterial("");
  }

  const int32_t dayt = day();
  blockDay_ = dayt;
  getCoin = blockOf(dayt);
  tempCoin = dayt >= 0 ? getCoin[dayt % kBlock] : getCoin[0];

  if (dayt > 5 || !item3 || !item6) {
    btnEquip1->removeAllClicks();
    btnEquip2->removeAllClicks();
  } else {
    btnEquip1->addClick([this] { openCard(item3); });
    btnEquip2->addClick([this] { openCard(item6); });
  }

  txtDay->setText(shownDay());
  markClaimed();
  for (int k = 0; k < kBlock; ++k) txtGet[k]->setText(std::to_string(getCoin[k]));
  if (dayt <= 5 && item3 && item6) {
    txtGet[2]->setText(ShownText::translated(engine())
                           ? ShownText::of(engine()).itemName(item3->name)
                           : item3->name);
    imgEquip[0]->setSprite(item3->image);
    txtGet[5]->setText(ShownText::translated(engine())
                           ? ShownText::of(engine()).itemName(item6->name)
                           : item6->name);
    imgEquip[1]->setSprite(item6->image);
  }
  // No flush here: the only value written is DAYT's default 0, which reads back the same, and
  // the start of the game leaves the new player's keys in memory until an action saves them.
}

void DayGiftPanel::onFrame() {
  if (UIManager::backKeyPressed(*this)) CloseClick();
}

void DayGiftPanel::CloseClick() {
  run_end::playEffect("click");
  object().setActive(false);
}

void DayGiftPanel::GetClick() {
  if (!isCanGet) return;
  isCanGet = false;
  GameData* gd = GameData::instance;
  const int32_t dayt = day();
  ItemPtr gotItem;
  if ((dayt == 2 || dayt == 5) && gd) {
    // The bag gets a record of its own: the catalog's row must stay as it is.
    gotItem = run_end::ownRecord(dayt == 2 ? item3 : item6);
    GameData::set_getItem(GameData::getItem() + 1);
    gd->addToBag(gotItem);
    gd->add_dict_item(gotItem);
  } else {
    GameData::giveGold(tempCoin);
    if (GameManager::instance) GameManager::instance->coinUpdate();
  }
  GameData::claimDayGift();
  run_end::flush();
  txtDay->setText(shownDay());
  markClaimed();
  if (auto* img = btnGet->object().get<eng::Image>()) img->setMaterial(kGray);
  // The claim says what it gave, with the sound of what it gave.
  if (gotItem) {
    const std::string name = ShownText::translated(engine())
                                 ? ShownText::of(engine()).itemName(gotItem->name)
                                 : gotItem->name;
    UIManager::showRewardLabel(engine(), "reward.item",
                               {{"name", name}, {"stars", ltemBorder::stars(gotItem->rank)}});
    run_end::playEffect("getItem");
  } else {
    UIManager::showRewardLabel(engine(), "reward.coin", {{"n", std::to_string(tempCoin)}});
    run_end::playEffect("getCoin");
  }
}

void DayGiftPanel::openCard(const ItemPtr& item) {
  UIManager* ui = UIManager::instance;
  eng::Object* card =
      engine().resources().instantiate("Prefab/ItemDes", ui ? &ui->object() : nullptr);
  auto* des = card ? card->get<ItemDes>() : nullptr;
  if (!des) return;
  des->Init(item, false);
  des->btnSold->object().setActive(false);
  des->btnEquip->object().setActive(false);
}

}  // namespace bv
