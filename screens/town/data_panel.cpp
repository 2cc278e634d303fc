#include "screens/town/data_panel.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_transfer.h"
#include "engine/engine.h"
#include "screens/run/ui_manager.h"
#include "screens/town/audio_manager.h"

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
  }
  return "data.import.damaged";
}

bool readWhole(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Writes beside the target and renames over it, so a half-written export never stands there.
bool writeWhole(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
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

void DataPanel::onCreate() {
  const eng::Object& s = object();
  btnExport = bindElement<eng::Button>(s, "btnExport");
  btnImport = bindElement<eng::Button>(s, "btnImport");
  btnExportReplay = bindElement<eng::Button>(s, "btnExportReplay");
  btnClose = bindElement<eng::Button>(s, "btnClose");
  btnImportYes = bindElement<eng::Button>(s, "btnImportYes");
  btnImportNo = bindElement<eng::Button>(s, "btnImportNo");
  txtResult = bindElement<eng::Text>(s, "txtResult");
  txtConfirm = bindElement<eng::Text>(s, "txtConfirm");
  importConfirm = bindObject(s, "importConfirm");
  btnExport->addClick([this] { ExportClick(); });
  btnImport->addClick([this] { ImportClick(); });
  btnExportReplay->addClick([this] { ExportReplayClick(); });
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

void DataPanel::ImportClick() {
  playClick();
  // The clipboard first (it works on every device), then the file an export leaves.
  const std::string clip = engine().platform().clipboardText();
  ImportProblem clipProblem = checkSaveText(clip);
  if (clipProblem == ImportProblem::None) {
    pending_ = clip;
    txtConfirm->setText(engine().localization().text("data.confirm.clipboard"));
    importConfirm->setActive(true);
    return;
  }
  std::string fromFile;
  ImportProblem fileProblem = ImportProblem::Empty;
  const std::string folder = engine().platform().sharedFolder();
  if (!folder.empty() && readWhole(std::filesystem::path(folder) / kExportFileName, fromFile))
    fileProblem = checkSaveText(fromFile);
  if (fileProblem == ImportProblem::None) {
    pending_ = std::move(fromFile);
    txtConfirm->setText(engine().localization().text("data.confirm.file"));
    importConfirm->setActive(true);
    return;
  }
  // Say what is wrong with what the player most likely offered: the clipboard when it holds
  // anything, else the file.
  say(problemLabel(clipProblem != ImportProblem::Empty ? clipProblem : fileProblem));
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
