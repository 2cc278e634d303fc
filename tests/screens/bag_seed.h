#pragma once
// Items and bag contents written straight into a save before the scene loads, for the screen
// tests of the bag, the item card, the cells and the shop.
#include <string>
#include <vector>

#include "core/const.h"
#include "core/save_store.h"
#include "equipment/equip_item.h"

namespace bv::testing {

// A plain test item; its damage grows with its rank so sorting and prices tell items apart.
inline EquipItem item(const std::string& name, int rank, int pos, bool precious = false) {
  EquipItem e;
  e.name = name;
  e.image = "UI/Item/" + name;
  e.rank = rank;
  e.pos = pos;
  e.is_precious = precious;
  e.damage = 10.0f * static_cast<float>(rank);
  return e;
}

// `bag` under "ITEM1".. with its "ITEMCOUNT", and `worn` under "EQUIP" + its slot.
inline void storeBag(SaveStore& s, const std::vector<EquipItem>& bag,
                     const std::vector<EquipItem>& worn) {
  for (size_t k = 0; k < bag.size(); ++k) {
    EquipItem e = bag[k];
    e.index = static_cast<int32_t>(k + 1);
    s.SaveEquip(Const::ITEM + std::to_string(k + 1), e);
  }
  s.SaveInt(Const::ITEMCOUNT, static_cast<int32_t>(bag.size()));
  for (EquipItem e : worn) {
    e.isEquip = true;
    s.SaveEquip(Const::EQUIP + std::to_string(e.pos), e);
  }
}

}  // namespace bv::testing
