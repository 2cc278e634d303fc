// The item card's rows and how they compare, and a card for every catalog item at its
// richest, in both languages, whose every text stays inside its box and clear of the
// picture and the buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "equipment/item_catalog.h"
#include "platform/shown_text.h"
#include "screens/run/item_card_text.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;
using Trend = CardRow::Trend;

EquipItem armour() {
  EquipItem e;
  e.name = "甲";
  e.pos = 2;
  e.rank = 3;
  return e;
}

const CardRow* rowOf(const CardText& c, const std::string& label) {
  for (const CardRow& r : c.rows)
    if (r.label == label) return &r;
  return nullptr;
}

TEST(ItemCardText, EachLineGetsItsChangeWrittenAsTheLineWritesItsNumber) {
  EquipItem a = armour(), b = armour();
  a.armor = 25;
  b.armor = 40;
  a.crit_rate = 0.2f;
  b.crit_rate = 0.05f;
  a.resistdebuff = 0.5f;
  b.resistdebuff = 0.1f;
  a.counter = 0.125f;
  a.resist1 = 12.5f;
  b.resist1 = 12.5f;  // the same: no change shown
  b.speed = 25;       // only the worn one has it
  a.ignorearmor = true;
  b.element = 4;
  a.element = 1;
  const CardText c = cardText(a, &b, nullptr, "新增", "失去");
  struct Want {
    const char* label;
    const char* value;
    const char* change;
    Trend trend;
    bool absent;
  };
  const Want want[] = {
      {"攻击无视盾牌", "", "新增", Trend::Gained, false},
      {"火焰属性攻击", "", "新增", Trend::Gained, false},
      {"神圣属性攻击", "", "失去", Trend::Lost, true},
      {"速度", "0", "-25", Trend::Down, true},
      {"暴击率", "20％", "+15％", Trend::Up, false},
      {"护甲", "25", "-15", Trend::Down, false},
      {"反击", "12.5％", "+12.5％", Trend::Up, false},
      {"火焰耐性", "12.5", "", Trend::None, false},
      {"异常状态耐性", "50", "+40", Trend::Up, false},
  };
  ASSERT_EQ(c.rows.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); ++k) {
    SCOPED_TRACE(want[k].label);
    EXPECT_EQ(c.rows[k].label, want[k].label);
    EXPECT_EQ(c.rows[k].value, want[k].value);
    EXPECT_EQ(c.rows[k].change, want[k].change);
    EXPECT_EQ(c.rows[k].trend, want[k].trend);
    EXPECT_EQ(c.rows[k].absent, want[k].absent);
  }
  EXPECT_EQ(c.name, "甲");
  EXPECT_EQ(c.info, "等级:0　防具　星级　3");
}

TEST(ItemCardText, WithoutAnItemToCompareTheRowsAreTheItemTextsOwnLines) {
  EquipItem a = armour();
  a.seal = "龙";
  a.runic = "飞翔";
  a.twohand = true;
  a.damage = 12345678;
  a.hp_defeat = 10;
  a.desc = "说明";
  const CardText c = cardText(a, nullptr, nullptr, "+", "-");
  EXPECT_EQ(c.name, "甲 [龙] 【飞翔】");
  EXPECT_EQ(c.info, "等级:0　防具　双持　星级　3");
  ASSERT_EQ(c.rows.size(), 2u);
  EXPECT_EQ(c.rows[0].label, "伤害");
  EXPECT_EQ(c.rows[0].value, "12345680");
  EXPECT_EQ(c.rows[1].label, "击败时HP回复");
  for (const CardRow& r : c.rows) EXPECT_TRUE(r.change.empty());
  EXPECT_EQ(c.desc, "说明");
  // An item with no statistics has no rows and keeps its description.
  const CardText bare = cardText(armour(), &a, nullptr, "+", "-");
  EXPECT_EQ(bare.desc, "");
  EXPECT_EQ(rowOf(bare, "伤害")->change, "-12345680");
}

TEST(ItemCardText, InJapaneseEveryRowReadsFromTheJapaneseTables) {
  static const ShownText ja(std::string(BV_SOURCE_DIR) + "/assets");
  const ItemCatalog cat = ItemList();
  const EquipItem a = *cat.FindEquip("霸王铠");
  const EquipItem b = *cat.FindEquip("大师铠");
  const CardText zh = cardText(a, &b, nullptr, "新增", "失去");
  const CardText jp = cardText(a, &b, &ja, "追加", "消失");
  ASSERT_EQ(zh.rows.size(), jp.rows.size());
  // A Chinese label as the Japanese tables turn it, where it opens a line.
  auto japaneseLabel = [&](const std::string& zhLabel) {
    std::string t = ja.statText(zhLabel + " 1");
    return t.substr(0, t.size() - 2);
  };
  for (size_t k = 0; k < zh.rows.size(); ++k) {
    SCOPED_TRACE(zh.rows[k].label);
    EXPECT_EQ(jp.rows[k].label, japaneseLabel(zh.rows[k].label));
    EXPECT_EQ(jp.rows[k].value, zh.rows[k].value);
    EXPECT_EQ(jp.rows[k].change, zh.rows[k].change);
  }
  EXPECT_EQ(jp.rows[1].label, "会心率");
  EXPECT_EQ(jp.name, ja.itemName("霸王铠"));
  EXPECT_EQ(jp.desc, ja.itemDesc("霸王铠", a.desc));
}

// ---- Every catalog item at its richest

// Every statistic the item text shows a number for.
float EquipItem::*const kNumbers[] = {
    &EquipItem::damage,       &EquipItem::hit,           &EquipItem::speed,
    &EquipItem::crit_rate,    &EquipItem::crit_dmg_rate, &EquipItem::poison,
    &EquipItem::stun,         &EquipItem::paralyze,      &EquipItem::blind,
    &EquipItem::fear,         &EquipItem::slow,          &EquipItem::dmg_break,
    &EquipItem::armor_break,  &EquipItem::speed_break,   &EquipItem::capture,
    &EquipItem::hp_drain,     &EquipItem::hp_defeat,     &EquipItem::shield,
    &EquipItem::armor,        &EquipItem::dmglimit,      &EquipItem::crit_red,
    &EquipItem::avoid,        &EquipItem::counter,       &EquipItem::spike,
    &EquipItem::spikerate,    &EquipItem::max_hp,        &EquipItem::auto_heal,
    &EquipItem::heal_rate,    &EquipItem::exp_up,        &EquipItem::gold_up,
    &EquipItem::drop_up,      &EquipItem::resist1,       &EquipItem::resist2,
    &EquipItem::resist3,      &EquipItem::resist4,       &EquipItem::resist5,
    &EquipItem::resistdebuff,
};

// A catalog item as rich as play can make it: sealed, runed, worked to the last level, and
// every number long (seven digits, decimals included).
ItemPtr richest(const EquipItem& row) {
  auto e = std::make_shared<EquipItem>(row);
  e->seal = "龙";
  e->runic = "飞翔";
  e->mix_num = 10;
  for (float EquipItem::*f : kNumbers)
    if ((*e).*f != 0) (*e).*f = (*e).*f * 1234.5678f;
  return e;
}

int countLines(const EquipItem& e) {
  int n = 0;
  for (float EquipItem::*f : kNumbers) n += e.*f != 0;
  return n + e.ignorearmor + e.ignoreresist + (e.element != 0);
}

// The lines a wrapped text takes in its width, breaking between characters as the renderer
// does for Chinese and Japanese.
int wrappedLines(const eng::Engine& e, const std::string& s, int size, float width) {
  int lines = 0;
  size_t start = 0;
  while (true) {
    const size_t nl = s.find('\n', start);
    const std::string para = s.substr(start, nl == std::string::npos ? nl : nl - start);
    ++lines;
    std::string line;
    for (size_t i = 0; i < para.size();) {
      size_t len = 1;
      const auto c = static_cast<unsigned char>(para[i]);
      if (c >= 0xF0)
        len = 4;
      else if (c >= 0xE0)
        len = 3;
      else if (c >= 0xC0)
        len = 2;
      const std::string ch = para.substr(i, len);
      i += len;
      if (!line.empty() && e.measureText(line + ch, size) > width) {
        ++lines;
        line = ch;
      } else {
        line += ch;
      }
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

class CardFit : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveStore st;
    st.open(w.folder());
    st.SaveString(Const::GUIDE, "PASS");
    ASSERT_TRUE(st.Sync());
    w.start();
    UIManager::instance->bagPanel->setActive(true);
    w.host().step();
  }

  // Every shown text of the card inside its own box, inside the card, and clear of the
  // picture and of the buttons it does not belong to.
  void expectFits(const eng::Object& card, const std::string& what) {
    SCOPED_TRACE(what);
    const eng::Object* panel = card.find("panel");
    ASSERT_NE(panel, nullptr);
    const eng::Rect frame = panel->worldRect();
    std::vector<const eng::Object*> keepOut = {card.find("panel/imgItem")};
    for (const char* b :
         {"btnEquip", "btnUnEquip", "btnSold", "btnClose", "btnRowsUp", "btnRowsDown"})
      if (const eng::Object* o = card.find(std::string("panel/") + b); o && o->visible())
        keepOut.push_back(o);
    std::vector<const eng::Object*> texts;
    std::function<void(const eng::Object&)> walk = [&](const eng::Object& o) {
      if (!o.visible()) return;
      if (o.get<eng::Text>()) texts.push_back(&o);
      for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    walk(*panel);
    ASSERT_GT(texts.size(), 5u);
    for (const eng::Object* o : texts) {
      const eng::Text& t = *o->get<eng::Text>();
      if (t.text().empty()) continue;
      SCOPED_TRACE(o->path() + ": " + t.text());
      const eng::Rect box = o->worldRect();
      if (t.singleLine()) {
        EXPECT_LE(w.engine().measureText(t.text(), t.shownSize()), box.w)
            << "at size " << t.shownSize();
      } else {
        // A best-fit text too wide even at its smallest size wraps at that size.
        const int lines = wrappedLines(w.engine(), t.text(), t.shownSize(), box.w);
        EXPECT_LE(static_cast<float>(lines) * static_cast<float>(t.shownSize()) * 1.45f, box.h)
            << lines << " lines";
      }
      EXPECT_GE(box.x, frame.x);
      EXPECT_GE(box.y, frame.y);
      EXPECT_LE(box.x + box.w, frame.x + frame.w);
      EXPECT_LE(box.y + box.h, frame.y + frame.h);
      for (const eng::Object* k : keepOut) {
        if (o->isDescendantOf(k)) continue;
        EXPECT_FALSE(box.overlaps(k->worldRect())) << "covers " << k->path();
      }
    }
  }

  ItemDes& open(const ItemPtr& item) {
    eng::Object* card =
        w.engine().resources().instantiate("Prefab/ItemDes", &UIManager::instance->object());
    w.host().step();
    auto* des = card->get<ItemDes>();
    des->Init(item, false);
    w.host().step();
    return *des;
  }

  GameWorld w;
};

TEST_F(CardFit, EveryCatalogItemAtItsRichestFitsItsCardInEveryLanguagePageByPage) {
  const std::vector<ItemPtr>& all = GameManager::instance->allEquip.rows;
  ASSERT_EQ(all.size(), 107u);
  GameData& d = *GameData::instance;
  int japaneseNames = 0;
  for (const char* lang : {"zh", "ja", "en"}) {
    w.engine().localization().setLanguage(lang);
    for (const ItemPtr& row : all) {
      SCOPED_TRACE(std::string(lang) + " " + row->name);
      // Worn in its slot: the richest item of that slot with the most lines of its own, so
      // the card also lists what the worn one has and this one lacks.
      ItemPtr worn;
      for (const ItemPtr& other : all)
        if (other != row && other->pos == row->pos &&
            (!worn || countLines(*other) > countLines(*worn)))
          worn = other;
      d.equips.clear();
      if (worn) {
        d.equips.push_back(richest(*worn));
        d.equips.back()->isEquip = true;
      }
      ItemDes& card = open(richest(*row));
      if (std::string(lang) == "ja")
        japaneseNames += card.txtItemName->text().rfind(row->name, 0) != 0;
      ASSERT_GE(card.rows().size(), static_cast<size_t>(countLines(*row)));
      // Page by page, every row is shown once and fits.
      size_t seen = 0;
      for (int p = 0; p < card.rowPages(); ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(card.rowPage(), p);
        expectFits(card.object(), "page " + std::to_string(p));
        for (const ItemDes::Row& v : card.rowViews) {
          if (!v.object->visible()) continue;
          ASSERT_LT(seen, card.rows().size());
          EXPECT_EQ(v.label->text(), card.rows()[seen].label);
          EXPECT_EQ(v.change->text(), card.rows()[seen].change);
          ++seen;
        }
        if (p + 1 < card.rowPages()) {
          ASSERT_TRUE(w.host().tap("UIManager/ItemDes/panel/btnRowsDown"));
        }
      }
      EXPECT_EQ(seen, card.rows().size());
      card.object().destroy();
      w.host().step();
    }
  }
  // The Japanese pass really read Japanese (a few names are the same in both).
  EXPECT_GT(japaneseNames, 90);
}

TEST_F(CardFit, TheRichestArmourReadsOnOnePageAndPagesOnlyWhenItMust) {
  const ItemCatalog cat = ItemList();
  GameData& d = *GameData::instance;
  d.equips = {richest(*cat.FindEquip("大师铠"))};
  d.equips[0]->isEquip = true;
  ItemDes& card = open(richest(*cat.FindEquip("霸王铠")));
  // Its eleven lines and the four only the worn armour has.
  EXPECT_EQ(card.rows().size(), 15u);
  EXPECT_EQ(card.rowPages(), 1);
  EXPECT_FALSE(w.host().visible("UIManager/ItemDes/panel/btnRowsDown"));
  card.object().destroy();

  // A list longer than a page pages: the buttons show, and they turn it with a sound.
  EquipItem loaded = *cat.FindEquip("霸王铠");
  for (float EquipItem::*f : kNumbers) loaded.*f = 3;
  ItemDes& full = open(std::make_shared<EquipItem>(loaded));
  ASSERT_GT(full.rowPages(), 1);
  EXPECT_TRUE(w.host().visible("UIManager/ItemDes/panel/btnRowsDown"));
  EXPECT_EQ(w.host().text("UIManager/ItemDes/panel/txtRowsPage"),
            "1/" + std::to_string(full.rowPages()));
  const size_t clicks = w.host().audio.clipsPlayed("click").size();
  ASSERT_TRUE(w.host().tap("UIManager/ItemDes/panel/btnRowsUp"));  // at the first page: nothing
  EXPECT_EQ(full.rowPage(), 0);
  EXPECT_EQ(w.host().audio.clipsPlayed("click").size(), clicks);
  ASSERT_TRUE(w.host().tap("UIManager/ItemDes/panel/btnRowsDown"));
  EXPECT_EQ(full.rowPage(), 1);
  EXPECT_EQ(w.host().audio.clipsPlayed("click").size(), clicks + 1);
  EXPECT_EQ(full.rowViews[0].label->text(), full.rows()[ItemDes::kRows].label);
}

}  // namespace
}  // namespace bv
