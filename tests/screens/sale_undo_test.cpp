// Selling from the bag stays one tap, and a bar then offers the sale back for a few seconds of
// real time: a tap on it returns the item to its place, the gold, and the save exactly as it
// was. The sell and protect modes each look their own way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/item_des.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr const char* kBar = "BagPanel/undoBar";

std::vector<EquipItem> fiveItems() {
  return {testing::item("甲", 4, 2), testing::item("乙", 3, 0), testing::item("丙", 3, 3),
          testing::item("丁", 2, 4), testing::item("戊", 1, 2)};
}

// A world with five items in the bag and the bag screen open.
struct BagWorld {
  void start(bool withGold, const std::string& lang = "zh") {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    if (withGold) {
      s.SaveLong(Const::COIN, 12345678);
      s.SaveLong(Const::ALLGETCOIN, 99999);
    }
    testing::storeBag(s, fiveItems(), {});
    ASSERT_TRUE(s.Sync());
    w.start();
    w.engine().localization().setLanguage(lang);
    UIManager::instance->bagPanel->setActive(true);
    w.host().step();
  }
  BagPanel& bag() { return *UIManager::instance->bag; }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const ItemPtr& it : GameData::instance->items)
      out.push_back(it->name + "@" + std::to_string(it->index));
    return out;
  }
  // Sells the item at `place` of the grid: by a tap in sell mode, or by the card's button.
  void sell(size_t place, bool byCard) {
    ltemBorder* cell = bag().ltemBordersList[place];
    if (byCard) {
      ASSERT_TRUE(w.host().tap(cell->imgHead->object()));
      ASSERT_TRUE(w.host().tap("UIManager/ItemDes/panel/btnSold"));
    } else {
      if (!bag().isSell) {
        ASSERT_TRUE(w.host().tap("BagPanel/btnSell"));
      }
      ASSERT_TRUE(w.host().tap(cell->imgHead->object()));
    }
  }
  GameWorld w;
};

TEST(SaleUndo, ATapOnTheBarWithinItsSecondsGivesBackItemGoldAndSaveExactly) {
  struct Case {
    const char* name;
    size_t place;
    bool byCard;
    bool withGold;
  };
  const Case cases[] = {
      {"first item, sell mode, rich purse", 0, false, true},
      {"middle item, sell mode, empty purse", 2, false, false},
      {"last item, card button", 4, true, true},
      {"middle item, card button, empty purse", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BagWorld t;
    t.start(c.withGold);
    const std::vector<std::string> before = t.names();
    const int64_t coin = GameData::coin();
    const int64_t lifetime = GameData::getCoin();
    const std::string saved = GameData::file->serialize();
    const ItemPtr sold = GameData::instance->items[c.place];
    const std::string soldName = sold->name;
    const int64_t price = sold->sell_price();

    t.sell(c.place, c.byCard);
    ASSERT_EQ(GameData::instance->items.size(), 4u);
    EXPECT_EQ(GameData::coin(), coin + price);
    ASSERT_TRUE(t.w.host().visible(kBar));
    EXPECT_EQ(t.w.host().text("BagPanel/undoBar/txtUndo"),
              "已出售：" + soldName + "　+" + std::to_string(price) + "金币\n点这里撤销（5秒）");
    t.w.host().run(3.2);
    EXPECT_EQ(t.w.host().text("BagPanel/undoBar/txtUndo"),
              "已出售：" + soldName + "　+" + std::to_string(price) + "金币\n点这里撤销（2秒）");

    ASSERT_TRUE(t.w.host().tap(kBar));
    EXPECT_FALSE(t.w.host().visible(kBar));
    EXPECT_EQ(t.names(), before);
    EXPECT_EQ(GameData::instance->items[c.place], sold);
    EXPECT_EQ(GameData::coin(), coin);
    EXPECT_EQ(GameData::getCoin(), lifetime);
    // The save holds exactly what it held before the sale, key for key and byte for byte.
    EXPECT_EQ(GameData::file->serialize(), saved);
    EXPECT_EQ(t.bag().ltemBordersList[c.place]->item, sold);
    // And so does the file: a restart finds the bag as it was.
    t.w.restart();
    EXPECT_EQ(t.names(), before);
    EXPECT_EQ(GameData::coin(), coin);
  }
}

TEST(SaleUndo, TheOfferEndsAfterItsSecondsWhenTheBagClosesOrWhenTheSaleByRankOpens) {
  struct Case {
    const char* name;
    void (*after)(BagWorld&);
  };
  const Case cases[] = {
      {"five seconds pass", [](BagWorld& t) { t.w.host().run(SaleUndo::kSeconds + 0.1); }},
      {"the bag closes and opens again",
       [](BagWorld& t) {
         ASSERT_TRUE(t.w.host().tap("BagPanel/btnClose"));
         UIManager::instance->bagPanel->setActive(true);
         t.w.host().step();
       }},
      {"the sale by rank opens", [](BagWorld& t) { t.w.host().tap("BagPanel/btnLevelSell"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BagWorld t;
    t.start(true);
    const int64_t coin = GameData::coin();
    const ItemPtr sold = GameData::instance->items[1];
    t.sell(1, false);
    ASSERT_TRUE(t.w.host().visible(kBar));
    c.after(t);
    EXPECT_FALSE(t.w.host().visible(kBar));
    EXPECT_FALSE(t.bag().saleUndo().item());
    t.bag().UndoClick();  // even a late tap that reached the bar gives nothing back
    EXPECT_EQ(GameData::instance->items.size(), 4u);
    EXPECT_EQ(GameData::coin(), coin + sold->sell_price());
  }
}

TEST(SaleUndo, ASecondSaleMakesTheFirstFinalAndTheBarOffersTheSecond) {
  BagWorld t;
  t.start(true);
  const ItemPtr first = GameData::instance->items[0];
  const ItemPtr second = GameData::instance->items[3];
  t.sell(0, false);
  t.w.host().run(1.0);
  t.sell(2, false);  // the grid closed up: place 2 now holds what was at place 3
  EXPECT_NE(t.w.host().text("BagPanel/undoBar/txtUndo").find(second->name), std::string::npos);
  EXPECT_NE(t.w.host().text("BagPanel/undoBar/txtUndo").find("5秒"), std::string::npos);
  ASSERT_TRUE(t.w.host().tap(kBar));
  const std::vector<ItemPtr>& items = GameData::instance->items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(std::find(items.begin(), items.end(), first), items.end());
  EXPECT_EQ(items[2], second);
  for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ(items[k]->index, static_cast<int32_t>(k + 1));
}

TEST(SaleUndo, TheBarReadsInEveryLanguage) {
  struct Case {
    const char* lang;
    const char* opening;
  };
  for (const Case& c : {Case{"ja", "売却しました："}, Case{"en", "Sold: "}}) {
    SCOPED_TRACE(c.lang);
    BagWorld t;
    t.start(true, c.lang);
    t.sell(0, false);
    const std::string bar = t.w.host().text("BagPanel/undoBar/txtUndo");
    EXPECT_EQ(bar.rfind(c.opening, 0), 0u) << bar;
    EXPECT_EQ(bar.find("已出售"), std::string::npos);
  }
}

TEST(BagModeMarks, SellAndProtectModesMarkTheGridInTheirOwnColourAndIcon) {
  GameWorld w;
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  std::vector<EquipItem> bagItems = fiveItems();
  bagItems[1].is_precious = true;
  testing::storeBag(s, bagItems, {});
  ASSERT_TRUE(s.Sync());
  w.start();
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  eng::HeadlessHost& h = w.host();
  struct Look {
    const char* mode;
    const char* button;  // pressed to get there from no mode
    const char* mark;
    bool banner;
  };
  const Look looks[] = {
      {"none", nullptr, nullptr, false},
      {"sell", "BagPanel/btnSell", "UI/Bag/markSell", true},
      {"protect", "BagPanel/btnProtect", "UI/Bag/markProtect", true},
  };
  std::vector<eng::Color> tints, banners;
  for (const Look& l : looks) {
    SCOPED_TRACE(l.mode);
    if (l.button) {
      ASSERT_TRUE(h.tap(l.button));
    }
    for (size_t k = 0; k < 5; ++k) {
      const ltemBorder* cell = UIManager::instance->bag->ltemBordersList[k];
      const bool marked = l.mark && !cell->item->is_precious;
      EXPECT_EQ(cell->imgRed->object().activeSelf(), marked) << k;
      if (marked) {
        EXPECT_EQ(cell->imgRed->sprite(), l.mark);
      }
      // The lock badge: its own picture, big enough to read at a glance.
      EXPECT_EQ(cell->imgLock->object().activeSelf(), cell->item->is_precious);
      EXPECT_EQ(cell->imgLock->sprite(), "UI/Bag/imgLock");
      EXPECT_GE(cell->imgLock->object().rect.w, 44.0f);
    }
    EXPECT_EQ(h.visible("BagPanel/txtMode"), l.banner);
    tints.push_back(UIManager::instance->bag->pagePar->get<eng::Image>()->color());
    banners.push_back(h.at("BagPanel/txtMode").get<eng::Image>()->color());
    // Back to no mode.
    if (l.button) {
      ASSERT_TRUE(h.tap(l.button));
    }
  }
  // Three looks of the grid, two banner colours: nothing shared.
  auto same = [](eng::Color a, eng::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  EXPECT_FALSE(same(tints[0], tints[1]));
  EXPECT_FALSE(same(tints[0], tints[2]));
  EXPECT_FALSE(same(tints[1], tints[2]));
  EXPECT_FALSE(same(banners[1], banners[2]));
  EXPECT_GT(banners[1].r, banners[1].b);  // selling is red
  EXPECT_GT(banners[2].b, banners[2].r);  // protecting is blue
}

}  // namespace
}  // namespace bv
