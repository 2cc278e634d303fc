// Japanese all the way: every label, every item and monster, every statistic line and every
// message the code builds has a Japanese form, the floor is always 階, and the Chinese texts
// stay what the save and the collection book hold.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "battle_rules/battler.h"
#include "battle_rules/monster_catalog.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "equipment/element.h"
#include "equipment/item_catalog.h"
#include "equipment/rules.h"
#include "equipment/workshop.h"
#include "platform/shown_text.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/set_panel.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

nlohmann::json table(const std::string& file) {
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/assets/locale/" + file);
  return nlohmann::json::parse(in);
}

const ShownText& japanese() {
  static ShownText t(std::string(BV_SOURCE_DIR) + "/assets");
  return t;
}

TEST(JapaneseTables, EveryLabelHasBothLanguagesAndTheFloorIsAlways階) {
  const nlohmann::json zh = table("zh.json"), ja = table("ja.json");
  for (auto& [key, v] : zh.items()) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(ja.contains(key)) << "no Japanese label";
    EXPECT_FALSE(ja[key].get<std::string>().empty() && !v.get<std::string>().empty());
  }
  for (auto& [key, v] : ja.items()) EXPECT_TRUE(zh.contains(key)) << key << " has no Chinese";
  // One word for a floor: 階 ("地下10階"), never 層.
  for (const char* file : {"ja.json", "ja_items.json", "ja_monsters.json", "ja_terms.json"}) {
    SCOPED_TRACE(file);
    const std::string all = table(file).dump();
    EXPECT_EQ(all.find("層"), std::string::npos);
  }
}

TEST(JapaneseTables, EveryItemAndMonsterHasAJapaneseNameAndDescription) {
  const ItemCatalog items = ItemList();
  ASSERT_EQ(items.size(), 107u);
  for (const ItemPtr& it : items.rows) {
    SCOPED_TRACE(it->name);
    auto e = japanese().items().find(it->name);
    ASSERT_NE(e, japanese().items().end());
    EXPECT_FALSE(e->second.name.empty());
    EXPECT_FALSE(e->second.desc.empty());
  }
  EXPECT_EQ(japanese().items().size(), items.size()) << "an entry names no item";
  const auto& monsters = monsters::definitions();
  ASSERT_EQ(monsters.size(), 59u);
  for (const monsters::MonsterDef& m : monsters) {
    SCOPED_TRACE(m.name);
    auto e = japanese().monsters().find(m.name);
    ASSERT_NE(e, japanese().monsters().end());
    EXPECT_FALSE(e->second.name.empty());
    EXPECT_FALSE(e->second.desc.empty());
  }
  EXPECT_EQ(japanese().monsters().size(), monsters.size()) << "an entry names no monster";
}

// Every statistic the item text knows, a seal, a rune, an element and both hands.
EquipItem everything(const std::string& name, int seal) {
  EquipItem e = testing::item(name, 5, 0);
  for (StatField f : kWholeStats) e.*f = 10.0f;
  for (StatField f : kFractionalStats) e.*f = 0.5f;
  e.dmglimit = 10;
  e.counter = 0.2f;
  e.spikerate = 0.2f;
  e.ignorearmor = e.ignoreresist = e.twohand = true;
  e.element = 1 + seal % 5;
  e.seal = std::string(kSealCombos[static_cast<size_t>(seal)].first);
  e.runic = std::string(kSealCombos[static_cast<size_t>(seal)].runic);
  e.mix_num = 3;
  return e;
}

// GCC 12 reports a false overflow (-Wrestrict, -Wstringop-overflow) for "literal" + std::string
// at -O3, at the end of the test that builds such texts; silenced for this test alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
TEST(JapaneseTables, EveryLineOfItemAndCombatantTextsHasItsJapanese) {
  const ItemCatalog items = ItemList();
  for (const ItemPtr& it : items.rows) {
    SCOPED_TRACE(it->name);
    EXPECT_EQ(japanese().untranslated(it->explain(), it->name, it->desc),
              std::vector<std::string>{});
  }
  for (size_t s = 0; s < kSealCombos.size(); ++s) {
    SCOPED_TRACE(s);
    for (int pos = 0; pos <= 5; ++pos) {
      EquipItem e = everything(items.at(0)->name, static_cast<int>(s));
      e.pos = pos;
      EXPECT_EQ(japanese().untranslated(e.explain(), e.name, e.desc), std::vector<std::string>{});
      const std::string shown = japanese().statText(e.explain(), e.name, e.desc);
      EXPECT_NE(shown.find("[" + japanese().term(e.seal) + "]"), std::string::npos) << shown;
      EXPECT_NE(shown.find("【" + japanese().term(e.runic) + "】"), std::string::npos) << shown;
    }
  }
  for (int el = 0; el <= 5; ++el) {
    SCOPED_TRACE(el);
    EXPECT_NE(japanese().terms().count(Element::name(el)), 0u);
  }
  // The monsters' own texts, every statistic their rows give.
  ItemCatalog forMonsters = ItemList();
  MonsterCatalog monsters = EnemyList(forMonsters, 30);
  eng::ScriptedRandom rnd;
  TestRules rules{rnd, 0, &forMonsters, &monsters};
  for (const BattlerPtr& m : monsters.rows) {
    SCOPED_TRACE(m->name);
    EXPECT_EQ(japanese().untranslated(m->explain()), std::vector<std::string>{});
  }
}
#pragma GCC diagnostic pop

TEST(JapaneseTables, ABuiltItemTextReadsInJapaneseWithItsNameAndDescription) {
  const ItemCatalog items = ItemList();
  const ItemPtr sword = items.FindEquip("短剑");
  ASSERT_NE(sword, nullptr);
  const std::string shown = japanese().statText(sword->explain(), sword->name, sword->desc);
  struct Case {
    const char* part;
  };
  const Case cases[] = {{"ショートソード\n"}, {"強化:0\n"},    {"武器\n"},
                        {"ランク　1\n"},      {"攻撃力 10\n"}, {"もっとも基本的な武器。"}};
  for (const auto& c : cases) EXPECT_NE(shown.find(c.part), std::string::npos) << c.part << shown;
  EXPECT_EQ(shown.find("伤害"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("短剑"), std::string::npos) << shown;
}

// In the game: the item card, the monster card's name line in a fight, the hero sheet and a
// built message read Japanese, while the save keeps the Chinese names.
TEST(JapaneseScreens, CardsAndMessagesReadJapaneseWhileTheSaveKeepsChinese) {
  GameWorld w;
  {
    SaveStore st;
    st.open(w.folder());
    st.SaveString(Const::GUIDE, "PASS");
    st.SaveInt(Const::LUANGUAGE, 1);
    st.SaveInt(Const::ALLLEVEL, 70);
    st.SaveString(Const::NAME + "1", "阿福");
    st.SaveString(Const::HEAD + "1", "Head1");
    EquipItem sword = testing::item("短剑", 1, 0);
    sword.desc = "最基本的武器。";
    testing::storeBag(st, {sword}, {});
    ASSERT_TRUE(st.Sync());
  }
  w.start();
  SetPanel::applyLanguage(w.engine(), false);
  w.host().step();
  ASSERT_TRUE(ShownText::japanese(w.engine()));

  ASSERT_FALSE(GameData::instance->items.empty());
  const ItemPtr sword = GameData::instance->items.front();
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  eng::Object* card =
      w.engine().resources().instantiate("Prefab/ItemDes", &UIManager::instance->object());
  w.host().step();
  card->get<ItemDes>()->Init(sword, false);
  EXPECT_EQ(card->find("panel/txtItemName")->get<eng::Text>()->text(), "ショートソード");
  // The statistic rows and the description, each in its own place.
  EXPECT_EQ(card->find("panel/rows/row0/txtLabel")->get<eng::Text>()->text(), "攻撃力");
  EXPECT_EQ(card->find("panel/rows/row0/txtValue")->get<eng::Text>()->text(), "10");
  const std::string des = card->find("panel/txtItemDes")->get<eng::Text>()->text();
  EXPECT_EQ(des, "もっとも基本的な武器。");
  EXPECT_NE(card->find("panel/txtItemInfo")->get<eng::Text>()->text().find("ランク"),
            std::string::npos);
  // What is stored stays the game's own Chinese.
  EXPECT_EQ(sword->name, "短剑");
  EXPECT_EQ(GameData::file->LoadEquip(Const::ITEM + "1")->name, "短剑");

  UIManager::instance->bagPanel->setActive(false);
  UIManager::instance->informationPanel->setActive(true);
  w.host().step();
  const std::string stats = w.host().text("InformationPanel/frame/txtDes");
  EXPECT_NE(stats.find("攻撃力 10"), std::string::npos) << stats;
  EXPECT_EQ(stats.find("伤害"), std::string::npos) << stats;
}

// The worn slots of the bag are named with the very words the item card uses for the five
// kinds, in both languages.
TEST(JapaneseScreens, TheWornSlotsUseTheItemCardsWords) {
  GameWorld w;
  w.start();
  auto& loc = w.engine().localization();
  for (const char* lang : {"zh", "ja"}) {
    loc.setLanguage(lang);
    for (int pos = 0; pos < 5; ++pos) {
      SCOPED_TRACE(std::string(lang) + " slot " + std::to_string(pos));
      EquipItem e = testing::item("短剑", 1, pos);
      std::string text = e.explain();
      if (std::string(lang) == "ja") text = japanese().statText(text, e.name, e.desc);
      // The card's third line names the kind.
      size_t a = text.find('\n');
      a = text.find('\n', a + 1) + 1;
      const std::string kind = text.substr(a, text.find('\n', a) - a);
      EXPECT_EQ(loc.text("bag.slot" + std::to_string(pos)), kind);
    }
  }
}

// Messages the code builds read Japanese too: the day of the daily gift and a cemetery line
// with the monster's Japanese name.
TEST(JapaneseScreens, BuiltMessagesReadJapanese) {
  GameWorld w;
  {
    SaveStore st;
    st.open(w.folder());
    st.SaveString(Const::GUIDE, "PASS");
    st.SaveInt(Const::LUANGUAGE, 1);
    st.SaveInt(Const::CENTURY, 2);
    st.SaveString(Const::NAME + "1", "阿福");
    st.SaveInt(Const::DEADLEVEL + "1", 12);
    st.SaveString(Const::ENEMYNAME + "1", "毒蜂");
    ASSERT_TRUE(st.Sync());
  }
  w.start();
  SetPanel::applyLanguage(w.engine(), false);
  UIManager::instance->dayGiftPanel->setActive(true);
  w.host().step();
  const std::string day = w.host().text("DayGiftPanel/frame/txtDay");
  EXPECT_NE(day.find("日目"), std::string::npos) << day;
  EXPECT_EQ(day.find("第"), std::string::npos) << day;
  UIManager::instance->dayGiftPanel->setActive(false);
  UIManager::instance->cemeteryPanel->setActive(true);
  w.host().step();
  eng::Object* row = w.host().at("CemeteryPanel/frame/content").findDeep("txtProgress");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->get<eng::Text>()->text(), "イージーの地下12階で毒バチに倒れた");
}

}  // namespace
}  // namespace bv
