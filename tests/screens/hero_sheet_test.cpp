// The hero sheet: worn items with their rank frames, the statistics text, the portrait picker
// and the name editor, and what it refuses while a run is paused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/information_panel.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr const char* kSheet = "InformationPanel/frame";
// A full path from the scene's root, so it is passed as it is and not through at(), which would
// put the sheet's path in front again.
constexpr const char* kInput = "InformationPanel/frame/SelectNameObj/nameFrame/inputName";

// Must run before start(), so that the scene loads with these values in place. The finished guide
// keeps its panel from covering the menu, and fill comes last so that a test can add to the
// defaults or replace them. A failed assertion here returns from this function only; the calling
// test goes on.
void seed(GameWorld& w, const std::function<void(SaveStore&)>& fill) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  s.SaveString("NAME1", "阿福");
  s.SaveString("HEAD1", "Head1");
  fill(s);
  ASSERT_TRUE(s.Sync());
}

size_t clicks(GameWorld& w) {
  return w.host().audio.clipsPlayed("AudioManager/click").size();
}

std::string at(const std::string& rest) {
  return std::string(kSheet) + "/" + rest;
}

// Builds an item without wearing it: the caller has to add it to equips. Damage grows with the
// slot, 10 for slot 0 and 50 for slot 4, so the items differ in more than their name.
ItemPtr worn(int pos, int rank, const std::string& image) {
  auto item = std::make_shared<EquipItem>();
  item->name = "测试" + std::to_string(pos);
  item->pos = pos;
  item->rank = rank;
  item->image = image;
  item->damage = 10.0f * static_cast<float>(pos + 1);
  return item;
}

class HeroSheet : public ::testing::Test {
 protected:
  // The save is filled before the scene starts. Every test of this fixture therefore begins at the
  // menu with the hero from seed() and 777 gold.
  void SetUp() override {
    seed(w, [](SaveStore& s) { s.SaveLong(Const::COIN, 777); });
    w.start();
  }
  void open() { ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnPlayer")); }
  GameWorld w;
};

TEST_F(HeroSheet, ShowsNameGoldPortraitAndTheStatisticsAtLevelOne) {
  open();
  eng::HeadlessHost& h = w.host();
  EXPECT_EQ(h.text(at("txtName")), "阿福一世");
  EXPECT_EQ(h.text(at("txtCoin")), "777");
  EXPECT_EQ(h.sprite(at("btnSelectHead")), "UI/Head/Head1");
  for (int b = 0; b < 6; ++b) {
    SCOPED_TRACE(b);
    // The highlights are checked before the picker is opened and again afterwards, when the saved
    // Head1 must light number 1 and no other.
    EXPECT_EQ(h.visible(at("SelectHeadObj/pickFrame/imgHead" + std::to_string(b))), false);
  }
  // Outside a run there is no battle level to show, so the sheet explains the hero at level 1.
  EXPECT_EQ(h.text(at("txtDes")), GameData::instance->explain(1));
  // Without this check, two empty strings would satisfy the comparison above.
  EXPECT_FALSE(h.text(at("txtDes")).empty());
  // The picker highlights the current portrait.
  ASSERT_TRUE(h.tap(at("btnSelectHead")));
  EXPECT_TRUE(h.visible(at("SelectHeadObj")));
  for (int b = 0; b < 6; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(h.visible(at("SelectHeadObj/pickFrame/imgHead" + std::to_string(b))), b == 1);
  }
}

TEST_F(HeroSheet, WornItemsShowWithTheirRankFramesAndEmptySlotsAreHidden) {
  // Slot 2 stays empty; ranks 0 and 6 are outside the frames and keep the slot's own frame.
  struct Slot {
    int pos, rank;
    const char* frame;
  } slots[] = {{0, 1, "UI/UI/NewlyIncreasedAt0826/Xing1ZhuangBei"},
               {1, 5, "UI/UI/NewlyIncreasedAt0826/Xing5ZhuangBei"},
               {3, 0, "UI/UI/NewlyIncreasedAt0826/GeneralEquipment"},
               {4, 6, "UI/UI/NewlyIncreasedAt0826/GeneralEquipment"}};
  // The items go straight into the live list and not into the save. This works because the sheet
  // reads the list when it is shown, so they must be added before open().
  for (const Slot& s : slots)
    GameData::instance->equips.push_back(
        worn(s.pos, s.rank, "UI/Item/item00" + std::to_string(s.pos)));
  open();
  eng::HeadlessHost& h = w.host();
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.pos);
    const std::string b = at("btnEquip" + std::to_string(s.pos));
    EXPECT_TRUE(h.visible(b));
    EXPECT_EQ(h.sprite(b), "UI/Item/item00" + std::to_string(s.pos));
    EXPECT_EQ(h.sprite(b + "/imgFrame"), s.frame);
  }
  EXPECT_FALSE(h.visible(at("btnEquip2")));
  // The frame of a hidden slot is reset too, so an item worn there later does not start with an
  // old rank's frame.
  EXPECT_EQ(h.sprite(at("btnEquip2/imgFrame")), InformationPanel::kEmptyFrame);
  EXPECT_EQ(h.text(at("txtDes")), GameData::instance->explain(1));

  // Taking an item off empties its slot at the next showing.
  GameData::instance->equips.erase(GameData::instance->equips.begin());
  // The list was changed without telling the sheet, so it is hidden and opened again to make it
  // draw the slots anew.
  w.engine().find("InformationPanel")->setActive(false);
  open();
  EXPECT_FALSE(h.visible(at("btnEquip0")));
  // Slot 0 had the frame of rank 1 a moment ago; a showing that merely hid the button would leave
  // that frame behind.
  EXPECT_EQ(h.sprite(at("btnEquip0/imgFrame")), InformationPanel::kEmptyFrame);
}

TEST_F(HeroSheet, TappingAWornItemOpensItsCardOverEveryScreen) {
  ItemPtr item = worn(0, 3, "UI/Item/item001");
  GameData::instance->equips.push_back(item);
  open();
  eng::Object& ui = UIManager::instance->object();
  // The count before the tap is also the index the card will get as the new last child. Being last
  // among the UI's children is what puts it on top of the screens.
  const size_t before = ui.childCount();
  ASSERT_TRUE(w.host().tap(at("btnEquip0")));
  ASSERT_EQ(ui.childCount(), before + 1);
  EXPECT_NE(ui.child(before)->get<ItemDes>(), nullptr);
}

TEST_F(HeroSheet, PickingAPortraitSavesItAndRedrawsTheMenu) {
  open();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap(at("btnSelectHead")));
  // Taken after the picker is open, so a sound made by opening it cannot be mistaken for one made
  // by the choice.
  const size_t before = clicks(w);
  ASSERT_TRUE(h.tap(at("SelectHeadObj/pickFrame/btnHead4")));
  EXPECT_EQ(clicks(w), before);  // a choice is silent
  for (int b = 0; b < 6; ++b)
    EXPECT_EQ(h.visible(at("SelectHeadObj/pickFrame/imgHead" + std::to_string(b))), b == 4);
  // The choice becomes the hero's portrait with this confirmation, which updates the sheet, the
  // menu and the saved file together.
  ASSERT_TRUE(h.tap(at("SelectHeadObj/pickFrame/btnChangeHead")));
  EXPECT_FALSE(h.visible(at("SelectHeadObj")));
  EXPECT_EQ(h.sprite(at("btnSelectHead")), "UI/Head/Head4");
  EXPECT_EQ(h.sprite("MenuPanel/topBar/btnPlayer"), "UI/Head/Head4");
  SaveStore disk;
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadString("HEAD1"), "Head4");
}

TEST_F(HeroSheet, EndingTheEditShowsDigitsUntilTheSheetIsShownAgain) {
  open();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap(at("btnName")));
  // Seven characters are one more than the field shows, so the shortened and the full form can be
  // told apart. typeInto submits by default, and that ends the edit and closes the editor without
  // the confirm button.
  h.typeInto(kInput, "一二三四五六七");
  // The field shows the cut form, the name keeps what was typed.
  EXPECT_EQ(h.text(kInput), "一二三四五六...");
  EXPECT_FALSE(h.visible(at("SelectNameObj")));
  // Ending the edit writes the generation as the digit 1 on the sheet, while the menu below
  // already has the numeral 一. The sheet gets the numeral when it is next shown.
  EXPECT_EQ(h.text(at("txtName")), "一二三四五六七1世");
  EXPECT_EQ(GameData::file->LoadString("NAME1"), "一二三四五六七");
  EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), "一二三四五六...一世");
  w.engine().find("InformationPanel")->setActive(false);
  open();
  EXPECT_EQ(h.text(at("txtName")), "一二三四五六七一世");
}

TEST_F(HeroSheet, ConfirmingTheNameSavesAndFlushes) {
  open();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap(at("btnName")));
  h.typeInto(kInput, "小明");
  // Submitting the text closed the editor, so it has to be opened again before its confirm button
  // can be tapped.
  ASSERT_TRUE(h.tap(at("btnName")));
  ASSERT_TRUE(h.tap(at("SelectNameObj/nameFrame/btnChangeName")));
  EXPECT_FALSE(h.visible(at("SelectNameObj")));
  // Confirming redraws the sheet with the numeral at once, unlike an edit that merely ends.
  EXPECT_EQ(h.text(at("txtName")), "小明一世");
  EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), "小明一世");
  SaveStore disk;
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadString("NAME1"), "小明");
}

TEST_F(HeroSheet, AnEditEndedWithoutTypingKeepsTheName) {
  open();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap(at("btnName")));
  // Tapping the field starts an edit and tapping the close button ends it with nothing typed. The
  // stored name must survive that and not be replaced by an empty one.
  ASSERT_TRUE(h.tap(kInput));
  ASSERT_TRUE(h.tap(at("SelectNameObj/nameFrame/btnSelectNameClose")));
  EXPECT_EQ(GameData::file->LoadString("NAME1"), "阿福");
  EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), "阿福一世");
}

TEST(HeroSheetPaused, OpenedFromARunItOnlyShowsAndClosingResumesAtTheRunsSpeed) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveInt(Const::ALLLEVEL, 20);
    // A speed other than 1 lets the end of the test tell a return to the run's own speed from a
    // plain reset of the time scale.
    s.SaveInt(Const::SPEED, 4);
  });
  w.start();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap("MenuPanel/btnFighting"));
  // Battle and hero do not have to exist right after the tap, so frames are run until both do; the
  // next lines follow these pointers.
  ASSERT_TRUE(h.runUntil([] { return Battle::instance && Battle::instance->chara; }, 3.0));
  // Set before the sheet opens, so that its text can show whether it used the level of the run or
  // the menu's level 1.
  Battle::instance->chara->battle->lv = 7;
  ASSERT_TRUE(h.tap(Battle::instance->chara->btnPlayer->object()));
  ASSERT_TRUE(h.visible("InformationPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::pause);
  EXPECT_EQ(w.engine().timeScale(), 0.0f);
  EXPECT_EQ(h.text(at("txtDes")), GameData::instance->explain(7));
  // If both levels gave the same text, the check above would pass with the wrong level as well.
  EXPECT_NE(GameData::instance->explain(7), GameData::instance->explain(1));

  const size_t before = clicks(w);
  // The taps do reach the buttons, hence the ASSERT_TRUE; it is the sheet that ignores them while
  // the run is paused.
  ASSERT_TRUE(h.tap(at("btnSelectHead")));
  ASSERT_TRUE(h.tap(at("btnName")));
  EXPECT_FALSE(h.visible(at("SelectHeadObj")));
  EXPECT_FALSE(h.visible(at("SelectNameObj")));
  EXPECT_EQ(clicks(w), before);  // refused silently

  ASSERT_TRUE(h.tap(at("btnClose")));
  EXPECT_FALSE(h.visible("InformationPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::game);
  EXPECT_EQ(w.engine().timeScale(), 4.0f);
  // The count dates from before the two refused taps, so the one added click belongs to the close
  // button.
  EXPECT_EQ(clicks(w), before + 1);
}

// The counterpart of the paused case: with no run to resume, closing must not switch the model to
// game or apply a run's speed.
TEST(HeroSheetClose, FromTheMenuClosingLeavesTheGameState) {
  GameWorld w;
  seed(w, [](SaveStore&) {});
  w.start();
  ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnPlayer"));
  w.host().back();
  EXPECT_FALSE(w.host().visible("InformationPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  EXPECT_EQ(w.engine().timeScale(), 1.0f);
}

}  // namespace
}  // namespace bv
