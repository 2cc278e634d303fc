#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle_rules/battler.h"
#include "battle_rules/fight.h"
#include "battle_rules/stalemate.h"
#include "battle_scene/unit.h"
#include "engine/object.h"
#include "engine/task.h"
#include "equipment/equip_item.h"

namespace bv {

// The run: one hero against one enemy at a time, floor after floor, each blow a timed routine.
class Battle : public eng::Component {
 public:
  static Battle* instance;

  Character* chara = nullptr;
  Enemy* enemy = nullptr;
  // The list the hero wore when the battle was last shown: GameData's own list while it is
  // worn; once a defeat takes the equipment off the hero, the battle keeps that same list
  // (never cleared) for the death screen, and GameData gets a new empty one.
  std::vector<ItemPtr>* tempEquip = nullptr;
  float droprate = 0.0f;
  std::vector<ItemPtr> drops;
  int32_t sum_gold = 0;
  bool boss = false;

  ~Battle() override;
  void onCreate() override;
  // Sets up a new run or resumes the saved one, with fresh views.
  void onShow() override;
  void onHide() override;

  void ATKPlay();
  // Moves to the next floor and continues the fight. Runs only while the battle is waiting
  // for the next floor (after a victory), so a second call for the same victory does nothing.
  void appearEnemy();
  bool finished() const;
  bool win() const;
  void proc();
  BattlerPtr get_next_battler();
  BattlerPtr get_target(const BattlerPtr& b) const;
  // One blow, as a timed routine. The views are held weakly: when they are gone the routine
  // ends and starts nothing more.
  eng::Task attack(eng::ObjectRef attacker, eng::ObjectRef target, bool counter);
  static BattlerPtr get_rand(int level, int hard);

  // Takes the worn equipment off the hero as a lost run does: the worn list object moves to
  // the battle's keeping (tempEquip then points at it) and GameData.equips is a new empty list.
  void loseEquipment();
  // Destroys the hero's and the enemy's views when a run ends; the fight has nothing left
  // to act on until the battle is shown again.
  void destroyViews();
  // Whether a victory has been settled and the next floor has not begun yet (the offer to go
  // home may continue the run only then).
  bool awaitingNextFloor() const { return awaitingFloor_; }
  // Whether the fight is stopped at the offer of a way out of a fight that cannot end.
  bool stalemateOffered() const { return stalemate_; }
  // The player fights on after that offer: the fight goes on as before, and the offer comes
  // back only after another whole stretch without a way to win. Does nothing without an offer.
  void fightOn();
  // The watch over the current fight (for tests and tools).
  const fight::StalemateWatch& stalemateWatch() const { return watch_; }
  // Whether a blow (or a counter-blow) is in flight.
  bool blowInFlight() const { return inBlow_; }
  // Blows resolved since the battle was created (for tools and benchmarks).
  uint64_t blowCount() const { return blows_; }
  // Blows that reached their end and handed the turn on (to a counter-blow or to ATKPlay).
  uint64_t blowsEnded() const { return blowsEnded_; }

 private:
  void createViews();
  void resumeRun();
  void startRun();
  void victory();
  void showDrop(const fight::Drop& drop);
  void showExperience(const fight::Experience& e);
  void showGold(int64_t g);
  void showHeal(int32_t h);
  void showNextEnemy(BattlerPtr next);
  void endFloor(fight::FloorEnd end);
  void defeat();
  // Stops the fight before its next blow and offers the way home, as every tenth floor does.
  void offerWayOut();
  void clear();
  bool viewsAlive() const;
  void writeLevelBar();
  void saveHeroProgress();

  bool awaitingFloor_ = false;
  bool stalemate_ = false;
  fight::StalemateWatch watch_;
  bool inBlow_ = false;
  uint64_t blows_ = 0;
  uint64_t blowsEnded_ = 0;
  uint64_t blowSeq_ = 0;
  uint64_t currentBlow_ = 0;
  eng::ObjectRef charaObj_;
  eng::ObjectRef enemyObj_;
  // The worn list kept after a defeat took it off the hero.
  std::vector<ItemPtr> lostEquip_;
};

}  // namespace bv
