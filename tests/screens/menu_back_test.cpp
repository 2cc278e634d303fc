// The back key at the app's root: on the menu it leaves the app, the way any Android app does
// at its root, with the save written first; wherever something lies over the menu, back keeps
// its meaning there and the app stays.
#include <gtest/gtest.h>

#include <string>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

void seedPlayer(GameWorld& w) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  ASSERT_TRUE(s.Sync());
}

// What the save on the disk holds under `key`, read by a store of its own.
int32_t onDisk(GameWorld& w, const char* key) {
  SaveStore s;
  s.open(w.folder());
  return s.LoadInt(key);
}

TEST(MenuBack, LeavesTheAppFromTheMenuWithTheSaveWrittenFirst) {
  GameWorld w;
  seedPlayer(w);
  w.start();
  ASSERT_TRUE(w.host().visible("MenuPanel"));
  // Changed in memory and not yet written: leaving must not lose it.
  GameData::file->SaveInt("DEADENEMY", 41);
  w.host().back();
  EXPECT_EQ(w.host().platform.leaveRequests, 1);
  EXPECT_EQ(onDisk(w, "DEADENEMY"), 41);
  EXPECT_TRUE(w.host().visible("MenuPanel")) << "the menu stays for when the app comes back";
  w.host().step();
  EXPECT_EQ(w.host().platform.leaveRequests, 1) << "one press, one request";
}

TEST(MenuBack, OverTheMenuBackKeepsItsMeaningAndTheAppStays) {
  struct Case {
    const char* what;
    const char* screen;  // shown over the menu
    bool closesOnBack;   // what back did there before
  };
  const Case cases[] = {
      {"the settings", "SetPanel", true},
      {"the bag", "BagPanel", true},
      {"the history", "HistoryPanel", true},
      {"the opening guide", "GuidelinesPanel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld w;
    seedPlayer(w);
    w.start();
    w.engine().find(c.screen)->setActive(true);
    w.host().step();
    ASSERT_TRUE(w.host().visible(c.screen));
    w.host().back();
    EXPECT_EQ(w.host().platform.leaveRequests, 0);
    EXPECT_EQ(w.host().visible(c.screen), !c.closesOnBack);
    EXPECT_TRUE(w.host().visible("MenuPanel"));
  }
}

TEST(MenuBack, AnIPhoneHasNoBackKeyToLeaveWith) {
  GameWorld w;
  seedPlayer(w);
  w.host().platform.platform = eng::PlatformId::IPhone;
  w.start();
  w.host().back();
  EXPECT_EQ(w.host().platform.leaveRequests, 0);
}

}  // namespace
}  // namespace bv
