/*
 * Starts a session with the host's services and ends it by saving its replay. startGame sets up
 * the engine and the optional recorder before installing the game. endSession then uses the
 * recorder and target path left in the file-scope variables.
 */
#include "app/game/start.h"

#include <memory>

#include "app/game/game.h"
#include "app/game/replay.h"
#include "core/app_settings.h"
#include "core/save_files.h"
#include "screens/town/data_panel.h"

namespace bv {

namespace {
std::unique_ptr<ReplayRecorder> gRecorder;
std::filesystem::path gRecordTo;
std::filesystem::path gSaveFolder;
}  // namespace

void startGame(eng::Engine& engine, const PlatformServices& services) {
  AppSettings::saveFolder = services.saveFolder;
  if (services.video) engine.setVideo(services.video);
  if (services.platform) engine.setPlatform(services.platform);
  if (services.analytics) engine.setAnalytics(services.analytics);
  if (services.recordSession) {
    // Made before the game: it takes over the random source and reads the starting save.
    gRecorder = std::make_unique<ReplayRecorder>(engine, services.seed, services.saveFolder);
    gRecordTo = services.recordTo;
    gSaveFolder = services.saveFolder;
    if (!gRecordTo.empty() && save_files::isSaveFile(gSaveFolder, gRecordTo))
      engine.log().error("--record names " + gRecordTo.string() +
                         ", one of the save's own files: the replay will not be written there");
    // Looks up gRecorder when called, so the text always reflects the session up to that moment.
    DataPanel::replayText = [] {
      return gRecorder ? gRecorder->snapshot().toJson().dump() + "\n" : std::string();
    };
  }
  installGame(engine);
}

bool endSession(std::string& error) {
  bool ok = true;
  // Without a recorder or a target nothing is written and the result is true. The snapshot must
  // precede reset, which destroys the log.
  if (gRecorder && !gRecordTo.empty())
    ok = gRecorder->snapshot().write(gRecordTo, error, gSaveFolder);
  gRecorder.reset();
  gRecordTo.clear();
  DataPanel::replayText = nullptr;
  return ok;
}

}  // namespace bv
