#pragma once
// The stored form of an equipment record: one JSON object keyed by field name.
#include <nlohmann/json.hpp>

#include "equipment/equip_item.h"

namespace bv {

// Every data field by its name. Finite floats are JSON numbers that read back bit-identical
// (negative zero included); NaN and infinities are stored as "NaN", "Infinity", "-Infinity".
nlohmann::json equipToJson(const EquipItem& item);

// The short stored form: only the fields that differ from a new record (a float by its bits, so
// -0 and NaN stay as they are). equipFromJson reads it back to the same record.
nlohmann::json equipToShortJson(const EquipItem& item);

// The record a stored object describes. A field the object lacks (a record written before the
// field existed) keeps the default of a new record; keys it does not know are ignored. Throws
// std::runtime_error naming the field when the value is not an object, a field has the wrong
// JSON type, an int32 field is out of range or a float field is not a float32 value.
EquipItem equipFromJson(const nlohmann::json& j);

}  // namespace bv
