#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "battle_rules/battler.h"

namespace bv {

class ItemCatalog;

// The game's fixed list of every boss and monster: the collection book lists it, the unlimited
// mode fights its records themselves, and a resumed run finds its enemy here by name.
class MonsterCatalog {
 public:
  std::vector<BattlerPtr> rows;

  // The first entry of that name, the catalog's own record, untouched; null when absent.
  BattlerPtr FindEnemy(const std::string& name) const;
  // The same entry prepared for floor level_: the easy-mode level of that floor (level_ / 5 +
  // level_ / 10, at least 1, whatever the mode) and full health at the mode now played.
  BattlerPtr FindEnemy(const std::string& name, int level_) const;
};

// Builds the catalog: bosses 1 to 21, then monsters 1 to 38, at their catalog levels and full
// health in easy mode. `level` is the floor when the catalog is built (0 at start-up), which
// sets the levels of "大斧狼人" and "黑龙". Treasures are fresh copies of the item catalog's
// rows of the same name, owned by the boss alone.
MonsterCatalog EnemyList(const ItemCatalog& items, int level = 0);

namespace monsters {

// One catalog definition. `stats` lists the statistics records as "field value" pairs and bare
// flag names separated by commas; records are separated by ";".
struct MonsterDef {
  int number;  // the portrait number, within bosses or within monsters
  bool boss;
  const char* name;
  int rank;
  const char* stats;
  float hp_base;         // `_hp_max`, the base maximum before equipment, level and mode
  const char* treasure;  // bosses only: the item catalog name of the treasure
  bool lastboss;
  const char* desc;
};

// How a boss floor sets the boss's level.
enum class BossLevel { Fixed, ThreeQuartersOfFloor, Floor };

struct BossFloor {
  int mode;
  int floor;
  int boss;  // boss number
  BossLevel rule;
  int level;  // for BossLevel::Fixed
  bool treasure;
};

// The 59 definitions in catalog order.
const std::vector<MonsterDef>& definitions();
// Boss floors of every mode.
const std::vector<BossFloor>& bossSchedule();
// The boss floor of a mode, or null for an ordinary floor.
const BossFloor* bossFloor(int mode, int floor);
// The level a boss floor gives on `floor`.
int bossLevel(const BossFloor& row, int floor);
// Catalog position of boss n and of ordinary monster n (both numbered from 1).
int bossPosition(int n);
int monsterPosition(int n);
// The ordinary monsters of group g (1 to 7, 8 the lucky group), as first and last number.
struct Group {
  int first;
  int last;
};
Group group(int g);
constexpr int kLuckyGroup = 8;

// A fresh record of a definition at level 1; with `treasure` set and a boss, the boss carries
// a fresh copy of its treasure taken from `items`. Throws std::logic_error naming the monster
// when a statistic or treasure is unknown.
BattlerPtr make(const MonsterDef& def, const ItemCatalog* items, bool treasure);
// Applies a statistics text to one record; throws std::logic_error naming `who` and the field.
void applyStats(EquipItem& item, std::string_view stats, const std::string& who);

}  // namespace monsters
}  // namespace bv
