#pragma once
// Saves to roll back to: complete copies of the save kept beside it at spaced ages, what each
// holds in a few numbers, and taking one back in place of the current save. A snapshot is a
// save file byte for byte (frame and checksum included), so each opens on its own; its age is
// read from its name, stamped by the game's clock when it was taken.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/save_store.h"
#include "engine/clock.h"

namespace bv::snapshots {

// The rotating snapshots: SaveData.snapshot-<yyyyMMdd-HHmmss>.json.
inline constexpr std::string_view kPrefix = "SaveData.snapshot-";
// The save as it was before the last restore, so that the restore can be undone:
// SaveData.before-restore-<yyyyMMdd-HHmmss>.json. Only the newest is kept.
inline constexpr std::string_view kUndoPrefix = "SaveData.before-restore-";
inline constexpr std::string_view kSuffix = ".json";
// Where a snapshot is written before it is renamed into place.
inline constexpr const char* kTempName = "SaveData.snapshot.tmp";

// The ages that bound the rotation's spans, in seconds: 10 minutes, 1 hour, 1 day, 1 week.
inline constexpr int64_t kSpans[] = {600, 3600, 86400, 604800};
// A new snapshot is taken once the newest is this old (the first span).
inline constexpr int64_t kSpacing = kSpans[0];
// At most this many rotating snapshots exist (one per span between the ages above, one past
// the last), plus the one kept before a restore.
inline constexpr std::size_t kMaxRotating = std::size(kSpans) + 1;
inline constexpr std::size_t kMaxFiles = kMaxRotating + 1;

// "yyyyMMdd-HHmmss", the stamp of a snapshot's name.
std::string stampText(const eng::DateTime& t);
std::optional<eng::DateTime> parseStamp(std::string_view text);
// The name of a rotating snapshot (or of the undo copy) taken at `t`.
std::string fileName(const eng::DateTime& t, bool undo = false);

// What a file name says about a snapshot; nothing for a file that is not one.
struct NameInfo {
  eng::DateTime taken;
  bool undo = false;
};
std::optional<NameInfo> parseName(std::string_view name);

// Which of the rotating snapshots taken at `taken` (seconds, any order) to keep at `now`:
// their ages fall into the bands [0, 10 min), [10 min, 1 h), [1 h, 1 day), [1 day, 1 week)
// and [1 week, ...). The newest of the first band is kept, so is the oldest of each of the
// three middle bands (it is the one about to move on, so every band stays filled as its
// snapshots age), and the newest of the last. A snapshot from the future (the clock was set
// back) counts as age 0. Returns one flag per input.
std::vector<bool> keepRule(const std::vector<int64_t>& taken, int64_t now);

// A save in the numbers the rollback screen compares.
struct Summary {
  int32_t generation = 1;  // "CEBTYRY", at least 1
  int32_t deepest = 0;     // the deepest floor of any mode
  int64_t gold = 0;        // "COIN"
};
// The summary of a store's state, read as the game reads it (missing keys are 0).
Summary summarize(const SaveStore& store);
// The summary of a save file's bytes; nothing when they are not a save this build opens.
std::optional<Summary> summarizeBytes(std::string_view bytes);

// One snapshot found in a folder.
struct Entry {
  std::filesystem::path path;
  eng::DateTime taken;
  int64_t age = 0;  // seconds, at the `now` of the listing (0 for one from the future)
  bool undo = false;
  Summary summary;
};

// The snapshots of `folder` that open, newest first, the undo copy first of all. A snapshot
// that does not open (torn, changed by hand, unreadable) is skipped, with one line for each in
// `skipped`.
std::vector<Entry> list(const std::filesystem::path& folder, const eng::DateTime& now,
                        std::vector<std::string>& skipped);

// Takes the snapshot at `path` in place of the save of `live`, keeping the current save as
// the undo copy first (stamped `now`; an older undo copy goes). The scene must start again on
// the new state, as after an import. False, the save unchanged, with `problem` set when the
// snapshot does not open or the current save cannot be kept.
bool restore(SaveStore& live, const std::filesystem::path& path, const eng::DateTime& now,
             std::string& problem);

}  // namespace bv::snapshots
