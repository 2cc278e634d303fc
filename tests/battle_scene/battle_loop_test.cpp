// The battle loop on the real scene: setting up a new run and resuming a saved one, the turn
// order, victories with their drops, gold and experience, the floor check with the offer to go
// home, the clear of floor 100, the defeat steps, and the next floor.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/random.h"
#include "equipment/equip_item_json.h"
#include "screens/run/back_panel.h"
#include "screens/run/dead_panel.h"
#include "screens/run/game_panel.h"
#include "screens/run/if_back_panel.h"
#include "screens/run/ui_manager.h"
#include "tests/battle_scene/battle_world.h"

namespace bv::testing {
namespace {

// Every draw at the low end of its range: every chance happens.
class LowestRandom final : public eng::Random {
 public:
  int nextInt(int a, int b) override { return a; }
  float nextFloat(float a, float b) override { return a; }
};

// Makes the hero win a fight by his own blows: the speed gives him the first turn, the hit
// outweighs the foe's dodging, and the damage is far beyond the health of the enemies these tests
// save.
EquipItem strongSword() {
  EquipItem sword;
  sword.name = "试炼之剑";
  sword.pos = 0;
  sword.damage = 1.0e6f;
  sword.speed = 1.0e9f;
  sword.hit = 1.0e6f;
  return sword;
}

// Writes the least a save needs to be resumed as a run in progress. It must be called before the
// world starts, and it leaves out drops, gold and the hero's health, which a test adds itself when
// it needs them.
void saveRun(SaveStore& s, int floor, int mode, const std::string& enemy, float enemyHp) {
  s.SaveInt(Const::GAMING, 1);
  s.SaveInt(Const::LEVEL, floor);
  s.SaveInt(Const::HARD, mode);
  s.SaveString(Const::ENEMY, enemy);
  s.SaveFloat(Const::ENEMYHP, enemyHp);
  s.SaveInt(Const::CHARALV, 1);
}

// For comparing a fresh drop with its catalog row, which differ in this mark alone. The mark is
// taken off the JSON, so the item keeps its own.
nlohmann::json withoutNewMark(const EquipItem& item) {
  nlohmann::json j = equipToJson(item);
  j.erase("is_new");
  return j;
}

// A null object counts as not shown, so a runUntil condition can poll a panel that does not exist
// yet.
bool shown(eng::Object* o) {
  return o && o->activeSelf();
}

// ---- set-up

TEST(BattleSetUp, NewRunStartsOnFloorOneSavesAndFlushes) {
  // The callback fills the save before the scene loads. No GAMING mark is written, so the start
  // takes the path of a new run.
  BattleWorld bw([](SaveStore& s) {
    EquipItem sword;
    sword.name = "木剑";
    sword.damage = 5;
    s.SaveEquip(Const::EQUIP + "0", sword);
  });
  bw.start();
  // Read back from the disk and not from the store in memory, so a value that was saved but never
  // flushed fails here.
  SaveStore disk = bw.onDisk();
  EXPECT_EQ(disk.LoadInt(Const::GAMING), 1);
  EXPECT_EQ(disk.LoadInt(Const::LEVEL), 1);
  EXPECT_EQ(disk.LoadInt(Const::DROP), 0);
  EXPECT_EQ(disk.LoadInt(Const::DROPCOIN), 0);
  EXPECT_EQ(disk.LoadInt(Const::CHARAEXE), 0);
  EXPECT_EQ(disk.LoadInt(Const::CHARALV), 1);
  EXPECT_EQ(disk.LoadString(Const::ENEMY), bw.foe().name);
  EXPECT_FLOAT_EQ(disk.LoadFloat(Const::ENEMYHP), bw.foe().hp_max());
  EXPECT_FLOAT_EQ(disk.LoadFloat(Const::CHARAHP), 100.0f);
  EXPECT_EQ(GameManager::instance->level, 1);

  // The hero view started: it carries the very records worn and stands at full health.
  Battle& b = bw.battle();
  ASSERT_EQ(bw.hero().equips.size(), 1u);
  EXPECT_EQ(bw.hero().equips[0], GameData::instance->equips[0]);
  EXPECT_TRUE(bw.hero().isPlayer);
  EXPECT_FLOAT_EQ(bw.hero().hp(), bw.hero().hp_max());
  // The battle points at the shared list of worn items and does not copy it, so both see the same
  // changes. The defeat relies on this pointer to keep the old list for the death screen.
  EXPECT_EQ(b.tempEquip, &GameData::instance->equips);
  EXPECT_TRUE(b.drops.empty());
  EXPECT_EQ(b.chara->txtName->text(), "勇者一世");
  EXPECT_EQ(b.chara->object().name(), "勇者");
  EXPECT_EQ(b.chara->txtLevel->text(), "LV: 1");
  EXPECT_EQ(b.chara->imgHead->sprite(), "UI/Head/Head1");
  EXPECT_EQ(b.enemy->txtName->text(), bw.foe().name);
  EXPECT_EQ(b.enemy->imgHead->sprite(), bw.foe().image);
  EXPECT_EQ(UIManager::instance->game->txtCoin->text(), "0");
  EXPECT_EQ(UIManager::instance->game->txtItemCount->text(), "0");
}

TEST(BattleSetUp, ShowingAgainReplacesTheViews) {
  BattleWorld bw;
  bw.start();
  // References that turn false once their object is destroyed, so they can be tested after the old
  // views are gone, where a plain pointer could not.
  eng::ObjectRef oldHero = bw.heroView();
  eng::ObjectRef oldFoe = bw.foeView();
  eng::Object& battleObject = bw.battle().object();
  battleObject.setActive(false);
  battleObject.setActive(true);
  // One frame must pass before the old views count as destroyed and the new ones can be examined.
  bw.host().step();
  EXPECT_FALSE(oldHero);
  EXPECT_FALSE(oldFoe);
  ASSERT_NE(bw.battle().chara, nullptr);
  // The lookup by name must reach the new hero view. An old one left among the children under the
  // same name could be found in its place.
  EXPECT_EQ(&bw.battle().chara->object(), battleObject.find("勇者"));
  size_t views = 0;
  for (size_t i = 0; i < battleObject.childCount(); ++i)
    if (battleObject.child(i)->get<Unit>()) ++views;
  EXPECT_EQ(views, 2u);
}

// The save holds three drop names of which the middle one is unknown, and a hero at 5 health, so
// the test sees what a resume keeps, what it repairs and what it replaces.
TEST(BattleSetUp, ResumeOnFloorSevenBringsTheSavedEnemyAndCopiesOfTheDrops) {
  BattleWorld bw([](SaveStore& s) {
    saveRun(s, 7, 0, "骷髅射手", 12.5f);
    s.SaveInt(Const::DROP, 3);
    s.SaveString(Const::DROPNAME + "0", "碧玉剑");
    s.SaveString(Const::DROPNAME + "1", "没有这件装备");
    s.SaveString(Const::DROPNAME + "2", "碧玉剑");
    s.SaveInt(Const::DROPCOIN, 321);
    s.SaveInt(Const::CHARAEXE, 40);
    s.SaveInt(Const::CHARALV, 3);
    s.SaveFloat(Const::CHARAHP, 5.0f);
  });
  bw.start();
  Battle& b = bw.battle();
  EXPECT_EQ(GameManager::instance->level, 7);
  EXPECT_EQ(GameManager::instance->hard(), 0);
  EXPECT_EQ(bw.foe().name, "骷髅射手");
  EXPECT_FLOAT_EQ(bw.foe().hp(), 12.5f);
  EXPECT_EQ(b.enemy->txtName->text(), "骷髅射手");
  // The saved health only lasts until the hero view starts: the hero fights on at full health.
  EXPECT_FLOAT_EQ(bw.hero().hp(), bw.hero().hp_max());
  EXPECT_FLOAT_EQ(bw.hero()._exp, 40.0f);
  EXPECT_EQ(bw.hero().lv, 3);
  EXPECT_EQ(b.sum_gold, 321);
  EXPECT_EQ(UIManager::instance->game->txtCoin->text(), "321");

  // The unknown name is left out, and the saved list now says what the run holds.
  ItemPtr row = GameManager::instance->FindEquip("碧玉剑");
  ASSERT_EQ(b.drops.size(), 2u);
  // Each drop must equal the catalog row yet be a record of its own, or a change to a carried item
  // would reach the catalog. Two drops of one name are separate records as well.
  for (const ItemPtr& d : b.drops) {
    EXPECT_NE(d, row);
    EXPECT_EQ(equipToJson(*d), equipToJson(*row));
  }
  EXPECT_NE(b.drops[0], b.drops[1]);
  EXPECT_EQ(UIManager::instance->game->txtItemCount->text(), "2");
  // The saved list is closed up after the unknown name is left out: the count goes from 3 to 2,
  // and the second 碧玉剑 moves from slot 2 to slot 1.
  EXPECT_EQ(bw.file().LoadInt(Const::DROP), 2);
  EXPECT_EQ(bw.file().LoadString(Const::DROPNAME + "1"), "碧玉剑");
}

// ---- turn order

TEST(BattleTurns, EqualSpeedsAlternateStartingWithTheHero) {
  BattleWorld bw;
  bw.start();
  Battle& b = bw.battle();
  // Both battlers are replaced after the start, so the turn order depends on these known speeds
  // and not on the enemy that was drawn.
  b.chara->battle = fighter(true);
  b.enemy->battle = fighter(false);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Asking for the next battler moves the turn sums on, so it is called once per turn. On the
    // first turn the sums tie and the hero strikes. His sum starts again while the foe's grows on,
    // which puts the foe ahead on the second.
    EXPECT_EQ(b.get_next_battler(), i % 2 == 0 ? b.chara->battle : b.enemy->battle);
  }
  EXPECT_EQ(b.get_target(b.chara->battle), b.enemy->battle);
  EXPECT_EQ(b.get_target(b.enemy->battle), b.chara->battle);
}

TEST(BattleTurns, HalfSpeedStrikesOnceForEveryTwoBlows) {
  BattleWorld bw;
  bw.start();
  Battle& b = bw.battle();
  b.chara->battle = fighter(true);
  b.enemy->battle = fighter(false, {{&EquipItem::speed, -50}});
  // With the hero's speed as 1 and the foe's as 0.5, the sums run 1 to 0.5 (hero), 1 to 1 (a tie,
  // hero), 1 to 1.5 (foe). The striker's sum starts again from 0 and the other is kept, so the
  // fourth turn is 2 to 0.5 and the pattern repeats.
  const bool heroTurns[] = {true, true, false, true, true, false};
  for (size_t i = 0; i < std::size(heroTurns); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.get_next_battler() == b.chara->battle, heroTurns[i]);
  }
}

TEST(BattleTurns, ChainStaysStillWhenTheRunWasLeftOrTheViewsAreGone) {
  BattleWorld bw;
  bw.start();
  Battle& b = bw.battle();
  // The chain runs only while the model is game. With the views still in place, the menu model
  // alone must keep ATKPlay from starting a blow.
  GameManager::currentModel = GameModel::menu;
  b.ATKPlay();
  EXPECT_FALSE(b.blowInFlight());
  GameManager::currentModel = GameModel::game;
  b.ATKPlay();
  EXPECT_TRUE(b.blowInFlight());
  // A second call while a blow is under way starts no second chain.
  b.ATKPlay();
  // Counts the scheduled routines owned by the battle. A second chain would make the two sides
  // strike twice as often, which blowInFlight() alone would not show.
  EXPECT_EQ(bw.engine().scheduler().countOwned(&b), 1u);
  // Hiding the battle stops the blow.
  b.object().setActive(false);
  EXPECT_FALSE(b.blowInFlight());
  EXPECT_EQ(bw.engine().scheduler().countOwned(&b), 0u);
  // currentModel is static and outlives this world, so the test puts it back to menu before the
  // next one begins.
  GameManager::currentModel = GameModel::menu;
}

// ---- victories

struct GoldCase {
  int mode;
  int rank;
  int lv;
  // The gold already gathered in the run, set after the start so that the sum can begin close to
  // its limit.
  int32_t before;
  // The victory's own gold after the cap of the mode, but before the sum is held at INT32_MAX.
  int32_t gained;
};

class BattleGold : public ::testing::TestWithParam<GoldCase> {};

TEST_P(BattleGold, VictoryGoldIsCappedPerModeAndTheSumNeverOverflows) {
  const GoldCase& c = GetParam();
  BattleWorld bw([&](SaveStore& s) { saveRun(s, 3, c.mode, "骷髅射手", 1); });
  bw.start();
  Battle& b = bw.battle();
  b.enemy->battle = fighter(false);
  b.enemy->battle->rank = c.rank;
  b.enemy->battle->lv = c.lv;
  b.sum_gold = c.before;
  // The foe is already at 0 health when the fight starts, so the victory is settled without
  // depending on the strength or luck of a blow.
  bw.foe().set_hp(0);
  bw.fight();
  // Added in 64 bits, because the last case would overflow 32: INT32_MAX - 5 plus 50000 must end
  // at INT32_MAX exactly.
  const int64_t expect = std::min<int64_t>(static_cast<int64_t>(c.before) + c.gained, INT32_MAX);
  EXPECT_EQ(b.sum_gold, expect);
  EXPECT_EQ(bw.file().LoadInt(Const::DROPCOIN), expect);
  EXPECT_EQ(UIManager::instance->game->txtCoin->text(), std::to_string(expect));
  // The label shows the full award even where the sum could not take it: in the last case it reads
  // +50000 although the total rose by only 5.
  EXPECT_EQ(UIManager::instance->game->txtGetCoin->text(), "+" + std::to_string(c.gained));
  EXPECT_EQ(UIManager::instance->back->getCoin, expect);
  EXPECT_EQ(GameManager::instance->level, 4);
  GameManager::currentModel = GameModel::menu;
}

INSTANTIATE_TEST_SUITE_P(Modes, BattleGold,
                         ::testing::Values(GoldCase{0, 1, 1, 0, 10}, GoldCase{0, 5, 1000, 0, 1600},
                                           GoldCase{1, 5, 1000, 40, 3530},
                                           GoldCase{3, 5, 100000000, 0, 50000},
                                           GoldCase{3, 5, 100000000, INT32_MAX - 5, 50000}));

TEST(BattleVictory, ExperienceLevelBarAndLevelUp) {
  BattleWorld bw([](SaveStore& s) { saveRun(s, 3, 0, "骷髅射手", 1); });
  bw.start();
  Battle& b = bw.battle();
  b.enemy->battle = fighter(false);  // worth 100 experience to a level 1 hero
  bw.hero().set_exp(20);
  // Forgets the sounds played since the start, so the clips checked below belong to this victory.
  bw.host().audio.clear();
  bw.foe().set_hp(0);
  bw.fight();
  // 120 points: level 2 with 20 × 1/4 = 5 carried over.
  EXPECT_EQ(bw.hero().lv, 2);
  EXPECT_EQ(bw.hero().lvup, 0);
  EXPECT_FLOAT_EQ(bw.hero()._exp, 5.0f);
  EXPECT_EQ(b.chara->txtLevel->text(), "LV:2");
  EXPECT_EQ(b.chara->txtLevelPer->text(), "5/100");
  EXPECT_FLOAT_EQ(b.chara->imgLevelSlider->fillAmount(), 0.05f);
  EXPECT_EQ(bw.file().LoadInt(Const::CHARAEXE), 5);
  EXPECT_EQ(bw.file().LoadInt(Const::CHARALV), 2);
  auto clips = bw.host().audio.clipsPlayed();
  EXPECT_NE(std::find(clips.begin(), clips.end(), "UpLevel"), clips.end());
  // A level-up takes the place of the chance heal, so the healing sound must be absent.
  EXPECT_EQ(std::find(clips.begin(), clips.end(), "GetHP"), clips.end());
  GameManager::currentModel = GameModel::menu;
}

TEST(BattleVictory, BossTreasureDropsAsAFreshCopy) {
  BattleWorld bw([](SaveStore& s) { saveRun(s, 3, 0, "骷髅射手", 1); });
  bw.start();
  Battle& b = bw.battle();
  ItemPtr row = GameManager::instance->FindEquip("结晶体");
  ASSERT_NE(row, nullptr);
  // A snapshot taken before the fight. The row is shared, so comparing it with itself afterwards
  // would reveal nothing.
  const nlohmann::json rowBefore = equipToJson(*row);
  b.enemy->battle = fighter(false);
  bw.foe().boss = true;
  bw.foe().treasure = row;  // a catalog record, as the unlimited mode's bosses carry
  // Makes the drop certain and the choice among possible drops repeatable.
  LowestRandom low;
  bw.host().useRandom(low);
  bw.foe().set_hp(0);
  bw.fight();
  ASSERT_EQ(b.drops.size(), 1u);
  ItemPtr drop = b.drops[0];
  EXPECT_NE(drop, row);
  // The drop is marked new and the row is not, so the mark is left out of this comparison. Every
  // other saved field must agree.
  EXPECT_EQ(withoutNewMark(*drop), withoutNewMark(*row));
  EXPECT_TRUE(drop->is_new);
  EXPECT_EQ(equipToJson(*row), rowBefore);  // the catalog row itself is untouched
  // The collection book holds an equal record of its own.
  ASSERT_NE(GameData::instance->dict_items.back().item, nullptr);
  EXPECT_NE(GameData::instance->dict_items.back().item, drop);
  // Here the mark is compared too: the book's record equals the drop in every saved field while
  // being a separate object.
  EXPECT_EQ(equipToJson(*GameData::instance->dict_items.back().item), equipToJson(*drop));
  EXPECT_EQ(bw.file().LoadInt(Const::DROP), 1);
  EXPECT_EQ(bw.file().LoadString(Const::DROPNAME + "0"), "结晶体");
  EXPECT_EQ(UIManager::instance->game->txtItemCount->text(), "1");
  EXPECT_EQ(UIManager::instance->game->aniBag->played().back(), "GetItem");
  GameManager::currentModel = GameModel::menu;
  // low is declared after bw and is destroyed before it, so the host must stop drawing from it
  // before the test returns.
  bw.host().useRandom(bw.host().seeded);
}

TEST(BattleVictory, NewFloorEndsPoisonAndSlownessOnly) {
  BattleWorld bw;
  bw.start();
  Battler& h = bw.hero();
  // All the marks are set at once, to show that the step to the next floor picks out two of them
  // and leaves the others, and the broken damage, for the fights to come.
  h.poisoned = h.slowed = h.blinded = h.feared = h.paralysed = h.stuned = true;
  h.breaked_dmg = 3;
  bw.foe().set_hp(0);
  bw.fight();
  EXPECT_EQ(GameManager::instance->level, 2);
  EXPECT_EQ(bw.file().LoadInt(Const::LEVEL), 2);
  EXPECT_FALSE(h.poisoned);
  EXPECT_FALSE(h.slowed);
  EXPECT_TRUE(h.blinded && h.feared && h.paralysed && h.stuned);
  EXPECT_EQ(h.breaked_dmg, 3);
  EXPECT_EQ(bw.battle().enemy->txtName->text(), bw.foe().name);
  EXPECT_TRUE(bw.battle().blowInFlight());  // the next floor's fight began
  GameManager::currentModel = GameModel::menu;
}

// ---- the tenth floors

TEST(BattleOffer, FloorTenOffersTheWayHomeWithTheNextEnemySavedAndFlushed) {
  BattleWorld bw([](SaveStore& s) {
    saveRun(s, 10, 0, "发髻之蛇", 1);
    s.SaveEquip(Const::EQUIP + "0", strongSword());
  });
  bw.start();
  Battle& b = bw.battle();
  // Kept before the fight, because foe() already means the next enemy once the victory is settled.
  const std::string oldName = bw.foe().name;
  bw.fight();
  ASSERT_TRUE(bw.host().runUntil([&] { return shown(UIManager::instance->ifBackPanel); }, 5.0));
  EXPECT_TRUE(b.awaitingNextFloor());
  EXPECT_EQ(GameManager::currentModel, GameModel::pause);
  EXPECT_EQ(GameManager::instance->level, 10);
  SaveStore disk = bw.onDisk();
  // The save pairs floor 10 with the enemy that follows the boss. The floor is raised only when
  // the player goes on, so closing the game during the offer neither loses the victory nor brings
  // back the beaten boss.
  EXPECT_EQ(disk.LoadInt(Const::LEVEL), 10);
  EXPECT_EQ(disk.LoadString(Const::ENEMY), bw.foe().name);
  EXPECT_FLOAT_EQ(disk.LoadFloat(Const::ENEMYHP), bw.foe().hp());
  EXPECT_EQ(disk.LoadInt(Const::DROPCOIN), b.sum_gold);
  EXPECT_GT(b.sum_gold, 0);
  EXPECT_FLOAT_EQ(disk.LoadFloat(Const::CHARAHP), bw.hero().hp());
  // The view still shows the boss by name while its bar already shows the next enemy.
  EXPECT_EQ(b.enemy->txtName->text(), oldName);
  bw.host().step();
  EXPECT_FLOAT_EQ(b.enemy->imgHp->fillAmount(), 1.0f);

  // The fight waits, and continuing can happen only once.
  b.ATKPlay();
  EXPECT_FALSE(b.blowInFlight());
  // The model has to leave pause first, since ATKPlay, which starts the next fight, does nothing
  // outside game.
  GameManager::currentModel = GameModel::game;
  b.appearEnemy();
  // The first call uses up the wait for the next floor, so this one must change nothing: the level
  // is 11, not 12.
  b.appearEnemy();
  EXPECT_EQ(GameManager::instance->level, 11);
  EXPECT_EQ(b.enemy->txtName->text(), bw.foe().name);
  EXPECT_TRUE(b.blowInFlight());
  GameManager::currentModel = GameModel::menu;
}

TEST(BattleOffer, RestartWhileTheOfferShowsKeepsTheVictoryAndFightsTheNextEnemyOnFloorTen) {
  BattleWorld bw([](SaveStore& s) {
    saveRun(s, 10, 0, "发髻之蛇", 1);
    s.SaveEquip(Const::EQUIP + "0", strongSword());
  });
  bw.start();
  bw.fight();
  ASSERT_TRUE(bw.host().runUntil([&] { return shown(UIManager::instance->ifBackPanel); }, 5.0));
  // Name, gold and experience are read before the restart, because the battle and hero they belong
  // to are replaced by it.
  const std::string next = bw.foe().name;
  const int32_t gold = bw.battle().sum_gold;
  const float exp = bw.hero()._exp;

  bw.w.restart();
  // At menu no blow can start, so the step lets the scene settle and the resumed state can be read
  // before any fighting.
  GameManager::currentModel = GameModel::menu;
  bw.host().step();
  EXPECT_EQ(GameManager::instance->level, 10);
  EXPECT_EQ(bw.foe().name, next);
  EXPECT_EQ(bw.battle().sum_gold, gold);
  // Experience is saved as a whole number, so the fraction is cut: 12.7 points would come back as
  // 12.
  EXPECT_FLOAT_EQ(bw.hero()._exp, static_cast<float>(static_cast<int>(exp)));
  // The waiting state is not restored. The run resumes as an ordinary fight on floor 10, and
  // winning it brings the offer a second time.
  EXPECT_FALSE(bw.battle().awaitingNextFloor());

  bw.fight();
  ASSERT_TRUE(bw.host().runUntil([&] { return shown(UIManager::instance->ifBackPanel); }, 5.0));
  EXPECT_EQ(GameManager::instance->level, 10);
  EXPECT_EQ(bw.file().LoadInt(Const::LEVEL), 10);
  GameManager::currentModel = GameModel::menu;
}

TEST(BattleOffer, BackKeyAndCountdownInOneFrameBringOneFloor) {
  BattleWorld bw([](SaveStore& s) {
    saveRun(s, 10, 0, "发髻之蛇", 1);
    s.SaveEquip(Const::EQUIP + "0", strongSword());
  });
  bw.start();
  bw.fight();
  ASSERT_TRUE(bw.host().runUntil([&] { return shown(UIManager::instance->ifBackPanel); }, 5.0));
  UIManager::instance->ifBackPanel->get<IfBackPanel>()->t = 0;  // the countdown ends this frame
  // The key press is queued while the countdown stands at 0, so the single step below meets both
  // reasons to go on. Taking both would end on floor 12.
  bw.host().back();
  bw.host().step();
  EXPECT_EQ(GameManager::instance->level, 11);
  EXPECT_EQ(bw.file().LoadInt(Const::LEVEL), 11);
  EXPECT_FALSE(shown(UIManager::instance->ifBackPanel));
  GameManager::currentModel = GameModel::menu;
}

struct ClearCase {
  int mode;
  bool clears;
};

class BattleHundred : public ::testing::TestWithParam<ClearCase> {};

TEST_P(BattleHundred, FloorHundredClearsTheFirstThreeModesAndGoesOnInTheLast) {
  const ClearCase& c = GetParam();
  BattleWorld bw([&](SaveStore& s) {
    saveRun(s, 100, c.mode, "骷髅射手", 1);
    s.SaveEquip(Const::EQUIP + "0", strongSword());
    // An earlier name in the list of those who cleared the game. The new one must be added behind
    // it under 2, not written over it.
    s.SaveString(Const::ONEPASS + "1", "先人一世");
  });
  bw.start();
  bw.fight();
  if (c.clears) {
    ASSERT_TRUE(bw.host().runUntil([&] { return shown(UIManager::instance->backPanel); }, 5.0));
    SaveStore& s = bw.file();
    EXPECT_EQ(s.LoadString(Const::ONEPASS), "勇者一世");
    EXPECT_EQ(s.LoadString(Const::ONEPASS + "1"), "先人一世");  // written once only
    EXPECT_EQ(s.LoadString(Const::ONEPASS + "2"), "勇者一世");
    // Mode 0 uses the bare key, and the other modes add their number: ALLLEVEL for mode 0,
    // ALLLEVEL2 for mode 2.
    EXPECT_EQ(s.LoadInt(Const::ALLLEVEL + (c.mode == 0 ? "" : std::to_string(c.mode))), 100);
    EXPECT_EQ(s.LoadInt(Const::HARD + "1"), c.mode);
    // 1 records that this hero finished alive; the defeat test expects 0 under the same key. The
    // record is filed under century 1, the one just ended, although the count has already moved on
    // to 2.
    EXPECT_EQ(s.LoadInt(Const::CENTURY + "1LIEV"), 1);
    EXPECT_EQ(s.LoadInt(Const::DEADLEVEL + "1"), 100);
    EXPECT_EQ(GameData::century(), 2);
    EXPECT_EQ(s.LoadInt(Const::GAMING), 0);
    EXPECT_EQ(GameManager::currentModel, GameModel::menu);
    EXPECT_FALSE(shown(UIManager::instance->ifBackPanel));
  } else {
    ASSERT_TRUE(bw.host().runUntil([&] { return shown(UIManager::instance->ifBackPanel); }, 5.0));
    EXPECT_FALSE(bw.file().KeyExists(Const::ONEPASS));
    // Without the clear, the run waits at the offer like on other tenth floors, and appearEnemy
    // takes it past 100.
    GameManager::currentModel = GameModel::game;
    bw.battle().appearEnemy();
    EXPECT_EQ(GameManager::instance->level, 101);
    EXPECT_EQ(bw.file().LoadInt(Const::LEVEL), 101);
    GameManager::currentModel = GameModel::menu;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BattleHundred,
                         ::testing::Values(ClearCase{0, true}, ClearCase{2, true},
                                           ClearCase{3, false}));

// ---- defeat

struct DefeatCase {
  int mode;
  int floor;
  // The key under which the best floor of this mode is stored, spelled out so that the test does
  // not build it the way the game does.
  const char* bestKey;
  int bestBefore;
  int bestAfter;
};

class BattleDefeat : public ::testing::TestWithParam<DefeatCase> {};

TEST_P(BattleDefeat, WritesTheRecordLosesTheEquipmentAndOpensTheDeathScreen) {
  const DefeatCase& c = GetParam();
  BattleWorld bw([&](SaveStore& s) {
    saveRun(s, c.floor, c.mode, "骷髅射手", 1);
    s.SaveInt(c.bestKey, c.bestBefore);
    s.SaveInt(Const::DROPCOIN, 77);
    EquipItem sword;
    sword.name = "木剑";
    s.SaveEquip(Const::EQUIP + "0", sword);
  });
  bw.start();
  Battle& b = bw.battle();
  std::vector<ItemPtr>* worn = &GameData::instance->equips;
  ASSERT_EQ(worn->size(), 1u);
  // Holds on to the record itself, so it can be recognised in the list handed to the death screen
  // after the hero has lost it.
  ItemPtr sword = (*worn)[0];
  bw.hero().set_hp(0);
  bw.fight();

  SaveStore disk = bw.onDisk();  // flushed
  EXPECT_EQ(disk.LoadInt(Const::HARD + "1"), c.mode);
  EXPECT_EQ(disk.LoadInt(Const::CENTURY + "1LIEV"), 0);
  EXPECT_EQ(disk.LoadString(Const::ENEMYNAME + "1"), "骷髅射手");
  EXPECT_EQ(disk.LoadInt(Const::DEADLEVEL + "1"), c.floor);
  EXPECT_EQ(disk.LoadInt(c.bestKey), c.bestAfter);
  // The five equipment slots must be gone from the disk, or the next hero would start with the
  // dead one's items.
  for (int p = 0; p < 5; ++p) EXPECT_FALSE(disk.KeyExists(Const::EQUIP + std::to_string(p)));
  EXPECT_EQ(disk.LoadInt(Const::LEVEL), 1);
  EXPECT_EQ(disk.LoadInt(Const::DEADROLE), 1);
  EXPECT_EQ(disk.LoadInt(Const::CENTURY), 2);
  EXPECT_EQ(disk.LoadInt(Const::GAMING), 0);
  EXPECT_EQ(GameManager::instance->level, 1);

  // The worn list is kept whole for the death screen; the hero now wears a new empty list.
  EXPECT_TRUE(GameData::instance->equips.empty());
  // The list is checked for presence and size before its first element is read.
  ASSERT_NE(b.tempEquip, nullptr);
  ASSERT_EQ(b.tempEquip->size(), 1u);
  EXPECT_EQ((*b.tempEquip)[0], sword);
  EXPECT_EQ(UIManager::instance->dead->getCoin, 77);
  EXPECT_TRUE(shown(UIManager::instance->deadPanel));
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
  EXPECT_FLOAT_EQ(bw.engine().timeScale(), 1.0f);
  // The battle lets go of both views at once, while their objects leave the scene only with the
  // next frame, hence the step before the search by name.
  EXPECT_EQ(b.chara, nullptr);
  EXPECT_EQ(b.enemy, nullptr);
  bw.host().step();
  EXPECT_EQ(b.object().findDeep("勇者"), nullptr);
  // Nothing of the fight goes on once the views are gone.
  GameManager::currentModel = GameModel::game;
  b.ATKPlay();
  EXPECT_FALSE(b.blowInFlight());
  GameManager::currentModel = GameModel::menu;
}

// Floor 12 leaves a best of 20 alone, while 30 beats 10 and 45 beats 44. In mode 3 the floor just
// reached is stored even when it is lower, so 80 becomes 50.
INSTANTIATE_TEST_SUITE_P(Modes, BattleDefeat,
                         ::testing::Values(DefeatCase{0, 12, "ALLLEVEL", 20, 20},
                                           DefeatCase{1, 30, "ALLLEVEL1", 10, 30},
                                           DefeatCase{2, 45, "ALLLEVEL2", 44, 45},
                                           DefeatCase{3, 50, "ALLLEVEL3", 80, 50}));

}  // namespace
}  // namespace bv::testing

namespace bv::testing {
namespace {

// The whole way in: a saved run opens on the in-run screen, whose start banner hands over to
// the battle after a second of game time.
TEST(BattleStart, ResumedRunFightsOnItsOwnAfterTheBanner) {
  // A plain GameWorld, so the banner and the automatic start take part. The other tests start
  // their fights by hand.
  GameWorld w;
  {
    SaveStore s([](const std::string&) {});
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveString(Const::NAME + "1", "勇者");
    saveRun(s, 7, 0, "骷髅射手", 20);
    // The save must be on the disk before the world starts, because the game opens the folder with
    // a store of its own.
    s.Sync();
  }
  w.start();
  ASSERT_NE(Battle::instance, nullptr);
  EXPECT_EQ(GameManager::currentModel, GameModel::game);
  // The two waits lie on either side of the banner's second: nothing may strike at 0.9, and a blow
  // must be under way at 1.1.
  w.host().run(0.9);
  EXPECT_FALSE(Battle::instance->blowInFlight());
  w.host().run(0.2);
  EXPECT_TRUE(Battle::instance->blowInFlight());
  // Two finished blows prove that the chain carries itself on. One could come from the start
  // alone.
  ASSERT_TRUE(w.host().runUntil([] { return Battle::instance->blowsEnded() >= 2; }, 10.0));
  GameManager::currentModel = GameModel::menu;
}

}  // namespace
}  // namespace bv::testing
