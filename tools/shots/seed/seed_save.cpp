// Writes a save in a folder for screenshots of the bag, the item card and the workshops:
//   bv_seed_save DIR [ja]
// A rich purse, forge and enchant open, every first-visit tip seen, a full set of worn catalog
// gear and a bag of catalog items at their richest (sealed, runed, worked), two of them
// protected.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/save_store.h"
#include "equipment/item_catalog.h"

using namespace bv;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: bv_seed_save DIR [ja]\n");
    return 2;
  }
  const ItemCatalog catalog = ItemList();
  auto row = [&](const char* name) {
    ItemPtr it = catalog.FindEquip(name);
    if (!it) {
      std::fprintf(stderr, "no catalog item %s\n", name);
      std::exit(1);
    }
    return std::make_shared<EquipItem>(*it);
  };
  SaveStore s;
  s.open(argv[1]);
  s.SaveString(Const::GUIDE, "PASS");
  for (const char* flag : {"SYNTHETIC", "FORG", "ENCHAT", "BUY"}) s.SaveInt(Const::GUIDE + flag, 1);
  if (argc == 3 && std::string(argv[2]) == "ja") s.SaveInt(Const::LUANGUAGE, 1);
  s.SaveLong(Const::COIN, 9876543);
  s.SaveInt(Const::ALLLEVEL, 70);
  s.SaveInt(Const::BAGCOUNT, 40);
  s.SaveString(Const::NAME + "1", "阿福");
  s.SaveString(Const::HEAD + "1", "Head1");

  const char* worn[] = {"碧玉剑", "能量盾", "大师铠", "白银靴", "十字旗"};
  for (const char* name : worn) {
    ItemPtr e = row(name);
    e->isEquip = true;
    s.SaveEquip(Const::EQUIP + std::to_string(e->pos), *e);
  }
  std::vector<ItemPtr> bag;
  {
    ItemPtr e = row("霸王铠");
    e->seal = "龙";
    e->runic = "飞翔";
    e->mix_num = 9;
    bag.push_back(e);
  }
  {
    // The same armour as rich as play makes it: level 10 and every number seven digits long.
    ItemPtr e = row("霸王铠");
    e->seal = "龙";
    e->runic = "飞翔";
    e->mix_num = 10;
    for (float EquipItem::*f :
         {&EquipItem::resist1, &EquipItem::resist2, &EquipItem::resist3, &EquipItem::resist4,
          &EquipItem::resist5, &EquipItem::armor, &EquipItem::crit_rate, &EquipItem::avoid,
          &EquipItem::hp_defeat, &EquipItem::heal_rate, &EquipItem::exp_up})
      (*e).*f *= 1234.5678f;
    bag.push_back(e);
  }
  for (const char* name : {"月神斧", "十字剑", "宙斯盾", "白银铠", "黑铁铠", "重剑", "斗篷", "皮甲",
                           "断玉剑", "金属手套", "胸甲", "宽剑", "布制护甲", "长袍", "短剑"})
    bag.push_back(row(name));
  bag[5]->is_precious = true;
  bag[10]->is_precious = true;
  for (size_t k = 0; k < bag.size(); ++k) {
    bag[k]->index = static_cast<int32_t>(k + 1);
    s.SaveEquip(Const::ITEM + std::to_string(k + 1), *bag[k]);
  }
  s.SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(bag.size()));
  return s.Sync() && s.wait() ? 0 : 1;
}
