#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "equipment/equip_item.h"

namespace bv {

// One collection-book entry: an item or a monster the player has met.
class DictData {
 public:
  std::string name;
  std::string image;  // resource path of the picture
  std::string desc;
  ItemPtr item;  // the item itself for item entries; none for monster entries
};

// The stored form of an entry: {"name", "image", "desc", "item"}, with "item" null when the
// entry has none. The item is written whole, so the stored form is a copy of the record.
nlohmann::json dictToJson(const DictData& entry);
// The same with the item in its short stored form, as the save store keeps it.
nlohmann::json dictToShortJson(const DictData& entry);
// Rebuilds an entry with a record of its own. A missing field keeps the default of a new entry
// (no text, no item) and unknown fields are ignored; throws std::runtime_error naming the field
// when a field is of the wrong kind.
DictData dictFromJson(const nlohmann::json& j);

}  // namespace bv
