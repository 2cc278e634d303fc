/*
 * Finds the save copies in a folder by name, describes them, chooses which to keep and puts one
 * back. Time and kind are stored in the name alone, so fileName and parseName must stay inverses
 * of one another. keepRule works on plain seconds and touches no file; deleting is left to its
 * caller. restore checks the bytes, hands them to importSaveText and turns the copy that call
 * reports into the undo copy.
 */
#include "core/rollback/save_snapshots.h"

#include <algorithm>
#include <cstdio>

#include "core/const.h"
#include "core/save_files.h"
#include "core/save_transfer.h"

namespace bv::snapshots {

namespace fs = std::filesystem;

// Zero padding gives the 15 characters parseStamp insists on: 5 March 2024, 07:08:09 becomes
// 20240305-070809.
std::string stampText(const eng::DateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

std::optional<eng::DateTime> parseStamp(std::string_view text) {
  // The length is tested first, so text[8] and the fixed offsets below stay inside the view.
  if (text.size() != 15 || text[8] != '-') return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 8 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  auto num = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  eng::DateTime t{num(0, 4), num(4, 2), num(6, 2), num(9, 2), num(11, 2), num(13, 2)};
  // Digits cannot form a negative number, so the time needs upper bounds only; month and day must
  // refuse 00 as well.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    return std::nullopt;
  return t;
}

std::string fileName(const eng::DateTime& t, bool undo) {
  return std::string(undo ? kUndoPrefix : kPrefix) + stampText(t) + std::string(kSuffix);
}

std::optional<NameInfo> parseName(std::string_view name) {
  for (bool undo : {false, true}) {
    const std::string_view prefix = undo ? kUndoPrefix : kPrefix;
    // The name must be longer than both ends together, which keeps the substr length below from
    // wrapping around. kTempName fails the prefix test, so a half-written snapshot is not taken
    // for a finished one.
    if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(kSuffix))
      continue;
    const std::string_view stamp =
        name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
    if (auto t = parseStamp(stamp)) return NameInfo{*t, undo};
  }
  return std::nullopt;
}

// One pass holds the best index so far for each band. With now 10000 and taken {9900, 9700, 8000,
// 7000} the ages are 100, 300, 2000 and 3000: the first band keeps 9900, the second keeps 7000,
// and the flags are {true, false, false, true}.
std::vector<bool> keepRule(const std::vector<int64_t>& taken, int64_t now) {
  constexpr std::size_t kBands = std::size(kSpans) + 1;
  // An age equal to a bound belongs to the older band: 599 gives 0, 600 gives 1, and 604800 gives
  // 4, the last index.
  auto bandOf = [](int64_t age) {
    std::size_t b = 0;
    while (b < std::size(kSpans) && age >= kSpans[b]) ++b;
    return b;
  };
  // The chosen snapshot of each band, as an index into `taken`.
  std::vector<std::ptrdiff_t> chosen(kBands, -1);
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const int64_t age = std::max<int64_t>(0, now - taken[i]);
    const std::size_t b = bandOf(age);
    std::ptrdiff_t& c = chosen[b];
    if (c < 0) {
      c = static_cast<std::ptrdiff_t>(i);
      continue;
    }
    const bool newestWins = b == 0 || b == kBands - 1;
    const int64_t held = taken[static_cast<std::size_t>(c)];
    // Ties go to the first listed, so the rule gives one answer for equal stamps.
    if (newestWins ? taken[i] > held : taken[i] < held) c = static_cast<std::ptrdiff_t>(i);
  }
  std::vector<bool> keep(taken.size(), false);
  for (std::ptrdiff_t c : chosen)
    if (c >= 0) keep[static_cast<std::size_t>(c)] = true;
  return keep;
}

namespace {

int32_t intOr0(const SaveStore& s, const std::string& key) {
  int32_t v = 0;
  try {
    s.LoadIntIfPresent(key, v);
  } catch (const SaveError&) {
    v = 0;  // a value that cannot be read counts as the game counts it: not there
  }
  return v;
}

}  // namespace

Summary summarize(const SaveStore& s) {
  Summary out;
  out.generation = std::max(1, intOr0(s, Const::CENTURY));
  // The suffixes give one record per mode, the first using the bare key. Starting from 0, a
  // negative stored value cannot lower the result.
  for (const char* mode : {"", "1", "2", "3"})
    out.deepest = std::max(out.deepest, intOr0(s, Const::ALLLEVEL + mode));
  int64_t gold = 0;
  try {
    s.LoadLongIfPresent(Const::COIN, gold);
  } catch (const SaveError&) {
    gold = 0;
  }
  out.gold = gold;
  return out;
}

// Loads into a scratch store whose callback does nothing, so looking at a snapshot leaves the live
// save alone.
std::optional<Summary> summarizeBytes(std::string_view bytes) {
  if (checkSaveText(bytes) != ImportProblem::None) return std::nullopt;
  SaveStore scratch([](const std::string&) {});
  std::string error;
  if (!scratch.loadBytes(bytes, error)) return std::nullopt;
  return summarize(scratch);
}

std::vector<Entry> list(const fs::path& folder, const eng::DateTime& now,
                        std::vector<std::string>& skipped) {
  std::vector<Entry> out;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, and an error part-way ends the walk with
  // what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::optional<NameInfo> info = parseName(name);
    if (!info) continue;
    std::string bytes, problem;
    if (save_files::readWholeFile(it->path(), SaveStore::kMaxFileBytes, bytes, problem) !=
        save_files::ReadResult::Ok) {
      skipped.push_back("snapshot " + name + " skipped: " + problem);
      continue;
    }
    const std::optional<Summary> summary = summarizeBytes(bytes);
    if (!summary) {
      skipped.push_back("snapshot " + name + " skipped: it is not a save that opens");
      continue;
    }
    Entry e;
    e.path = it->path();
    e.taken = info->taken;
    e.age = std::max<int64_t>(0, eng::secondsBetween(info->taken, now));
    e.undo = info->undo;
    e.summary = *summary;
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    // When the flags differ, just one order of the pair yields true, as std::sort requires.
    if (a.undo != b.undo) return a.undo;
    return a.taken.toSeconds() > b.taken.toSeconds();
  });
  return out;
}

bool restore(SaveStore& live, const fs::path& path, const eng::DateTime& now,
             std::string& problem) {
  // The whole snapshot is in memory before any file is renamed or removed, so restoring the undo
  // copy works although that file is deleted further down.
  std::string bytes;
  if (save_files::readWholeFile(path, SaveStore::kMaxFileBytes, bytes, problem) !=
      save_files::ReadResult::Ok)
    return false;
  if (checkSaveText(bytes) != ImportProblem::None) {
    problem = path.filename().string() + " is not a save that opens";
    return false;
  }
  fs::path kept;
  const ImportProblem p = importSaveText(live, bytes, stampText(now), kept);
  if (p != ImportProblem::None) {
    problem = "the snapshot could not be taken in place of the save";
    return false;
  }
  // The save of a moment ago becomes the undo copy; the previous undo copy goes (when it was
  // the one restored, its bytes are the save now).
  const fs::path folder = live.folder();
  const fs::path undo = folder / fileName(now, true);
  std::error_code ec;
  if (!kept.empty()) {
    fs::rename(kept, undo, ec);
    // The early return skips the clean-up below, so older undo copies stay too. Callers must
    // expect a true result with `problem` set.
    if (ec) {
      problem = "the save before the restore stays as " + kept.filename().string();
      return true;  // the restore itself happened; the copy is still there under its own name
    }
  }
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<NameInfo> info = parseName(it->path().filename().string());
    // Both paths are built from the same `folder`, so comparing them as text is enough to spare
    // the new undo copy. A removal that fails is ignored; the next restore that gets this far
    // tries again.
    if (info && info->undo && it->path() != undo) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
  save_files::fsyncFolder(folder);
  return true;
}

}  // namespace bv::snapshots
