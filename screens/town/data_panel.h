#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/save_transfer.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace bv {

// Moving the save between devices: export it to the player's folder and the clipboard, or
// import one from the clipboard or that folder in place of the current save (kept aside).
class DataPanel : public eng::Component {
 public:
  // The replay of the session so far as the text of its file, or empty when the session is
  // not recorded. The app sets it when it records (the recorder lives above the screens).
  static std::function<std::string()> replayText;

  // What one press of the import button was offered: the clipboard's text and what reading the
  // file an export leaves gave. A recorded session keeps each offer (offerTaken), and its
  // replay gives them back in order (offerSource) instead of reading the clipboard and the
  // folder, so a session that imported a save replays.
  struct ImportOffer {
    std::string clipboard;
    std::string file;
    ImportProblem fileProblem = ImportProblem::Empty;
  };
  static std::function<void(const ImportOffer&)> offerTaken;
  static std::function<std::optional<ImportOffer>()> offerSource;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void ExportClick();
  void ExportReplayClick();
  void ImportClick();
  void ImportYesClick();
  void ImportNoClick();
  void BackupsClick();
  void CloseClick();

  eng::Button* btnExport = nullptr;
  eng::Button* btnImport = nullptr;
  eng::Button* btnExportReplay = nullptr;
  eng::Button* btnBackups = nullptr;
  eng::Button* btnClose = nullptr;
  eng::Button* btnImportYes = nullptr;
  eng::Button* btnImportNo = nullptr;
  eng::Text* txtResult = nullptr;
  eng::Text* txtConfirm = nullptr;
  eng::Object* importConfirm = nullptr;

 private:
  void say(const std::string& labelKey, const std::string& detail = {});
  std::string confirmText(const std::string& labelKey, const std::string& offered);
  // The clipboard (cut just past the largest save: more says nothing more) and the file.
  ImportOffer readOffer();
  std::string pending_;  // the save text waiting for the player's yes
};

}  // namespace bv
