#include "app/game/start.h"

#include "app/game/game.h"
#include "core/app_settings.h"

namespace bv {

void startGame(eng::Engine& engine, const PlatformServices& services) {
  AppSettings::saveFolder = services.saveFolder;
  if (services.video) engine.setVideo(services.video);
  if (services.platform) engine.setPlatform(services.platform);
  if (services.analytics) engine.setAnalytics(services.analytics);
  installGame(engine);
}

}  // namespace bv
