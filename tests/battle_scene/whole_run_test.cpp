// A whole seeded easy run played headless with time compressed (speed 8, large frames), from
// floor 1 to its end, continuing at every offer to go home: it must never stall.
#include <gtest/gtest.h>

#include "screens/run/ui_manager.h"
#include "tests/battle_scene/battle_world.h"

namespace bv::testing {
namespace {

TEST(WholeRun, SeededEasyRunPlaysToItsEndWithoutStalling) {
  BattleWorld bw([](SaveStore& s) { s.SaveInt(Const::SPEED, 8); });
  bw.start();
  bw.engine().setTimeScale(8.0f);
  bw.fight();
  Battle& b = bw.battle();
  int floor = GameManager::instance->level;
  int maxFloor = floor;
  double sinceProgress = 0.0;
  uint64_t lastBlows = 0;
  const double dt = 0.25;  // two game seconds per frame at speed 8
  bool ended = false;
  for (int frame = 0; frame < 200000 && !ended; ++frame) {
    bw.host().step(dt);
    if (GameData::LoadInt(Const::GAMING) == 0) {
      ended = true;
      break;
    }
    if (b.awaitingNextFloor() && GameManager::currentModel == GameModel::pause) {
      // The player continues at once (the offer's own countdown may do it first).
      GameManager::currentModel = GameModel::game;
      bw.engine().setTimeScale(8.0f);
      if (UIManager::instance->ifBackPanel) UIManager::instance->ifBackPanel->setActive(false);
      b.appearEnemy();
    }
    const int now = GameManager::instance->level;
    if (now != floor || b.blowsEnded() != lastBlows) sinceProgress = 0.0;
    sinceProgress += dt;
    ASSERT_LT(sinceProgress, 30.0) << "no blow for 30 real seconds on floor " << now;
    floor = now;
    lastBlows = b.blowsEnded();
    maxFloor = std::max(maxFloor, now);
  }
  ASSERT_TRUE(ended);
  EXPECT_GE(maxFloor, 2);
  // The run ended by a death (or a clear): its record is written and the chain has stopped.
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  EXPECT_TRUE(GameData::file->KeyExists(Const::DEADLEVEL + "1"));
  EXPECT_FALSE(b.blowInFlight());
  EXPECT_TRUE(bw.engine().log().errors().empty()) << bw.engine().log().errors().front();
}

}  // namespace
}  // namespace bv::testing
