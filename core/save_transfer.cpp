/*
 * Turns a store's state into text and takes such text back in place of it. An import runs the text
 * through a ladder of checks ending in a trial load into a scratch store, so the live store is
 * touched only by text that has already loaded once. The live state is then synced and its file
 * copied aside before the new state is loaded and synced in turn.
 */
#include "core/save_transfer.h"

#include <nlohmann/json.hpp>

#include "core/save_files.h"

namespace bv {

namespace {

// Compared byte for byte, and only once parsing has failed: text cut inside this prefix, such as
// {"format":"bri, counts as Foreign, not Torn.
constexpr std::string_view kFormatStart = "{\"format\":\"brightvale-save\"";

bool blank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::string exportSaveText(const SaveStore& store) {
  return store.serialize();
}

ImportProblem checkSaveText(std::string_view text) {
  if (blank(text)) return ImportProblem::Empty;
  if (text.size() > SaveStore::kMaxFileBytes) return ImportProblem::Oversized;
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded())
    return text.substr(0, kFormatStart.size()) == kFormatStart ? ImportProblem::Torn
                                                               : ImportProblem::Foreign;
  // The object test comes first because value() throws on any other JSON type; a missing "format"
  // yields null, which never equals the string.
  if (!doc.is_object() || doc.value("format", nlohmann::json()) != "brightvale-save")
    return ImportProblem::Foreign;
  const nlohmann::json version = doc.value("version", nlohmann::json());
  // Tested before the trial load, so an unsupported version is reported as Version rather than
  // Damaged.
  if (!version.is_number_integer() || version.get<long long>() < 1 ||
      version.get<long long>() > SaveStore::kFormatVersion)
    return ImportProblem::Version;
  // Never opened on a folder, so the trial load has no file to write; its log is discarded.
  SaveStore scratch([](const std::string&) {});
  std::string error;
  if (!scratch.loadBytes(text, error))
    return error.find("checksum") != std::string::npos ? ImportProblem::Checksum
                                                       : ImportProblem::Damaged;
  return ImportProblem::None;
}

ImportProblem readOfferedFile(const std::filesystem::path& path, std::string& text) {
  std::string problem;
  text.clear();
  switch (save_files::readWholeFile(path, SaveStore::kMaxFileBytes, text, problem)) {
    case save_files::ReadResult::Ok:
      return checkSaveText(text);
    case save_files::ReadResult::Missing:
      return ImportProblem::Empty;
    case save_files::ReadResult::NotRegular:
      return ImportProblem::NotAFile;
    case save_files::ReadResult::TooLarge:
      return ImportProblem::Oversized;
    case save_files::ReadResult::Unreadable:
      break;
  }
  return ImportProblem::Damaged;
}

ImportProblem importSaveText(SaveStore& live, std::string_view text, const std::string& stamp,
                             std::filesystem::path& keptAs) {
  if (ImportProblem p = checkSaveText(text); p != ImportProblem::None) return p;
  // The current state goes to disk first, so the kept copy is the state of this moment.
  if (!live.Sync() || !live.wait()) return ImportProblem::Damaged;
  const std::filesystem::path current = live.folder() / SaveStore::kMainName;
  std::error_code ec;
  if (std::filesystem::exists(current, ec)) {
    keptAs = live.folder() / ("SaveData.before-import-" + stamp + ".json");
    // An earlier copy is never overwritten: with stamp "S" already taken, the next names tried end
    // in "S-2.json", then "S-3.json".
    for (int n = 2; std::filesystem::exists(keptAs, ec); ++n)
      keptAs =
          live.folder() / ("SaveData.before-import-" + stamp + "-" + std::to_string(n) + ".json");
    std::filesystem::copy_file(current, keptAs, ec);
    if (ec) return ImportProblem::Damaged;
  }
  std::string error;
  if (!live.loadBytes(text, error)) return ImportProblem::Damaged;
  if (!live.Sync() || !live.wait()) return ImportProblem::Damaged;
  return ImportProblem::None;
}

}  // namespace bv
