#pragma once
// The item catalog: the fixed list of every piece of equipment the game knows.
#include <cstddef>
#include <string>
#include <vector>

#include "equipment/equip_item.h"

namespace bv {

// Every item of the game, in catalog order; its records are shared by all readers.
class ItemCatalog {
 public:
  // Rows 1 to 86 are the ordinary items that random equipment is drawn from; the rows after
  // them are the boss treasures.
  static constexpr std::size_t kOrdinaryCount = 86;
  static constexpr std::size_t kRowCount = 107;

  std::vector<ItemPtr> rows;

  // The catalog's own record of that exact name (the first one), or nullptr. It is not a
  // copy: whoever changes it changes the catalog row for every later reader.
  ItemPtr FindEquip(const std::string& name) const;

  std::size_t size() const { return rows.size(); }
  // The record at a 0-based position (row n is position n - 1); throws std::out_of_range.
  const ItemPtr& at(std::size_t position) const { return rows.at(position); }
};

// Builds a new catalog of the 107 rows in catalog order.
ItemCatalog ItemList();

}  // namespace bv
