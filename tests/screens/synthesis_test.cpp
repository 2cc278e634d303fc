// The workshop grid (pages, growth, guide, closing) and the synthesis screen driven through the
// real scene: items dragged onto the slots, the preview, the cost and the merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "equipment/number_text.h"
#include "screens/run/bag_panel.h"
#include "screens/run/equipment_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/enchant_panel.h"
#include "screens/town/forging_panel.h"
#include "screens/town/synthetic_panel.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Cases name only the fields they set (designated initializers); every field has its default.
struct Seed {
  std::string name = {};
  int rank = 1;
  int pos = 2;
  float damage = 0;
  int mix_num = 0;
  bool precious = false;
  std::string seal = {};
};

EquipItem record(const Seed& s) {
  EquipItem e;
  e.name = s.name;
  e.image = "UI/Item/" + s.name;
  e.desc = s.name + "的说明";
  e.rank = s.rank;
  e.pos = s.pos;
  e.damage = s.damage;
  e.mix_num = s.mix_num;
  e.is_precious = s.precious;
  e.seal = s.seal;
  return e;
}

struct World {
  std::vector<Seed> bag = {};
  std::vector<Seed> worn = {};
  int64_t coin = 1000;
  int capacity = 40;
  bool guidesSeen = true;
};

void seed(GameWorld& w, const World& s) {
  SaveStore st;
  st.open(w.folder());
  st.SaveString(Const::GUIDE, "PASS");
  st.SaveInt(Const::ALLLEVEL, 70);
  st.SaveLong(Const::COIN, s.coin);
  st.SaveInt(Const::BAGCOUNT, s.capacity);
  std::vector<EquipItem> bag, worn;
  for (const Seed& x : s.bag) bag.push_back(record(x));
  for (const Seed& x : s.worn) worn.push_back(record(x));
  testing::storeBag(st, bag, worn);
  if (s.guidesSeen)
    for (const char* flag : {"SYNTHETIC", "FORG", "ENCHAT"}) st.SaveInt(Const::GUIDE + flag, 1);
  ASSERT_TRUE(st.Sync());
}

EquipmentPanel& hub(GameWorld& w) {
  UIManager::instance->equipmentPanel->setActive(true);
  w.host().step();
  return *UIManager::instance->equipmentPanel->get<EquipmentPanel>();
}

size_t clicks(GameWorld& w) {
  size_t n = 0;
  for (const std::string& c : w.host().audio.clipsPlayed())
    if (c.find("click") != std::string::npos) ++n;
  return n;
}

// What the save file on disk holds now (the in-memory store may hold more).
SaveStore onDisk(GameWorld& w) {
  SaveStore s;
  s.open(w.folder());
  return s;
}

class Synthesis : public ::testing::Test {
 protected:
  SyntheticPanel& open(const World& s) {
    seed(w, s);
    w.start();
    hub(w).SyntheticClick();
    w.host().step();
    return *UIManager::instance->Synthetic;
  }
  SyntheticPanel& panel() { return *UIManager::instance->Synthetic; }
  ltemBorder* cell(const std::string& name) {
    for (ltemBorder* c : panel().items)
      if (c->item && c->item->name == name) return c;
    return nullptr;
  }
  // Drags the grid picture of `name` onto slot `slot` (0 or 1).
  void toSlot(const std::string& name, int slot) {
    ltemBorder* c = cell(name);
    ASSERT_NE(c, nullptr) << name << " is not in the grid";
    w.host().drag(c->imgHead->object(), panel().syntheticList[slot]->object());
    w.host().step();
  }
  bool inGrid(const ItemPtr& it) {
    for (const ItemPtr& x : panel().tempItem)
      if (x == it) return true;
    return false;
  }
  std::string costText() { return w.host().text("SyntheticPanel/txtCostCoin"); }
  bool buttonGrey() {
    return w.host().material("SyntheticPanel/btnSynthetic") == eng::kGrayMaterial;
  }
  // The bag keys: indexes 1..n without gaps, each record stored under its own index.
  void expectBagKeysConsistent() {
    GameData& d = *GameData::instance;
    ASSERT_EQ(GameData::LoadInt(Const::ITEMCOUNT), static_cast<int32_t>(d.items.size()));
    std::vector<bool> seen(d.items.size() + 1, false);
    for (const ItemPtr& it : d.items) {
      ASSERT_GE(it->index, 1);
      ASSERT_LE(it->index, static_cast<int32_t>(d.items.size()));
      EXPECT_FALSE(seen[it->index]) << "index " << it->index << " twice";
      seen[it->index] = true;
      EXPECT_EQ(GameData::file->LoadEquip(Const::ITEM + std::to_string(it->index))->name, it->name);
    }
  }
  GameWorld w;
};

// The two slots lie closer together than a dragged picture is wide, so a picture can be
// over both at once. Leaving one slot never drops the other, and a release goes to the slot
// entered last among those still under the picture. Each path starts with the press on the
// grid picture; the pointer then visits the points, one per frame, and is released at the
// last one.
enum class Spot { FarLeft, SlotOne, Between, SlotTwo, FarRight };

struct SlotPathCase {
  const char* name;
  std::vector<Spot> path;
  bool slow;     // sweep between the points a few pixels per frame
  int expected;  // the slot that gets the item, -1 for none
};

void PrintTo(const SlotPathCase& c, std::ostream* os) {
  *os << c.name;
}

class SlotPaths : public ::testing::TestWithParam<SlotPathCase> {};

TEST_P(SlotPaths, TheReleaseGoesToTheSlotEnteredLastAmongThoseStillUnderThePicture) {
  const SlotPathCase& c = GetParam();
  GameWorld w;
  seed(w, {.bag = {{.name = "短剑", .pos = 0}, {.name = "铁锤", .pos = 0}}});
  w.start();
  hub(w).SyntheticClick();
  w.host().step();
  SyntheticPanel& p = *UIManager::instance->Synthetic;
  const eng::Rect one = p.syntheticList[0]->object().worldRect();
  const eng::Rect two = p.syntheticList[1]->object().worldRect();
  // The picture is centred on the pointer: half its width past a slot's edge clears it.
  ltemBorder* from = p.items[0];
  const ItemPtr item = from->item;
  eng::Object& pic = from->imgHead->object();
  const float half = pic.rect.w / 2;
  ASSERT_LT(two.x - (one.x + one.w), 2 * half) << "the slots no longer lie that close";
  const float y = one.y + one.h / 2;
  auto at = [&](Spot s) -> eng::Vec2 {
    switch (s) {
      case Spot::FarLeft:
        return {one.x - half - 30, y};
      case Spot::SlotOne:
        return {one.x + one.w / 2, y};
      case Spot::Between:
        return {(one.x + one.w + two.x) / 2, y};
      case Spot::SlotTwo:
        return {two.x + two.w / 2, y};
      case Spot::FarRight:
        return {two.x + two.w + half + 30, y};
    }
    return {};
  };

  w.host().pressAt(pic.worldRect().center());
  eng::Vec2 cur = at(c.path.front());
  w.host().moveTo(cur);
  for (size_t i = 1; i < c.path.size(); ++i) {
    const eng::Vec2 to = at(c.path[i]);
    if (c.slow) {
      const float step = to.x > cur.x ? 4.0f : -4.0f;
      while ((to.x - cur.x) * step > 4.0f) {
        cur.x += step;
        w.host().moveTo(cur);
      }
    }
    cur = to;
    w.host().moveTo(cur);
  }
  w.host().releaseAt(cur);
  w.host().step();

  for (int slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(p.mixList[static_cast<size_t>(slot)] == item, slot == c.expected);
  }
  const bool stillInGrid =
      std::find(p.tempItem.begin(), p.tempItem.end(), item) != p.tempItem.end();
  EXPECT_EQ(stillInGrid, c.expected < 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SlotPaths,
    ::testing::Values(
        // Up from the grid into both slots at once, then over one of them alone.
        SlotPathCase{"CrossingToSlotOne", {Spot::Between, Spot::SlotOne}, false, 0},
        SlotPathCase{"CrossingToSlotTwo", {Spot::Between, Spot::SlotTwo}, false, 1},
        SlotPathCase{"IntoBothAtOnce", {Spot::Between}, false, 1},
        SlotPathCase{
            "SlotTwoOverBothBackToOne", {Spot::SlotTwo, Spot::Between, Spot::SlotOne}, true, 0},
        SlotPathCase{
            "SlotOneOverBothOnToTwo", {Spot::SlotOne, Spot::Between, Spot::SlotTwo}, true, 1},
        SlotPathCase{"ToBothAndBackToOne", {Spot::SlotOne, Spot::Between, Spot::SlotOne}, true, 0},
        // A slow drag along both slots, released on the way.
        SlotPathCase{"SlowRightStopsOnSlotOne", {Spot::FarLeft, Spot::SlotOne}, true, 0},
        SlotPathCase{"SlowRightStopsBetween", {Spot::FarLeft, Spot::Between}, true, 1},
        SlotPathCase{"SlowRightStopsOnSlotTwo", {Spot::FarLeft, Spot::SlotTwo}, true, 1},
        SlotPathCase{"SlowRightPastBoth", {Spot::FarLeft, Spot::FarRight}, true, -1},
        SlotPathCase{"SlowLeftStopsOnSlotTwo", {Spot::FarRight, Spot::SlotTwo}, true, 1},
        SlotPathCase{"SlowLeftStopsBetween", {Spot::FarRight, Spot::Between}, true, 0},
        SlotPathCase{"SlowLeftStopsOnSlotOne", {Spot::FarRight, Spot::SlotOne}, true, 0},
        SlotPathCase{"SlowLeftPastBoth", {Spot::FarRight, Spot::FarLeft}, true, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Synthesis, OneFilledSlotCostsNothingShowsNoPreviewAndTheButtonDoesNothing) {
  open({.bag = {{"A", 2, 2, 10}, {"B", 1, 3, 20}}});
  toSlot("A", 0);
  ASSERT_EQ(panel().mixList[0]->name, "A");
  EXPECT_FALSE(inGrid(panel().mixList[0]));
  EXPECT_EQ(panel().syntheticList[0]->imgHead->sprite(), "UI/Item/A");
  EXPECT_EQ(costText(), "0");
  EXPECT_TRUE(buttonGrey());
  EXPECT_FALSE(w.host().visible("SyntheticPanel/syntheticBoard/btnCanGet"));
  EXPECT_EQ(panel().syntheticBoard->sprite(), kEmptyFrame);

  const size_t before = clicks(w);
  w.host().tap("SyntheticPanel/btnSynthetic");
  EXPECT_EQ(clicks(w), before);
  EXPECT_EQ(GameData::coin(), 1000);
  EXPECT_EQ(GameData::instance->items.size(), 2u);

  // Dragging the slot's picture back to the grid empties the slot.
  w.host().drag(panel().syntheticList[0]->imgHead->object(), *panel().pagePar);
  w.host().step();
  EXPECT_EQ(panel().mixList[0], nullptr);
  EXPECT_EQ(panel().tempItem.size(), 2u);
}

struct MergeCase {
  const char* name;
  std::string sealA, sealB;
  int previewMix, resultMix;
  std::string runic;
};

void PrintTo(const MergeCase& c, std::ostream* os) {
  *os << c.name;
}

class SynthesisMerge : public Synthesis, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(SynthesisMerge, TwoBagItemsMergeAsPreviewedPayingThePricesTakenBeforeTheMerge) {
  const MergeCase& c = GetParam();
  // A sits after B and C in the bag keys, so closing B's gap moves A too.
  open({.bag = {{"B", 1, 3, 20, 0, false, c.sealB},
                {"C", 1, 4, 1},
                {"A", 2, 2, 10, 0, false, c.sealA}}});
  toSlot("A", 0);
  toSlot("B", 1);
  ItemPtr a = panel().mixList[0];
  ItemPtr b = panel().mixList[1];

  // Preview: A's name and picture, the averaged statistics, shown with A's frame.
  ASSERT_TRUE(w.host().visible("SyntheticPanel/syntheticBoard/btnCanGet"));
  EXPECT_EQ(w.host().sprite("SyntheticPanel/syntheticBoard/btnCanGet"), "UI/Item/A");
  EXPECT_EQ(panel().syntheticBoard->sprite(), "UI/UI/NewlyIncreasedAt0826/Xing2ZhuangBei");
  ItemPtr preview = panel().canGetItem;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->name, "A");
  EXPECT_EQ(preview->desc, "A的说明");
  EXPECT_EQ(preview->damage, 22.0f);  // (10 + 20) * 0.75 = 22.5, to the even 22
  EXPECT_EQ(preview->mix_num, c.previewMix);
  EXPECT_EQ(preview->runic, c.runic);

  // Rank 2 costs 20, rank 1 costs 5: 25 before the merge (A would cost 80 after it).
  EXPECT_EQ(costText(), "25");
  EXPECT_FALSE(buttonGrey());
  EXPECT_TRUE(panel().isCanMix);

  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap("SyntheticPanel/btnSynthetic"));
  EXPECT_EQ(clicks(w), before + 1);
  EXPECT_EQ(GameData::coin(), 975);
  EXPECT_EQ(GameData::synthetic(), 1);
  EXPECT_EQ(w.host().text("SyntheticPanel/txtCoin"), "975");

  // The result is the previewed item, but a rune also counts one level more.
  EXPECT_EQ(a->damage, preview->damage);
  EXPECT_EQ(a->speed, preview->speed);
  EXPECT_EQ(a->rank, 2);
  EXPECT_EQ(a->mix_num, c.resultMix);
  EXPECT_EQ(a->runic, c.runic);
  EXPECT_EQ(a->seal, "");
  EXPECT_EQ(panel().canGetItem, nullptr);
  EXPECT_FALSE(w.host().visible("SyntheticPanel/syntheticBoard/btnCanGet"));
  EXPECT_EQ(panel().mixList[0], nullptr);
  EXPECT_EQ(panel().mixList[1], nullptr);
  EXPECT_TRUE(inGrid(a));
  EXPECT_FALSE(inGrid(b));

  GameData& d = *GameData::instance;
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(GameData::LoadInt(Const::ITEMCOUNT), 2);
  EXPECT_EQ(a->index, 2);
  expectBagKeysConsistent();

  // Everything reached the file: the merged item comes back after a restart.
  EXPECT_EQ(onDisk(w).LoadLong(Const::COIN), 975);
  w.restart();
  ASSERT_EQ(GameData::instance->items.size(), 2u);
  bool found = false;
  for (const ItemPtr& it : GameData::instance->items)
    if (it->name == "A") {
      found = true;
      EXPECT_EQ(it->damage, 22.0f);
      EXPECT_EQ(it->mix_num, c.resultMix);
    }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SynthesisMerge,
                         ::testing::Values(MergeCase{"Plain", "", "", 1, 1, ""},
                                           MergeCase{"Rune", "天", "龙", 1, 2, "飞翔"},
                                           MergeCase{"ReversedSeals", "龙", "天", 1, 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Synthesis, AWornItemInSlotTwoLeavesTheHeroAndItsKey) {
  open({.bag = {{"A", 1, 2, 10}, {"X", 1, 3, 1}}, .worn = {{"W", 1, 4, 8}}});
  ASSERT_TRUE(GameData::file->KeyExists(Const::EQUIP + "4"));
  toSlot("A", 0);
  toSlot("W", 1);
  ASSERT_EQ(panel().mixList[1]->name, "W");
  w.host().tap("SyntheticPanel/btnSynthetic");
  // A worn item is not consumed without a yes to the question that names it.
  ASSERT_TRUE(w.host().visible("SyntheticPanel/confirmMix"));
  ASSERT_TRUE(w.host().tap("SyntheticPanel/confirmMix/frame/btnMixConfirm"));

  GameData& d = *GameData::instance;
  EXPECT_TRUE(d.equips.empty());
  EXPECT_FALSE(onDisk(w).KeyExists(Const::EQUIP + "4"));
  EXPECT_EQ(d.items.size(), 2u);
  EXPECT_EQ(GameData::LoadInt(Const::ITEMCOUNT), 2);
  expectBagKeysConsistent();
  EXPECT_EQ(d.items[0]->name == "A" ? d.items[0]->damage : d.items[1]->damage, 14.0f);  // 13.5
}

struct AskCase {
  const char* name;
  const char* answer;  // the button tapped, or "back" for the back key
  bool consumed;
  const char* lang;
  const char* question;
};

class SynthesisAsks : public Synthesis, public ::testing::WithParamInterface<AskCase> {};

TEST_P(SynthesisAsks, ConsumingAWornItemAsksFirstNamingItAndANoChangesNothing) {
  const AskCase& c = GetParam();
  open({.bag = {{"A", 1, 2, 10}}, .worn = {{"W", 1, 4, 8}}});
  w.engine().localization().setLanguage(c.lang);
  toSlot("A", 0);
  toSlot("W", 1);
  const int64_t coin = GameData::coin();
  ASSERT_TRUE(w.host().tap("SyntheticPanel/btnSynthetic"));
  ASSERT_TRUE(w.host().visible("SyntheticPanel/confirmMix"));
  EXPECT_EQ(w.host().text("SyntheticPanel/confirmMix/frame/txtMixAsk"), c.question);
  // Nothing is taken before the answer.
  EXPECT_EQ(GameData::coin(), coin);
  EXPECT_EQ(GameData::instance->equips.size(), 1u);
  if (std::string(c.answer) == "back") {
    w.host().back();
  } else {
    ASSERT_TRUE(w.host().tap(std::string("SyntheticPanel/confirmMix/frame/") + c.answer));
  }
  EXPECT_FALSE(w.host().visible("SyntheticPanel/confirmMix"));
  EXPECT_TRUE(w.host().visible("SyntheticPanel"));  // the back key only took the question
  EXPECT_EQ(GameData::instance->equips.empty(), c.consumed);
  EXPECT_EQ(GameData::coin() < coin, c.consumed);
  EXPECT_EQ(panel().mixList[1] != nullptr, !c.consumed);  // a no leaves the slots as they were
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SynthesisAsks,
    ::testing::Values(
        AskCase{"Yes", "btnMixConfirm", true, "zh",
                "「W」正在装备中，\n合成后它将消失。仍要合成吗？"},
        AskCase{"No", "btnMixCancel", false, "zh", "「W」正在装备中，\n合成后它将消失。仍要合成吗？"},
        AskCase{"Back", "back", false, "zh", "「W」正在装备中，\n合成后它将消失。仍要合成吗？"},
        AskCase{"Japanese", "btnMixCancel", false, "ja",
                "「W」は装着中です。\n合成するとなくなります。合成しますか？"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Synthesis, TwoBagItemsMergeWithoutAQuestion) {
  open({.bag = {{"A", 1, 2, 10}, {"B", 1, 3, 20}}});
  toSlot("A", 0);
  toSlot("B", 1);
  const int64_t coin = GameData::coin();
  ASSERT_TRUE(w.host().tap("SyntheticPanel/btnSynthetic"));
  EXPECT_FALSE(w.host().visible("SyntheticPanel/confirmMix"));
  EXPECT_LT(GameData::coin(), coin);
}

TEST_F(Synthesis, TheMergeSaysWhatRoseAndTheNewLevel) {
  open({.bag = {{"B", 1, 3, 20}, {"A", 2, 2, 10}}});
  toSlot("A", 0);
  toSlot("B", 1);
  ASSERT_TRUE(w.host().tap("SyntheticPanel/btnSynthetic"));
  // (10 + 20) * 0.75 = 22.5, to the even 22: twelve more.
  ASSERT_TRUE(w.host().visible("SyntheticPanel/txtChange"));
  EXPECT_EQ(w.host().text("SyntheticPanel/txtChange"), "合成完成\n伤害 +12\n等级 0 → 1");
}

TEST_F(Synthesis, WornItemsCarryTheWornBadgeInTheGridAndInTheSlots) {
  open({.bag = {{"A", 1, 2, 10}}, .worn = {{"W", 1, 4, 8}}});
  ASSERT_NE(cell("W"), nullptr);
  ASSERT_NE(cell("A"), nullptr);
  ASSERT_NE(cell("W")->imgWorn, nullptr);
  EXPECT_TRUE(cell("W")->imgWorn->visible());
  EXPECT_FALSE(cell("A")->imgWorn->visible());
  EXPECT_EQ(w.host().text(cell("W")->imgWorn->path() + "/txtWorn"),
            w.engine().localization().text("cell.worn"));
  toSlot("W", 1);
  toSlot("A", 0);
  EXPECT_TRUE(panel().syntheticList[1]->imgWorn->visible());
  EXPECT_FALSE(panel().syntheticList[0]->imgWorn->visible());
  // No grid cell left with a badge once the worn item sits in a slot.
  for (ltemBorder* c : panel().items) EXPECT_FALSE(c->imgWorn->visible());
  // In the bag, where worn items have slots of their own, no badge is shown at all.
  panel().CloseClick();
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  BagPanel& bag = *UIManager::instance->bag;
  for (ltemBorder* c : bag.equipList)
    if (c->imgWorn) {
      EXPECT_FALSE(c->imgWorn->visible());
    }
  for (ltemBorder* c : bag.ltemBordersList) EXPECT_FALSE(c->imgWorn->visible());
}

TEST_F(Synthesis, AProtectedItemGoesOnlyIntoTheSlotThatKeepsItsItem) {
  open({.bag = {{"P", 3, 2, 10, 0, true}, {"B", 1, 3, 20}}});
  toSlot("P", 1);
  EXPECT_EQ(panel().mixList[1], nullptr);
  EXPECT_FALSE(panel().syntheticList[1]->imgHead->object().activeSelf());
  EXPECT_NE(cell("P"), nullptr);

  toSlot("P", 0);
  ASSERT_NE(panel().mixList[0], nullptr);
  EXPECT_TRUE(panel().syntheticList[0]->imgLock->object().activeSelf());
  toSlot("B", 1);
  w.host().tap("SyntheticPanel/btnSynthetic");
  ASSERT_EQ(GameData::instance->items.size(), 1u);
  EXPECT_TRUE(GameData::instance->items[0]->is_precious);
}

struct LimitCase {
  int mix_num;
  bool placed;
};

class SynthesisLimit : public Synthesis, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SynthesisLimit, ItemsWorkedTenTimesAreRefusedWithTheNoteUntilTheNextTap) {
  const LimitCase& c = GetParam();
  open({.bag = {{"M", 1, 2, 10, c.mix_num}}});
  toSlot("M", 0);
  EXPECT_EQ(panel().mixList[0] != nullptr, c.placed);
  EXPECT_EQ(w.host().visible("SyntheticPanel/txtNoMix"), !c.placed);
  w.host().pressAt({360, 40});
  w.host().releaseAt({360, 40});
  EXPECT_FALSE(w.host().visible("SyntheticPanel/txtNoMix"));
}

INSTANTIATE_TEST_SUITE_P(MixNum, SynthesisLimit,
                         ::testing::Values(LimitCase{9, true}, LimitCase{10, false},
                                           LimitCase{14, false}));

TEST_F(Synthesis, ASetUpThatGoldCannotPayOpensAsSoonAsGoldArrives) {
  open({.bag = {{"A", 2, 2, 10}, {"B", 1, 3, 20}}, .coin = 24});
  toSlot("A", 0);
  toSlot("B", 1);
  EXPECT_EQ(costText(), "25");
  EXPECT_TRUE(buttonGrey());
  EXPECT_FALSE(panel().isCanMix);
  w.host().tap("SyntheticPanel/btnSynthetic");
  EXPECT_EQ(GameData::coin(), 24);
  EXPECT_EQ(GameData::instance->items.size(), 2u);

  GameData::file->SaveLong(Const::COIN, 25);
  w.host().step();
  EXPECT_FALSE(buttonGrey());
  EXPECT_TRUE(panel().isCanMix);
  w.host().tap("SyntheticPanel/btnSynthetic");
  EXPECT_EQ(GameData::coin(), 0);
  EXPECT_EQ(GameData::instance->items.size(), 1u);
}

TEST_F(Synthesis, ThePreviewCardShowsTheResultWithoutEquipOrSell) {
  open({.bag = {{"A", 2, 2, 10}, {"B", 1, 3, 20}}});
  w.host().tap("SyntheticPanel/syntheticBoard/btnCanGet");  // hidden: nothing
  eng::Object& ui = UIManager::instance->object();
  auto cards = [&] {
    std::vector<ItemDes*> out;
    for (size_t i = 0; i < ui.childCount(); ++i)
      if (auto* d = ui.child(i)->get<ItemDes>(); d && !ui.child(i)->destroyed()) out.push_back(d);
    return out;
  };
  EXPECT_TRUE(cards().empty());
  toSlot("A", 0);
  toSlot("B", 1);
  ASSERT_TRUE(w.host().tap("SyntheticPanel/syntheticBoard/btnCanGet"));
  auto open = cards();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->item, panel().canGetItem);
  EXPECT_EQ(open[0]->txtItemName->text(), "A");
  // Set against slot 1's item as it is before the synthesis.
  EXPECT_EQ(open[0]->txtCompare->text(), "对比合成前");
  ASSERT_FALSE(open[0]->rows().empty());
  const CardRow& damage = open[0]->rows()[0];
  EXPECT_EQ(damage.label, "伤害");
  const float rise = panel().canGetItem->damage - 10.0f;
  ASSERT_GT(rise, 0.0f);
  EXPECT_EQ(damage.change, "+" + generalText(rise));
  EXPECT_EQ(damage.trend, CardRow::Trend::Up);
  EXPECT_FALSE(open[0]->btnSold->object().activeSelf());
  EXPECT_FALSE(open[0]->btnEquip->object().activeSelf());
  // Looking changes nothing.
  EXPECT_EQ(GameData::coin(), 1000);
  EXPECT_EQ(panel().mixList[0]->damage, 10.0f);
}

// A material has no preview: the screen shows none, and synthesising only raises its level.
TEST_F(Synthesis, AMaterialInSlotOneShowsNoPreviewAndOnlyGainsALevel) {
  open({.bag = {{"Ore", 1, 5, 3}, {"B", 1, 3, 20}}});
  toSlot("Ore", 0);
  toSlot("B", 1);
  EXPECT_EQ(panel().canGetItem, nullptr);
  EXPECT_FALSE(w.host().visible("SyntheticPanel/syntheticBoard/btnCanGet"));
  EXPECT_EQ(costText(), "10");
  EXPECT_FALSE(buttonGrey());
  w.host().tap("SyntheticPanel/btnSynthetic");
  ASSERT_EQ(GameData::instance->items.size(), 1u);
  EXPECT_EQ(GameData::instance->items[0]->name, "Ore");
  EXPECT_EQ(GameData::instance->items[0]->damage, 3.0f);
  EXPECT_EQ(GameData::instance->items[0]->mix_num, 1);
  EXPECT_EQ(GameData::coin(), 990);
}

// ---- What the three workshops share.

struct ScreenCase {
  const char* root;
  const char* flag;
  bool flushedAtOnce;
  void (EquipmentPanel::*open)();
};

const ScreenCase kScreens[] = {
    {"SyntheticPanel", "SYNTHETIC", true, &EquipmentPanel::SyntheticClick},
    {"ForgingPanel", "FORG", true, &EquipmentPanel::ForgingClick},
    {"EnChantPanel", "ENCHAT", false, &EquipmentPanel::EnchatClick},
};

WorkshopPanel& openScreen(GameWorld& w, const ScreenCase& c) {
  (hub(w).*c.open)();
  w.host().step();
  return *w.engine().find(c.root)->get<WorkshopPanel>();
}

TEST(WorkshopGuide, EachWorkshopShowsItsGuideTheFirstTimeOnly) {
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.root);
    GameWorld w;
    seed(w, {.guidesSeen = false});
    w.start();
    const std::string root = c.root;
    WorkshopPanel& p = openScreen(w, c);
    EXPECT_TRUE(w.host().visible(root + "/buyGuide"));
    EXPECT_EQ(GameData::LoadInt(Const::GUIDE + c.flag), 1);
    EXPECT_EQ(onDisk(w).KeyExists(Const::GUIDE + c.flag), c.flushedAtOnce);
    // A tap anywhere hides it; the guide button shows it again, silently.
    w.host().pressAt({360, 700});
    w.host().releaseAt({360, 700});
    EXPECT_FALSE(w.host().visible(root + "/buyGuide"));
    const size_t before = clicks(w);
    ASSERT_TRUE(w.host().tap(root + "/btnGuide"));
    EXPECT_TRUE(w.host().visible(root + "/buyGuide"));
    EXPECT_EQ(clicks(w), before);
    p.CloseClick();
    openScreen(w, c);
    EXPECT_FALSE(w.host().visible(root + "/buyGuide"));

    // After a restart the guide stays hidden once its flag reached the file.
    w.restart();
    openScreen(w, c);
    EXPECT_EQ(w.host().visible(root + "/buyGuide"), !c.flushedAtOnce);
  }
}

TEST(WorkshopGrid, BagGrowthAddsExactlyTheMissingCellsAndA61stCellOpensAPage) {
  GameWorld w;
  seed(w, {});
  w.start();
  std::vector<WorkshopPanel*> panels;
  for (const ScreenCase& c : kScreens) {
    panels.push_back(&openScreen(w, c));
    panels.back()->CloseClick();
  }
  for (WorkshopPanel* p : panels) {
    SCOPED_TRACE(p->object().name());
    EXPECT_EQ(p->items.size(), 40u);
    EXPECT_EQ(p->page.size(), 2u);
    EXPECT_EQ(p->haveCount, 10);
  }
  // The bag grows while the workshops are hidden: five places, then up to a third page.
  GameData::set_bagCount(45);
  GameManager::instance->bagAdd();
  for (WorkshopPanel* p : panels) {
    SCOPED_TRACE(p->object().name());
    EXPECT_EQ(p->items.size(), 45u);
    EXPECT_EQ(p->page.size(), 2u);
    EXPECT_EQ(p->haveCount, 15);
  }
  GameData::set_bagCount(61);
  GameManager::instance->bagAdd();
  for (WorkshopPanel* p : panels) {
    SCOPED_TRACE(p->object().name());
    ASSERT_EQ(p->items.size(), 61u);
    ASSERT_EQ(p->page.size(), 3u);
    EXPECT_EQ(p->haveCount, 1);
    EXPECT_EQ(p->items[60]->object().parent(), p->page[2]);
    EXPECT_EQ(p->items[59]->object().parent(), p->page[1]);
  }
}

// GCC 12 reports a false overflow (-Wrestrict, -Wstringop-overflow) for "literal" + std::string
// at -O3, at the end of the test that builds such texts; silenced for this test alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
TEST(WorkshopGrid, PagesTurnWithSoundAndTheEndsDoNothingSilently) {
  GameWorld w;
  World s{.capacity = 45};
  for (int k = 0; k < 33; ++k) s.bag.push_back({"I" + std::to_string(k), 1 + k % 3, 2, 1});
  seed(w, s);
  w.start();
  auto& p = static_cast<SyntheticPanel&>(openScreen(w, kScreens[0]));
  eng::HeadlessHost& h = w.host();
  ASSERT_EQ(p.page.size(), 2u);
  EXPECT_TRUE(p.page[0]->visible());
  EXPECT_FALSE(p.page[1]->visible());
  // Highest rank first; the 31st item sits on the second page.
  EXPECT_EQ(p.items[0]->item->rank, 3);
  EXPECT_NE(p.items[32]->item, nullptr);
  EXPECT_EQ(p.items[33]->item, nullptr);

  size_t before = clicks(w);
  h.tap("SyntheticPanel/btnUp");
  EXPECT_EQ(p.index, 0);
  EXPECT_EQ(clicks(w), before);
  h.tap("SyntheticPanel/btnDown");
  EXPECT_EQ(p.index, 1);
  EXPECT_TRUE(p.page[1]->visible());
  EXPECT_FALSE(p.page[0]->visible());
  EXPECT_EQ(clicks(w), before + 1);
  h.tap("SyntheticPanel/btnDown");
  EXPECT_EQ(p.index, 1);
  EXPECT_EQ(clicks(w), before + 1);
  // Every showing starts on the first page.
  p.CloseClick();
  openScreen(w, kScreens[0]);
  EXPECT_EQ(p.index, 0);
  EXPECT_TRUE(p.page[0]->visible());
}
#pragma GCC diagnostic pop

TEST(WorkshopClose, BackHidesTheGuideFirstThenClosesToTheHub) {
  GameWorld w;
  seed(w, {.bag = {{"A", 1, 2, 1}}, .guidesSeen = false});
  w.start();
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.root);
    const std::string root = c.root;
    openScreen(w, c);
    EquipmentPanel& eq = *UIManager::instance->equipmentPanel->get<EquipmentPanel>();
    EXPECT_FALSE(eq.initial->activeSelf());
    w.host().back();
    w.host().step();
    EXPECT_TRUE(w.host().visible(root));
    EXPECT_FALSE(w.host().visible(root + "/buyGuide"));
    w.host().back();
    w.host().step();
    EXPECT_FALSE(w.host().visible(root));
    EXPECT_TRUE(w.host().visible("EquipmentPanel"));
    EXPECT_TRUE(eq.initial->visible());
  }
  // The close button does the same, with its click.
  openScreen(w, kScreens[0]);
  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap("SyntheticPanel/btnClose"));
  EXPECT_FALSE(w.host().visible("SyntheticPanel"));
  EXPECT_TRUE(w.host().visible("EquipmentPanel/initial"));
  EXPECT_EQ(clicks(w), before + 1);
}

TEST(WorkshopCoin, TheGoldLineFollowsCoinUpdatesAndPlusOpensFreeGold) {
  GameWorld w;
  seed(w, {.coin = 1234});
  w.start();
  openScreen(w, kScreens[1]);
  EXPECT_EQ(w.host().text("ForgingPanel/txtCoin"), "1234");
  GameData::file->SaveLong(Const::COIN, 99);
  GameManager::instance->coinUpdate();
  EXPECT_EQ(w.host().text("ForgingPanel/txtCoin"), "99");
  // The shop may have left the free-gold screen in its shortage form; the plus opens it plain.
  eng::Object& freeCoin = *UIManager::instance->freeCoinPanel;
  freeCoin.findDeep("txtNoEnough")->setActive(true);
  freeCoin.findDeep("txtGetName")->setActive(false);
  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap("ForgingPanel/btnAddCoin"));
  EXPECT_EQ(clicks(w), before + 1);
  EXPECT_TRUE(w.host().visible("FreeCoinPanel"));
  EXPECT_TRUE(freeCoin.findDeep("txtGetName")->visible());
  EXPECT_FALSE(freeCoin.findDeep("txtNoEnough")->activeSelf());
  // The back key then belongs to the free-gold screen.
  w.host().back();
  w.host().step();
  EXPECT_TRUE(w.host().visible("ForgingPanel"));
}

}  // namespace
}  // namespace bv
