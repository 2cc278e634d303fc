// One blow played on the real battle scene with scripted draws: dodge, spread, critical hits,
// blocks, status effects, breaks, drain, reflection, regeneration, poison, counter-blows and
// the stunned attacker's lost turn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/random.h"
#include "tests/battle_scene/battle_world.h"

namespace bv::testing {
namespace {

// Used mainly for the six effect draws: 0.9 keeps an effect from landing in these cases, 0.0 or
// 0.5 lets one with a chance of 1 land.
std::vector<float> times(int n, float v) {
  return std::vector<float>(static_cast<size_t>(n), v);
}

// Keeps the parts in the order given, which matters because the script is consumed strictly in
// sequence: a part out of place would hand, say, a block draw to an effect.
std::vector<float> join(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Dodge missed, spread 0.5 (factor 1), no critical, no block: the draws of a plain landed hit
// of the hero's 10 damage, before the six effect draws.
const std::vector<float> kPlainHit = {0.9f, 0.5f, 0.9f, 0.0f, 0.0f};

// One row of the table: two fighters, a scripted sequence of draws and the state expected once the
// blow has ended. Fighters with an empty record have 100 health and strike for 10, so the expected
// numbers are measured from there.
struct BlowCase {
  // Becomes the test's name in the report, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::vector<Stat> hero;
  std::vector<Stat> foe;
  // Runs after both fighters are built and filled to full health, so it can set wounds, flags and
  // sums that a record cannot carry. May be null.
  std::function<void(Battler&, Battler&)> prepare;
  // Order: dodge, spread, critical, two block draws, six effect draws beginning with poison and
  // stun, then the counter draw. The effect draws are taken even when the attacker has no such
  // statistic. For the block, a shield of 100 and a first draw of 0.5 roll 50, which beats 10
  // damage, while 0.05 rolls 5 and does not; the second draw must also be above 0.25.
  std::vector<float> draws;
  // The attacker's health after reflection, drain, healing and poison. With a reflected share of
  // 0.55, a hit of 10 gives 5.5, of which 5 is taken, leaving 95.
  float heroHp;
  // The target's health after the hit and its own healing. A blow with element 1 meets resist1 and
  // not armor: with a resistance of -50, 10 becomes 60 and leaves 40 even against 1000 armor. A
  // critical triples 10 to 30 and leaves 70.
  float foeHp;
  // The last text left on the target's label. Later messages replace earlier ones, so a hit that
  // also poisons ends on the poison text and not on "-10".
  std::string foeText;
  // The exact clips in playing order; a missing, extra or reordered sound fails the case. A dodge
  // expects none.
  std::vector<std::string> sounds;
  // Extra checks on flags and sums that the common fields do not cover; null when there are none.
  std::function<void(const Battler&, const Battler&)> check;
};

// Holds no state of its own; each case builds a fresh BattleWorld, so nothing carries over from
// one blow to the next.
class BlowTest : public ::testing::TestWithParam<BlowCase> {};

// Plays one blow of the hero on the enemy with exactly the case's draws, then stops the run.
void playHeroBlow(BattleWorld& bw, eng::ScriptedRandom& rnd, bool counterAllowed = false) {
  bw.host().useRandom(rnd);
  // Drops the clips played while the scene was opening, such as the banner's click, so that the
  // list holds only this blow's sounds.
  bw.host().audio.clear();
  GameManager::currentModel = GameModel::game;
  // The last argument decides whether the blow ends with a counter draw: with false it takes one
  // and the target may strike back, with true it takes none.
  bw.battle().startRoutine(bw.battle().attack(bw.heroView(), bw.foeView(), counterAllowed));
  // Stops as soon as the script is used up or broken, which is before the blow has ended; the
  // caller must run the host further. A failed assertion here leaves only this helper, so the
  // calling test still goes on to its own checks.
  ASSERT_TRUE(bw.host().runUntil([&] { return rnd.exhausted() || !rnd.ok(); }, 10.0));
}

// Runs one table row from a fresh world to the end of the blow. The mode returns to menu while the
// blow is still finishing, so it can complete without the chain starting another, and exactly one
// ended blow is expected.
TEST_P(BlowTest, ResolvesAsTheRulesSay) {
  const BlowCase& c = GetParam();
  BattleWorld bw;
  // The scene has to be loaded before fighters are put in, since battle() reaches the live scene
  // object and its two views.
  bw.start();
  bw.battle().chara->battle = fighter(true, c.hero);
  bw.battle().enemy->battle = fighter(false, c.foe);
  if (c.prepare) c.prepare(bw.hero(), bw.foe());
  eng::ScriptedRandom rnd;
  rnd.chances(std::initializer_list<float>{});
  for (float d : c.draws) rnd.expectChance(d);
  playHeroBlow(bw, rnd);
  // The last draw is the counter draw; nothing more may be drawn by this blow.
  GameManager::currentModel = GameModel::menu;
  bw.host().useRandom(bw.host().seeded);
  // Plays out what follows the last draw, so that health, label and sounds are final before they
  // are compared.
  bw.host().run(1.5);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // error list.
  EXPECT_TRUE(rnd.ok()) << rnd.errors().front();
  // Catches a blow that takes fewer draws than scripted, which would otherwise leave the remaining
  // values unused unnoticed.
  EXPECT_EQ(rnd.drawsTaken(), c.draws.size());
  EXPECT_EQ(bw.battle().blowsEnded(), 1u);
  EXPECT_FALSE(bw.battle().blowInFlight());
  EXPECT_FLOAT_EQ(bw.hero().hp(), c.heroHp);
  EXPECT_FLOAT_EQ(bw.foe().hp(), c.foeHp);
  EXPECT_EQ(bw.battle().enemy->txtReHp->text(), c.foeText);
  EXPECT_EQ(bw.host().audio.clipsPlayed(), c.sounds);
  if (c.check) c.check(bw.hero(), bw.foe());
}

// The length of a script shows how far the blow gets: a dodge takes 2 draws (dodge and counter), a
// block 6 (the first five and the counter), a landed hit 12. A change in the number or order of
// draws in the blow therefore shifts every row behind it.
const BlowCase kBlowCases[] = {
    {"DodgeResetsTheSum",
     {},
     {},
     [](Battler&, Battler& f) { f.avoid_sum = 50; },
     {0.49f, 0.9f},
     100,
     100,
     "闪避",
     {},
     [](const Battler& h, const Battler& f) {
       // The chance is 50 over a hit of 100, or 0.5, and the draw must be below it: 0.49 dodges
       // here, while 0.5 in the next case is hit.
       EXPECT_FLOAT_EQ(f.avoid_sum, 0.0f);
       EXPECT_FLOAT_EQ(h.avoid_sum, 1.0f);  // the attacker's own patience grows
     }},
    {"DodgeChanceIsSumOverHit",
     {},
     {},
     [](Battler&, Battler& f) { f.avoid_sum = 50; },
     join({{0.5f}, {0.5f, 0.9f, 0.0f, 0.0f}, times(6, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     nullptr},
    {"FearedTargetNeverDodges",
     {},
     {},
     [](Battler&, Battler& f) {
       // Together with a dodge draw of 0.0 this sum would be a certain dodge; only the fear
       // prevents it, and the draw is still taken.
       f.avoid_sum = 1000;
       f.feared = true;
     },
     join({{0.0f, 0.5f, 0.9f, 0.0f, 0.0f}, times(6, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     nullptr},
    {"SpreadAndCeiling",
     {},
     {},
     nullptr,
     join({{0.9f, 1.0f, 0.9f, 0.0f, 0.0f}, times(6, 0.9f), {0.9f}}),
     100,
     88,
     "-12",
     {"hit"},
     nullptr},
    {"Critical",
     {},
     {},
     nullptr,
     join({{0.9f, 0.5f, 0.005f, 0.0f, 0.0f}, times(6, 0.9f), {0.9f}}),
     100,
     70,
     "-30",
     {"crit"},
     nullptr},
    {"CriticalReducedAway",
     {},
     {{&EquipItem::crit_red, 0.01f}},
     nullptr,
     join({{0.9f, 0.5f, 0.0f, 0.0f, 0.0f}, times(6, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     nullptr},
    {"ArmourLeavesAtLeastOne",
     {},
     {{&EquipItem::armor, 1000}},
     nullptr,
     join({kPlainHit, times(6, 0.9f), {0.9f}}),
     100,
     99,
     "-1",
     {"hit"},
     nullptr},
    {"NegativeResistanceAddsDamage",
     {},
     {{&EquipItem::resist1, -50}, {&EquipItem::armor, 1000}},
     [](Battler& h, Battler&) { h.equips[0]->element = 1; },
     join({kPlainHit, times(6, 0.9f), {0.9f}}),
     100,
     40,
     "-60",
     {"hit"},
     [](const Battler&, const Battler& f) { EXPECT_EQ(f.equips[0]->resist1, -50); }},
    {"Blocked",
     {},
     {{&EquipItem::shield, 100}},
     nullptr,
     {0.9f, 0.5f, 0.9f, 0.5f, 0.3f, 0.9f},
     100,
     100,
     "格挡!",
     {"block"},
     nullptr},
    {"BlockNeedsSecondDrawAboveAQuarter",
     {},
     {{&EquipItem::shield, 100}},
     nullptr,
     join({{0.9f, 0.5f, 0.9f, 0.5f, 0.25f}, times(6, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     nullptr},
    {"BlockNeedsDamageBelowTheRoll",
     {},
     {{&EquipItem::shield, 100}},
     nullptr,
     join({{0.9f, 0.5f, 0.9f, 0.05f, 0.3f}, times(6, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     nullptr},
    {"IgnoreArmorIsNeverBlocked",
     {},
     {{&EquipItem::shield, 100}},
     [](Battler& h, Battler&) { h.equips[0]->ignorearmor = true; },
     join({{0.9f, 0.5f, 0.9f, 1.0f, 1.0f}, times(6, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     nullptr},
    {"PoisonLands",
     {{&EquipItem::poison, 1}},
     {},
     nullptr,
     join({kPlainHit, {0.5f}, times(5, 0.9f), {0.9f}}),
     100,
     90,
     "毒!",
     {"hit", "poison"},
     [](const Battler&, const Battler& f) {
       EXPECT_TRUE(f.poisoned);
       // The attacker has no stun statistic, so the second effect draw is taken without result.
       EXPECT_FALSE(f.stuned);
     }},
    {"PoisonNeverStacks",
     {{&EquipItem::poison, 1}},
     {},
     [](Battler&, Battler& f) { f.poisoned = true; },
     join({kPlainHit, {0.0f}, times(5, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     nullptr},
    {"StatusResistanceLowersTheChance",
     {{&EquipItem::stun, 0.5f}},
     {{&EquipItem::resistdebuff, 0.6f}},
     nullptr,
     join({kPlainHit, {0.9f, 0.0f}, times(4, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     [](const Battler&, const Battler& f) { EXPECT_FALSE(f.stuned); }},
    {"EverySixChancesInOrder",
     {{&EquipItem::poison, 1},
      {&EquipItem::stun, 1},
      {&EquipItem::paralyze, 1},
      {&EquipItem::blind, 1},
      {&EquipItem::slow, 1},
      {&EquipItem::fear, 1}},
     {},
     [](Battler&, Battler& f) { f.speed_sum = 500; },
     join({kPlainHit, times(6, 0.5f), {0.9f}}),
     100,
     90,
     "恐惧!",
     {"hit", "poison", "stun", "paralyze", "slow", "fear"},
     [](const Battler&, const Battler& f) {
       // Each chance is 1 and each draw 0.5, so all six land. The expected sounds name only five
       // of them, because blinding plays none, and the label keeps the last one, fear.
       EXPECT_TRUE(f.poisoned && f.stuned && f.paralysed && f.blinded && f.slowed && f.feared);
       EXPECT_FLOAT_EQ(f.speed_sum, 0.0f);  // paralysis takes the turn sum away
     }},
    {"BreaksStack",
     {{&EquipItem::dmg_break, 5.7f}, {&EquipItem::armor_break, 3}, {&EquipItem::speed_break, 2}},
     {},
     [](Battler&, Battler& f) {
       // Starting from breaks already present shows that new ones are added and do not replace the
       // old.
       f.breaked_dmg = 5;
       f.breaked_armor = 1;
     },
     join({kPlainHit, times(6, 0.9f), {0.9f}}),
     100,
     90,
     "速度破坏!",
     {"hit", "break", "stun", "break"},
     [](const Battler&, const Battler& f) {
       // 5 and 5.7 give 10, as the fraction is dropped; armor goes from 1 to 4 and speed from 0 to
       // 2.
       EXPECT_EQ(f.breaked_dmg, 10);
       EXPECT_EQ(f.breaked_armor, 4);
       EXPECT_EQ(f.breaked_speed, 2);
     }},
    {"KilledTargetGetsNoEffectsButDrainAndSpikeStill",
     {{&EquipItem::damage, 990},
      {&EquipItem::poison, 1},
      {&EquipItem::dmg_break, 5},
      {&EquipItem::hp_drain, 10}},
     {{&EquipItem::spike, 7}},
     [](Battler& h, Battler&) { h.set_hp(50); },
     join({kPlainHit, times(6, 0.0f), {0.9f}}),
     53,
     0,
     "伤害反射!",
     {"hit", "hpDrain", "spike"},
     [](const Battler&, const Battler& f) {
       // The blow of 1000 kills, so even effect draws of 0.0 against a poison chance of 1 do
       // nothing. Drain and reflection still reach the attacker: 50 plus 10 minus 7 is 53.
       EXPECT_FALSE(f.poisoned);
       EXPECT_EQ(f.breaked_dmg, 0);
     }},
    {"SpikeIsCappedByTheTargetsMaximum",
     {},
     {{&EquipItem::spike, 5000}},
     nullptr,
     join({kPlainHit, times(6, 0.9f), {0.9f}}),
     0,
     90,
     "伤害反射!",
     {"hit", "spike"},
     nullptr},
    {"ProportionalReflection",
     {},
     {{&EquipItem::spikerate, 0.55f}},
     nullptr,
     join({kPlainHit, times(6, 0.9f), {0.9f}}),
     95,
     90,
     "伤害反射!",
     {"hit", "spike"},
     nullptr},
    {"PoisonedAttackerDrainsAndRegeneratesNothingAndLosesATwentieth",
     {{&EquipItem::hp_drain, 10}, {&EquipItem::auto_heal, 3}},
     {},
     [](Battler& h, Battler&) {
       // Poison cancels both the 10 of drain and the 3 of healing, then takes a twentieth of the
       // maximum of 100: 50 falls to 45. The drain's text and sound still appear.
       h.set_hp(50);
       h.poisoned = true;
     },
     join({kPlainHit, times(6, 0.9f), {0.9f}}),
     45,
     90,
     "吸血!",
     {"hit", "hpDrain"},
     [](const Battler&, const Battler&) {}},
    {"TargetRegenerates",
     {},
     {{&EquipItem::auto_heal, 4}},
     nullptr,
     join({kPlainHit, times(6, 0.9f), {0.9f}}),
     100,
     94,
     "+4",
     {"hit"},
     nullptr},
    {"BlindAttackerWithoutHitAlwaysMissesAWaryTarget",
     {{&EquipItem::hit, -100}},
     {},
     [](Battler&, Battler& f) { f.avoid_sum = 1; },
     {1.0f, 0.9f},
     100,
     100,
     "闪避",
     {},
     nullptr},
    {"NoHitAndNoDodgeSumIsNoDodge",
     {{&EquipItem::hit, -100}},
     {},
     nullptr,
     join({{0.0f, 0.5f, 0.9f, 0.0f, 0.0f}, times(6, 0.9f), {0.9f}}),
     100,
     90,
     "-10",
     {"hit"},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Blows, BlowTest, ::testing::ValuesIn(kBlowCases),
                         [](const ::testing::TestParamInfo<BlowCase>& i) {
                           return std::string(i.param.name);
                         });

// Looks at the views just before and just after the hit, which falls between 1.05 and 1.15 seconds
// into the blow. A change in the blow's timing must be followed here.
TEST(BlowViews, HitTintsTheStrikerAndWritesTheTarget) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle = fighter(true);
  bw.battle().enemy->battle = fighter(false);
  bw.hero().equips[0]->element = 1;
  eng::ScriptedRandom rnd;
  for (float d : join({kPlainHit, times(6, 0.9f), {0.9f}})) rnd.expectChance(d);
  bw.host().useRandom(rnd);
  GameManager::currentModel = GameModel::game;
  bw.battle().startRoutine(bw.battle().attack(bw.heroView(), bw.foeView(), false));
  // Just before the hit: the striker's portrait carries its element's tint.
  bw.host().run(1.05);
  EXPECT_EQ(bw.battle().chara->imgHead->material(), "Materical/Red");
  EXPECT_EQ(bw.battle().chara->atk->played().back(), "PlayerATK");
  bw.host().run(0.1);
  // The tint lasts only until the hit; an empty material name means that it has been taken off.
  EXPECT_EQ(bw.battle().chara->imgHead->material(), "");
  EXPECT_EQ(bw.battle().enemy->atk->played().back(), "BeATK");
  EXPECT_EQ(bw.battle().enemy->txtReHp->object().get<eng::Animator>()->played().back(),
            "txtEnemyChange");
  GameManager::currentModel = GameModel::menu;
  bw.host().run(1.0);
  EXPECT_TRUE(rnd.ok());
}

// Scripts 23 draws: 12 for the hero's blow, whose counter draw of 0.5 is below the chance of 1,
// and 11 for the answer. The hero could counter as well, but the answer takes no counter draw, so
// the exchange ends after two blows.
TEST(BlowCounter, TargetStrikesBackOnceWhileBothStand) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle = fighter(true, {{&EquipItem::counter, 1}});
  bw.battle().enemy->battle = fighter(false, {{&EquipItem::counter, 1}});
  eng::ScriptedRandom rnd;
  // The hero's blow and its counter draw, then the enemy's counter-blow with no counter draw.
  for (float d : join({kPlainHit, times(6, 0.9f), {0.5f}, kPlainHit, times(6, 0.9f)}))
    rnd.expectChance(d);
  playHeroBlow(bw, rnd);
  GameManager::currentModel = GameModel::menu;
  bw.host().useRandom(bw.host().seeded);
  bw.host().run(1.5);
  EXPECT_TRUE(rnd.ok()) << rnd.errors().front();
  EXPECT_EQ(bw.battle().blowsEnded(), 2u);
  EXPECT_FLOAT_EQ(bw.hero().hp(), 90);
  EXPECT_FLOAT_EQ(bw.foe().hp(), 90);
  // Each side has attacked once, which adds 1 to its own dodge sum; being hit does not clear it.
  EXPECT_FLOAT_EQ(bw.hero().avoid_sum, 1);
  EXPECT_FLOAT_EQ(bw.foe().avoid_sum, 1);
}

TEST(BlowCounter, FallenTargetDoesNotStrikeBackButTheDrawIsTaken) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle = fighter(true, {{&EquipItem::damage, 990}});
  bw.battle().enemy->battle = fighter(false, {{&EquipItem::counter, 1}});
  // A known floor, so that reaching 4 can only come from the victory.
  GameManager::instance->level = 3;
  eng::ScriptedRandom rnd;
  for (float d : join({kPlainHit, times(6, 0.9f), {0.0f}})) rnd.expectChance(d);
  playHeroBlow(bw, rnd);
  // The run goes on as played: the victory settles the floor instead of a counter-blow.
  bw.host().useRandom(bw.host().seeded);
  // The mode stays at game here, unlike in the table cases, because the victory has to be settled
  // as in a real run.
  ASSERT_TRUE(bw.host().runUntil([&] { return GameManager::instance->level == 4; }, 2.0));
  EXPECT_EQ(bw.battle().blowsEnded(), 1u);
  EXPECT_FLOAT_EQ(bw.hero().hp(), bw.hero().hp_max());  // unhurt (the victory levelled it up)
  GameManager::currentModel = GameModel::menu;
}

TEST(BlowCounter, CounterBlowIsNeverCountered) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle = fighter(true, {{&EquipItem::counter, 1}});
  bw.battle().enemy->battle = fighter(false, {{&EquipItem::counter, 1}});
  eng::ScriptedRandom rnd;
  // A counter-blow by the enemy on the hero takes no counter draw of its own.
  for (float d : join({kPlainHit, times(6, 0.9f)})) rnd.expectChance(d);
  bw.host().useRandom(rnd);
  GameManager::currentModel = GameModel::game;
  bw.battle().startRoutine(bw.battle().attack(bw.foeView(), bw.heroView(), true));
  // Stops when the blow ends, as the script has nothing left for a following blow.
  ASSERT_TRUE(bw.host().runUntil([&] { return bw.battle().blowsEnded() == 1; }, 5.0));
  GameManager::currentModel = GameModel::menu;
  bw.battle().object().setActive(false);
  EXPECT_TRUE(rnd.ok()) << (rnd.ok() ? "" : rnd.errors().front());
  EXPECT_TRUE(rnd.exhausted());
  EXPECT_FLOAT_EQ(bw.hero().hp(), 90);
}

// A stunned attacker loses its turn: no draws at all, no damage, no dodge, no effects and no
// counter, but both regenerate, its poison still bites, and the fight goes on.
TEST(BlowStun, StunnedAttackerLosesTheBlowAndTheFightGoesOn) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle = fighter(true, {{&EquipItem::auto_heal, 2}, {&EquipItem::poison, 1}});
  bw.battle().enemy->battle =
      fighter(false, {{&EquipItem::auto_heal, 3}, {&EquipItem::counter, 1}});
  // Both start at half health so that healing is not hidden by the maximum.
  bw.hero().set_hp(50);
  bw.hero().stuned = true;
  bw.hero().paralysed = true;
  bw.hero().poisoned = true;
  bw.foe().set_hp(50);
  bw.foe().avoid_sum = 1000;
  eng::ScriptedRandom none;  // any draw fails the test
  bw.host().useRandom(none);
  GameManager::currentModel = GameModel::game;
  bw.battle().startRoutine(bw.battle().attack(bw.heroView(), bw.foeView(), false));
  ASSERT_TRUE(bw.host().runUntil([&] { return bw.battle().blowsEnded() == 1; }, 3.0));
  // The next blow has already begun: the stun did not stop the chain.
  EXPECT_TRUE(bw.battle().blowInFlight());
  EXPECT_TRUE(none.ok()) << (none.ok() ? "" : none.errors().front());
  // The next blow is in flight but has not reached its draws, so the count still belongs to the
  // lost turn alone.
  EXPECT_EQ(none.drawsTaken(), 0u);
  // Stun and paralysis are spent by the lost turn; if they stayed, the hero would lose the next
  // one too.
  EXPECT_FALSE(bw.hero().stuned);
  EXPECT_FALSE(bw.hero().paralysed);
  EXPECT_FLOAT_EQ(bw.hero().hp(), 45);  // +0 (poisoned heal rate) then -5 poison
  EXPECT_FLOAT_EQ(bw.foe().hp(), 53);
  // A real dodge test would have succeeded with this sum and reset it to 0, so the unchanged value
  // shows that none was made.
  EXPECT_FLOAT_EQ(bw.foe().avoid_sum, 1000);
  // A lost turn raises the attacker's dodge sum just as a played blow does.
  EXPECT_FLOAT_EQ(bw.hero().avoid_sum, 1);
  EXPECT_EQ(bw.battle().chara->txtReHp->text(), "-5");
  GameManager::currentModel = GameModel::menu;
  bw.battle().object().setActive(false);
}

TEST(BlowStun, StunBackAndForthNeverStalls) {
  // Both sides stun on every blow and nobody resists: the fight still ends.
  BattleWorld bw;
  bw.start();
  // The hero strikes for about 30 against 100 health, so the fight needs several blows and the
  // stuns get a chance to alternate.
  bw.battle().chara->battle = fighter(true, {{&EquipItem::stun, 1}, {&EquipItem::damage, 20}});
  bw.battle().enemy->battle = fighter(false, {{&EquipItem::stun, 1}});
  GameManager::instance->level = 2;
  bw.fight();
  // Only a win moves the floor from 2 to 3, so a stalled chain runs into the time limit and fails.
  ASSERT_TRUE(bw.host().runUntil([&] { return GameManager::instance->level == 3; }, 120.0, 0.1));
  EXPECT_GT(bw.battle().blowsEnded(), 3u);
  GameManager::currentModel = GameModel::menu;
}

}  // namespace
}  // namespace bv::testing
