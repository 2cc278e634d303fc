#pragma once
// What must hold for any bytes given to the save loader; shared by the fuzzer and the test
// that replays its corpus.
#include <string>
#include <string_view>

#include "core/save_store.h"

namespace bv::fuzz {

// Loads `bytes`; when they are accepted, every readable key must read back as its own type,
// every key kept unread must refuse to load with the store's own error, and what the store
// writes out must load again to the very same bytes. Returns "" when all holds, otherwise what
// failed. `accepted` tells whether the loader took the bytes; `raw` counts the keys kept
// unread.
inline std::string checkSaveBytes(std::string_view bytes, bool& accepted, size_t* raw = nullptr) {
  SaveStore store([](const std::string&) {});
  std::string error;
  accepted = store.loadBytes(bytes, error);
  if (!accepted) return error.empty() ? "rejected without a reason" : "";
  if (raw) *raw = 0;
  for (const std::string& key : store.keys()) {
    if (!store.KeyExists(key)) return "key listed but absent: " + key;
    SaveStore::ValueType type{};
    const bool typed = store.typeOf(key, type);
    if (store.isRaw(key)) {
      if (raw) ++*raw;
      try {
        store.LoadInt(key);
        store.LoadEquip(key);
        return "a key kept unread loads: " + key;
      } catch (const SaveError&) {
      }
      continue;
    }
    if (!typed) return "a readable key has no type: " + key;
    try {
      switch (type) {
        case SaveStore::ValueType::Int:
          store.LoadInt(key);
          break;
        case SaveStore::ValueType::Long:
          store.LoadLong(key);
          break;
        case SaveStore::ValueType::Float:
          store.LoadFloat(key);
          break;
        case SaveStore::ValueType::Text:
          store.LoadString(key);
          break;
        case SaveStore::ValueType::Equip:
          if (!store.LoadEquip(key)) return "no record under " + key;
          break;
        case SaveStore::ValueType::Dict:
          store.LoadDict(key);
          break;
      }
    } catch (const std::exception& e) {
      return "accepted key does not load: " + key + ": " + e.what();
    }
  }
  const std::string written = store.serialize();
  SaveStore again([](const std::string&) {});
  if (!again.loadBytes(written, error)) return "what the store wrote does not load: " + error;
  if (again.serialize() != written) return "writing what was read changes the file";
  if (again.fileBytes() != written.size()) return "the size the store counts is not the file's";
  return "";
}

}  // namespace bv::fuzz
