// The whole game through the real scene, as a new player plays it: name a hero and pick a
// portrait, fight, quit in the middle of a run and come back to it, go home at floor 10, equip
// the loot, fight again until the hero falls, and see the next generation inherit the name.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr double kFrame = 1.0 / 30.0;

class EndToEnd : public ::testing::Test {
 protected:
  eng::HeadlessHost& h() { return w.host(); }
  // Taps the element of this name inside a screen, failing when it is covered or missing.
  void tapIn(const std::string& screen, const std::string& element) {
    eng::Object* root = w.engine().find(screen);
    ASSERT_NE(root, nullptr) << screen;
    eng::Object* o = root->findDeep(element);
    ASSERT_NE(o, nullptr) << screen << "/" << element;
    ASSERT_TRUE(o->visible()) << screen << "/" << element;
    ASSERT_TRUE(h().tap(*o)) << screen << "/" << element << " is covered";
  }
  void tapAnywhere() {
    h().pressAt({360, 640});
    h().releaseAt({360, 640});
  }
  bool shown(const std::string& screen) { return h().visible(screen); }
  int floor() const { return GameData::LoadInt(Const::LEVEL); }
  std::string nameLine() { return h().text("MenuPanel/topBar/txtName"); }

  GameWorld w;
};

TEST_F(EndToEnd, ANewPlayerPlaysTwoGenerations) {
  w.start();

  // The guide names the first hero and gives him a portrait.
  ASSERT_TRUE(shown("GuidelinesPanel"));
  h().typeInto("GuidelinesPanel/imgHeadBorder/guidelines1/inputName", "勇者阿明");
  tapIn("GuidelinesPanel", "btnSetName");
  tapIn("GuidelinesPanel", "btnHead2");
  tapIn("GuidelinesPanel", "btnSetHead");
  tapAnywhere();
  ASSERT_FALSE(shown("GuidelinesPanel"));
  EXPECT_EQ(nameLine(), "勇者阿明一世");

  // The first run: the in-run guide holds the game until it is tapped away.
  tapIn("MenuPanel", "btnFighting");
  ASSERT_TRUE(shown("GamePanel"));
  EXPECT_FALSE(shown("MenuPanel"));
  if (h().visible("GamePanel/guideGame")) tapAnywhere();
  ASSERT_TRUE(h().runUntil([&] { return floor() >= 4 || shown("DeadPanel"); }, 600, kFrame));
  ASSERT_FALSE(shown("DeadPanel")) << "the first hero fell on floor " << floor();

  // Quitting in the middle of the run and starting again resumes it.
  const int savedFloor = floor();
  ASSERT_EQ(GameData::LoadInt(Const::GAMING), 1);
  w.restart();
  EXPECT_TRUE(shown("GamePanel"));
  EXPECT_FALSE(shown("MenuPanel"));
  EXPECT_FALSE(shown("GuidelinesPanel"));
  EXPECT_EQ(GameManager::instance->level, savedFloor);
  EXPECT_EQ(h().text("GamePanel/topBar/txtLevel"), "第" + std::to_string(savedFloor) + "层");

  // Floor 10 offers the way home; this hero takes it.
  ASSERT_TRUE(
      h().runUntil([&] { return shown("IfBackPanel") || shown("DeadPanel"); }, 900, kFrame));
  ASSERT_TRUE(shown("IfBackPanel")) << "the first hero fell on floor " << floor();
  EXPECT_EQ(GameManager::instance->level, 10);
  tapIn("IfBackPanel", "btnBackMenu");
  h().step();
  ASSERT_TRUE(shown("BackPanel"));
  EXPECT_EQ(GameData::century(), 2);
  EXPECT_EQ(GameData::LoadInt("CEBTYRY1LIEV"), 1);
  const size_t loot = GameData::instance->items.size();
  tapIn("BackPanel", "btnClose");
  ASSERT_TRUE(shown("MenuPanel"));
  EXPECT_FALSE(shown("GamePanel"));
  EXPECT_EQ(nameLine(), "勇者阿明二世");
  EXPECT_EQ(GameData::LoadString("NAME2"), "勇者阿明");
  EXPECT_GT(GameData::coin(), 0);
  EXPECT_EQ(h().text("MenuPanel/topBar/txtCoin"), std::to_string(GameData::coin()));
  EXPECT_EQ(h().material("MenuPanel/btnHistory"), "");  // a hero came home
  EXPECT_EQ(h().material("MenuPanel/btnEquipment"), "");

  // In the bag the loot is put on through its card.
  ASSERT_GT(loot, 0u) << "ten floors brought no loot";
  tapIn("MenuPanel", "btnBag");
  ASSERT_TRUE(shown("BagPanel"));
  ItemPtr wanted = GameData::instance->items.front();
  eng::Object* picture = nullptr;
  std::function<void(eng::Object&)> search = [&](eng::Object& o) {
    if (picture) return;
    if (auto* cell = o.get<ltemBorder>(); cell && cell->item == wanted && o.visible())
      picture = o.findDeep("imgHead");
    for (size_t c = 0; c < o.childCount(); ++c) search(*o.child(c));
  };
  search(*w.engine().find("BagPanel"));
  ASSERT_NE(picture, nullptr) << "no cell of the bag shows " << wanted->name;
  ASSERT_TRUE(h().tap(*picture));
  ItemDes* card = nullptr;
  for (size_t c = 0; c < UIManager::instance->object().childCount(); ++c)
    if (auto* d = UIManager::instance->object().child(c)->get<ItemDes>()) card = d;
  ASSERT_NE(card, nullptr) << "tapping the loot opened no card";
  ASSERT_TRUE(h().tap(*card->object().findDeep("btnEquip")));
  ASSERT_NE(GameData::instance->equip_pos(wanted->pos), nullptr);
  EXPECT_EQ(GameData::instance->equip_pos(wanted->pos), wanted);
  tapIn("BagPanel", "btnClose");
  tapIn("MenuPanel", "btnPlayer");
  EXPECT_TRUE(h().visible("InformationPanel/frame/btnEquip" + std::to_string(wanted->pos)));
  tapIn("InformationPanel", "btnClose");

  // The second hero fights, declines every offer to go home, and falls.
  tapIn("MenuPanel", "btnFighting");
  ASSERT_TRUE(shown("GamePanel"));
  bool declined = false;
  while (!shown("DeadPanel")) {
    ASSERT_TRUE(
        h().runUntil([&] { return shown("IfBackPanel") || shown("DeadPanel"); }, 3600, kFrame))
        << "the second hero neither fell nor reached an offer, floor " << floor();
    if (shown("IfBackPanel")) {
      tapIn("IfBackPanel", "btnClose");
      declined = true;
    }
  }
  EXPECT_TRUE(declined);
  EXPECT_EQ(GameData::century(), 3);
  EXPECT_EQ(GameData::LoadInt("CEBTYRY2LIEV"), 0);
  EXPECT_EQ(GameData::LoadInt(Const::ADVEQUIP), 1);  // the worn item waits for recovery
  tapIn("DeadPanel", "btnClose");

  // The third generation inherits the name; the menu shows what the two endings opened.
  ASSERT_TRUE(shown("MenuPanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  EXPECT_EQ(nameLine(), "勇者阿明三世");
  EXPECT_EQ(GameData::LoadString("NAME3"), "勇者阿明");
  EXPECT_EQ(GameData::LoadString("HEAD3"), "Head2");
  EXPECT_EQ(h().sprite("MenuPanel/topBar/btnPlayer"), "UI/Head/Head2");
  EXPECT_EQ(h().material("MenuPanel/btnCemtery"), "");
  EXPECT_TRUE(shown("MenuPanel/btnGetEquip"));

  // And all of it is on disk.
  SaveStore disk;
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadString("NAME3"), "勇者阿明");
  EXPECT_EQ(disk.LoadInt(Const::GAMING), 0);
  EXPECT_EQ(disk.LoadString(Const::GUIDE), "PASS");
}

}  // namespace
}  // namespace bv
