// Reading a save file: the frame and its checksum checked, then its entries, each line on its
// own where the file has the store's own layout.
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/save_format.h"
#include "equipment/equip_item_json.h"

namespace bv::save_format {

using nlohmann::json;

namespace {

bool typeFromName(const std::string& name, SaveValueType& t) {
  using VT = SaveValueType;
  for (VT v : {VT::Int, VT::Long, VT::Float, VT::Text, VT::Equip, VT::Dict}) {
    if (name == typeName(v)) {
      t = v;
      return true;
    }
  }
  return false;
}

bool fromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// Turns marker objects back into the values they stand for; false on a malformed marker.
bool decodeMarkers(json& j) {
  if (j.is_array()) {
    for (auto& v : j) {
      if (!decodeMarkers(v)) return false;
    }
    return true;
  }
  if (!j.is_object()) return true;
  if (j.size() == 1) {
    auto it = j.begin();
    if (it.key() == kBytesMarker) {
      std::string bytes;
      if (!it->is_string() || !fromHex(it->get_ref<const std::string&>(), bytes)) return false;
      j = std::move(bytes);
      return true;
    }
  }
  for (auto& v : j) {
    if (!decodeMarkers(v)) return false;
  }
  return true;
}

bool fitsFloat(double d) {
  return std::isfinite(d) && std::fabs(d) <= FLT_MAX &&
         static_cast<double>(static_cast<float>(d)) == d;
}

std::string entryLine(const std::string& key_text, SaveValueType t, const std::string& value_text) {
  std::string line;
  line.reserve(key_text.size() + value_text.size() + 24);
  line += key_text;
  line += ":{\"t\":\"";
  line += typeName(t);
  line += "\",\"v\":";
  line += value_text;
  line += '}';
  return line;
}

// Deepest nesting of arrays and objects in a JSON text, counted outside strings; stops
// counting once past `limit`.
int nestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) return deepest;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Checks one parsed value against its type and turns it into its in-memory form.
bool decodeValue(SaveValueType t, json& v, Entry& out, std::string& why) {
  using VT = SaveValueType;
  switch (t) {
    case VT::Int:
      if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) break;
        out.whole = static_cast<int32_t>(v.get<uint64_t>());
        return true;
      }
      if (v.is_number_integer()) {
        int64_t x = v.get<int64_t>();
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
          break;
        out.whole = x;
        return true;
      }
      break;
    case VT::Long:
      if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) break;
        out.whole = static_cast<int64_t>(v.get<uint64_t>());
        return true;
      }
      if (v.is_number_integer()) {
        out.whole = v.get<int64_t>();
        return true;
      }
      break;
    case VT::Float:
      if (v.is_number_float()) {
        double d = v.get<double>();
        if (!fitsFloat(d)) break;
        out.real = static_cast<float>(d);
        return true;
      }
      if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "NaN") {
          out.real = std::numeric_limits<float>::quiet_NaN();
        } else if (s == "Infinity") {
          out.real = std::numeric_limits<float>::infinity();
        } else if (s == "-Infinity") {
          out.real = -std::numeric_limits<float>::infinity();
        } else {
          break;
        }
        return true;
      }
      break;
    case VT::Text:
      if (v.is_object() && !decodeMarkers(v)) break;
      if (v.is_string()) {
        out.text = std::move(v.get_ref<std::string&>());
        return true;
      }
      break;
    case VT::Equip:
    case VT::Dict: {
      if (!v.is_object() || !decodeMarkers(v)) break;
      try {
        if (t == VT::Equip) {
          out.item = std::make_shared<const EquipItem>(equipFromJson(v));
        } else {
          out.dict = std::make_shared<const DictData>(dictFromJson(v));
        }
      } catch (const std::exception& e) {
        why = e.what();
        return false;
      }
      return true;
    }
  }
  why = std::string("not a valid ") + typeName(t) + " value";
  return false;
}

constexpr std::string_view kTypeOpen = ":{\"t\":\"";
constexpr std::string_view kValueOpen = "\",\"v\":";

// Splits one line of the form the store writes, "key":{"t":"type","v":value}, into the key's
// quoted text, the type name and the value's text. False when the line has another form.
bool splitLine(std::string_view line, std::string_view& key_text, std::string_view& type_name,
               std::string_view& value_text) {
  if (line.size() < 2 || line[0] != '"' || line.back() != '}') return false;
  std::size_t i = 1;
  while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
  if (i >= line.size()) return false;
  key_text = line.substr(0, i + 1);
  std::string_view rest = line.substr(i + 1);
  if (rest.substr(0, kTypeOpen.size()) != kTypeOpen) return false;
  rest.remove_prefix(kTypeOpen.size());
  std::size_t j = 0;
  while (j < rest.size() && rest[j] >= 'a' && rest[j] <= 'z') ++j;
  type_name = rest.substr(0, j);
  rest.remove_prefix(j);
  if (rest.substr(0, kValueOpen.size()) != kValueOpen) return false;
  rest.remove_prefix(kValueOpen.size());
  value_text = rest.substr(0, rest.size() - 1);
  return !value_text.empty();
}

// The entries as the store writes them, one per line: each line is read on its own, so one
// entry that cannot be read costs only itself. False when a line has another form.
bool parseLines(std::string_view payload, Map& out, RawNotes& raw) {
  Map loaded;
  RawNotes notes;
  while (!payload.empty()) {
    std::size_t end = payload.find('\n');
    std::string_view line = payload.substr(0, end);
    if (end == std::string_view::npos) {
      payload = {};
    } else {
      payload.remove_prefix(end + 1);
      // Every line but the last ends with the comma between entries.
      if (payload.empty() || line.empty() || line.back() != ',') return false;
      line.remove_suffix(1);
    }
    std::string_view key_text, type_name, value_text;
    if (!splitLine(line, key_text, type_name, value_text)) return false;
    std::string key;
    try {
      json k = json::parse(key_text);
      if (!k.is_string()) return false;
      key = std::move(k.get_ref<std::string&>());
    } catch (const json::exception&) {
      return false;
    }
    Entry e;
    e.line = std::string(line);
    std::string why;
    if (!typeFromName(std::string(type_name), e.type)) {
      e.typed = false;
      why = "unknown type \"" + std::string(type_name) + "\"";
    } else if (nestingDepth(value_text, kMaxDepth) > kMaxDepth) {
      why = "nesting deeper than " + std::to_string(kMaxDepth);
    } else {
      try {
        json v = json::parse(value_text);
        if (!decodeValue(e.type, v, e, why) && why.empty()) why = "cannot be read";
      } catch (const json::exception& ex) {
        why = std::string("not valid JSON: ") + ex.what();
      }
    }
    if (!why.empty()) {
      e.raw = true;
      notes.emplace_back(key, why);
    }
    loaded.insert_or_assign(std::move(key), std::move(e));
  }
  out = std::move(loaded);
  raw.insert(raw.end(), notes.begin(), notes.end());
  return true;
}

// Any other layout of the same document: the whole file parsed at once.
Failure parseDocument(std::string_view bytes, Map& out, std::string& error, RawNotes& raw) {
  if (nestingDepth(bytes, kMaxDepth) > kMaxDepth) {
    error = "nesting deeper than " + std::to_string(kMaxDepth);

    return Failure::Corrupt;
  }
  json doc;
  try {
    doc = json::parse(bytes.begin(), bytes.end());
  } catch (const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return Failure::Corrupt;
  }
  json& entries = doc["entries"];
  if (!entries.is_object()) {
    error = "entries are not an object";
    return Failure::Corrupt;
  }
  Map loaded;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    json& e = it.value();
    Entry entry;
    const std::string key_text = json(it.key()).dump();
    std::string why;
    auto t = e.is_object() ? e.find("t") : e.end();
    auto v = e.is_object() ? e.find("v") : e.end();
    if (!e.is_object() || e.size() != 2 || t == e.end() || v == e.end() || !t->is_string()) {
      entry.typed = false;
      entry.line = key_text + ":" + e.dump();
      why = "malformed entry";
    } else if (!typeFromName(t->get_ref<const std::string&>(), entry.type)) {
      entry.typed = false;
      entry.line = key_text + ":" + e.dump();
      why = "unknown type " + t->dump();
    } else {
      // The line is the value as written, before its markers are decoded.
      entry.line = entryLine(key_text, entry.type, v->dump());
      if (!decodeValue(entry.type, *v, entry, why) && why.empty()) why = "cannot be read";
    }
    if (!why.empty()) {
      entry.raw = true;
      raw.emplace_back(it.key(), why);
    }
    loaded.emplace_hint(loaded.end(), it.key(), std::move(entry));
  }
  out = std::move(loaded);
  return Failure::None;
}

}  // namespace

void migrate(int64_t from_version, Map& entries) {
  // Format 1 stored every field of a record; format 2 stores only the fields that differ
  // from a new record. The reader takes the default of every field a record lacks, so a
  // record of either form reads as it was written and nothing needs converting. A later
  // format that changes how a key is stored converts the older entries here, one step per
  // version.
  (void)from_version;
  (void)entries;
}

namespace {

Failure parseFrame(std::string_view bytes, Map& out, std::string& error, RawNotes& raw) {
  if (bytes.size() > kMaxFileBytes) {
    error = "file larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return Failure::Corrupt;
  }
  const std::size_t head_end = bytes.find('\n');
  if (head_end == std::string_view::npos || bytes.size() < kTail.size() ||
      bytes.substr(bytes.size() - kTail.size()) != kTail ||
      head_end + 1 > bytes.size() - kTail.size()) {
    error = "truncated or not a save file";
    return Failure::Corrupt;
  }
  const std::string_view header = bytes.substr(0, head_end);
  const std::string_view payload =
      bytes.substr(head_end + 1, bytes.size() - kTail.size() - (head_end + 1));

  // The header line closed on its own: the frame's fields with no entries.
  json head;
  bool by_lines = false;
  if (nestingDepth(header, kMaxDepth) <= kMaxDepth) {
    try {
      head = json::parse(std::string(header) + "}}");
      auto entries = head.is_object() ? head.find("entries") : head.end();
      by_lines = entries != head.end() && entries->is_object() && entries->empty();
    } catch (const json::exception&) {
    }
  }
  Map loaded;
  RawNotes notes;
  if (by_lines) {
    by_lines = parseLines(payload, loaded, notes);
    if (!by_lines) notes.clear();
  }
  if (!by_lines) {
    // Another layout: the checks below then read the whole document's frame.
    if (nestingDepth(bytes, kMaxDepth) > kMaxDepth) {
      error = "nesting deeper than " + std::to_string(kMaxDepth);
      return Failure::Corrupt;
    }
    try {
      head = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
      error = std::string("not valid JSON: ") + e.what();
      return Failure::Corrupt;
    }
  }
  if (!head.is_object() || head.size() != 4 || !head.contains("format") ||
      !head.contains("version") || !head.contains("checksum") || !head.contains("entries") ||
      head["format"] != kFormatName) {
    error = "not a save file";
    return Failure::Corrupt;
  }
  const json& version = head["version"];
  if (!version.is_number_integer() || version.get<int64_t>() < 1) {
    error = "bad format version " + version.dump();
    return Failure::Corrupt;
  }
  if (version.get<int64_t>() > kVersion) {
    error = "written by a newer version of the game (format " + version.dump() + ")";
    return Failure::Unreadable;
  }
  if (!head["checksum"].is_string() || head["checksum"] != checksumText(payload)) {
    error = "checksum mismatch (torn or edited file)";
    return Failure::Corrupt;
  }
  if (!by_lines) {
    Failure f = parseDocument(bytes, loaded, error, notes);
    if (f != Failure::None) return f;
  }
  migrate(version.get<int64_t>(), loaded);
  out = std::move(loaded);
  raw.insert(raw.end(), notes.begin(), notes.end());
  return Failure::None;
}

}  // namespace

Failure parse(std::string_view bytes, Map& out, std::string& error, RawNotes& raw) {
  if (bytes.find('\r') == std::string_view::npos) return parseFrame(bytes, out, error, raw);
  // The store never writes a carriage return (a text's is escaped), so one in the file comes
  // from a tool that changed its line ends to CR LF on the way (a mail, an editor): the file
  // is read with its line ends put back, and the checksum then says whether anything else
  // changed.
  std::string lf;
  lf.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    lf.push_back(bytes[i]);
  }
  const Failure f = parseFrame(lf, out, error, raw);
  if (f != Failure::None) error += " (its line ends were changed to CR LF on the way)";
  return f;
}

}  // namespace bv::save_format
