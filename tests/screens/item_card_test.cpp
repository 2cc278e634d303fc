// The item card: which buttons each place shows, and cards that went stale because another
// card of the same item acted first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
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

// The image path is made from the name and the damage is the same for each record, so tests vary
// just name, rank and slot.
EquipItem record(const std::string& name, int rank, int pos) {
  EquipItem e;
  e.name = name;
  e.image = "UI/Item/" + name;
  e.rank = rank;
  e.pos = pos;
  e.damage = 25.0f;
  return e;
}

// Has to run before start(), which loads the bag and the worn items from this folder.
void seed(GameWorld& w, const std::vector<EquipItem>& bag, const std::vector<EquipItem>& worn) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  testing::storeBag(s, bag, worn);
  ASSERT_TRUE(s.Sync());
}

// Shows the bag directly instead of through the menu, then runs a frame before its cells are used.
// The reference belongs to the present scene and must not be kept across restart().
BagPanel& openBag(GameWorld& w) {
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  return *UIManager::instance->bag;
}

// Lists the open cards in child order, so the last one lies on top. A card that is already marked
// as destroyed may still be among the children and is left out, which lets tests count cards right
// after a tap.
std::vector<ItemDes*> cards() {
  std::vector<ItemDes*> out;
  eng::Object& ui = UIManager::instance->object();
  for (size_t i = 0; i < ui.childCount(); ++i)
    if (auto* d = ui.child(i)->get<ItemDes>(); d && !ui.child(i)->destroyed()) out.push_back(d);
  return out;
}

// Two cards of one item, both taken from the same place.
class TwoCards : public ::testing::Test {
 protected:
  // The cell is passed as a function because the cells do not exist until the world has started
  // and the bag is open. Tests must call this before they use first or second.
  void open(const std::vector<EquipItem>& bag, const std::vector<EquipItem>& worn,
            ltemBorder* (*cellOf)(BagPanel&)) {
    seed(w, bag, worn);
    w.start();
    BagPanel& b = openBag(w);
    w.host().tap(cellOf(b)->imgHead->object());
    // The first card covers the cell; the second opens as a tap that reached it would.
    cellOf(b)->moved()->onPointerClick();
    w.host().step();
    ASSERT_EQ(cards().size(), 2u);
    // The card opened last lies on top, so it is the one a player reaches first.
    first = cards()[1];
    second = cards()[0];
  }
  GameWorld w;
  // The scene owns the cards, so each pointer may be used only until its card has closed.
  ItemDes* first = nullptr;
  ItemDes* second = nullptr;
};

ltemBorder* firstBagCell(BagPanel& b) {
  return b.ltemBordersList[0];
}
// Worn slots are indexed by the item's pos, so an item with pos 3 is found in equipList[3].
ltemBorder* helmSlot(BagPanel& b) {
  return b.equipList[3];
}

TEST_F(TwoCards, SellingFromBothPaysOnceAndTheBagSurvivesARestart) {
  open({record("Top", 3, 2), record("Mid", 2, 3), record("Low", 1, 4)}, {}, firstBagCell);
  // Read before the sale, because the tap closes the card that leads to the item.
  const int64_t price = first->item->sell_price();
  w.host().tap(first->btnSold->object());
  w.host().tap(second->btnSold->object());

  EXPECT_EQ(GameData::coin(), price);
  EXPECT_EQ(GameData::getCoin(), price);
  EXPECT_TRUE(cards().empty());
  // Three items less one sale leave two; if the second card sold as well, one would be left and
  // the gold would no longer equal a single price.
  ASSERT_EQ(GameData::instance->items.size(), 2u);
  EXPECT_EQ(GameData::file->LoadInt(Const::ITEMCOUNT), 2);

  w.restart();
  const std::vector<ItemPtr>& items = GameData::instance->items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->name, "Mid");
  // The remaining items keep indexes 1 and 2 and the gap at 0 is not closed up. Loading must
  // therefore cope with a count of 2 whose records do not start at 0.
  EXPECT_EQ(items[0]->index, 1);
  EXPECT_EQ(items[1]->name, "Low");
  EXPECT_EQ(items[1]->index, 2);
  EXPECT_EQ(GameData::coin(), price);
}

TEST_F(TwoCards, UnequippingFromBothPutsTheItemInTheBagOnce) {
  open({record("A", 1, 2)}, {record("Helm", 3, 3)}, helmSlot);
  w.host().tap(first->btnUnEquip->object());
  w.host().tap(second->btnUnEquip->object());
  // One item from the bag and the helm make two. A second move of the helm would make three.
  ASSERT_EQ(GameData::instance->items.size(), 2u);
  EXPECT_TRUE(GameData::instance->equips.empty());
  EXPECT_EQ(GameData::file->LoadInt(Const::ITEMCOUNT), 2);
  // The slot's key must go as well, or the helm would be saved both as worn and as a bag item.
  EXPECT_FALSE(GameData::file->KeyExists("EQUIP3"));
}

TEST_F(TwoCards, AStaleEquipCardOnlyCloses) {
  open({record("Helm", 3, 3), record("B", 1, 2)}, {}, firstBagCell);
  w.host().tap(first->btnEquip->object());
  // Confirms that the first card did equip the helm; otherwise the second card would not be stale
  // and the test would show nothing.
  ASSERT_NE(GameData::instance->equip_pos(3), nullptr);
  // The helm is worn now; the second card must not move it again.
  w.host().tap(second->btnEquip->object());
  EXPECT_EQ(GameData::instance->items.size(), 1u);
  EXPECT_EQ(GameData::instance->equips.size(), 1u);
  EXPECT_TRUE(cards().empty());
  EXPECT_EQ(GameData::file->LoadInt(Const::ITEMCOUNT), 1);
  // B was second in the bag and stays under ITEM1 after the helm has left ITEM0, so removing an
  // item does not shift the keys of the others.
  EXPECT_EQ(GameData::file->LoadEquip("ITEM1")->name, "B");
}

TEST(ItemCardButtons, TheCardsEquipButtonRefusesAsTheDropDoes) {
  GameWorld w;
  EquipItem sword = record("Sword", 3, 0);
  sword.twohand = true;
  // The sword needs both hands and the shield is already worn, which is the combination the bag
  // refuses.
  seed(w, {sword}, {record("Shield", 1, 1)});
  w.start();
  BagPanel& bag = openBag(w);
  w.host().tap(bag.ltemBordersList[0]->imgHead->object());
  ASSERT_EQ(cards().size(), 1u);
  w.host().tap(cards()[0]->btnEquip->object());
  // A refusal still closes the card. The reason appears as a prompt in the bag, and the sword
  // stays where it was.
  EXPECT_TRUE(cards().empty());
  EXPECT_EQ(w.host().text("BagPanel/txtPrompt"), "装备盾牌时，无法装备双手武器。");
  EXPECT_TRUE(w.host().visible("BagPanel/txtPrompt"));
  EXPECT_EQ(GameData::instance->items.size(), 1u);
}

TEST(ItemCardButtons, SellingAWornItemDeletesItsSlotKey) {
  GameWorld w;
  seed(w, {}, {record("Helm", 3, 3)});
  w.start();
  BagPanel& bag = openBag(w);
  // Price and item are taken while the helm is still worn, since the sale empties the list they
  // are read from.
  const int64_t price = GameData::instance->equips[0]->sell_price();
  ItemPtr helm = GameData::instance->equips[0];
  // The card is created by hand under the UI object, where cards() would also find it, and Init
  // gives it the helm before its first frame.
  eng::Object* card =
      w.engine().resources().instantiate("Prefab/ItemDes", &UIManager::instance->object());
  card->get<ItemDes>()->Init(helm, false);
  w.host().step();
  w.host().tap(card->get<ItemDes>()->btnSold->object());
  EXPECT_TRUE(GameData::instance->equips.empty());
  EXPECT_FALSE(GameData::file->KeyExists("EQUIP3"));
  EXPECT_EQ(GameData::coin(), price);
  // The bag was open during the sale, so its slot must let go of the item without being shown
  // again.
  EXPECT_EQ(bag.equipList[3]->item, nullptr);
}

TEST(ItemCardCompare, ABagItemsCardSetsItAgainstWhatIsWornInItsSlot) {
  struct Case {
    const char* name;
    int wornPos;  // -1: nothing worn
    float wornDamage;
    const char* caption;
    const char* change;  // of the damage row; the bag item's damage is 30
    CardRow::Trend trend;
  };
  const Case cases[] = {
      {"weaker sword worn", 0, 25.0f, "对比已装备的：Worn", "+5", CardRow::Trend::Up},
      {"stronger sword worn", 0, 42.5f, "对比已装备的：Worn", "-12.5", CardRow::Trend::Down},
      {"the same", 0, 30.0f, "对比已装备的：Worn", "", CardRow::Trend::None},
      {"only a helm worn", 3, 10.0f, "该部位未装备，无可对比", "", CardRow::Trend::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld w;
    EquipItem sword = record("Sword", 3, 0);
    sword.damage = 30.0f;
    EquipItem worn = record("Worn", 2, c.wornPos);
    worn.damage = c.wornDamage;
    seed(w, {sword}, {worn});
    w.start();
    BagPanel& bag = openBag(w);
    w.host().tap(bag.ltemBordersList[0]->imgHead->object());
    ASSERT_EQ(cards().size(), 1u);
    ItemDes* d = cards()[0];
    EXPECT_EQ(d->txtCompare->text(), c.caption);
    ASSERT_FALSE(d->rows().empty());
    const CardRow& damage = d->rows()[0];
    EXPECT_EQ(damage.label, "伤害");
    EXPECT_EQ(damage.value, "30");
    EXPECT_EQ(damage.change, c.change);
    EXPECT_EQ(damage.trend, c.trend);
    // The row on the card shows the change, green going up and red going down.
    EXPECT_EQ(d->rowViews[0].change->text(), c.change);
    if (c.trend == CardRow::Trend::Up) {
      EXPECT_GT(d->rowViews[0].change->color.g, 90);
    }
    if (c.trend == CardRow::Trend::Down) {
      EXPECT_GT(d->rowViews[0].change->color.r, 150);
    }
  }
}

TEST(ItemCardCompare, AWornItemsOwnCardSaysItIsWornAndComparesWithNothing) {
  GameWorld w;
  seed(w, {}, {record("Helm", 3, 3)});
  w.start();
  BagPanel& bag = openBag(w);
  w.host().tap(bag.equipList[3]->imgHead->object());
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_EQ(cards()[0]->txtCompare->text(), "正在装备中");
  for (const CardRow& r : cards()[0]->rows()) EXPECT_TRUE(r.change.empty());
}

TEST(ItemCardButtons, ATapOnACellDuringARunOpensACardWithNoButtons) {
  GameWorld w;
  seed(w, {}, {});
  w.start();
  UIManager& ui = *UIManager::instance;
  ui.menuPanel->setActive(false);
  ui.gamePanel->setActive(true);
  // The run is imitated by switching panels and setting the model, with no battle started. The
  // model has to be set before the tap that opens the card.
  GameManager::currentModel = GameModel::game;
  w.host().step();
  eng::Object* cellObj = w.engine().resources().instantiate("Prefab/ItemBorderPre", ui.gamePanel);
  // Gives the cell a place and size of its own on the screen, so that the tap below can hit it.
  cellObj->rect = {300, 600, 120, 120};
  auto item = std::make_shared<EquipItem>(record("Drop", 2, 2));
  cellObj->get<ltemBorder>()->showItem(item);
  w.host().step();

  ASSERT_TRUE(w.host().tap(cellObj->get<ltemBorder>()->imgHead->object()));
  ASSERT_EQ(cards().size(), 1u);
  ItemDes* d = cards()[0];
  EXPECT_EQ(d->txtItemName->text(), "Drop");
  EXPECT_FALSE(d->btnSold->object().visible());
  EXPECT_FALSE(d->btnEquip->object().visible());
  EXPECT_FALSE(d->btnUnEquip->object().visible());
  // The price is filled in even though the sell button is hidden, so the card's text does not
  // depend on which buttons it shows.
  EXPECT_EQ(d->itemSold->tokens().at("price"), std::to_string(item->sell_price()));
  w.host().tap(d->btnClose->object());
  EXPECT_TRUE(cards().empty());
}

}  // namespace
}  // namespace bv
