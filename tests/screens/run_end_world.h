#pragma once
// A run that ends on the real scene: a seeded bag and worn slots, a run in progress, and the
// ending by going home from the offer or by the hero falling. Shared by the run-end, full-bag
// and video-reward tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/back_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/full_bag_panel.h"
#include "screens/run/ui_manager.h"
#include "tests/battle_scene/battle_world.h"

namespace bv::testing::run_end_world {

inline constexpr const char* kClickSource = "AudioManager/click";

inline EquipItem piece(const std::string& name, int32_t rank, int32_t pos) {
  EquipItem e;
  e.name = name;
  e.rank = rank;
  e.pos = pos;
  e.image = "UI/Item/" + name;
  return e;
}

inline std::vector<ItemPtr> freshDrops(int n) {
  std::vector<ItemPtr> out;
  for (int i = 0; i < n; ++i)
    out.push_back(
        std::make_shared<EquipItem>(piece("战利品" + std::to_string(i), 1 + i % 5, i % 5)));
  return out;
}

// What the seeded player owns when the run ends.
struct Owned {
  int bagItems = 0;
  int worn = 0;
  int capacity = 40;
  int century = 1;
};

inline void seedOwned(SaveStore& s, const Owned& o) {
  for (int i = 1; i <= o.bagItems; ++i) {
    EquipItem e = piece("布衣" + std::to_string(i), 1, i % 5);
    e.index = i;
    s.SaveEquip(Const::ITEM + std::to_string(i), e);
  }
  s.SaveInt(Const::ITEMCOUNT, o.bagItems);
  for (int p = 0; p < o.worn; ++p)
    s.SaveEquip(Const::EQUIP + std::to_string(p), piece("旧装" + std::to_string(p), 2, p));
  s.SaveInt(Const::BAGCOUNT, o.capacity);
  s.SaveInt(Const::CENTURY, o.century);
  s.SaveString(Const::NAME + std::to_string(o.century), "阿强");
  s.SaveString(Const::HEAD + std::to_string(o.century), "Head1");
}

enum class Ending { Return, Death };

// A run in progress on `floor` with `drops` items found and `gold` gained, ended either by
// going home from the offer or by the hero falling.
class RunEnd : public ::testing::Test {
 protected:
  void startRun(const Owned& o, int floor = 10, int mode = 0) {
    bw = std::make_unique<BattleWorld>([&](SaveStore& s) {
      seedOwned(s, o);
      s.SaveInt(Const::GAMING, 1);
      s.SaveInt(Const::LEVEL, floor);
      s.SaveInt(Const::HARD, mode);
      s.SaveString(Const::ENEMY, "史莱姆");
      s.SaveFloat(Const::ENEMYHP, 10.0f);
      s.SaveInt(Const::CHARALV, 1);
    });
    bw->start();
  }
  void end(Ending e, int drops, int32_t gold = 300) {
    Battle& b = bw->battle();
    b.drops = freshDrops(drops);
    b.sum_gold = gold;
    ui().back->getCoin = gold;
    if (e == Ending::Return) {
      ui().ifBackPanel->setActive(true);
      host().step();
      ASSERT_TRUE(host().tap("IfBackPanel/frame/btnBackMenu"));
      ASSERT_TRUE(host().visible("BackPanel"));
    } else {
      bw->hero().set_hp(0.0f);
      bw->fight();
      host().step();
      ASSERT_TRUE(host().visible("DeadPanel"));
    }
  }
  UIManager& ui() { return *UIManager::instance; }
  eng::HeadlessHost& host() { return bw->host(); }
  GameData& data() { return *GameData::instance; }
  RunEndPanel& screen(Ending e) {
    return e == Ending::Return ? static_cast<RunEndPanel&>(*ui().back) : *ui().dead;
  }
  const char* root(Ending e) { return e == Ending::Return ? "BackPanel" : "DeadPanel"; }
  std::string addFullToken() {
    return ui().fullBag->addFull->tokens().at(FullBagPanel::kAddFullToken);
  }
  void watchFullBagVideo() {
    ASSERT_TRUE(host().tap("FullBagPanel/frame/btnAdv"));
    host().clock.advance(15);
    GameManager::instance->AdvCallBack();
    host().step();
  }
  std::unique_ptr<BattleWorld> bw;
};

}  // namespace bv::testing::run_end_world
