#pragma once
// A game world for battle tests: a seeded save, the in-run screen shown with the fight held
// (the game mode kept at menu so no blow starts by itself), and quick access to the battle,
// its views and the save store.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "battle_scene/battle.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "equipment/equip_item.h"
#include "tests/screens/game_world.h"

namespace bv::testing {

// One statistic of a crafted record.
using Stat = std::pair<float EquipItem::*, float>;

inline ItemPtr record(const std::vector<Stat>& stats) {
  auto item = std::make_shared<EquipItem>();
  item->name = "试验品";
  for (const Stat& s : stats) (*item).*s.first = s.second;
  return item;
}

// A combatant carrying one record of the given statistics (an empty record gives the base values).
inline BattlerPtr fighter(bool player, const std::vector<Stat>& stats = {}) {
  auto b = std::make_shared<Battler>();
  b->isPlayer = player;
  b->name = player ? "勇者" : "史莱姆";
  b->image = "UI/Enemy/Monster/Enemy001";
  b->equips.push_back(record(stats));
  b->set_hp(b->hp_max());
  return b;
}

class BattleWorld {
 public:
  // Seeds a save that has passed the opening guide and the in-run guide, plus `more`.
  explicit BattleWorld(const std::function<void(SaveStore&)>& more = {}) {
    SaveStore s([](const std::string&) {});
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveString(Const::NAME + "1", "勇者");
    s.SaveString(Const::HEAD + "1", "Head1");
    if (more) more(s);
    s.Sync();
  }

  // Loads the scene. A saved run resumes on the in-run screen; a new one is opened here. In
  // both cases the fight is held until fight() or a test starts a blow.
  void start() {
    w.start();
    GameManager::currentModel = GameModel::menu;
    if (!w.host().at("GamePanel").activeSelf()) w.host().at("GamePanel").setActive(true);
    w.host().step();
    // The start banner closes after a second (with its click); the fight is still held.
    w.host().run(1.1);
  }

  // Lets the chain run as a played game does.
  void fight() {
    GameManager::currentModel = GameModel::game;
    battle().ATKPlay();
  }

  Battle& battle() { return *Battle::instance; }
  Battler& hero() { return *battle().chara->battle; }
  Battler& foe() { return *battle().enemy->battle; }
  eng::ObjectRef heroView() { return &battle().chara->object(); }
  eng::ObjectRef foeView() { return &battle().enemy->object(); }
  SaveStore& file() { return *GameData::file; }
  eng::HeadlessHost& host() { return w.host(); }
  // The save as it is on disk (what a restart would find).
  SaveStore onDisk() {
    SaveStore s([](const std::string&) {});
    s.open(w.folder());
    return s;
  }

  GameWorld w;
  eng::Engine& engine() { return w.engine(); }
};

}  // namespace bv::testing
