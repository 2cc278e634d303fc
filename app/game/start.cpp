/*
 * Passes a platform's services to the engine, starts the recorder if one is asked for, then
 * installs the game; endSession writes the log and drops the recorder.
 */
#include "app/game/start.h"

#include <memory>

#include "app/game/game.h"
#include "app/game/replay.h"
#include "core/app_settings.h"
#include "screens/town/data_panel.h"

namespace bv {

namespace {
std::unique_ptr<ReplayRecorder> gRecorder;
std::filesystem::path gRecordTo;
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
    DataPanel::replayText = [] {
      return gRecorder ? gRecorder->snapshot().toJson().dump() + "\n" : std::string();
    };
  }
  installGame(engine);
}

// With no recorder or no target path, nothing is written and the result is still true. The write
// comes before the reset, because the snapshot is taken from the recorder.
bool endSession(std::string& error) {
  bool ok = true;
  if (gRecorder && !gRecordTo.empty()) ok = gRecorder->snapshot().write(gRecordTo, error);
  gRecorder.reset();
  gRecordTo.clear();
  DataPanel::replayText = nullptr;
  return ok;
}

}  // namespace bv
