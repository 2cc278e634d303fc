/*
 * Converts equipment records to JSON and back by walking the field tables, one loop per value
 * type. Writing sends floats through floatToJson, because JSON has no literal for NaN or infinity.
 * Reading starts from a new record, overwrites the fields that are present, and checks each
 * value's type and range before it is stored. The first bad field throws, so a caller never
 * receives a half-read record.
 */
#include "equipment/equip_item_json.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "equipment/equip_fields.h"

namespace bv {

namespace {

using namespace equip_fields;

nlohmann::json floatToJson(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // A float widens to double exactly, and the double's text reads back to the same double.
  return static_cast<double>(v);
}

// Never returns, which is why the readers below may end in a call to it without a return value.
[[noreturn]] void fieldError(const char* key, const std::string& what) {
  throw std::runtime_error(std::string("equipment record: field \"") + key + "\" " + what);
}

// The stored value of a field, or null when the record was written before the field existed.
const nlohmann::json* fieldOf(const nlohmann::json& j, const char* key) {
  // The pointer refers into j and is valid only while j lives unchanged.
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

float floatFromJson(const nlohmann::json& v, const char* key) {
  // Must come before is_number(), which is also true for JSON floats and would let them skip the
  // exactness check.
  if (v.is_number_float()) {
    // Only a float32 value exactly: anything else was not written by the game, and reading it
    // would change the record's statistics behind the player's back.
    const double d = v.get<double>();
    // The range test comes first because narrowing a double beyond float's range is undefined.
    // After that the value must survive the trip through float: 0.5 passes, while 0.1 is refused
    // because its nearest double is not a float value.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max() ||
        static_cast<double>(static_cast<float>(d)) != d)
      fieldError(key, "is not a float32 value");
    return static_cast<float>(d);
  }
  // Whole numbers written without a decimal point, such as 10, arrive here.
  if (v.is_number()) return static_cast<float>(v.get<double>());
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  }
  // Any other text, such as "nan" in lower case, falls through to this error.
  fieldError(key, "is not a number");
}

int32_t intFromJson(const nlohmann::json& v, const char* key) {
  // Tested first because is_number_integer() is also true for unsigned values, and one above the
  // int64 range would not survive being read as int64_t.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      fieldError(key, "is out of the int32 range");
    }
    return static_cast<int32_t>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
      fieldError(key, "is out of the int32 range");
    }
    return static_cast<int32_t>(i);
  }
  // A number written as 5.0 is a JSON float, so it ends here even though its value is whole.
  fieldError(key, "is not a whole number");
}

}  // namespace

nlohmann::json equipToJson(const EquipItem& item) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& f : kTexts) j[f.key] = item.*f.member;
  for (const auto& f : kInts) j[f.key] = item.*f.member;
  for (const auto& f : kFloats) j[f.key] = floatToJson(item.*f.member);
  for (const auto& f : kFlags) j[f.key] = item.*f.member;
  return j;
}

nlohmann::json equipToShortJson(const EquipItem& item) {
  // The yardstick for defaults; rank starts at 1, so rank 1 is left out and rank 0 is written.
  static const EquipItem fresh;
  nlohmann::json j = nlohmann::json::object();
  for (const auto& f : kTexts)
    if (item.*f.member != fresh.*f.member) j[f.key] = item.*f.member;
  for (const auto& f : kInts)
    if (item.*f.member != fresh.*f.member) j[f.key] = item.*f.member;
  // Compared by bits because == would call -0 equal to the default 0 and drop its sign.
  for (const auto& f : kFloats)
    if (std::bit_cast<uint32_t>(item.*f.member) != std::bit_cast<uint32_t>(fresh.*f.member))
      j[f.key] = floatToJson(item.*f.member);
  for (const auto& f : kFlags)
    if (item.*f.member != fresh.*f.member) j[f.key] = item.*f.member;
  return j;
}

EquipItem equipFromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("equipment record: stored value is not an object");
  EquipItem item;
  for (const auto& f : kTexts) {
    const nlohmann::json* v = fieldOf(j, f.key);
    // Only an absent key keeps the default; a key stored with null is present and fails the type
    // check.
    if (!v) continue;
    if (!v->is_string()) fieldError(f.key, "is not a text");
    item.*f.member = v->get<std::string>();
  }
  for (const auto& f : kInts)
    if (const nlohmann::json* v = fieldOf(j, f.key)) item.*f.member = intFromJson(*v, f.key);
  for (const auto& f : kFloats)
    if (const nlohmann::json* v = fieldOf(j, f.key)) item.*f.member = floatFromJson(*v, f.key);
  for (const auto& f : kFlags) {
    const nlohmann::json* v = fieldOf(j, f.key);
    if (!v) continue;
    if (!v->is_boolean()) fieldError(f.key, "is not true or false");
    item.*f.member = v->get<bool>();
  }
  return item;
}

}  // namespace bv
