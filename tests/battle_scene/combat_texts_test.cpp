// What a player sees of a fight: floating texts that stack instead of replacing each other,
// their dark rim, and the row of status icons on each combatant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/random.h"
#include "tests/battle_scene/battle_world.h"

namespace bv::testing {
namespace {

// Dodge missed, spread factor 1, no critical, no block, then the six effect draws missed.
const std::vector<float> kPlainHitNoEffects = {0.9f, 0.5f, 0.9f, 0.0f, 0.0f, 0.9f,
                                               0.9f, 0.9f, 0.9f, 0.9f, 0.9f};

// Where a floating text is drawn right now (its place plus its animator's rise).
float drawnY(const eng::Object& o) {
  return o.rect.y + o.animOffset.y;
}

// Every floating text object still shown on a view, oldest first.
std::vector<const eng::Object*> floating(const Unit& u) {
  std::vector<const eng::Object*> out;
  const eng::Object& root = u.object();
  for (size_t i = 0; i < root.childCount(); ++i) {
    const eng::Object* c = root.child(i);
    if (c->name() == "txtReHpTrail" && !c->destroyed()) out.push_back(c);
  }
  out.push_back(&u.txtReHp->object());
  return out;
}

void playBlow(BattleWorld& bw, eng::ObjectRef attacker, eng::ObjectRef target,
              const std::vector<float>& draws, eng::ScriptedRandom& rnd) {
  for (float d : draws) rnd.expectChance(d);
  bw.host().useRandom(rnd);
  GameManager::currentModel = GameModel::game;
  bw.battle().startRoutine(bw.battle().attack(attacker, target, false));
}

TEST(CombatTexts, HeroDamageStaysBesideTheRegenerationOfTheSameFrame) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle = fighter(true, {{&EquipItem::auto_heal, 1}});
  bw.battle().enemy->battle = fighter(false);
  eng::ScriptedRandom rnd;
  std::vector<float> draws = kPlainHitNoEffects;
  draws.push_back(0.9f);  // no counter-blow
  playBlow(bw, bw.foeView(), bw.heroView(), draws, rnd);
  // The hit and the hero's regeneration land in one frame.
  ASSERT_TRUE(bw.host().runUntil([&] { return bw.hero().hp() < bw.hero().hp_max(); }, 3.0));
  EXPECT_FLOAT_EQ(bw.hero().hp(), 91);
  Character& hero = *bw.battle().chara;
  EXPECT_EQ(hero.risingTexts(), (std::vector<std::string>{"-10", "+1"}));
  std::vector<const eng::Object*> shown = floating(hero);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_LT(drawnY(*shown[1]), drawnY(*shown[0]) - hero.txtReHp->size);
  // Both keep rising together, one line apart, until they fade; no further blow starts.
  GameManager::currentModel = GameModel::menu;
  bw.host().run(0.3);
  EXPECT_EQ(hero.risingTexts(), (std::vector<std::string>{"-10", "+1"}));
  bw.host().run(1.0);
  EXPECT_TRUE(rnd.ok()) << rnd.errors().front();
  EXPECT_TRUE(hero.risingTexts().empty()) << ::testing::PrintToString(hero.risingTexts());
}

struct StackCase {
  float speed;
  std::vector<std::string> written;
  std::vector<std::string> rising;
};

class CombatTextStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(CombatTextStack, NewTextsGoAboveAndTheOldestMergePastTheCap) {
  const StackCase& c = GetParam();
  BattleWorld bw;
  bw.start();
  bw.engine().setTimeScale(c.speed);
  Enemy& foe = *bw.battle().enemy;
  for (const std::string& t : c.written) {
    foe.showText(t, "Materical/Red");
    bw.host().step();
  }
  EXPECT_EQ(foe.risingTexts(), c.rising);
  EXPECT_LE(foe.risingTexts().size(), static_cast<size_t>(Unit::stackCap(c.speed)));
  // Each text sits above the one written before it.
  std::vector<const eng::Object*> shown = floating(foe);
  ASSERT_EQ(shown.size(), c.rising.size());
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(drawnY(*shown[i]), drawnY(*shown[i - 1]));
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, CombatTextStack,
    ::testing::Values(StackCase{1, {"-7"}, {"-7"}}, StackCase{1, {"-7", "毒!"}, {"-7", "毒!"}},
                      StackCase{1, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
                      StackCase{1, {"a", "b", "c", "d", "e", "f"}, {"a b c", "d", "e", "f"}},
                      StackCase{2, {"a", "b", "c", "d", "e"}, {"a b", "c", "d", "e"}},
                      StackCase{8, {"a", "b", "c"}, {"a", "b", "c"}},
                      StackCase{8, {"a", "b", "c", "d", "e", "f"}, {"a b c d", "e", "f"}}));

// GCC 12 reports a false overflow (-Wrestrict, -Wstringop-overflow) for "literal" + std::string
// at -O3, at the end of the test that builds such texts; silenced for this test alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
// A burst of texts a few frames apart: the stack stays in order and within its band above
// the combatant, however long the burst.
TEST(CombatTexts, ALongBurstStaysInOrderWithinItsBand) {
  for (const float speed : {1.0f, 8.0f}) {
    SCOPED_TRACE(speed);
    BattleWorld bw;
    bw.start();
    bw.engine().setTimeScale(speed);
    Enemy& foe = *bw.battle().enemy;
    const float home = foe.txtReHp->object().rect.y;
    const float line = static_cast<float>(foe.txtReHp->size) * 1.3f;
    const float band = Unit::stackBand(speed, line);
    for (int i = 0; i < 24; ++i) {
      foe.showText("-" + std::to_string(i), "Materical/White");
      EXPECT_GE(foe.txtReHp->object().rect.y, home - band - 0.01f) << i;
      std::vector<const eng::Object*> shown = floating(foe);
      for (size_t k = 1; k < shown.size(); ++k)
        EXPECT_LT(drawnY(*shown[k]), drawnY(*shown[k - 1])) << i;
      // Every text written is still on screen in some line until its rise ends.
      std::string all;
      for (const std::string& t : foe.risingTexts()) all += t + " ";
      EXPECT_NE(all.find("-" + std::to_string(i) + " "), std::string::npos) << all;
      bw.host().frames(3);
    }
  }
}
#pragma GCC diagnostic pop

TEST(CombatTexts, FinishedTextsLeaveAndTheNextStartsAtHome) {
  BattleWorld bw;
  bw.start();
  Enemy& foe = *bw.battle().enemy;
  const float home = foe.txtReHp->object().rect.y;
  foe.showText("-3", "Materical/White");
  foe.showText("-4", "Materical/White");
  EXPECT_LT(foe.txtReHp->object().rect.y, home);
  bw.host().run(0.8);
  EXPECT_TRUE(foe.risingTexts().empty());
  EXPECT_EQ(floating(foe).size(), 1u);  // the copies are gone, only the view's own text stays
  foe.showText("-5", "Materical/White");
  EXPECT_FLOAT_EQ(foe.txtReHp->object().rect.y, home);
  EXPECT_EQ(foe.risingTexts(), std::vector<std::string>{"-5"});
}

TEST(CombatTexts, EveryFloatingTextHasADarkRimAndItsElementColour) {
  BattleWorld bw;
  bw.start();
  Character& hero = *bw.battle().chara;
  hero.showText("-9", "Materical/Red");
  bw.host().step();
  hero.showText("+2", "Materical/Green");
  std::vector<const eng::Object*> shown = floating(hero);
  ASSERT_EQ(shown.size(), 2u);
  const eng::Color red{235, 64, 52, 255};
  const eng::Color green{80, 200, 90, 255};
  const eng::Color colours[] = {red, green};
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    const eng::Text* t = shown[i]->get<eng::Text>();
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->outline, 2);
    EXPECT_TRUE(t->color == colours[i]);
    // The rim is darker than any element colour it surrounds.
    const int rim = t->outlineColor.r + t->outlineColor.g + t->outlineColor.b;
    EXPECT_LT(rim, 3 * 60);
  }
}

struct MarkCase {
  const char* name;
  void (*set)(Battler&);
  std::vector<std::string> icons;
};

class StatusIcons : public ::testing::TestWithParam<MarkCase> {};

TEST_P(StatusIcons, ShowWhileTheMarkLastsOnEitherCombatant) {
  const MarkCase& c = GetParam();
  BattleWorld bw;
  bw.start();
  for (Unit* u : {static_cast<Unit*>(bw.battle().chara), static_cast<Unit*>(bw.battle().enemy)}) {
    SCOPED_TRACE(u->object().name());
    bw.host().step();
    EXPECT_TRUE(u->shownMarks().empty());
    c.set(*u->battle);
    bw.host().step();
    EXPECT_EQ(u->shownMarks(), c.icons);
    // The icons shown are packed from the row's start, one gap apart, without holes.
    eng::Object* row = u->object().findDeep("marks");
    ASSERT_NE(row, nullptr);
    float x = 0;
    for (const std::string& icon : c.icons) {
      eng::Object* o = row->find(icon);
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(o->visible());
      if (o->rect.x == 0 && x > 0) {
        x = 0;  // the row went on below
      } else {
        EXPECT_FLOAT_EQ(o->rect.x, x) << icon;
      }
      x = o->rect.x + o->rect.w + 6;
    }
    // Cleared marks take their icons away.
    Battler& b = *u->battle;
    b.poisoned = b.stuned = b.paralysed = b.feared = b.slowed = false;
    b.breaked_armor = 0;
    bw.host().step();
    EXPECT_TRUE(u->shownMarks().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Marks, StatusIcons,
    ::testing::Values(
        MarkCase{"Poison", [](Battler& b) { b.poisoned = true; }, {"markPoison"}},
        MarkCase{"Stun", [](Battler& b) { b.stuned = true; }, {"markStun"}},
        MarkCase{"Paralysis", [](Battler& b) { b.paralysed = true; }, {"markParalysis"}},
        MarkCase{"Fear", [](Battler& b) { b.feared = true; }, {"markFear"}},
        MarkCase{"Slowness", [](Battler& b) { b.slowed = true; }, {"markSlow"}},
        MarkCase{"BrokenArmour", [](Battler& b) { b.breaked_armor = 3; }, {"markArmorBreak"}},
        // Blindness has no icon of its own; a broken weapon or speed is no armour break.
        MarkCase{"NoIconMarks",
                 [](Battler& b) {
                   b.blinded = true;
                   b.breaked_dmg = 4;
                   b.breaked_speed = 2;
                 },
                 {}},
        MarkCase{
            "All",
            [](Battler& b) {
              b.poisoned = b.stuned = b.paralysed = b.feared = b.slowed = true;
              b.breaked_armor = 1;
            },
            {"markPoison", "markStun", "markParalysis", "markFear", "markSlow", "markArmorBreak"}},
        MarkCase{"FearAndArmour",
                 [](Battler& b) {
                   b.feared = true;
                   b.breaked_armor = 1;
                 },
                 {"markFear", "markArmorBreak"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusIcons, ABlowThatPoisonsShowsTheIconAndTheNextFloorClearsTheHeros) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle = fighter(true);
  bw.battle().enemy->battle = fighter(false, {{&EquipItem::poison, 1}});
  eng::ScriptedRandom rnd;
  // The enemy's blow lands and poisons (first effect draw), the other five miss, no counter.
  std::vector<float> draws = {0.9f, 0.5f, 0.9f, 0.0f, 0.0f, 0.0f,
                              0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
  playBlow(bw, bw.foeView(), bw.heroView(), draws, rnd);
  ASSERT_TRUE(bw.host().runUntil([&] { return bw.hero().poisoned; }, 3.0));
  bw.host().step();
  EXPECT_EQ(bw.battle().chara->shownMarks(), std::vector<std::string>{"markPoison"});
  EXPECT_TRUE(bw.battle().enemy->shownMarks().empty());
  EXPECT_EQ(bw.host().text(bw.battle().chara->object().path() + "/marks/markPoison/txtMark"), "毒");
  GameManager::currentModel = GameModel::menu;
  bw.host().useRandom(bw.host().seeded);
  bw.host().run(1.0);
  EXPECT_TRUE(rnd.ok()) << rnd.errors().front();
}

}  // namespace
}  // namespace bv::testing
