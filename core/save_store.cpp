#include "core/save_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>

#include "equipment/equip_item_json.h"

namespace bv {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kFormatName = "brightvale-save";
constexpr std::string_view kTail = "\n}}\n";

// Text that is not UTF-8 cannot be written as a JSON string; it is written as a one-member
// marker object holding its bytes in hex, so every text reads back byte for byte. Floats that
// are not finite are written as "NaN", "Infinity" and "-Infinity", as in the stored record.
constexpr const char* kBytesMarker = "$bytes";

const char* typeName(SaveStore::ValueType t) {
  switch (t) {
    case SaveStore::ValueType::Int:
      return "int";
    case SaveStore::ValueType::Long:
      return "long";
    case SaveStore::ValueType::Float:
      return "float";
    case SaveStore::ValueType::Text:
      return "text";
    case SaveStore::ValueType::Equip:
      return "equip";
    case SaveStore::ValueType::Dict:
      return "dict";
  }
  return "?";
}

bool typeFromName(const std::string& name, SaveStore::ValueType& t) {
  using VT = SaveStore::ValueType;
  for (VT v : {VT::Int, VT::Long, VT::Float, VT::Text, VT::Equip, VT::Dict}) {
    if (name == typeName(v)) {
      t = v;
      return true;
    }
  }
  return false;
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

constexpr std::string_view kChecksumTag = "fnv1a64w:";
constexpr std::size_t kChecksumHexDigits = 16;

void writeChecksumHex(uint64_t h, char* out) {
  static const char* digits = "0123456789abcdef";
  for (int i = static_cast<int>(kChecksumHexDigits) - 1; i >= 0; --i) {
    out[i] = digits[h & 15];
    h >>= 4;
  }
}

std::string checksumText(std::string_view payload) {
  std::string text(kChecksumTag);
  text.resize(kChecksumTag.size() + kChecksumHexDigits);
  writeChecksumHex(checksum64(payload), text.data() + kChecksumTag.size());
  return text;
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

// A record holds only float32 and int32 numbers, so any fractional number in it must be a
// float32 exactly.
bool recordNumbersFit(const json& j) {
  if (j.is_number_float()) return fitsFloat(j.get<double>());
  if (j.is_array() || j.is_object()) {
    for (const auto& v : j) {
      if (!recordNumbersFit(v)) return false;
    }
  }
  return true;
}

std::string quoteKey(std::string_view key) {
  return json(std::string(key)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string entryLine(const std::string& key_text, SaveStore::ValueType t,
                      const std::string& value_text) {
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
bool decodeValue(SaveStore::ValueType t, json& v, json& out, std::string& why) {
  using VT = SaveStore::ValueType;
  switch (t) {
    case VT::Int:
      if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) break;
        out = static_cast<int32_t>(v.get<uint64_t>());
        return true;
      }
      if (v.is_number_integer()) {
        int64_t x = v.get<int64_t>();
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
          break;
        out = static_cast<int32_t>(x);
        return true;
      }
      break;
    case VT::Long:
      if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) break;
        out = static_cast<int64_t>(v.get<uint64_t>());
        return true;
      }
      if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
      }
      break;
    case VT::Float:
      if (v.is_number_float()) {
        double d = v.get<double>();
        if (!fitsFloat(d)) break;
        out = d;
        return true;
      }
      if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "NaN") {
          out = std::numeric_limits<double>::quiet_NaN();
        } else if (s == "Infinity") {
          out = std::numeric_limits<double>::infinity();
        } else if (s == "-Infinity") {
          out = -std::numeric_limits<double>::infinity();
        } else {
          break;
        }
        return true;
      }
      break;
    case VT::Text:
      if (v.is_string()) {
        out = std::move(v);
        return true;
      }
      if (v.is_object() && decodeMarkers(v) && v.is_string()) {
        out = std::move(v);
        return true;
      }
      break;
    case VT::Equip:
    case VT::Dict: {
      if (!v.is_object() || !decodeMarkers(v)) break;
      if (!recordNumbersFit(v)) {
        why = "a number is out of range for a float32 field";
        return false;
      }
      try {
        if (t == VT::Equip) {
          (void)equipFromJson(v);
        } else {
          (void)dictFromJson(v);
        }
      } catch (const std::exception& e) {
        why = e.what();
        return false;
      }
      out = std::move(v);
      return true;
    }
  }
  why = std::string("not a valid ") + typeName(t) + " value";
  return false;
}

std::string errnoText(const std::string& what, const fs::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool fsyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  // Some file systems cannot flush a folder; their renames are as durable as they get.
  if (!ok && (errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP)) ok = true;
  int saved = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

SaveError::SaveError(std::string key, const std::string& problem)
    : std::runtime_error("save key " + quoteKey(key) + ": " + problem), key_(std::move(key)) {}

SaveStore::SaveStore(LogSink log) : log_(std::move(log)) {}

void SaveStore::log(const std::string& message) const {
  if (log_) {
    log_(message);
  } else {
    std::cerr << "[save] " << message << '\n';
  }
}

bool SaveStore::KeyExists(std::string_view key) const {
  return entries_.find(key) != entries_.end();
}

std::vector<std::string> SaveStore::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) out.push_back(key);
  return out;
}

bool SaveStore::typeOf(std::string_view key, ValueType& type) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  type = it->second.type;
  return true;
}

const SaveStore::Entry& SaveStore::find(std::string_view key, ValueType want) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) throw SaveError(std::string(key), "has no value");
  if (it->second.type != want)
    throw SaveError(std::string(key), std::string("holds a ") + typeName(it->second.type) +
                                          " value, not a " + typeName(want));
  return it->second;
}

int32_t SaveStore::LoadInt(std::string_view key) const {
  return find(key, ValueType::Int).value.get<int32_t>();
}

int64_t SaveStore::LoadLong(std::string_view key) const {
  return find(key, ValueType::Long).value.get<int64_t>();
}

float SaveStore::LoadFloat(std::string_view key) const {
  return static_cast<float>(find(key, ValueType::Float).value.get<double>());
}

std::string SaveStore::LoadString(std::string_view key) const {
  return find(key, ValueType::Text).value.get<std::string>();
}

ItemPtr SaveStore::LoadEquip(std::string_view key) const {
  const Entry& e = find(key, ValueType::Equip);
  try {
    return std::make_shared<EquipItem>(equipFromJson(e.value));
  } catch (const std::exception& ex) {
    throw SaveError(std::string(key), std::string("cannot be read: ") + ex.what());
  }
}

DictData SaveStore::LoadDict(std::string_view key) const {
  const Entry& e = find(key, ValueType::Dict);
  try {
    return dictFromJson(e.value);
  } catch (const std::exception& ex) {
    throw SaveError(std::string(key), std::string("cannot be read: ") + ex.what());
  }
}

void SaveStore::put(std::string_view key, ValueType type, json value) {
  std::string key_text, value_text;
  try {
    key_text = json(std::string(key)).dump();
  } catch (const json::exception&) {
    throw SaveError(std::string(key), "the key is not UTF-8 text");
  }
  try {
    if (needsMarker(value)) {
      json encoded = value;
      encodeMarkers(encoded);
      value_text = encoded.dump();
    } else {
      value_text = value.dump();
    }
  } catch (const json::exception& e) {
    throw SaveError(std::string(key), std::string("cannot be stored: ") + e.what());
  }
  Entry entry{type, std::move(value), entryLine(key_text, type, value_text)};
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), std::move(entry));
  } else {
    it->second = std::move(entry);
  }
  dirty_ = true;
}

void SaveStore::SaveInt(std::string_view key, int32_t value) {
  put(key, ValueType::Int, value);
}

void SaveStore::SaveLong(std::string_view key, int64_t value) {
  put(key, ValueType::Long, value);
}

void SaveStore::SaveFloat(std::string_view key, float value) {
  put(key, ValueType::Float, static_cast<double>(value));
}

void SaveStore::SaveString(std::string_view key, std::string_view value) {
  put(key, ValueType::Text, std::string(value));
}

void SaveStore::SaveEquip(std::string_view key, const EquipItem& item) {
  put(key, ValueType::Equip, equipToJson(item));
}

void SaveStore::SaveDict(std::string_view key, const DictData& entry) {
  put(key, ValueType::Dict, dictToJson(entry));
}

void SaveStore::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  entries_.erase(it);
  dirty_ = true;
}

namespace {

// The file frame around the entries: a header line, the entries one per line, and the closing
// braces. The checksum covers the bytes between the header line and the closing line.
std::string frameHeader() {
  std::string head = "{\"format\":\"";
  head += kFormatName;
  head += "\",\"version\":";
  head += std::to_string(SaveStore::kFormatVersion);
  head += ",\"checksum\":\"";
  head += kChecksumTag;
  head.append(kChecksumHexDigits, '0');
  head += "\",\"entries\":{\n";
  return head;
}

// Fills in the checksum of a file built as header + payload + tail.
void sealFrame(std::string& file, std::size_t head_size) {
  const std::string_view payload(file.data() + head_size, file.size() - head_size - kTail.size());
  const std::size_t at = file.find(kChecksumTag) + kChecksumTag.size();
  writeChecksumHex(checksum64(payload), file.data() + at);
}

}  // namespace

std::string SaveStore::frame(std::string_view payload) {
  std::string out = frameHeader();
  const std::size_t head_size = out.size();
  out.reserve(head_size + payload.size() + kTail.size());
  out += payload;
  out += kTail;
  sealFrame(out, head_size);
  return out;
}

std::string SaveStore::serialize() const {
  std::string out = frameHeader();
  const std::size_t head_size = out.size();
  std::size_t total = head_size + kTail.size();
  for (const auto& [key, entry] : entries_) total += entry.line.size() + 2;
  out.reserve(total);
  bool first = true;
  for (const auto& [key, entry] : entries_) {
    if (!first) out += ",\n";
    first = false;
    out += entry.line;
  }
  out += kTail;
  sealFrame(out, head_size);
  return out;
}

bool SaveStore::loadBytes(std::string_view bytes, std::string& error) {
  if (bytes.size() > kMaxFileBytes) {
    error = "file larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  std::size_t head_end = bytes.find('\n');
  if (head_end == std::string_view::npos || bytes.size() < kTail.size() ||
      bytes.substr(bytes.size() - kTail.size()) != kTail ||
      head_end + 1 > bytes.size() - kTail.size()) {
    error = "truncated or not a save file";
    return false;
  }
  std::string_view payload =
      bytes.substr(head_end + 1, bytes.size() - kTail.size() - (head_end + 1));
  if (nestingDepth(bytes, kMaxDepth) > kMaxDepth) {
    error = "nesting deeper than " + std::to_string(kMaxDepth);
    return false;
  }
  json doc;
  try {
    doc = json::parse(bytes.begin(), bytes.end());
  } catch (const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!doc.is_object() || doc.size() != 4 || !doc.contains("format") || !doc.contains("version") ||
      !doc.contains("checksum") || !doc.contains("entries") || doc["format"] != kFormatName) {
    error = "not a save file";
    return false;
  }
  if (!doc["version"].is_number_integer() || doc["version"] != kFormatVersion) {
    error = "unsupported format version " + doc["version"].dump();
    return false;
  }
  if (!doc["checksum"].is_string() || doc["checksum"] != checksumText(payload)) {
    error = "checksum mismatch (torn or edited file)";
    return false;
  }
  json& entries = doc["entries"];
  if (!entries.is_object()) {
    error = "entries are not an object";
    return false;
  }
  Map loaded;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    json& e = it.value();
    ValueType type;
    std::string why;
    json value;
    auto t = e.is_object() ? e.find("t") : e.end();
    auto v = e.is_object() ? e.find("v") : e.end();
    if (!e.is_object() || e.size() != 2 || t == e.end() || v == e.end() || !t->is_string() ||
        !typeFromName(t->get_ref<const std::string&>(), type)) {
      error = "key " + quoteKey(it.key()) + ": malformed entry";
      return false;
    }
    // The line is the value as written, before its markers are decoded.
    std::string line = entryLine(json(it.key()).dump(), type, v->dump());
    if (!decodeValue(type, *v, value, why)) {
      error = "key " + quoteKey(it.key()) + ": " + why;
      return false;
    }
    loaded.emplace_hint(loaded.end(), it.key(), Entry{type, std::move(value), std::move(line)});
  }
  entries_ = std::move(loaded);
  dirty_ = true;
  return true;
}

bool SaveStore::loadFile(const fs::path& path, bool& missing, std::string& error) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      missing = true;
    } else {
      error = errnoText("cannot open", path);
    }
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errnoText("cannot stat", path);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    error = "file of " + std::to_string(st.st_size) + " bytes is larger than the limit";
    ::close(fd);
    return false;
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errnoText("cannot read", path);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return loadBytes(bytes, error);
}

bool SaveStore::moveAside(const fs::path& path, fs::path& moved_to) {
  std::string stamp = utcStamp();
  for (int n = 1; n <= 1000; ++n) {
    fs::path dest = folder_ / (std::string(kCorruptPrefix) + stamp + "-" + std::to_string(n));
    // link() never replaces an existing file, so an earlier bad file is never overwritten.
    if (::link(path.c_str(), dest.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        log(errnoText("cannot remove", path));
        ::unlink(dest.c_str());
        return false;
      }
      fsyncFolder(folder_);
      moved_to = dest;
      return true;
    }
    if (errno == EEXIST) continue;
    // No hard link here (a file system without them, or a sandbox that forbids them, which
    // answers EACCES): rename, after checking that the name is free.
    std::error_code ec;
    if (fs::exists(dest, ec)) continue;
    if (::rename(path.c_str(), dest.c_str()) == 0) {
      fsyncFolder(folder_);
      moved_to = dest;
      return true;
    }
    log(errnoText("cannot move aside", path));
    return false;
  }
  log("cannot find a free name to move aside " + path.string());
  return false;
}

SaveStore::OpenReport SaveStore::open(const fs::path& folder) {
  OpenReport report;
  folder_ = folder;
  entries_.clear();
  dirty_ = true;
  main_untrusted_ = false;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) log("cannot create the save folder " + folder.string() + ": " + ec.message());
  }
  struct Candidate {
    const char* name;
    Source source;
  };
  for (Candidate c : {Candidate{kMainName, Source::Main}, Candidate{kBackupName, Source::Backup}}) {
    fs::path path = folder / c.name;
    bool missing = false;
    std::string error;
    if (loadFile(path, missing, error)) {
      report.source = c.source;
      if (c.source == Source::Backup) log("the save failed to load; started from the backup");
      break;
    }
    if (missing) continue;
    log("cannot load " + path.string() + ": " + error);
    fs::path moved;
    if (moveAside(path, moved)) {
      log("kept the bad file as " + moved.string());
      report.moved_aside.push_back(moved);
    } else if (c.source == Source::Main) {
      main_untrusted_ = true;
    }
  }
  // What was loaded is already on disk; the first Sync only writes once something changed, so
  // the backup keeps the state before this session until then.
  dirty_ = report.source == Source::Nothing;
  return report;
}

bool SaveStore::writeFile() {
  const fs::path tmp = folder_ / kTempName;
  const fs::path main = folder_ / kMainName;
  const fs::path backup = folder_ / kBackupName;
  const std::string bytes = serialize();

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    log("Sync failed: " + errnoText("cannot create", tmp));
    return false;
  }
  std::string failure;
  if (!writeAll(fd, bytes)) {
    failure = errnoText("cannot write", tmp);
  } else if (::fsync(fd) != 0) {
    failure = errnoText("cannot flush", tmp);
  }
  if (::close(fd) != 0 && failure.empty()) failure = errnoText("cannot close", tmp);
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    log("Sync failed: " + failure);
    return false;
  }

  // The file being replaced is the last good save: it becomes the backup, as a hard link so
  // that the save itself never goes missing. Where hard links are not allowed it is renamed
  // instead; a crash before the next rename then leaves only the backup, which open() reads.
  struct stat st {};
  if (::lstat(main.c_str(), &st) == 0) {
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
      failure = errnoText("cannot remove", backup);
    } else if (::link(main.c_str(), backup.c_str()) != 0 &&
               ::rename(main.c_str(), backup.c_str()) != 0) {
      failure = errnoText("cannot keep a backup of", main);
    }
  } else if (errno != ENOENT) {
    failure = errnoText("cannot stat", main);
  }
  if (failure.empty() && ::rename(tmp.c_str(), main.c_str()) != 0) {
    failure = errnoText("cannot replace", main);
  }
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    log("Sync failed: " + failure);
    return false;
  }
  if (!fsyncFolder(folder_)) {
    log("Sync failed: " + errnoText("cannot flush the folder", folder_));
    return false;
  }
  return true;
}

bool SaveStore::Sync() {
  if (folder_.empty()) {
    log("Sync failed: the store was never opened");
    return false;
  }
  if (!dirty_) return true;
  if (main_untrusted_) {
    fs::path moved;
    if (!moveAside(folder_ / kMainName, moved)) {
      log("Sync failed: the bad save cannot be moved aside");
      return false;
    }
    log("kept the bad file as " + moved.string());
    main_untrusted_ = false;
  }
  if (!writeFile()) return false;
  dirty_ = false;
  return true;
}

}  // namespace bv
