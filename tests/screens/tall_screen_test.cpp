// The game's screens on phones of other shapes than the 720x1280 reference: each screen's top
// bar and close cross keep to the top and its bottom buttons to the bottom, inside the safe
// area; no button leaves the safe area or covers another; taps reach the moved buttons.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"
#include "tests/screens/layout_rules.h"

namespace bv {
namespace {

using testing::GameWorld;

struct Screen {
  const char* what;
  float w, h;
  eng::Insets safe;
};
const Screen kScreens[] = {
    {"720x1280, the reference", 720, 1280, {}},
    {"1080x2400", 1080, 2400, {}},
    {"1170x2532 with its notch and home indicator", 1170, 2532, {141, 102, 0, 0}},
    {"720x1600", 720, 1600, {}},
    {"21:9 with a camera cut-out", 1080, 2520, {90, 60, 0, 0}},
    {"1536x2048, a tablet", 1536, 2048, {}},
};

// A started game on a save past the guide with `bag` in the bag, laid out on `s`.
class OnScreen {
 public:
  explicit OnScreen(const Screen& s, const std::vector<EquipItem>& bag = {})
      : space(eng::fitScreen(s.w, s.h, s.safe).space) {
    SaveStore store;
    store.open(world.folder());
    store.SaveString(Const::GUIDE, "PASS");
    store.SaveInt(Const::GUIDE + "GAME", 1);  // the fight's guide seen
    store.SaveInt(Const::ALLLEVEL, 12);       // the menu's buttons unlocked
    testing::storeBag(store, bag, {});
    EXPECT_TRUE(store.Sync());
    world.engine().setScreenSpace(space);
    world.start();
  }
  eng::Rect at(const std::string& path) { return world.host().at(path).worldRect(); }
  float safeTop() const { return space.safeTop; }
  float safeBottom() const { return space.height - space.safeBottom; }
  eng::ScreenSpace space;
  GameWorld world;
};

TEST(TallScreenTest, BarsKeepToTheTopAndButtonsToTheBottomOfTheSafeArea) {
  // The distance each keeps from its edge of the safe area is the one its layout has from the
  // edge of the reference screen.
  struct Edge {
    const char* path;
    bool top;
    float gap;
  };
  const Edge edges[] = {
      {"MenuPanel/topBar/btnSet", true, 40},
      {"MenuPanel/btnFighting", false, 100},
      {"GamePanel/topBar/btnSet", true, 20},
      {"GamePanel/bottomBar/btnKillOneself", false, 150},
      {"BagPanel/btnClose", true, 24},
      {"BagPanel/btnSell", false, 60},
      {"BuyPanel/btnClose", true, 24},
      {"BuyPanel/btnDown", false, 15},
      {"SyntheticPanel/btnClose", true, 24},
      {"SyntheticPanel/btnUp", false, 6},
      {"DeadPanel/btnClose", false, 30},
      {"HistoryPanel/frame/btnClose", true, 24},
      {"CemeteryPanel/frame/content", true, 150},
      {"CemeteryPanel/frame/rowNext", false, 210},
  };
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.what);
    OnScreen on(s);
    for (const Edge& e : edges) {
      SCOPED_TRACE(e.path);
      const eng::Rect r = on.at(e.path);
      if (e.top)
        EXPECT_NEAR(r.y - on.safeTop(), e.gap, 0.01f);
      else
        EXPECT_NEAR(on.safeBottom() - (r.y + r.h), e.gap, 0.01f);
    }
    // The bars' backgrounds reach the screen's edges, under the notch and the indicator.
    EXPECT_EQ(on.at("MenuPanel/topBar").y, 0.0f);
    EXPECT_NEAR(on.at("GamePanel/bottomBar").y + on.at("GamePanel/bottomBar").h, on.space.height,
                0.01f);
    // Every screen's page covers the whole screen.
    const eng::Rect page = on.at("MenuPanel");
    EXPECT_EQ(page.y, 0.0f);
    EXPECT_FLOAT_EQ(page.h, on.space.height);
  }
}

TEST(TallScreenTest, NoButtonLeavesTheSafeAreaOrCoversAnother) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.what);
    OnScreen on(s);
    auto& e = on.world.engine();
    std::vector<eng::Object*> buttons;
    std::function<void(eng::Object&)> walk = [&](eng::Object& o) {
      if (o.get<eng::Button>()) buttons.push_back(&o);
      for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    for (size_t i = 0; i < e.rootCount(); ++i) walk(*e.root(i));
    ASSERT_GT(buttons.size(), 100u);
    std::ostringstream faults;
    int bad = 0;
    for (eng::Object* b : buttons) {
      const eng::Rect r = b->worldRect();
      if (r.y < on.safeTop() - 0.01f || r.y + r.h > on.safeBottom() + 0.01f || r.x < 0 ||
          r.x + r.w > eng::kRefWidth) {
        ++bad;
        faults << b->path() << " at y " << r.y << " to " << r.y + r.h << "\n";
      }
    }
    for (size_t i = 0; i < buttons.size(); ++i)
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        eng::Object* a = buttons[i];
        eng::Object* b = buttons[j];
        if (a->isDescendantOf(b) || b->isDescendantOf(a)) continue;
        if (!layout::shownTogether(*a, *b)) continue;
        if (layout::hitArea(*a).overlaps(layout::hitArea(*b))) {
          ++bad;
          faults << a->path() << " and " << b->path() << " overlap\n";
        }
      }
    EXPECT_EQ(bad, 0) << faults.str();
  }
}

TEST(TallScreenTest, TapsReachTheMovedButtons) {
  const Screen& phone = kScreens[2];
  OnScreen on(phone);
  eng::HeadlessHost& h = on.world.host();
  ASSERT_GT(on.space.height, 1500.0f);
  // Tapped by their place on the screen, as a finger does.
  ASSERT_TRUE(h.tap("MenuPanel/btnBag"));
  h.step();
  EXPECT_TRUE(h.visible("BagPanel"));
  ASSERT_TRUE(h.tap("BagPanel/btnClose"));
  h.step();
  EXPECT_FALSE(h.visible("BagPanel"));
  ASSERT_TRUE(h.tap("MenuPanel/btnFighting"));
  h.run(0.5);
  EXPECT_TRUE(h.visible("GamePanel"));
  // Where the fight button was on the reference screen there is nothing of the fight's
  // bottom bar now: the bar has moved down with the screen's bottom.
  EXPECT_NE(h.engine().pick({550, 1100}), &h.at("GamePanel/bottomBar/btnKillOneself"));
  EXPECT_EQ(h.engine().pick(on.at("GamePanel/bottomBar/btnKillOneself").center()),
            &h.at("GamePanel/bottomBar/btnKillOneself"));
}

TEST(TallScreenTest, AnItemDraggedOntoTheMovedSlotsIsWornAndItsPictureGoesHome) {
  for (const Screen& s : {kScreens[2], kScreens[5]}) {
    SCOPED_TRACE(s.what);
    OnScreen on(s, {testing::item("Vest", 1, 2)});
    eng::HeadlessHost& h = on.world.host();
    ASSERT_TRUE(h.tap("MenuPanel/btnBag"));
    h.step();
    BagPanel& bag = *UIManager::instance->bag;
    ltemBorder* cell = nullptr;
    for (ltemBorder* c : bag.ltemBordersList)
      if (c->item && c->item->name == "Vest") cell = c;
    ASSERT_NE(cell, nullptr);
    eng::Object& picture = cell->imgHead->object();
    h.drag(picture, h.at("BagPanel/equipZone"));
    ASSERT_NE(GameData::instance->equip_pos(2), nullptr);
    EXPECT_EQ(GameData::instance->equip_pos(2)->name, "Vest");
    // The worn slot shows it, and the dragged picture is back where its cell is drawn.
    EXPECT_EQ(bag.equipList[2]->item->name, "Vest");
    EXPECT_EQ(picture.parent(), &cell->object());
    const eng::Rect home = cell->object().worldRect(), at = picture.worldRect();
    EXPECT_GE(at.y, home.y);
    EXPECT_LE(at.y + at.h, home.y + home.h);
  }
}

}  // namespace
}  // namespace bv
