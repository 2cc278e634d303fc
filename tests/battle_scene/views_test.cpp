// The combatant views: the hero's name line cut by characters, the hit-point and experience
// bars, the enemy's name and portrait, and the tap on the hero.
#include <gtest/gtest.h>

#include <string>

#include "screens/run/ui_manager.h"
#include "tests/battle_scene/battle_world.h"

namespace bv::testing {
namespace {

struct NameCase {
  const char* stored;
  const char* shown;
};

class HeroName : public ::testing::TestWithParam<NameCase> {};

TEST_P(HeroName, CutsToSixCharactersNeverBytes) {
  EXPECT_EQ(Character::displayName(GetParam().stored), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HeroName,
    ::testing::Values(NameCase{"", ""}, NameCase{"勇者", "勇者"},
                      NameCase{"一二三四五六", "一二三四五六"},
                      NameCase{"一二三四五六七八", "一二三四五六..."},
                      NameCase{"abcdefgh", "abcdef..."}, NameCase{"abcdef", "abcdef"},
                      NameCase{"ab勇者cdé", "ab勇者cd..."}, NameCase{"😀😀😀😀😀😀😀", "😀😀😀😀😀😀..."},
                      // A broken sequence counts byte by byte and is never cut past the end.
                      NameCase{"\xE4\xB8", "\xE4\xB8"}));

TEST(HeroView, NameLineCarriesTheGenerationAndTheViewTakesTheName) {
  BattleWorld bw([](SaveStore& s) {
    s.SaveInt(Const::CENTURY, 12);
    s.SaveString(Const::NAME + "12", "一二三四五六七八");
    s.SaveString(Const::HEAD + "12", "Head6");
  });
  bw.start();
  Character& c = *bw.battle().chara;
  EXPECT_EQ(c.txtName->text(), "一二三四五六...一十二世");
  EXPECT_EQ(c.object().name(), "一二三四五六...");
  EXPECT_EQ(c.imgHead->sprite(), "UI/Head/Head6");
}

TEST(HeroView, HitPointsAndExperienceFollowTheHero) {
  BattleWorld bw;
  bw.start();
  Character& c = *bw.battle().chara;
  c.battle = fighter(true, {{&EquipItem::max_hp, 20}});
  c.battle->set_hp(55.5f);
  c.battle->_exp = 37.5f;
  bw.host().step();
  EXPECT_EQ(c.txtHp->text(), "55.5/120");
  EXPECT_FLOAT_EQ(c.imgHp->fillAmount(), 0.4625f);
  EXPECT_FLOAT_EQ(c.imgLevelSlider->fillAmount(), 0.375f);
  // A fallen hero's view keeps its last values.
  c.battle->set_hp(0);
  bw.host().step();
  EXPECT_EQ(c.txtHp->text(), "55.5/120");
  EXPECT_FLOAT_EQ(c.imgHp->fillAmount(), 0.4625f);
}

// The hit-point text is written only when what it shows changes: after every frame it reads
// what the numbers of that frame give, whether the health, the maximum or both moved (back to
// earlier values too), and a text written over by something else is put right.
TEST(HeroView, HitPointTextFollowsEveryChangeOfTheNumbers) {
  BattleWorld bw;
  bw.start();
  Character& c = *bw.battle().chara;
  c.battle = fighter(true, {{&EquipItem::max_hp, 20}});
  EquipItem& worn = *c.battle->equips.front();
  struct Step {
    float hp;
    float maxBonus;  // the worn record's own maximum health
    bool overwrite;  // the text is written over before the frame
    const char* text;
  };
  const Step steps[] = {
      {55.5f, 20, false, "55.5/120"},
      {55.5f, 20, false, "55.5/120"},
      {40, 20, false, "40/120"},
      {40, 80, false, "40/180"},
      {55.5f, 20, false, "55.5/120"},
      {55.5f, 20, true, "55.5/120"},
      {2.1e9f, 2.1e9f, false, "2.1E+09/2.1E+09"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.text);
    worn.max_hp = st.maxBonus;
    c.battle->set_hp(st.hp);
    if (st.overwrite) c.txtHp->setText("?");
    bw.host().step();
    EXPECT_EQ(c.txtHp->text(), st.text);
    EXPECT_FLOAT_EQ(c.imgHp->fillAmount(), c.battle->hp() / c.battle->hp_max());
  }
}

TEST(EnemyView, ShowsItsCombatant) {
  BattleWorld bw;
  bw.start();
  Enemy& e = *bw.battle().enemy;
  EXPECT_EQ(e.txtName->text(), e.battle->name);
  EXPECT_EQ(e.imgHead->sprite(), e.battle->image);
  e.battle = fighter(false, {{&EquipItem::max_hp, 100}});
  e.battle->set_hp(50);
  bw.host().step();
  EXPECT_EQ(e.txtHp->text(), "50/200");
  EXPECT_FLOAT_EQ(e.imgHp->fillAmount(), 0.25f);
}

TEST(HeroView, TapOpensTheHeroSheetAndPauses) {
  BattleWorld bw;
  bw.start();
  bw.host().run(1.2);  // the start banner has gone
  GameManager::currentModel = GameModel::game;
  eng::Object* button = bw.battle().chara->object().findDeep("btnPlayer");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(bw.host().tap(*button));
  EXPECT_EQ(GameManager::currentModel, GameModel::pause);
  EXPECT_FLOAT_EQ(bw.engine().timeScale(), 0.0f);
  EXPECT_TRUE(UIManager::instance->informationPanel->activeSelf());
  GameManager::currentModel = GameModel::menu;
}

}  // namespace
}  // namespace bv::testing
