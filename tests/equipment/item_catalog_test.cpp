/*
 * Checks the catalog that ItemList builds, from its overall shape down to single records and
 * lookups. Structural tests walk all rows for unique names, block layout and default upgrade
 * state, while a table of hand-written records is compared field by field through diffFields. The
 * remaining tests cover the card text, exact-name lookup and ownership: FindEquip hands out the
 * catalog's own record, and two builds share none. Several tests write to records, which works
 * because the fixture builds a catalog for each test.
 */
#include "equipment/item_catalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/equipment/stat_fields.h"

namespace bv {
namespace {

using testing::diffFields;

class ItemCatalogTest : public ::testing::Test {
 protected:
  ItemCatalog catalog = ItemList();
  // Rows are numbered from 1 while the vector starts at 0, so row(107) reads rows[106]. A number
  // outside the catalog makes at() throw, since 0 wraps to a huge index. The reference stays valid
  // as long as the catalog holds the record.
  const EquipItem& row(int n) const { return *catalog.rows.at(n - 1); }
};

TEST_F(ItemCatalogTest, HoldsOneRecordPerRowWithUniqueNames) {
  // The count is asserted because other tests here address rows by fixed numbers.
  ASSERT_EQ(catalog.rows.size(), 107u);
  std::set<std::string> names;
  std::set<const EquipItem*> objects;
  for (const ItemPtr& item : catalog.rows) {
    ASSERT_NE(item, nullptr);
    SCOPED_TRACE(item->name);
    EXPECT_FALSE(item->name.empty());
    EXPECT_FALSE(item->desc.empty());
    // insert() returns false in second when the value is already in the set. Names have to be
    // unique for FindEquip, which could otherwise reach just one of two namesakes.
    EXPECT_TRUE(names.insert(item->name).second) << "duplicate name";
    // Comparing addresses catches one record listed twice, which a change made through either row
    // would alter in both.
    EXPECT_TRUE(objects.insert(item.get()).second) << "record shared by two rows";
  }
}

// The six blocks: rank, first picture and slot order.
TEST_F(ItemCatalogTest, BlocksHaveTheirRankConsecutivePicturesAndSlotOrder) {
  // Both ends of a row range are inclusive, and the six ranges cover rows 1 to 107 without a gap.
  // Picture numbers run on within a block but jump between blocks: rows 1 to 16 use 1 to 16, and
  // row 17 starts at 19.
  struct Block {
    int first, last, rank;
    const char* pictureFormat;
    int firstPicture;
    bool slotsInOrder;
  };
  const Block blocks[] = {
      {1, 16, 1, "UI/Item/item%03d", 1, true},   {17, 34, 2, "UI/Item/item%03d", 19, true},
      {35, 51, 3, "UI/Item/item%03d", 39, true}, {52, 68, 4, "UI/Item/item%03d", 58, true},
      {69, 86, 5, "UI/Item/item%03d", 80, true}, {87, 107, 5, "UI/Item/Boss/ItemB%03d", 1, false},
  };
  for (const Block& b : blocks) {
    SCOPED_TRACE("block from row " + std::to_string(b.first));
    // Restarted for each block, because slot order begins again at the weapon with each new rank.
    int lastPos = 0;
    for (int n = b.first; n <= b.last; ++n) {
      const EquipItem& item = row(n);
      SCOPED_TRACE(item.name);
      char expected[64];
      // The picture number is the block's first picture plus the row's offset in the block. Row 53
      // gives 58 + (53 - 52) = 59, padded to three digits as item059; row 97 gives 1 + (97 - 87) =
      // 11, so ItemB011.
      std::snprintf(expected, sizeof expected, b.pictureFormat, b.firstPicture + (n - b.first));
      EXPECT_EQ(item.image, expected);
      EXPECT_EQ(item.rank, b.rank);
      EXPECT_GE(item.pos, 0);
      EXPECT_LE(item.pos, 4) << "no catalog item is a material";
      // Equal slots may follow one another, but a lower one may not. The last block is exempt, as
      // its rows aren't sorted by slot.
      if (b.slotsInOrder) {
        EXPECT_GE(item.pos, lastPos) << "slots run weapon to carried item";
      }
      lastPos = item.pos;
    }
  }
}

// Items handed out as copies of these records start with the same state, so a value left here
// would show up in them.
TEST_F(ItemCatalogTest, LeavesUpgradeStateAndMarksAtDefaults) {
  for (const ItemPtr& item : catalog.rows) {
    SCOPED_TRACE(item->name);
    EXPECT_EQ(item->mix_num, 0);
    EXPECT_EQ(item->index, 0);
    EXPECT_TRUE(item->seal.empty());
    EXPECT_TRUE(item->runic.empty());
    EXPECT_FALSE(item->is_new);
    EXPECT_FALSE(item->is_precious);
    EXPECT_FALSE(item->isEquip);
    EXPECT_EQ(item->damage_rate, 0.0f);
    EXPECT_EQ(item->max_hp_rate, 0.0f);
  }
}

// Whole records of rows that other rules rely on: the first weapon, the two daily gifts,
// the hard-mode stomach, and rows with many fields or negative values.
TEST_F(ItemCatalogTest, SelectedRowsMatchTheirFullRecord) {
  struct Case {
    int row;
    EquipItem expected;
  };
  // Starts from a default EquipItem, fills the five descriptive fields and lets set add the
  // statistics. Whatever set leaves alone keeps its default, so a statistic the catalog has but
  // the case omits is also reported as a difference.
  auto make = [](const char* name, int pos, int rank, const char* image, const char* desc,
                 auto&& set) {
    EquipItem e;
    e.name = name;
    e.pos = pos;
    e.rank = rank;
    e.image = image;
    e.desc = desc;
    set(e);
    return e;
  };
  // Row numbers count from 1, as row() expects. Row 53 takes its expected description from the
  // catalog itself, so for that row the comparison tests the other fields. New cases need the same
  // float literals as the catalog, such as 0.2f.
  const std::vector<Case> cases = {
      {1, make("短剑", 0, 1, "UI/Item/item001", "最基本的武器。",
               [](EquipItem& e) { e.damage = 10; })},
      {8, make("布制护甲", 2, 1, "UI/Item/item008", "勇者们日常使用的布制护甲。",
               [](EquipItem& e) {
                 e.armor = 5;
                 e.resist3 = 25;
                 e.speed = -10;
               })},
      {53, make("玄铁剑", 0, 4, "UI/Item/item059", row(53).desc.c_str(),
                [](EquipItem& e) {
                  e.damage = -15;
                  e.element = 4;
                  e.hp_drain = 10;
                  e.speed = -25;
                })},
      {73, make("碧玉剑", 0, 5, "UI/Item/item084", "亵渎的旧神的召唤仪式中使用到的短剑。",
                [](EquipItem& e) {
                  e.damage = 20;
                  e.speed = 70;
                  e.hit = 25;
                  e.crit_rate = 0.2f;
                  e.paralyze = 0.7f;
                })},
      {77, make("大师铠", 2, 5, "UI/Item/item088", "真正的大师才可穿戴的铠甲。",
                [](EquipItem& e) {
                  e.armor = 40;
                  e.resistdebuff = 0.5f;
                  e.speed = 25;
                  e.avoid = 10;
                  e.auto_heal = 5;
                  e.blind = 0.2f;
                })},
      {78, make("霸王铠", 2, 5, "UI/Item/item089", "相传是西楚霸王穿过的战袍。",
                [](EquipItem& e) {
                  e.resist1 = e.resist2 = e.resist3 = e.resist4 = e.resist5 = 50;
                  e.armor = 25;
                  e.crit_rate = 0.2f;
                  e.avoid = 15;
                  e.hp_defeat = 10;
                  e.heal_rate = 1;
                  e.exp_up = 0.5f;
                })},
      {93, make("诅咒铠甲", 2, 5, "UI/Item/Boss/ItemB007", "地下98层的BOSS固定掉落，被诅咒的铠甲。",
                [](EquipItem& e) {
                  e.resist5 = -50;
                  e.shield = 25;
                  e.armor = 50;
                  e.avoid = -25;
                  e.spike = 10;
                  e.resist1 = e.resist2 = e.resist3 = -50;
                  // Set apart from the other four resistances, which are all -50 in this record.
                  e.resist4 = -100;
                  e.stun = 0.25f;
                  e.heal_rate = -0.5f;
                })},
      {97, make("黏糊糊的胃", 4, 5, "UI/Item/Boss/ItemB011", "有点恶心的黏糊糊的胃，不知道是谁的！",
                [](EquipItem& e) {
                  e.damage = 100;
                  e.max_hp = 100;
                  e.speed = 100;
                  e.resistdebuff = 2;
                  e.ignorearmor = true;
                })},
      {107, make("诅咒之剑", 0, 5, "UI/Item/Boss/ItemB021", "坊间传说，这是世间最强的剑。",
                 [](EquipItem& e) {
                   e.damage = 100;
                   e.hit = 100;
                   e.crit_rate = 1;
                   e.crit_dmg_rate = 1;
                   e.ignoreresist = e.twohand = e.ignorearmor = true;
                 })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    EXPECT_EQ(diffFields(row(c.row), c.expected), "");
  }
}

TEST_F(ItemCatalogTest, FirstWeaponDescribesItselfAsTheCardShowsIt) {
  // Damage is the single statistic this row sets, so the card has one statistic line between the
  // star rating and the description.
  EXPECT_EQ(row(1).explain(), "短剑\n等级:0\n武器\n星级　1\n\n伤害 10\n\n最基本的武器。");
}

TEST_F(ItemCatalogTest, FindEquipReturnsTheSharedRowOrNothing) {
  // These comparisons are between pointers, so an equal copy of the row would fail them.
  EXPECT_EQ(catalog.FindEquip("短剑"), catalog.rows[0]);
  EXPECT_EQ(catalog.FindEquip("诅咒之剑"), catalog.rows[106]);
  EXPECT_EQ(catalog.FindEquip(""), nullptr);
  EXPECT_EQ(catalog.FindEquip("短剑 "), nullptr) << "names match exactly";
  EXPECT_EQ(catalog.FindEquip("木剑"), nullptr);
  // Looking up every name also shows that no row hides behind another: with a repeated name, at
  // least one position would get the wrong record.
  for (std::size_t i = 0; i < catalog.rows.size(); ++i) {
    EXPECT_EQ(catalog.FindEquip(catalog.rows[i]->name), catalog.rows[i]) << "position " << i;
  }

  // The record is the catalog's own: a change shows to every later reader.
  catalog.FindEquip("长枪")->damage = 99;
  // Reading through rows rather than a second lookup shows that the write reached the stored
  // record, here the second row.
  EXPECT_EQ(catalog.rows[1]->damage, 99.0f);
}

TEST_F(ItemCatalogTest, EachBuildIsANewCatalog) {
  ItemCatalog other = ItemList();
  catalog.rows[0]->damage = 42;
  // Both catalogs are alive, so differing pointers mean separate records. The damage check then
  // shows that writing 42 to one leaves the other at its initial 10.
  EXPECT_NE(other.rows[0], catalog.rows[0]);
  EXPECT_EQ(other.rows[0]->damage, 10.0f);
}

}  // namespace
}  // namespace bv
