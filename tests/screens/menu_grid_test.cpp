// The town menu's grid leaves no hole: shown buttons take the first places in their order,
// whichever of the last two (the recovery and the memorial) is hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/const.h"
#include "core/save_store.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

struct GridCase {
  const char* label;
  int allLevel;
  int waiting;  // ADVEQUIP
  // Where the recovery and the memorial stand (their places as laid out: 8th and 9th).
  eng::Vec2 recovery, memorial;
};

class MenuGrid : public ::testing::TestWithParam<GridCase> {};

constexpr eng::Vec2 kEighth{260, 740};
constexpr eng::Vec2 kNinth{490, 740};

TEST_P(MenuGrid, ShownButtonsTakeThePlacesBeforeHiddenOnes) {
  const GridCase& c = GetParam();
  GameWorld w;
  SaveStore st;
  st.open(w.folder());
  st.SaveString(Const::GUIDE, "PASS");
  st.SaveInt(Const::ALLLEVEL, c.allLevel);
  st.SaveInt(Const::ADVEQUIP, c.waiting);
  ASSERT_TRUE(st.Sync());
  w.start();
  eng::HeadlessHost& h = w.host();
  EXPECT_EQ(h.at("MenuPanel/btnGetEquip").position(), c.recovery);
  EXPECT_EQ(h.at("MenuPanel/btnHero").position(), c.memorial);
  // The first seven never move.
  EXPECT_EQ(h.at("MenuPanel/btnBag").position(), (eng::Vec2{30, 260}));
  EXPECT_EQ(h.at("MenuPanel/btnDayGift").position(), (eng::Vec2{30, 740}));
  // A shown button is where a tap finds it.
  for (const char* b : {"MenuPanel/btnGetEquip", "MenuPanel/btnHero"})
    if (h.visible(b)) {
      SCOPED_TRACE(b);
      EXPECT_EQ(w.engine().pick(h.at(b).worldRect().center()), &h.at(b));
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuGrid,
                         ::testing::Values(GridCase{"neither", 50, 0, kEighth, kNinth},
                                           GridCase{"recoveryOnly", 50, 1, kEighth, kNinth},
                                           GridCase{"memorialOnly", 100, 0, kNinth, kEighth},
                                           GridCase{"both", 100, 1, kEighth, kNinth}),
                         [](const auto& info) { return std::string(info.param.label); });

// Winning the equipment back hides the recovery button while the menu stays open; the
// memorial moves up into its place.
TEST(MenuGridRecovery, TheMemorialMovesUpWhenTheRecoveryGoes) {
  GameWorld w;
  SaveStore st;
  st.open(w.folder());
  st.SaveString(Const::GUIDE, "PASS");
  st.SaveInt(Const::ALLLEVEL, 100);
  st.SaveInt(Const::ADVEQUIP, 1);
  ASSERT_TRUE(st.Sync());
  w.start();
  EXPECT_EQ(w.host().at("MenuPanel/btnHero").position(), kNinth);
  w.host().at("MenuPanel/btnGetEquip").setActive(false);
  w.host().step();
  EXPECT_EQ(w.host().at("MenuPanel/btnHero").position(), kEighth);
}

}  // namespace
}  // namespace bv
