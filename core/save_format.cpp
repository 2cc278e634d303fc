#include "core/save_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "equipment/equip_fields.h"
#include "equipment/equip_item_json.h"

namespace bv {

using nlohmann::json;

SaveError::SaveError(std::string key, const std::string& problem)
    : std::runtime_error("save key " + save_format::quoteKey(key) + ": " + problem),
      key_(std::move(key)) {}

namespace save_format {

// ---- names, checksum and frame

const char* typeName(SaveValueType t) {
  switch (t) {
    case SaveValueType::Int:
      return "int";
    case SaveValueType::Long:
      return "long";
    case SaveValueType::Float:
      return "float";
    case SaveValueType::Text:
      return "text";
    case SaveValueType::Equip:
      return "equip";
    case SaveValueType::Dict:
      return "dict";
  }
  return "?";
}

std::string quoteKey(std::string_view key) {
  return json(std::string(key)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// FNV-1a over little-endian 64-bit words (the last one zero-padded), then the length, then a
// final mix so every input bit reaches every output bit. A word at a time rather than a byte
// keeps the checksum well under the cost of writing the file.
uint64_t checksum64(std::string_view bytes) {
  constexpr uint64_t kPrime = 0x100000001b3ULL;
  uint64_t h = 0xcbf29ce484222325ULL;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  auto word = [](const unsigned char* q, std::size_t len) {
    uint64_t w = 0;
    for (std::size_t i = 0; i < len; ++i) w |= static_cast<uint64_t>(q[i]) << (8 * i);
    return w;
  };
  for (; n >= 8; p += 8, n -= 8) {
    h ^= word(p, 8);
    h *= kPrime;
  }
  h ^= word(p, n);
  h *= kPrime;
  h ^= static_cast<uint64_t>(bytes.size());
  h *= kPrime;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

namespace {

constexpr std::string_view kChecksumTag = "fnv1a64w:";
constexpr std::size_t kChecksumHexDigits = 16;

void writeChecksumHex(uint64_t h, char* out) {
  static const char* digits = "0123456789abcdef";
  for (int i = static_cast<int>(kChecksumHexDigits) - 1; i >= 0; --i) {
    out[i] = digits[h & 15];
    h >>= 4;
  }
}

}  // namespace

std::string checksumText(std::string_view payload) {
  std::string text(kChecksumTag);
  text.resize(kChecksumTag.size() + kChecksumHexDigits);
  writeChecksumHex(checksum64(payload), text.data() + kChecksumTag.size());
  return text;
}

// The checksum covers the bytes between the header line and the closing line.
const std::string& frameHeader() {
  static const std::string head = [] {
    std::string h = "{\"format\":\"";
    h += kFormatName;
    h += "\",\"version\":";
    h += std::to_string(kVersion);
    h += ",\"checksum\":\"";
    h += kChecksumTag;
    h.append(kChecksumHexDigits, '0');
    h += "\",\"entries\":{\n";
    return h;
  }();
  return head;
}

std::size_t frameOverhead() {
  return frameHeader().size() + kTail.size();
}

void seal(std::string& file) {
  static const std::size_t at = frameHeader().find(kChecksumTag) + kChecksumTag.size();
  const std::size_t head_size = frameHeader().size();
  const std::string_view payload(file.data() + head_size, file.size() - head_size - kTail.size());
  writeChecksumHex(checksum64(payload), file.data() + at);
}

std::size_t fileSize(std::size_t entries, std::size_t line_bytes) {
  return frameOverhead() + line_bytes + (entries > 1 ? 2 * (entries - 1) : 0);
}

std::string frame(std::string_view payload) {
  std::string out;
  out.reserve(frameOverhead() + payload.size());
  out += frameHeader();
  out += payload;
  out += kTail;
  seal(out);
  return out;
}

bool validUtf8(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// ---- an entry's line

namespace {

std::string toHex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

bool needsMarker(const json& j) {
  switch (j.type()) {
    case json::value_t::number_float:
      return !std::isfinite(j.get<double>());
    case json::value_t::string:
      return !validUtf8(j.get_ref<const std::string&>());
    case json::value_t::array:
    case json::value_t::object:
      for (const auto& v : j) {
        if (needsMarker(v)) return true;
      }
      return false;
    default:
      return false;
  }
}

// Replaces every value JSON cannot carry by its marker object.
void encodeMarkers(json& j) {
  switch (j.type()) {
    case json::value_t::number_float: {
      double d = j.get<double>();
      if (std::isnan(d)) {
        j = "NaN";
      } else if (std::isinf(d)) {
        j = d > 0 ? "Infinity" : "-Infinity";
      }
      break;
    }
    case json::value_t::string:
      if (!validUtf8(j.get_ref<const std::string&>())) {
        j = json{{kBytesMarker, toHex(j.get_ref<const std::string&>())}};
      }
      break;
    case json::value_t::array:
    case json::value_t::object:
      for (auto& v : j) encodeMarkers(v);
      break;
    default:
      break;
  }
}

// Printable ASCII with no quote and no backslash is written as it is between quotes, as the JSON
// writer would write it; the game's keys nearly all are, and a fight stores a dozen a floor.
bool plainText(std::string_view s) {
  for (char c : s) {
    // One comparison for the range 0x20..0x7e.
    if (static_cast<unsigned char>(c - 0x20) >= 0x5f || c == '"' || c == '\\') return false;
  }
  return true;
}

// The key as the JSON writer quotes it, appended to `out`.
void appendKeyText(std::string& out, std::string_view key) {
  if (plainText(key)) {
    out.push_back('"');
    out.append(key);
    out.push_back('"');
    return;
  }
  try {
    out += json(std::string(key)).dump();
  } catch (const json::exception&) {
    throw SaveError(std::string(key), "the key is not UTF-8 text");
  }
}

// What follows the key in an entry's line, up to its value: :{"t":"type","v":
std::string_view typeHead(SaveValueType type) {
  using VT = SaveValueType;
  static const std::array<std::string, 6> heads = [] {
    std::array<std::string, 6> all;
    for (VT t : {VT::Int, VT::Long, VT::Float, VT::Text, VT::Equip, VT::Dict})
      all[static_cast<std::size_t>(t)] = std::string(":{\"t\":\"") + typeName(t) + "\",\"v\":";
    return all;
  }();
  return heads[static_cast<std::size_t>(type)];
}

// A value written by the JSON writer, markers and all, appended to `out`.
void appendJsonValue(std::string& out, std::string_view key, json value) {
  try {
    if (needsMarker(value)) encodeMarkers(value);
    out += value.dump();
  } catch (const json::exception& e) {
    throw SaveError(std::string(key), std::string("cannot be stored: ") + e.what());
  }
}

// UTF-8 text with no control character, quote or backslash: what the JSON writer copies as
// it is between quotes.
bool unescapedText(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return false;
  }
  return validUtf8(s);
}

// Appends `s` quoted and escaped as the JSON writer writes it (UTF-8 kept as it is, the
// control characters escaped); false, with part of it appended, when `s` is not UTF-8.
bool appendQuoted(std::string& out, std::string_view s) {
  if (!validUtf8(s)) return false;
  out += '"';
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + from, i - from);
    from = i + 1;
    switch (c) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default: {
        static const char* digits = "0123456789abcdef";
        const char code[] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 15]};
        out.append(code, sizeof code);
      }
    }
  }
  out.append(s.data() + from, s.size() - from);
  out += '"';
  return true;
}

// A float as the stored record writes it: the JSON writer's shortest digits, or the names of
// the values that are not finite.
void appendRecordFloat(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "\"NaN\"";
  } else if (std::isinf(v)) {
    out += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  } else {
    std::array<char, 64> digits;
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(),
                                           static_cast<double>(v));
    out.append(digits.data(), end);
  }
}

// The fields of a record in the order the JSON writer puts an object's members: by name.
struct RecordField {
  enum Kind { Text, Int, Float, Flag } kind;
  std::size_t at;  // its place in equip_fields' table of its kind
  std::string_view key;
};

const std::vector<RecordField>& recordFieldsByName() {
  static const std::vector<RecordField> fields = [] {
    namespace ef = equip_fields;
    std::vector<RecordField> all;
    for (std::size_t i = 0; i < std::size(ef::kTexts); ++i)
      all.push_back({RecordField::Text, i, ef::kTexts[i].key});
    for (std::size_t i = 0; i < std::size(ef::kInts); ++i)
      all.push_back({RecordField::Int, i, ef::kInts[i].key});
    for (std::size_t i = 0; i < std::size(ef::kFloats); ++i)
      all.push_back({RecordField::Float, i, ef::kFloats[i].key});
    for (std::size_t i = 0; i < std::size(ef::kFlags); ++i)
      all.push_back({RecordField::Flag, i, ef::kFlags[i].key});
    std::sort(all.begin(), all.end(),
              [](const RecordField& a, const RecordField& b) { return a.key < b.key; });
    return all;
  }();
  return fields;
}

// Appends the short stored form of a record (the fields that differ from a new one), to the
// bytes the JSON writer gives for equipToShortJson; false when a text is not UTF-8, which
// only the JSON path (with its marker) writes.
bool appendShortRecord(std::string& out, const EquipItem& item) {
  namespace ef = equip_fields;
  static const EquipItem fresh;
  out += '{';
  bool first = true;
  auto name = [&out, &first](std::string_view key) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
  };
  for (const RecordField& f : recordFieldsByName()) {
    switch (f.kind) {
      case RecordField::Text: {
        const auto member = ef::kTexts[f.at].member;
        if (item.*member == fresh.*member) break;
        name(f.key);
        if (!appendQuoted(out, item.*member)) return false;
        break;
      }
      case RecordField::Int: {
        const auto member = ef::kInts[f.at].member;
        if (item.*member == fresh.*member) break;
        name(f.key);
        char digits[16];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, item.*member).ptr);
        break;
      }
      case RecordField::Float: {
        const auto member = ef::kFloats[f.at].member;
        if (std::bit_cast<uint32_t>(item.*member) == std::bit_cast<uint32_t>(fresh.*member)) break;
        name(f.key);
        appendRecordFloat(out, item.*member);
        break;
      }
      case RecordField::Flag: {
        const auto member = ef::kFlags[f.at].member;
        if (item.*member == fresh.*member) break;
        name(f.key);
        out += item.*member ? "true" : "false";
        break;
      }
    }
  }
  out += '}';
  return true;
}

// The stored form of a collection entry, its item short, as dictToShortJson gives it; false
// when a text is not UTF-8.
bool appendShortDict(std::string& out, const DictData& entry) {
  out += "{\"desc\":";
  if (!appendQuoted(out, entry.desc)) return false;
  out += ",\"image\":";
  if (!appendQuoted(out, entry.image)) return false;
  out += ",\"item\":";
  if (!entry.item) {
    out += "null";
  } else if (!appendShortRecord(out, *entry.item)) {
    return false;
  }
  out += ",\"name\":";
  if (!appendQuoted(out, entry.name)) return false;
  out += '}';
  return true;
}

}  // namespace

void appendLineHead(std::string& out, std::string_view key, SaveValueType type) {
  appendKeyText(out, key);
  out.append(typeHead(type));
}

// The values a fight stores every floor are written straight into their lines, to the bytes
// the JSON writer gives: a whole number in decimal, a finite float by the writer's own shortest
// digits, a text that needs no escape between quotes.
std::string_view wholeText(std::array<char, 64>& buf, int64_t whole) {
  const auto done = std::to_chars(buf.data(), buf.data() + buf.size(), whole);
  return {buf.data(), static_cast<std::size_t>(done.ptr - buf.data())};
}

std::string_view floatText(std::array<char, 64>& buf, float value) {
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  char* end =
      nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), static_cast<double>(value));
  return {buf.data(), static_cast<std::size_t>(end - buf.data())};
}

std::string_view textValue(std::string& out, std::string_view key, std::string_view value) {
  out.clear();
  if (unescapedText(value)) {
    out.push_back('"');
    out.append(value);
    out.push_back('"');
  } else {
    appendJsonValue(out, key, std::string(value));
  }
  return out;
}

void appendEquipValue(std::string& out, std::string_view key, const EquipItem& item) {
  const std::size_t start = out.size();
  if (appendShortRecord(out, item)) return;
  // A text that is not UTF-8: the JSON writer's form, with its marker.
  out.resize(start);
  appendJsonValue(out, key, equipToShortJson(item));
}

void appendDictValue(std::string& out, std::string_view key, const DictData& entry) {
  const std::size_t start = out.size();
  if (appendShortDict(out, entry)) return;
  out.resize(start);
  appendJsonValue(out, key, dictToShortJson(entry));
}

}  // namespace save_format
}  // namespace bv
