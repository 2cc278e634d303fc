#pragma once
#include <functional>
#include <string>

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

  void onCreate() override;
  void onShow() override;
  void onFrame() override;

  void ExportClick();
  void ExportReplayClick();
  void ImportClick();
  void ImportYesClick();
  void ImportNoClick();
  void CloseClick();

  eng::Button* btnExport = nullptr;
  eng::Button* btnImport = nullptr;
  eng::Button* btnExportReplay = nullptr;
  eng::Button* btnClose = nullptr;
  eng::Button* btnImportYes = nullptr;
  eng::Button* btnImportNo = nullptr;
  eng::Text* txtResult = nullptr;
  eng::Text* txtConfirm = nullptr;
  eng::Object* importConfirm = nullptr;

 private:
  void say(const std::string& labelKey, const std::string& detail = {});
  std::string pending_;  // the save text waiting for the player's yes
};

}  // namespace bv
