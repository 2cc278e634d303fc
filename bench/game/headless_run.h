#pragma once
// A whole run played headless through the real scene, as a player who goes on at every offer
// to go home: what the whole-run benchmarks time, and what a bare rules loop on the same seed
// must reach too.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "battle_scene/battle.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv::headlessrun {

// A record no unlimited monster can hurt more than a point a blow, whose wearer kills in a few
// blows and heals after every victory: strong enough to live through what proportional
// reflection sends back, which grows with the hero's own damage. Without loot its drop chance
// is 0, so what remains of a run is the scene's own footprint.
inline EquipItem strongHeroItem(bool loot = true) {
  EquipItem it;
  it.name = "试炼之剑";
  it.damage = 5e8f;
  it.hp_defeat = 1e9f;
  it.speed = 1e12f;
  it.hit = 1e9f;
  it.armor = 1e15f;
  it.resist1 = it.resist2 = it.resist3 = it.resist4 = it.resist5 = 1e15f;
  it.resistdebuff = 1000;
  it.max_hp = 2.1e9f;
  it.auto_heal = 1e6f;
  if (!loot) it.drop_up = -1.0f;
  return it;
}

// A save past the opening guides, with the game at speed 8 in mode `mode`, the hero wearing
// the strong record or `worn` (or nothing).
inline void seed(const std::filesystem::path& folder, int mode, bool strongHero, bool loot = true,
                 const std::optional<EquipItem>& worn = std::nullopt) {
  SaveStore s([](const std::string&) {});
  s.open(folder);
  s.SaveString(Const::GUIDE, "PASS");
  s.SaveInt(Const::GUIDE + "GAME", 1);
  s.SaveString(Const::NAME + "1", "勇者");
  s.SaveString(Const::HEAD + "1", "Head1");
  s.SaveInt(Const::SPEED, 8);
  s.SaveInt(Const::HARD, mode);
  if (strongHero) {
    s.SaveEquip(Const::EQUIP + "0", strongHeroItem(loot));
  } else if (worn) {
    s.SaveEquip(Const::EQUIP + "0", *worn);
  }
  s.Sync();
}

// Where a headless run ended.
struct RunStats {
  uint64_t blows = 0;       // blows struck, counter-blows and lost (stunned) blows included
  uint64_t blowsEnded = 0;  // blows that handed the turn on
  double gameSeconds = 0;
  int floors = 0;     // floors gone down from the start
  int32_t floor = 0;  // the floor reached: where the hero fell, or the one being fought
  int32_t gold = 0;   // the run's gold
  float exp = 0.0f;   // the hero's experience and level at the end
  int32_t lv = 0;
  std::vector<ItemPtr> drops;
  bool died = false;
  bool cleared = false;
};

// Plays, from the menu of the scene loaded in `w` (GameWorld::start), a new run in mode `mode`, in
// frames of `dt` real seconds at speed 8, until it ends or `floors` floors have been cleared. With
// `runSeed` the random source is seeded again just before the run begins, after whatever the
// menu drew.
inline RunStats play(testing::GameWorld& w, int mode, int floors, double dt,
                     std::optional<uint64_t> runSeed = std::nullopt) {
  eng::Engine& e = w.engine();
  GameManager::instance->set_hard(mode);
  if (runSeed) w.host().seeded.seed(*runSeed);
  const std::string century = std::to_string(GameData::century());
  if (!w.host().at("GamePanel").activeSelf()) w.host().at("GamePanel").setActive(true);
  GameManager::currentModel = GameModel::game;
  e.setTimeScale(8.0f);
  Battle& b = *Battle::instance;
  // The hero's record outlives its view, which a defeat destroys.
  const BattlerPtr hero = b.chara->battle;
  const uint64_t blowsBefore = b.blowCount();
  const uint64_t endedBefore = b.blowsEnded();
  const double startTime = e.gameTime();
  const int startFloor = GameManager::instance->level;
  int deepest = startFloor;
  while (GameData::LoadInt(Const::GAMING) == 1 &&
         GameManager::instance->level - startFloor < floors) {
    w.host().step(dt);
    // The headless host records every sound for tests; that record is not the game's.
    w.host().audio.clear();
    deepest = std::max(deepest, GameManager::instance->level);
    if (b.awaitingNextFloor() && GameManager::currentModel == GameModel::pause) {
      GameManager::currentModel = GameModel::game;
      e.setTimeScale(8.0f);
      if (UIManager::instance->ifBackPanel) UIManager::instance->ifBackPanel->setActive(false);
      b.appearEnemy();
    }
  }
  RunStats r;
  r.blows = b.blowCount() - blowsBefore;
  r.blowsEnded = b.blowsEnded() - endedBefore;
  r.gameSeconds = e.gameTime() - startTime;
  // A death records the century as fallen, a clear as living on.
  r.died = GameData::LoadInt(Const::GAMING) != 1 &&
           GameData::LoadInt(Const::CENTURY + century + "LIEV") == 0;
  r.cleared = GameData::LoadInt(Const::GAMING) != 1 &&
              GameData::LoadInt(Const::CENTURY + century + "LIEV") == 1;
  r.floor = r.died ? GameData::LoadInt(Const::DEADLEVEL + century) : GameManager::instance->level;
  r.floors = std::max(deepest, r.floor) - startFloor;
  r.gold = b.sum_gold;
  r.exp = hero->_exp;
  r.lv = hero->lv;
  r.drops = b.drops;
  return r;
}

}  // namespace bv::headlessrun
