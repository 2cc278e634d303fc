// What a player sees of a fight: floating texts that stack instead of replacing each other,
// their dark rim, and the row of status icons on each combatant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    foe.showText(t, TextKind::Damage);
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
      foe.showText("-" + std::to_string(i), TextKind::Damage);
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
  foe.showText("-3", TextKind::Damage);
  foe.showText("-4", TextKind::Damage);
  EXPECT_LT(foe.txtReHp->object().rect.y, home);
  bw.host().run(0.8);
  EXPECT_TRUE(foe.risingTexts().empty());
  EXPECT_EQ(floating(foe).size(), 1u);  // the copies are gone, only the view's own text stays
  foe.showText("-5", TextKind::Damage);
  EXPECT_FLOAT_EQ(foe.txtReHp->object().rect.y, home);
  EXPECT_EQ(foe.risingTexts(), std::vector<std::string>{"-5"});
}

// Contrast of two colours as screen readers of colour measure it (relative luminance).
double luminance(eng::Color c) {
  auto ch = [](unsigned char v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
}
double contrast(eng::Color a, eng::Color b) {
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// Every glyph of a floating text sits inside its own opaque dark rim, whatever picture lies
// under it: the contrast a player gets over any monster is the glyph's colour against the rim.
TEST(CombatTexts, EveryKindOfFloatingTextReadsAgainstItsRimOnBothCombatants) {
  const TextKind kinds[] = {TextKind::Damage, TextKind::Heal, TextKind::Poison, TextKind::Status};
  BattleWorld bw;
  bw.start();
  for (Unit* u : {static_cast<Unit*>(bw.battle().chara), static_cast<Unit*>(bw.battle().enemy)}) {
    SCOPED_TRACE(u->object().name());
    for (TextKind k : kinds) {
      u->showText("-18", k);
      bw.host().step();
    }
    std::vector<const eng::Object*> shown = floating(*u);
    ASSERT_EQ(shown.size(), std::size(kinds));
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(i);
      const eng::Text* t = shown[i]->get<eng::Text>();
      ASSERT_NE(t, nullptr);
      EXPECT_TRUE(t->color == Unit::kindColor(kinds[i]));
      EXPECT_GE(t->outline, 2);
      EXPECT_EQ(t->outlineColor.a, 255);
      EXPECT_GE(contrast(t->color, t->outlineColor), 4.5)
          << "kind " << i << " against its rim: " << contrast(t->color, t->outlineColor);
    }
  }
}

TEST(CombatTexts, TheFourKindsDifferAndPoisonIsNotTheGreenOfHealing) {
  const TextKind kinds[] = {TextKind::Damage, TextKind::Heal, TextKind::Poison, TextKind::Status};
  for (size_t i = 0; i < std::size(kinds); ++i)
    for (size_t j = i + 1; j < std::size(kinds); ++j) {
      const eng::Color a = Unit::kindColor(kinds[i]), b = Unit::kindColor(kinds[j]);
      const int apart = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      EXPECT_GE(apart, 120) << i << " and " << j << " look alike";
    }
  // Poison is written over green monsters: its colour leans away from green.
  const eng::Color poison = Unit::kindColor(TextKind::Poison);
  EXPECT_LT(poison.g, std::max(poison.r, poison.b));
}

// What a blow writes takes the colour of what it tells: the hit, the poison tick, the added
// effect, the regeneration.
TEST(CombatTexts, ABlowWritesEachTextInTheColourOfItsKind) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle = fighter(true);
  bw.battle().enemy->battle = fighter(false, {{&EquipItem::auto_heal, 10}});
  // The striking foe is poisoned and a little hurt: it regenerates, then loses to the poison.
  bw.foe().poisoned = true;
  bw.foe().set_hp(bw.foe().hp_max() - 5);
  eng::ScriptedRandom rnd;
  std::vector<float> draws = kPlainHitNoEffects;
  draws.push_back(0.9f);  // no counter-blow
  playBlow(bw, bw.foeView(), bw.heroView(), draws, rnd);
  Enemy& foe = *bw.battle().enemy;
  ASSERT_TRUE(bw.host().runUntil([&] { return foe.risingTexts().size() >= 2; }, 3.0));
  GameManager::currentModel = GameModel::menu;
  std::vector<std::pair<std::string, eng::Color>> seen;
  for (const eng::Object* o : floating(foe))
    if (const eng::Text* t = o->get<eng::Text>(); t && !t->text().empty())
      seen.emplace_back(t->text(), t->color);
  ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(foe.risingTexts());
  EXPECT_EQ(seen[0].first[0], '+');
  EXPECT_TRUE(seen[0].second == Unit::kindColor(TextKind::Heal));
  EXPECT_EQ(seen[1].first[0], '-');
  EXPECT_TRUE(seen[1].second == Unit::kindColor(TextKind::Poison));
  const Character& hero = *bw.battle().chara;
  EXPECT_EQ(hero.txtReHp->text(), "-10");
  EXPECT_TRUE(hero.txtReHp->color == Unit::kindColor(TextKind::Damage));
}

// Where a text is drawn, on its parent's coordinates: its rectangle moved by its rise and
// grown by its pop around its centre, as wide as its glyphs (centred) and as tall as its lines.
eng::Rect drawnBox(const eng::Engine& e, const eng::Object& o) {
  const eng::Text& t = *o.get<eng::Text>();
  const float s = o.animScale;
  const float w = std::min(o.rect.w, e.measureText(t.text(), t.shownSize())) * s;
  const float lines = t.singleLine() ? 1.0f : 2.0f;
  const float h = static_cast<float>(t.shownSize()) * 1.2f * lines * s;
  const float cx = o.rect.x + o.rect.w / 2 + o.animOffset.x;
  const float cy = o.rect.y + o.rect.h / 2 + o.animOffset.y;
  return {cx - w / 2, cy - h / 2, w, h};
}

// A busy burst at every speed, with the long effect names a boss fight piles up: no text is
// ever drawn over the health bar or the status icons of its combatant.
TEST(CombatTexts, ABusyBurstNeverCoversTheHealthBarOrTheStatusIcons) {
  const char* burst[] = {"护甲破坏!", "恐惧!", "-50",       "毒!",
                         "晕眩!",     "迟缓!", "伤害反射!", "-1234567"};
  for (const float speed : {1.0f, 8.0f}) {
    SCOPED_TRACE(speed);
    BattleWorld bw;
    bw.start();
    bw.engine().setTimeScale(speed);
    for (Unit* u : {static_cast<Unit*>(bw.battle().chara), static_cast<Unit*>(bw.battle().enemy)}) {
      SCOPED_TRACE(u->object().name());
      const eng::Object& root = u->object();
      const eng::Rect bar = root.findDeep("imgHpBack")->rect;
      const eng::Object* marks = root.findDeep("marks");
      ASSERT_NE(marks, nullptr);
      for (int round = 0; round < 3; ++round)
        for (const char* t : burst) {
          u->showText(t, TextKind::Status);
          for (int f = 0; f < 2; ++f) {
            bw.host().step();
            for (const eng::Object* o : floating(*u)) {
              // A text whose rise is over is no longer drawn (it leaves at the next frame).
              if (o->get<eng::Text>()->text().empty() || o->animAlpha <= 0.0f) continue;
              const eng::Rect box = drawnBox(bw.engine(), *o);
              EXPECT_FALSE(box.overlaps(bar)) << o->get<eng::Text>()->text() << " over the bar";
              EXPECT_FALSE(box.overlaps(marks->rect))
                  << o->get<eng::Text>()->text() << " over the icons";
            }
          }
        }
    }
  }
}

// The killing blow's number leaves with the foe it struck: the next floor's monster starts
// with no text over it.
TEST(CombatTexts, AFallenFoesTextsGoWithIt) {
  BattleWorld bw;
  bw.start();
  bw.battle().chara->battle->equips.push_back(record({{&EquipItem::damage, 100000}}));
  GameManager::instance->level = 1;
  bw.fight();
  Enemy& foe = *bw.battle().enemy;
  const std::string first = foe.battle->name;
  bool sawNumber = false;
  ASSERT_TRUE(bw.host().runUntil(
      [&] {
        for (const std::string& t : foe.risingTexts()) sawNumber = sawNumber || t[0] == '-';
        return GameManager::instance->level == 2;
      },
      10.0, 1.0 / 60.0));
  GameManager::currentModel = GameModel::menu;
  EXPECT_TRUE(sawNumber) << "the killing blow showed no number";
  EXPECT_TRUE(foe.risingTexts().empty()) << ::testing::PrintToString(foe.risingTexts());
  EXPECT_EQ(floating(foe).size(), 1u);
}

// A level-up is seen as well as heard: its word rises over the hero in the status colour and
// the level pops, in the language the player reads.
TEST(CombatTexts, ALevelUpShowsItsWordOverTheHeroAndPopsTheLevel) {
  for (const char* lang : {"zh", "ja"}) {
    SCOPED_TRACE(lang);
    BattleWorld bw;
    bw.start();
    bw.engine().localization().setLanguage(lang);
    bw.hero().equips.push_back(record({{&EquipItem::damage, 100000}}));
    bw.hero()._exp = 99.9f;
    const int32_t lv = bw.hero().lv;
    bw.fight();
    Character& hero = *bw.battle().chara;
    const std::string word = bw.engine().localization().text("fight.levelUp");
    EXPECT_NE(word, "fight.levelUp");
    bool seen = false;
    ASSERT_TRUE(bw.host().runUntil(
        [&] {
          for (const eng::Object* o : floating(hero)) {
            const eng::Text* t = o->get<eng::Text>();
            seen = seen || (t->text() == word && t->color == Unit::kindColor(TextKind::Status));
          }
          return bw.hero().lv > lv;
        },
        10.0, 1.0 / 60.0));
    bw.host().step();
    GameManager::currentModel = GameModel::menu;
    for (const eng::Object* o : floating(hero)) seen = seen || o->get<eng::Text>()->text() == word;
    EXPECT_TRUE(seen) << ::testing::PrintToString(hero.risingTexts());
    const auto* pop = hero.txtLevel->object().get<eng::Animator>();
    ASSERT_NE(pop, nullptr);
    ASSERT_FALSE(pop->played().empty());
    EXPECT_EQ(pop->played().back(), "Pop");
  }
}

// The calmer screen stills the rise, but a text still lives on the fight's time: at speed 8
// it is gone after an eighth of the real time.
TEST(CombatTexts, OnTheCalmerScreenTextsStayStillAndKeepTheFightsTime) {
  BattleWorld bw;
  bw.start();
  bw.engine().setReducedMotion(true);
  bw.engine().setTimeScale(8.0f);
  Enemy& foe = *bw.battle().enemy;
  const float home = foe.txtReHp->object().rect.y;
  foe.showText("-18", TextKind::Damage);
  bw.host().run(0.04);
  EXPECT_FLOAT_EQ(drawnY(foe.txtReHp->object()), home);
  EXPECT_FLOAT_EQ(foe.txtReHp->object().animScale, 1.0f);
  EXPECT_EQ(foe.risingTexts(), std::vector<std::string>{"-18"});
  bw.host().run(0.06);  // 0.1 s of real time: 0.8 s of the fight, past the text's 0.6 s
  EXPECT_TRUE(foe.risingTexts().empty());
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
    // Cleared marks take their icons away once they have been seen for a moment.
    Battler& b = *u->battle;
    b.poisoned = b.stuned = b.paralysed = b.blinded = b.feared = b.slowed = false;
    b.breaked_armor = 0;
    bw.host().step();
    EXPECT_EQ(u->shownMarks(), c.icons);
    bw.host().run(Unit::kMarkShownAtLeast);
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
        MarkCase{"Blindness", [](Battler& b) { b.blinded = true; }, {"markBlind"}},
        // A broken weapon or speed is no armour break.
        MarkCase{"NoIconMarks",
                 [](Battler& b) {
                   b.breaked_dmg = 4;
                   b.breaked_speed = 2;
                 },
                 {}},
        MarkCase{"All",
                 [](Battler& b) {
                   b.poisoned = b.stuned = b.paralysed = b.blinded = b.feared = b.slowed = true;
                   b.breaked_armor = 1;
                 },
                 {"markPoison", "markStun", "markParalysis", "markBlind", "markFear", "markSlow",
                  "markArmorBreak"}},
        MarkCase{"FearAndArmour",
                 [](Battler& b) {
                   b.feared = true;
                   b.breaked_armor = 1;
                 },
                 {"markFear", "markArmorBreak"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A stun lasts until the stunned side's next blow: at speed 8 a few frames. Its icon stays a
// whole second of the player's time, counted in the frames' real time, not the fight's.
TEST(StatusIcons, AMarkThatLastsAFrameIsShownASecondOfThePlayersTime) {
  for (float speed : {1.0f, 8.0f}) {
    SCOPED_TRACE(speed);
    BattleWorld bw;
    bw.start();
    bw.host().engine().setTimeScale(speed);
    Unit& foe = *bw.battle().enemy;
    foe.battle->stuned = true;
    bw.host().step();
    foe.battle->stuned = false;
    bw.host().run(Unit::kMarkShownAtLeast - 0.05);
    EXPECT_EQ(foe.shownMarks(), std::vector<std::string>{"markStun"});
    bw.host().run(0.1);
    EXPECT_TRUE(foe.shownMarks().empty());
    // Carried again, the moment starts again from the last frame that carried it.
    foe.battle->stuned = true;
    bw.host().run(2.0);
    foe.battle->stuned = false;
    bw.host().run(0.5);
    EXPECT_EQ(foe.shownMarks(), std::vector<std::string>{"markStun"});
    GameManager::currentModel = GameModel::menu;
  }
}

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
