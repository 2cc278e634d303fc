// Every translation all the way: in Japanese and in English every item and monster, every
// statistic line of item and combatant texts has its form, English reads with Latin marks,
// and in the game the cards and built messages read English while the save keeps Chinese.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game/screen_order.h"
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
#include "screens/run/item_card_text.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "screens/town/set_panel.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

const ShownText& tables(const std::string& lang) {
  static std::map<std::string, std::unique_ptr<ShownText>> cache;
  auto& slot = cache[lang];
  if (!slot) slot = std::make_unique<ShownText>(std::string(BV_SOURCE_DIR) + "/assets", lang);
  return *slot;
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

class EveryTranslation : public ::testing::TestWithParam<const char*> {
 protected:
  const ShownText& t() { return tables(GetParam()); }
};

TEST_P(EveryTranslation, EveryItemAndMonsterHasANameAndDescription) {
  const ItemCatalog items = ItemList();
  for (const ItemPtr& it : items.rows) {
    SCOPED_TRACE(it->name);
    auto e = t().items().find(it->name);
    ASSERT_NE(e, t().items().end());
    EXPECT_FALSE(e->second.name.empty());
    EXPECT_FALSE(e->second.desc.empty());
  }
  EXPECT_EQ(t().items().size(), items.size()) << "an entry names no item";
  for (const monsters::MonsterDef& m : monsters::definitions()) {
    SCOPED_TRACE(m.name);
    auto e = t().monsters().find(m.name);
    ASSERT_NE(e, t().monsters().end());
    EXPECT_FALSE(e->second.name.empty());
    EXPECT_FALSE(e->second.desc.empty());
  }
  EXPECT_EQ(t().monsters().size(), monsters::definitions().size()) << "an entry names no monster";
}

// GCC 12 reports a false overflow (-Wrestrict, -Wstringop-overflow) for "literal" + std::string
// at -O3, at the end of the test that builds such texts; silenced for this test alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
TEST_P(EveryTranslation, EveryLineOfItemAndCombatantTextsHasItsForm) {
  const ItemCatalog items = ItemList();
  for (const ItemPtr& it : items.rows) {
    SCOPED_TRACE(it->name);
    EXPECT_EQ(t().untranslated(it->explain(), it->name, it->desc), std::vector<std::string>{});
  }
  for (size_t s = 0; s < kSealCombos.size(); ++s) {
    SCOPED_TRACE(s);
    for (int pos = 0; pos <= 5; ++pos) {
      EquipItem e = everything(items.at(0)->name, static_cast<int>(s));
      e.pos = pos;
      EXPECT_EQ(t().untranslated(e.explain(), e.name, e.desc), std::vector<std::string>{});
    }
  }
  for (int el = 0; el <= 5; ++el) EXPECT_NE(t().terms().count(Element::name(el)), 0u) << el;
  ItemCatalog forMonsters = ItemList();
  MonsterCatalog monsters = EnemyList(forMonsters, 30);
  eng::ScriptedRandom rnd;
  TestRules rules{rnd, 0, &forMonsters, &monsters};
  for (const BattlerPtr& m : monsters.rows) {
    SCOPED_TRACE(m->name);
    EXPECT_EQ(t().untranslated(m->explain()), std::vector<std::string>{});
  }
}
#pragma GCC diagnostic pop

// Every Chinese term the Japanese table turns has its form in every other table too.
TEST_P(EveryTranslation, EveryTermOfTheJapaneseTableHasItsForm) {
  for (auto& [zh, ja] : tables("ja").terms()) {
    SCOPED_TRACE(zh);
    auto it = t().terms().find(zh);
    ASSERT_NE(it, t().terms().end());
    EXPECT_FALSE(it->second.empty());
    // A statistic label keeps the space before its number.
    if (zh.back() == ' ') {
      EXPECT_EQ(it->second.back(), ' ') << it->second;
    }
  }
  EXPECT_EQ(t().terms().size(), tables("ja").terms().size()) << "a term no text has";
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryTranslation, ::testing::Values("ja", "en"));

// The first Chinese or Japanese character in a text, or empty when it has none.
std::string firstCjk(const std::string& s) {
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xF0u) != 0xE0u) continue;
    const unsigned cp = ((c & 0x0Fu) << 12) |
                        ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                        (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
    if ((cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
        (cp >= 0xFF00 && cp <= 0xFFEF))
      return s.substr(i, 3);
  }
  return {};
}

TEST(EnglishTables, EveryEnglishNameDescriptionAndTermIsEnglish) {
  const ShownText& en = tables("en");
  for (auto* entries : {&en.items(), &en.monsters()})
    for (auto& [zh, e] : *entries) {
      EXPECT_EQ(firstCjk(e.name), "") << zh << ": " << e.name;
      EXPECT_EQ(firstCjk(e.desc), "") << zh << ": " << e.desc;
    }
  for (auto& [zh, text] : en.terms()) EXPECT_EQ(firstCjk(text), "") << zh << ": " << text;
  // One name for one thing: no two items and no two monsters share an English name.
  for (auto* entries : {&en.items(), &en.monsters()}) {
    std::map<std::string, std::string> seen;
    for (auto& [zh, e] : *entries) {
      auto [it, fresh] = seen.emplace(e.name, zh);
      EXPECT_TRUE(fresh) << e.name << " names both " << it->second << " and " << zh;
    }
  }
}

// The card of an item with everything reads English from its first line to its last, with
// the Latin forms of the marks.
TEST(EnglishTables, ABuiltItemTextReadsEnglishThroughout) {
  const ItemCatalog items = ItemList();
  const ShownText& en = tables("en");
  const ItemPtr sword = items.FindEquip("短剑");
  ASSERT_NE(sword, nullptr);
  const std::string plain = en.statText(sword->explain(), sword->name, sword->desc);
  struct Case {
    const char* part;
  };
  const Case cases[] = {{"Short Sword\n"}, {"Lv 0\n"},   {"Weapon\n"},
                        {"Rank 1\n"},      {"ATK 10\n"}, {"The most basic of weapons."}};
  for (const auto& c : cases) EXPECT_NE(plain.find(c.part), std::string::npos) << c.part << plain;

  EquipItem e = everything(sword->name, 0);
  const std::string full = en.statText(e.explain(), e.name, e.desc);
  EXPECT_EQ(firstCjk(full), "") << full;
  EXPECT_NE(full.find("Short Sword [" + en.term(e.seal) + "] (" + en.term(e.runic) + ")"),
            std::string::npos)
      << full;
  EXPECT_NE(full.find("Crit 50%\n"), std::string::npos) << full;
  EXPECT_NE(full.find("Two-handed\n"), std::string::npos) << full;
}

// The card's rows in English: a line of words stays whole, and the changes against the worn
// item are written with the Latin percent.
TEST(EnglishTables, TheCardsRowsKeepWordsWholeAndWriteLatinMarks) {
  EquipItem a = testing::item("短剑", 1, 0), b = testing::item("短剑", 1, 0);
  a.ignorearmor = true;
  a.crit_rate = 0.2f;
  b.crit_rate = 0.05f;
  const CardText c = cardText(a, &b, &tables("en"), "new", "gone");
  struct Want {
    const char* label;
    const char* value;
    const char* change;
  };
  const Want want[] = {{"ATK", "10", ""}, {"Pierces Block", "", "new"}, {"Crit", "20%", "+15%"}};
  ASSERT_EQ(c.rows.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); ++k) {
    EXPECT_EQ(c.rows[k].label, want[k].label);
    EXPECT_EQ(c.rows[k].value, want[k].value);
    EXPECT_EQ(c.rows[k].change, want[k].change);
  }
}

// A running game in English: the item card, the hero sheet, a day of the daily gift and a
// cemetery line read English, while the save keeps the Chinese names.
TEST(EnglishScreens, CardsAndMessagesReadEnglishWhileTheSaveKeepsChinese) {
  GameWorld w;
  {
    SaveStore st;
    st.open(w.folder());
    st.SaveString(Const::GUIDE, "PASS");
    st.SaveInt(Const::LUANGUAGE, 2);
    st.SaveInt(Const::ALLLEVEL, 70);
    st.SaveInt(Const::CENTURY, 2);
    st.SaveString(Const::NAME + "1", "Aldric");
    st.SaveString(Const::HEAD + "1", "Head1");
    st.SaveInt(Const::DEADLEVEL + "1", 12);
    st.SaveString(Const::ENEMYNAME + "1", "毒蜂");
    st.SaveString(Const::NAME + "2", "Aldric");
    EquipItem sword = testing::item("短剑", 1, 0);
    sword.desc = "最基本的武器。";
    testing::storeBag(st, {sword}, {});
    ASSERT_TRUE(st.Sync());
  }
  w.start();
  ASSERT_EQ(w.engine().localization().language(), "en");
  EXPECT_EQ(w.host().text("MenuPanel/topBar/txtName"), "Aldric II");

  ASSERT_FALSE(GameData::instance->items.empty());
  const ItemPtr sword = GameData::instance->items.front();
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  eng::Object* card =
      w.engine().resources().instantiate("Prefab/ItemDes", &UIManager::instance->object());
  w.host().step();
  card->get<ItemDes>()->Init(sword, false);
  EXPECT_EQ(card->find("panel/txtItemName")->get<eng::Text>()->text(), "Short Sword");
  EXPECT_EQ(card->find("panel/rows/row0/txtLabel")->get<eng::Text>()->text(), "ATK");
  EXPECT_EQ(card->find("panel/rows/row0/txtValue")->get<eng::Text>()->text(), "10");
  EXPECT_EQ(card->find("panel/txtItemDes")->get<eng::Text>()->text(), "The most basic of weapons.");
  EXPECT_EQ(card->find("panel/txtItemInfo")->get<eng::Text>()->text(), "Lv 0 · Weapon · Rank 1");
  EXPECT_EQ(sword->name, "短剑");
  EXPECT_EQ(GameData::file->LoadEquip(Const::ITEM + "1")->name, "短剑");
  card->destroy();
  UIManager::instance->bagPanel->setActive(false);

  UIManager::instance->informationPanel->setActive(true);
  w.host().step();
  const std::string stats = w.host().text("InformationPanel/frame/txtDes");
  EXPECT_NE(stats.find("ATK 10"), std::string::npos) << stats;
  EXPECT_EQ(firstCjk(stats), "") << stats;
  UIManager::instance->informationPanel->setActive(false);

  UIManager::instance->dayGiftPanel->setActive(true);
  w.host().step();
  EXPECT_EQ(w.host().text("DayGiftPanel/frame/txtDay").find("Day "), 0u);
  UIManager::instance->dayGiftPanel->setActive(false);
  UIManager::instance->cemeteryPanel->setActive(true);
  w.host().step();
  eng::Object* row = w.host().at("CemeteryPanel/frame/content").findDeep("txtProgress");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->get<eng::Text>()->text(), "Fell on Easy floor 12 to Venom Wasp");
  eng::Object* name = w.host().at("CemeteryPanel/frame/content").findDeep("txtName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->get<eng::Text>()->text(), "Aldric I");
}

// The worn slots of the bag use the item card's words for the five kinds in English too.
TEST(EnglishScreens, TheWornSlotsUseTheItemCardsWords) {
  GameWorld w;
  w.start();
  auto& loc = w.engine().localization();
  loc.setLanguage("en");
  for (int pos = 0; pos < 5; ++pos) {
    EquipItem e = testing::item("短剑", 1, pos);
    const std::string text = tables("en").statText(e.explain(), e.name, e.desc);
    size_t a = text.find('\n');
    a = text.find('\n', a + 1) + 1;
    EXPECT_EQ(loc.text("bag.slot" + std::to_string(pos)), text.substr(a, text.find('\n', a) - a))
        << pos;
  }
}

// Every screen of the game opened in English, one after another, with a save that unlocks
// and fills them: no text shown anywhere holds a Chinese or Japanese character.
TEST(EnglishScreens, NoScreenShowsAChineseOrJapaneseCharacter) {
  GameWorld w;
  {
    SaveStore st;
    st.open(w.folder());
    st.SaveString(Const::GUIDE, "PASS");
    st.SaveInt(Const::GUIDE + "GAME", 1);
    for (const char* flag : {"SYNTHETIC", "FORG", "ENCHAT", "BUY"})
      st.SaveInt(Const::GUIDE + flag, 1);
    st.SaveInt(Const::LUANGUAGE, 2);
    st.SaveInt(Const::ALLLEVEL, 100);
    st.SaveLong(Const::COIN, 123456);
    st.SaveInt(Const::CENTURY, 3);
    for (const char* k : {"1", "2", "3"}) {
      st.SaveString(Const::NAME + k, "Aldric");
      st.SaveString(Const::HEAD + k, "Head1");
    }
    st.SaveInt(Const::DEADLEVEL + "1", 12);
    st.SaveString(Const::ENEMYNAME + "1", "毒蜂");
    st.SaveInt(Const::DEADLEVEL + "2", 30);
    EquipItem sword = testing::item("短剑", 1, 0);
    sword.desc = "最基本的武器。";
    EquipItem robe = testing::item("贤者之衣", 5, 2);
    robe.seal = "龙";
    robe.runic = "飞翔";
    testing::storeBag(st, {sword, robe}, {testing::item("小圆盾", 1, 1)});
    ASSERT_TRUE(st.Sync());
  }
  w.start();
  ASSERT_EQ(w.engine().localization().language(), "en");
  std::function<void(const eng::Object&, std::vector<std::string>&)> shown =
      [&](const eng::Object& o, std::vector<std::string>& out) {
        if (!o.visible()) return;
        // The language buttons name each language in its own script.
        if (o.parent() && (o.parent()->name() == "btnChinese" || o.parent()->name() == "btnJan"))
          return;
        if (const eng::Text* t = o.get<eng::Text>(); t && !firstCjk(t->text()).empty())
          out.push_back(o.path() + ": " + t->text());
        for (size_t i = 0; i < o.childCount(); ++i) shown(*o.child(i), out);
      };
  for (std::string_view name : kScreenOrder) {
    SCOPED_TRACE(std::string(name));
    eng::Object& screen = w.host().at(std::string(name));
    screen.setActive(true);
    w.host().run(name == "GamePanel" ? 8.0 : 0.5);
    std::vector<std::string> cjk;
    for (size_t r = 0; r < w.engine().rootCount(); ++r) shown(*w.engine().root(r), cjk);
    EXPECT_EQ(cjk, std::vector<std::string>{});
    screen.setActive(false);
    w.host().step();
  }
}

}  // namespace
}  // namespace bv
