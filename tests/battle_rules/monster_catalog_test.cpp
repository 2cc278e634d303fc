/*
 * Checks the monster list built from an item list: its order, levels, statistics and treasures,
 * the lookup that readies an enemy for a floor, and the reading of statistic texts. The fixture
 * builds the items, then the monsters, then a rules context pointing at both, while the later
 * tests call the parser or the builder directly. Lookups hand out the catalog's own records, so a
 * change made through one is seen by the next lookup in the same test.
 */
#include "battle_rules/monster_catalog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/random.h"
#include "equipment/equip_item_json.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"

namespace bv {
namespace {

// The catalog as the game builds it at start-up, with a rules context for reads in play.
class MonsterCatalogTest : public ::testing::Test {
 protected:
  // The order of declaration matters: the monsters take their treasures from items while being
  // built, and rules is given the addresses of both, so it comes last and is destroyed first.
  ItemCatalog items = ItemList();
  MonsterCatalog catalog = EnemyList(items);
  eng::ScriptedRandom rnd;
  TestRules rules{rnd, 0, &items, &catalog};
  void TearDown() override { EXPECT_TRUE(rnd.ok()); }
};

// Position carries meaning here. Rows 0 to 20 are bosses with a treasure, rows 21 to 58 are
// ordinary monsters without one, and the picture numbers restart at the border: row 20 gives
// Boss021, row 21 gives Enemy001 and row 58 gives Enemy038.
TEST_F(MonsterCatalogTest, HoldsTheFiftyNineEntriesInCatalogOrder) {
  const char* names[] = {
      "发髻之蛇", "血婴",         "暗影魔术师", "星座法师", "眼魔",   "九尾狐",   "钉锤恶魔",
      "魔童",     "魔王",         "大斧狼人",   "黑龙",     "鱼人",   "寻宝矮人", "鬼面战士",
      "烈火凤凰", "索命骑士团",   "银马杀手",   "葵妹",     "天照",   "蒙面大叔", "天使",
      "骷髅射手", "鬼火",         "蘑菇兄弟",   "毒蜂",     "蝮蛇",   "骷髅战士", "傀儡",
      "螳螂",     "僵尸",         "树精",       "小恶魔",   "蜥蜴人", "牛头人",   "菌菇怪",
      "邪恶琴师", "地精刺客",     "鬼火法师",   "吸血鬼",   "灯神",   "无头骑士", "双头龙",
      "黑暗剑士", "火凤凰",       "美杜莎",     "魅魔",     "索命人", "龙马",     "荆棘龙",
      "狮身人",   "鹿角怪",       "蝙蝠石像",   "麒麟",     "多头蛇", "骨龙",     "地狱火魔",
      "章鱼海盗", "富得流油的鸟", "经验书"};
  // Stops the test on a size mismatch, since the loop runs to the catalog's length and would read
  // past the end of names.
  ASSERT_EQ(catalog.rows.size(), std::size(names));
  for (size_t i = 0; i < catalog.rows.size(); ++i) {
    SCOPED_TRACE(i);
    const Battler& b = *catalog.rows[i];
    EXPECT_EQ(b.name, names[i]);
    const bool boss = i < 21;
    EXPECT_EQ(b.boss, boss);
    EXPECT_EQ(b.treasure != nullptr, boss);
    char image[40];
    std::snprintf(image, sizeof image,
                  boss ? "UI/Enemy/Boss/Boss%03zu" : "UI/Enemy/Monster/Enemy%03zu",
                  boss ? i + 1 : i - 20);
    EXPECT_EQ(b.image, image);
    EXPECT_FALSE(b.desc.empty());
    EXPECT_EQ(b.lastboss, b.name == std::string("魔王"));
  }
}

TEST_F(MonsterCatalogTest, EntriesStartAtTheirCatalogLevelsAndFullEasyHealth) {
  struct Case {
    const char* name;
    int lv;
    int rank;
    float hp;
  } cases[] = {
      {"发髻之蛇", 2, 3, 55},  // base 50 at level 2
      {"血婴", 5, 4, 140},     {"暗影魔术师", 13, 4, 330}, {"魔王", 35, 5, 1760},
      {"大斧狼人", 0, 5, 540},  // built on floor 0
      {"黑龙", 0, 5, 990},     {"鱼人", 5, 5, 840},        {"天使", 70, 5, 16590},
      {"骷髅射手", 1, 1, 20},  {"经验书", 1, 5, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattlerPtr b = catalog.FindEnemy(c.name);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->lv, c.lv);
    EXPECT_EQ(b->rank, c.rank);
    EXPECT_EQ(b->hp(), c.hp);
  }
}

// A monster's definition is held as worn records that the Battler getters read across: element()
// returns a single element of the hydra, while has_element() also finds those of its other
// records.
TEST_F(MonsterCatalogTest, StatisticsRecordsCarryTheDefinitions) {
  BattlerPtr hydra = catalog.FindEnemy("多头蛇");
  ASSERT_EQ(hydra->equips.size(), 3u);
  EXPECT_EQ(hydra->element(), 1);
  EXPECT_TRUE(hydra->has_element(2) && hydra->has_element(3));
  EXPECT_TRUE(hydra->ignorearmor());
  EXPECT_EQ(hydra->equips[0]->armor, 200);
  EXPECT_EQ(catalog.FindEnemy("天使")->equips.size(), 3u);
  EXPECT_EQ(catalog.FindEnemy("蒙面大叔")->equips.size(), 2u);
  BattlerPtr archer = catalog.FindEnemy("骷髅射手");
  EXPECT_EQ(archer->damage(), 5);
  EXPECT_EQ(archer->speed(), 150);
  EXPECT_EQ(catalog.FindEnemy("章鱼海盗")->drop_rate(), 101);
  EXPECT_FLOAT_EQ(catalog.FindEnemy("天照")->equips[0]->slow, 2.5f);
}

TEST_F(MonsterCatalogTest, EachBossOwnsACopyOfItsTreasureRow) {
  const char* treasures[] = {
      "结晶体", "朽木之弓", "大地的法衣", "堕天使的胸甲", "鞭虫",     "魔剑达古拉", "诅咒铠甲",
      "恶魔杖", "贤者之衣", "神秘石碑",   "黏糊糊的胃",   "眼球",     "妖刀村正",   "古琴",
      "兽爪",   "五环之盾", "红色碎片",   "死神之镰",     "精灵之靴", "光辉羽翼",   "诅咒之剑"};
  // treasures[i] belongs to the boss in row i. Comparing the JSON covers every field equipToJson
  // writes without listing them here.
  for (size_t i = 0; i < std::size(treasures); ++i) {
    SCOPED_TRACE(catalog.rows[i]->name);
    const ItemPtr& t = catalog.rows[i]->treasure;
    ASSERT_TRUE(t);
    ItemPtr row = items.FindEquip(treasures[i]);
    ASSERT_TRUE(row);
    EXPECT_EQ(equipToJson(*t), equipToJson(*row));
    EXPECT_NE(t, row);  // forging a won treasure must not change the item catalog
    char image[48];     // room for any size_t, so the text is never cut
    std::snprintf(image, sizeof image, "UI/Item/Boss/ItemB%03zu", i + 1);
    EXPECT_EQ(t->image, image);
    EXPECT_EQ(t->rank, 5);
  }
  // Spot values of the treasures as the bosses list them.
  EXPECT_EQ(catalog.rows[0]->treasure->pos, 4);
  EXPECT_EQ(catalog.rows[0]->treasure->resist4, -20);
  EXPECT_EQ(catalog.rows[1]->treasure->hit, 200);
  EXPECT_TRUE(catalog.rows[20]->treasure->ignoreresist);
  EXPECT_EQ(catalog.rows[15]->treasure->pos, 1);
}

TEST_F(MonsterCatalogTest, FindEnemyPreparesTheSharedRecordForAFloor) {
  EXPECT_EQ(catalog.FindEnemy("不存在"), nullptr);
  EXPECT_EQ(catalog.FindEnemy("", 10), nullptr);
  struct Case {
    int level_;
    int mode;
    int lv;
  } cases[] = {{4, 0, 1}, {10, 0, 3}, {100, 0, 30}, {0, 0, 1}, {100, 2, 30}};
  // The cases run in turn on one record, so they also show that the level is set from the floor
  // and not added to: 30 on floor 100 falls back to 1 on floor 0. The expected levels are three
  // tenths of the floor, cut to a whole number and at least 1, so floor 4 gives 1.2 and then 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level_);
    rules.mode = c.mode;
    BattlerPtr b = catalog.FindEnemy("骷髅射手", c.level_);
    ASSERT_EQ(b, catalog.rows[21]);  // the catalog's own record
    EXPECT_EQ(b->lv, c.lv);
    EXPECT_EQ(b->hp(), b->hp_max());
  }
  // The last case left mode 2 behind, and the health below is checked as a plain number, so the
  // mode goes back to 0 first.
  rules.mode = 0;
  BattlerPtr snake = catalog.FindEnemy("发髻之蛇");
  snake->set_hp(1);
  snake->poisoned = true;
  snake = catalog.FindEnemy("发髻之蛇", 15);
  EXPECT_EQ(snake->lv, 4);
  EXPECT_EQ(snake->hp(), 65);    // base 50 x 1.3, healed
  EXPECT_TRUE(snake->poisoned);  // marks left by a fight stay on a shared record
}

TEST(MonsterDefinitions, UnknownStatisticsAreNamed) {
  EquipItem e;
  monsters::applyStats(e, "damage 10, ignorearmor, element 3, resist1 -2.5", "x");
  EXPECT_EQ(e.damage, 10);
  EXPECT_TRUE(e.ignorearmor);
  EXPECT_EQ(e.element, 3);
  EXPECT_EQ(e.resist1, -2.5f);
  struct Case {
    const char* text;
    const char* part;
  } cases[] = {{"damag 10", "damag 10"}, {"flying", "flying"}, {"damage ten", "damage ten"}};
  // A try block instead of EXPECT_THROW, because the message is checked too: it must name both the
  // monster and the faulty part.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      monsters::applyStats(e, c.text, "测试怪");
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error& err) {
      EXPECT_NE(std::string(err.what()).find("测试怪"), std::string::npos);
      EXPECT_NE(std::string(err.what()).find(c.part), std::string::npos);
    }
  }
}

// A statistic's number is the float nearest to its decimal text, by the short exact path and by
// the long one alike; the compiler's reading of the same literal is the reference.
TEST(MonsterDefinitions, NumbersReadAsTheNearestFloat) {
  // 16777217 is 2^24 + 1, halfway between two floats, and the tie goes to the even one, 16777216.
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"0", 0.0f},
      {"7", 7.0f},
      {"-50", -50.0f},
      {"0.15", 0.15f},
      {"0.1", 0.1f},
      {"-2.5", -2.5f},
      {".5", 0.5f},
      {"1000", 1000.0f},
      {"0.0000000001", 1e-10f},
      {"9999999", 9999999.0f},
      {"1e3", 1000.0f},
      {"2.5E-3", 0.0025f},
      {"1e+2", 100.0f},
      {"16777217", 16777216.0f},
      {"0.333333333333", 0.333333333333f},
      {"12345678.9", 12345678.9f},
      {"1e-20", 1e-20f},
      {"3.4028234e38", 3.4028234e38f},
      {"0.00000000000123", 0.00000000000123f},
      {"-123456.75", -123456.75f},
      {"1677721.7", 1677721.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EquipItem e;
    monsters::applyStats(e, std::string("damage ") + c.text, "x");
    // Compared bit by bit, so neither a rounding error in the last place nor a lost sign of zero
    // can pass.
    EXPECT_EQ(std::bit_cast<uint32_t>(e.damage), std::bit_cast<uint32_t>(c.value));
  }
  EquipItem e;
  monsters::applyStats(e, "damage -0", "x");
  EXPECT_TRUE(std::signbit(e.damage));
  // A number must be used up whole and fit a float: 5x leaves a letter over, and 1e39 is above the
  // largest float, about 3.4e38. Forms that strtof would take, such as +5, nan, inf and 0x10, are
  // refused as well.
  const char* bad[] = {"+5", "1.5.5", "1e", "1e+", "5x", "-", ".", "nan", "inf", "1e39", "0x10"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(monsters::applyStats(e, std::string("damage ") + text, "x"), std::logic_error);
  }
}

TEST(MonsterDefinitions, ATreasureMissingFromTheItemCatalogIsReported) {
  ItemCatalog empty;
  EXPECT_THROW(EnemyList(empty), std::logic_error);
}

// Some boss levels are settled once, when the list is built: 大斧狼人 and 黑龙 stand at 0 in a list
// built on floor 0 and at 30 and 40 in this one, while 魔王 stays at 35 in both.
TEST(MonsterDefinitions, BossLevelsFollowTheFloorTheCatalogIsBuiltOn) {
  ItemCatalog items = ItemList();
  MonsterCatalog later = EnemyList(items, 40);
  EXPECT_EQ(later.FindEnemy("大斧狼人")->lv, 30);
  EXPECT_EQ(later.FindEnemy("黑龙")->lv, 40);
  EXPECT_EQ(later.FindEnemy("魔王")->lv, 35);
}

}  // namespace
}  // namespace bv
