// The bag's line that says what a cell's background colour means, in every language, shown
// while no sell or protect mode needs that line.
#include <gtest/gtest.h>

#include <string>

#include "core/const.h"
#include "core/save_store.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

TEST(BagLegend, SaysWhatTheColoursMeanAndMakesWayForTheModes) {
  struct Case {
    const char* lang;
    const char* fire;  // the word for the fire element the line must hold
  };
  for (const Case& c : {Case{"zh", "火焰"}, Case{"ja", "炎"}, Case{"en", "Fire"}}) {
    SCOPED_TRACE(c.lang);
    testing::GameWorld w;
    {
      SaveStore s;
      s.open(w.folder());
      s.SaveString(Const::GUIDE, "PASS");
      ASSERT_TRUE(s.Sync());
    }
    w.start();
    w.engine().localization().setLanguage(c.lang);
    UIManager::instance->bagPanel->setActive(true);
    w.host().step();
    ASSERT_TRUE(w.host().visible("BagPanel/txtLegend"));
    EXPECT_NE(w.host().text("BagPanel/txtLegend").find(c.fire), std::string::npos)
        << w.host().text("BagPanel/txtLegend");
    ASSERT_TRUE(w.host().tap("BagPanel/btnSell"));
    EXPECT_FALSE(w.host().visible("BagPanel/txtLegend"));
    EXPECT_TRUE(w.host().visible("BagPanel/txtMode"));
    ASSERT_TRUE(w.host().tap("BagPanel/btnSell"));
    EXPECT_TRUE(w.host().visible("BagPanel/txtLegend"));
  }
}

}  // namespace
}  // namespace bv
