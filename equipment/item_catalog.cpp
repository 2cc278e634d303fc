/*
 * Looks up a row by scanning from the front, skipping empty entries.
 */
#include "equipment/item_catalog.h"

namespace bv {

ItemPtr ItemCatalog::FindEquip(const std::string& name) const {
  for (const ItemPtr& row : rows) {
    if (row && row->name == name) return row;
  }
  return nullptr;
}

}  // namespace bv
