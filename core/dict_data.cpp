/*
 * Converts collection-book entries to JSON objects and back. The two writers differ only in the
 * form they give the item. The reader checks the kind of each field it uses and throws at the
 * first wrong one, so a caller never receives a half-filled entry.
 */
#include "core/dict_data.h"

#include <stdexcept>

#include "equipment/equip_item_json.h"

namespace bv {

namespace {

// A field the stored entry lacks reads as the empty text of a new entry.
std::string textField(const nlohmann::json& j, const char* field) {
  auto it = j.find(field);
  if (it == j.end()) return {};
  // A stored null is present but not text, so it throws, whereas an absent field gives empty text.
  if (!it->is_string())
    throw std::runtime_error(std::string("collection entry: ") + field + " is not text");
  return it->get_ref<const std::string&>();
}

}  // namespace

nlohmann::json dictToJson(const DictData& entry) {
  nlohmann::json j = nlohmann::json::object();
  j["name"] = entry.name;
  j["image"] = entry.image;
  j["desc"] = entry.desc;
  j["item"] = entry.item ? equipToJson(*entry.item) : nlohmann::json(nullptr);
  return j;
}

nlohmann::json dictToShortJson(const DictData& entry) {
  nlohmann::json j = nlohmann::json::object();
  j["name"] = entry.name;
  j["image"] = entry.image;
  j["desc"] = entry.desc;
  j["item"] = entry.item ? equipToShortJson(*entry.item) : nlohmann::json(nullptr);
  return j;
}

DictData dictFromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("collection entry: not an object");
  DictData entry;
  entry.name = textField(j, "name");
  entry.image = textField(j, "image");
  entry.desc = textField(j, "desc");
  auto it = j.find("item");
  // Here null and absent mean the same, matching the null the writers store for an entry without
  // an item.
  if (it != j.end() && !it->is_null()) {
    if (!it->is_object()) throw std::runtime_error("collection entry: item is not a record");
    entry.item = std::make_shared<EquipItem>(equipFromJson(*it));
  }
  return entry;
}

}  // namespace bv
