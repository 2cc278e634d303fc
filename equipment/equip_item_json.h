#pragma once
// The stored form of an equipment record: one JSON object keyed by field name.
#include <nlohmann/json.hpp>

#include "equipment/equip_item.h"

namespace bv {

// Every data field by its name. Finite floats are JSON numbers that read back bit-identical
// (negative zero included); NaN and infinities are stored as "NaN", "Infinity", "-Infinity".
nlohmann::json equipToJson(const EquipItem& item);

// The record a stored object describes. Throws std::runtime_error naming the field when the
// value is not an object, a field is missing, has the wrong JSON type or an int32 field is out
// of range. Keys it does not know are ignored.
EquipItem equipFromJson(const nlohmann::json& j);

}  // namespace bv
