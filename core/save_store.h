#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/dict_data.h"
#include "equipment/equip_item.h"

namespace bv {

// Raised when a key is loaded that has no value, or is loaded as another type than it was
// saved with. It ends the operation in progress; the store itself is unchanged.
class SaveError : public std::runtime_error {
 public:
  SaveError(std::string key, const std::string& problem);
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

// The one key-value save file of the game: typed values held in memory, written out whole
// and atomically by Sync, with a backup of the previous good file.
//
// On disk, in the folder given to open():
//   SaveData.json               the save (readable JSON with a format version and a checksum)
//   SaveData.bak                the previous good save
//   SaveData.tmp                the file being written by Sync
//   SaveData.corrupt-<time>-<n> a save that failed to load, kept for inspection
class SaveStore {
 public:
  using LogSink = std::function<void(const std::string&)>;

  enum class ValueType { Int, Long, Float, Text, Equip, Dict };

  // Where open() found the state it started with.
  enum class Source { Nothing, Main, Backup };

  struct OpenReport {
    Source source = Source::Nothing;
    // Files that failed to load and were moved aside, under their new names.
    std::vector<std::filesystem::path> moved_aside;
  };

  static constexpr const char* kMainName = "SaveData.json";
  static constexpr const char* kBackupName = "SaveData.bak";
  static constexpr const char* kTempName = "SaveData.tmp";
  static constexpr const char* kCorruptPrefix = "SaveData.corrupt-";
  // A file larger than this is rejected unread.
  static constexpr std::size_t kMaxFileBytes = 32u << 20;
  // Deepest nesting of arrays and objects accepted in a file.
  static constexpr int kMaxDepth = 32;
  static constexpr int kFormatVersion = 1;

  // `log` receives every problem the store meets (files moved aside, failed syncs); by
  // default they go to stderr.
  explicit SaveStore(LogSink log = nullptr);

  // Replaces the in-memory state with the save in `folder`, or its backup when the save
  // fails to load, or nothing. A file that fails is moved aside, never overwritten.
  OpenReport open(const std::filesystem::path& folder);

  bool KeyExists(std::string_view key) const;
  // Each throws SaveError when the key has no value or holds another type.
  int32_t LoadInt(std::string_view key) const;
  int64_t LoadLong(std::string_view key) const;
  float LoadFloat(std::string_view key) const;
  std::string LoadString(std::string_view key) const;
  ItemPtr LoadEquip(std::string_view key) const;  // a fresh record each time
  DictData LoadDict(std::string_view key) const;  // with a fresh record of its own

  // Each replaces any value under the key, in memory, with a copy of the value as it is now.
  void SaveInt(std::string_view key, int32_t value);
  void SaveLong(std::string_view key, int64_t value);
  void SaveFloat(std::string_view key, float value);
  void SaveString(std::string_view key, std::string_view value);
  void SaveEquip(std::string_view key, const EquipItem& item);
  void SaveDict(std::string_view key, const DictData& entry);

  void DeleteKey(std::string_view key);

  // Writes the whole in-memory state to the save file. Returns false, logs the reason and
  // leaves the in-memory state and the previous file as they were when it fails.
  bool Sync();

  std::size_t size() const { return entries_.size(); }
  std::vector<std::string> keys() const;
  bool typeOf(std::string_view key, ValueType& type) const;
  const std::filesystem::path& folder() const { return folder_; }

  // The bytes Sync writes for the current state.
  std::string serialize() const;
  // Replaces the in-memory state with the one in `bytes` (the content of a save file).
  // On failure returns false, sets `error` and leaves the state unchanged.
  bool loadBytes(std::string_view bytes, std::string& error);

  // Wraps an entries payload (the lines between the header and the closing braces) in the
  // file frame with its checksum. Sync builds every file through it.
  static std::string frame(std::string_view payload);

 private:
  struct Entry {
    ValueType type;
    nlohmann::json value;  // number or string as saved; the stored form of a record or entry
    std::string line;      // the entry's line in the file
  };
  using Map = std::map<std::string, Entry, std::less<>>;

  const Entry& find(std::string_view key, ValueType want) const;
  void put(std::string_view key, ValueType type, nlohmann::json value);
  bool loadFile(const std::filesystem::path& path, bool& missing, std::string& error);
  bool moveAside(const std::filesystem::path& path, std::filesystem::path& moved_to);
  bool writeFile();
  void log(const std::string& message) const;

  LogSink log_;
  std::filesystem::path folder_;
  Map entries_;
  bool dirty_ = true;
  // The save failed to load and could not be moved aside: Sync must not rotate it into the
  // backup, so it retries moving it first.
  bool main_untrusted_ = false;
};

}  // namespace bv
