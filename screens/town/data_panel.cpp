#include "screens/town/data_panel.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_files.h"
#include "core/save_transfer.h"
#include "engine/engine.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"
#include "screens/town/save_comparison.h"

namespace bv {

namespace {

// The label that says why a text cannot be taken as a save.
const char* problemLabel(ImportProblem p) {
  switch (p) {
    case ImportProblem::None:
      return "data.import.done";
    case ImportProblem::Empty:
      return "data.import.empty";
    case ImportProblem::Foreign:
      return "data.import.foreign";
    case ImportProblem::Torn:
      return "data.import.torn";
    case ImportProblem::Checksum:
      return "data.import.checksum";
    case ImportProblem::Version:
      return "data.import.version";
    case ImportProblem::Damaged:
      return "data.import.damaged";
    case ImportProblem::Oversized:
      return "data.import.oversized";
    case ImportProblem::NotAFile:
      return "data.import.notfile";
  }
  return "data.import.damaged";
}

// Writes beside the target and renames over it, so a half-written export never stands there;
// never one of the save's own files, whatever link leads there.
bool writeWhole(const std::filesystem::path& path, const std::string& bytes) {
  std::string problem;
  if (GameData::file && save_files::isSaveFile(GameData::file->folder(), path)) return false;
  return save_files::writeFileAtomically(path, bytes, problem);
}

// "yyyyMMdd-HHmmss" of the device clock, for the name of the kept save.
std::string stampOf(const eng::DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

}  // namespace

std::function<std::string()> DataPanel::replayText;
std::function<void(const DataPanel::ImportOffer&)> DataPanel::offerTaken;
std::function<std::optional<DataPanel::ImportOffer>()> DataPanel::offerSource;

void DataPanel::onCreate() {
  const eng::Object& s = object();
  btnExport = bindElement<eng::Button>(s, "btnExport");
  btnImport = bindElement<eng::Button>(s, "btnImport");
  btnExportReplay = bindElement<eng::Button>(s, "btnExportReplay");
  btnBackups = bindElement<eng::Button>(s, "btnBackups");
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnImportYes = bindElement<eng::Button>(s, "btnImportYes");
  btnImportNo = bindElement<eng::Button>(s, "btnImportNo");
  txtResult = bindElement<eng::Text>(s, "txtResult");
  txtConfirm = bindElement<eng::Text>(s, "txtConfirm");
  importConfirm = bindObject(s, "importConfirm");
  btnExport->addClick([this] { ExportClick(); });
  btnImport->addClick([this] { ImportClick(); });
  btnExportReplay->addClick([this] { ExportReplayClick(); });
  btnBackups->addClick([this] { BackupsClick(); });
  btnClose->addClick([this] { CloseClick(); });
  btnImportYes->addClick([this] { ImportYesClick(); });
  btnImportNo->addClick([this] { ImportNoClick(); });
}

void DataPanel::onShow() {
  importConfirm->setActive(false);
  pending_.clear();
  txtResult->setText("");
}

void DataPanel::onFrame() {
  if (!UIManager::backKeyPressed(*this)) return;
  // The question on top closes first.
  if (importConfirm->activeSelf())
    ImportNoClick();
  else
    CloseClick();
}

void DataPanel::say(const std::string& labelKey, const std::string& detail) {
  std::string text = engine().localization().text(labelKey);
  if (!detail.empty()) text += detail;
  txtResult->setText(text);
}

void DataPanel::ExportClick() {
  playClick();
  if (!GameData::file) return;
  const std::string text = exportSaveText(*GameData::file);
  const bool copied = engine().platform().setClipboardText(text);
  const std::string folder = engine().platform().sharedFolder();
  bool written = false;
  std::filesystem::path where;
  if (!folder.empty()) {
    where = std::filesystem::path(folder) / kExportFileName;
    written = writeWhole(where, text);
  }
  if (written)
    say(copied ? "data.export.both" : "data.export.file", where.string());
  else if (copied)
    say("data.export.clipboard");
  else
    say("data.export.failed");
}

void DataPanel::ExportReplayClick() {
  playClick();
  const std::string text = replayText ? replayText() : std::string();
  if (text.empty() || !GameData::file) {
    say("data.replay.none");
    return;
  }
  // Beside the save, where a bug report picks it up with the save itself.
  const std::filesystem::path where =
      GameData::file->folder() / ("Brightvale-replay-" + stampOf(engine().clock().now()) + ".json");
  if (writeWhole(where, text))
    say("data.replay.done", where.string());
  else
    say("data.replay.failed");
}

DataPanel::ImportOffer DataPanel::readOffer() {
  ImportOffer offer;
  offer.clipboard = engine().platform().clipboardText();
  if (offer.clipboard.size() > SaveStore::kMaxFileBytes)
    offer.clipboard.resize(SaveStore::kMaxFileBytes + 1);
  const std::string folder = engine().platform().sharedFolder();
  if (!folder.empty())
    offer.fileProblem =
        readOfferedFile(std::filesystem::path(folder) / kExportFileName, offer.file);
  return offer;
}

void DataPanel::ImportClick() {
  playClick();
  ImportOffer offer;
  if (offerSource) {
    offer = offerSource().value_or(ImportOffer{});
  } else {
    offer = readOffer();
  }
  if (offerTaken) offerTaken(offer);
  // The clipboard first (it works on every device), then the file an export leaves.
  const ImportProblem clipProblem = checkSaveText(offer.clipboard);
  if (clipProblem == ImportProblem::None) {
    pending_ = std::move(offer.clipboard);
    txtConfirm->setText(confirmText("data.confirm.clipboard", pending_));
    importConfirm->setActive(true);
    return;
  }
  if (offer.fileProblem == ImportProblem::None) {
    pending_ = std::move(offer.file);
    txtConfirm->setText(confirmText("data.confirm.file", pending_));
    importConfirm->setActive(true);
    return;
  }
  // Say what is wrong with what the player most likely offered: the clipboard when it holds
  // anything, else the file.
  say(problemLabel(clipProblem != ImportProblem::Empty ? clipProblem : offer.fileProblem));
}

void DataPanel::ImportYesClick() {
  playClick();
  importConfirm->setActive(false);
  if (pending_.empty() || !GameData::file) return;
  std::filesystem::path kept;
  const ImportProblem p =
      importSaveText(*GameData::file, pending_, stampOf(engine().clock().now()), kept);
  pending_.clear();
  if (p != ImportProblem::None) {
    say(problemLabel(p));
    return;
  }
  // Everything on screen still shows the old save: the scene starts again on the new one, in
  // town (or back in the new save's run, as any start does).
  GameManager::currentModel = GameModel::menu;
  engine().loadScene("Game");
}

// The question before an import, with what it loses and gains against the current save.
std::string DataPanel::confirmText(const std::string& labelKey, const std::string& offered) {
  const eng::Localization& loc = engine().localization();
  std::string text = loc.text(labelKey);
  const std::optional<snapshots::Summary> then = snapshots::summarizeBytes(offered);
  if (then && GameData::file) {
    text.append("\n\n");
    text.append(saveComparisonText(loc, snapshots::summarize(*GameData::file), *then));
  }
  return text;
}

void DataPanel::BackupsClick() {
  playClick();
  if (eng::Object* backups = engine().find("BackupPanel")) backups->setActive(true);
}

void DataPanel::ImportNoClick() {
  playClick();
  importConfirm->setActive(false);
  pending_.clear();
}

void DataPanel::CloseClick() {
  playClick();
  object().setActive(false);
}

}  // namespace bv
