#pragma once
// The save file's bytes: a header line with the format, its version and a checksum, then one
// line per entry ("key":{"t":"type","v":value}), then the closing braces. Everything here is
// pure: it turns values into lines and files into entries, and touches no disk.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dict_data.h"
#include "equipment/equip_item.h"

namespace bv {

// The value types a save entry can hold.
enum class SaveValueType { Int, Long, Float, Text, Equip, Dict };

// Raised when a key is loaded that has no value, or is loaded as another type than it was
// saved with. It ends the operation in progress; the store itself is unchanged.
class SaveError : public std::runtime_error {
 public:
  SaveError(std::string key, const std::string& problem);
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

namespace save_format {

inline constexpr const char* kFormatName = "brightvale-save";
// 1: records with every field; 2: records with the fields that differ from a new one.
inline constexpr int kVersion = 2;
// The largest save file: a larger one is refused unread, and no change that would make a
// larger one is taken.
inline constexpr std::size_t kMaxFileBytes = 32u << 20;
// Deepest nesting of arrays and objects accepted in a value.
inline constexpr int kMaxDepth = 32;
inline constexpr std::string_view kTail = "\n}}\n";

// One entry of the save as it is held in memory: its value in the in-memory form of its type,
// and its line in the file.
struct Entry {
  SaveValueType type = SaveValueType::Int;
  bool raw = false;   // unreadable as its type: only `line` is kept
  bool typed = true;  // `type` is one of ours (a raw entry may name another)
  int64_t whole = 0;
  float real = 0;
  std::string text;
  std::shared_ptr<const EquipItem> item;
  std::shared_ptr<const DictData> dict;  // its item a copy of its own
  std::string line;                      // the entry's line in the file
  // Where the value starts in `line` when the store built the line for its key and type (then
  // only the value changes when the key is saved again as the same type); 0 otherwise.
  uint32_t head = 0;
};
using Map = std::map<std::string, Entry, std::less<>>;
// Why an entry was kept as it was written, by key.
using RawNotes = std::vector<std::pair<std::string, std::string>>;

// How reading a file failed: Missing (no file), Unreadable (the file is there but cannot be
// read, or is of a newer format: leave it alone), Corrupt (its frame or checksum fails).
enum class Failure { None, Missing, Unreadable, Corrupt };

const char* typeName(SaveValueType type);
// Whether the bytes are UTF-8 text (no overlong forms, no surrogates).
bool validUtf8(std::string_view s);
// Text that is not UTF-8 cannot be written as a JSON string; it is written as a one-member
// marker object holding its bytes in hex, so every text reads back byte for byte. Floats that
// are not finite are written as "NaN", "Infinity" and "-Infinity", as in the stored record.
inline constexpr const char* kBytesMarker = "$bytes";
// The key as JSON quotes it, for messages (bytes that are not UTF-8 replaced).
std::string quoteKey(std::string_view key);

// ---- the frame and its checksum

// The 64-bit checksum of the entries' bytes.
uint64_t checksum64(std::string_view bytes);
// The header line with a checksum of zeros, which seal() fills in.
const std::string& frameHeader();
// The bytes of a file around its entries.
std::size_t frameOverhead();
// The size of a file of `entries` lines that together hold `line_bytes` bytes.
std::size_t fileSize(std::size_t entries, std::size_t line_bytes);
// Fills in the checksum of a file built as frameHeader() + entries + kTail.
void seal(std::string& file);
// Wraps an entries payload in the frame with its checksum.
std::string frame(std::string_view payload);
// The header's checksum field for these entries' bytes.
std::string checksumText(std::string_view payload);

// ---- writing an entry's line

// Appends the start of an entry's line, up to its value: "key":{"t":"type","v":
// Throws SaveError when the key is not UTF-8.
void appendLineHead(std::string& out, std::string_view key, SaveValueType type);
// The value texts of the scalar types, to the bytes the JSON writer gives for them. A whole
// number and a float are written into `buf`; a text into `out`, which it replaces.
std::string_view wholeText(std::array<char, 64>& buf, int64_t whole);
std::string_view floatText(std::array<char, 64>& buf, float value);
std::string_view textValue(std::string& out, std::string_view key, std::string_view value);
// Appends the stored (short) form of a record or a collection entry as an entry's value.
void appendEquipValue(std::string& out, std::string_view key, const EquipItem& item);
void appendDictValue(std::string& out, std::string_view key, const DictData& entry);

// ---- reading a file

// Reads the bytes of a whole save file into entries, older formats brought up to this one.
// Entries that cannot be read as their type are kept raw and noted in `raw`. On failure `out`
// is untouched and `error` says why.
Failure parse(std::string_view bytes, Map& out, std::string& error, RawNotes& raw);
// Brings the entries of a file of an older format up to this one.
void migrate(int64_t from_version, Map& entries);

}  // namespace save_format
}  // namespace bv
