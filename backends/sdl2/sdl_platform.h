#pragma once
// The platform an SDL build runs on: its identity as SDL names it, keeping the screen awake,
// and the app's private folder.
#include <string>
#include <string_view>
#include <vector>

#include "engine/services.h"

namespace eng {

// "Android" and "iOS" are the phones the game knows; every other name is a desktop.
PlatformId platformFromName(std::string_view sdlPlatformName);

// Identity from SDL_GetPlatform(); keeping the screen awake is SDL's screen saver switch,
// which on the phones holds the display on while the game runs.
class SdlPlatform final : public Platform {
 public:
  SdlPlatform();
  PlatformId id() const override { return id_; }
  void keepScreenAwake(bool on) override;
  std::string clipboardText() const override;
  bool setClipboardText(const std::string& text) override;
  // The documents folder (XDG_DOCUMENTS_DIR, else ~/Documents, else the home folder) on a
  // desktop; the app's external files folder on Android; the app's Documents on iOS.
  std::string sharedFolder() const override;
  // SDL_GetPreferredLocales: the system's (or, on the phones, the app's) language list.
  std::vector<std::string> preferredLanguages() const override;
  // Android: the system's own back behaviour (SDL_AndroidBackButton); elsewhere nothing, so the
  // desktop's Escape on the menu stays harmless.
  void leaveApp() override;
  bool awake() const { return awake_; }

 private:
  PlatformId id_;
  bool awake_ = false;
};

// The app's private folder: the internal storage on Android, SDL's per-user pref path
// elsewhere (Library/Application Support on iOS, ~/.local/share/<org>/<app> on Linux). Empty
// when the platform has none. The pref path is created by SDL when asked for, so ask only
// when the folder is going to be used.
std::string appDataFolder(const char* org, const char* app);

// The documents folder of a desktop user with this home and XDG config folder (either may be
// null): XDG_DOCUMENTS_DIR from user-dirs.dirs when it names a folder, else ~/Documents when
// it exists, else the home folder itself.
std::string desktopDocumentsFolder(const char* home, const char* xdgConfigHome);

// The folder the program was started from (the app bundle's resources on iOS), with a trailing
// separator, or empty.
std::string programFolder();

}  // namespace eng
