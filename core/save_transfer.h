#pragma once
// Moving a save between devices: the whole save as text (its frame and checksum included) to
// write to a file or put on the clipboard, and taking such a text in place of the current
// save, which is kept under a name of its own first.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/save_store.h"

namespace bv {

// The text of the current state of `store`: exactly the file a Sync would write.
std::string exportSaveText(const SaveStore& store);

// Why an offered text cannot be taken.
enum class ImportProblem {
  None,
  Empty,      // nothing offered (an empty clipboard, an empty file)
  Foreign,    // some other text or JSON, not a save of this game
  Torn,       // the start of a save, cut off or damaged on the way
  Checksum,   // a whole save whose checksum does not match: changed by hand or torn
  Version,    // a save of a newer (or unknown) format version
  Damaged,    // a save that passes its frame and checksum but still cannot be opened
  Oversized,  // larger than any save can be (SaveStore::kMaxFileBytes): not read at all
  NotAFile,   // the export's name holds something else (a folder, a FIFO...): not read
};

// Whether `text` is a save this build can open, and why not. Changes nothing.
ImportProblem checkSaveText(std::string_view text);

// The name of the file an export writes in the player's folder, and the one an import reads.
inline constexpr const char* kExportFileName = "Brightvale-save.json";

// Reads the file offered for an import into `text`, refusing before it reads a byte anything
// that is not a regular file or is larger than a save can be; then checks it as
// checkSaveText does. Empty when there is no such file.
ImportProblem readOfferedFile(const std::filesystem::path& path, std::string& text);

// Takes `text` in place of the state of `live`: checks it, flushes the current state, copies
// the current save file to "SaveData.before-import-<stamp>.json" beside it, then loads the
// text and writes it as the save. Nothing changes when the check fails or when the current
// save cannot be kept; `keptAs` names the kept copy.
ImportProblem importSaveText(SaveStore& live, std::string_view text, const std::string& stamp,
                             std::filesystem::path& keptAs);

}  // namespace bv
