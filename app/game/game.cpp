#include "app/game/game.h"

#include "app/game/screen_order.h"

namespace bv {

void buildGameScene(eng::Engine& engine) {
  eng::Resources& res = engine.resources();
  // Creation order is the order here: the persistent data first, then the game manager,
  // the sound player and the screen registry, then every screen.
  res.instantiate("objects/GameData", nullptr);
  res.instantiate("objects/GameManager", nullptr);
  res.instantiate("objects/AudioManager", nullptr);
  eng::Object* ui = res.instantiate("objects/UIManager", nullptr);
  // Every screen can take the back key; of those shown, the one on top takes it.
  for (std::string_view name : kScreenOrder)
    if (eng::Object* screen = res.instantiate("screens/" + std::string(name), nullptr))
      screen->takesBack = true;
  eng::Object* notice = res.instantiate("objects/txtNoAdv", nullptr);
  eng::Object* reward = res.instantiate("objects/txtReward", nullptr);
  eng::Object* saveNotice = res.instantiate("objects/SaveNotice", nullptr);
  // Cards open under the screen registry's object, so it draws above every screen.
  ui->toFront();
  notice->toFront();
  reward->toFront();
  saveNotice->toFront();
}

void installGame(eng::Engine& engine, const std::string& firstScene) {
  registerGameComponents(engine.resources());
  const std::string locale = engine.resources().assetPath("locale/");
  engine.localization().loadFile("zh", locale + "zh.json", engine.files());
  engine.localization().loadFile("ja", locale + "ja.json", engine.files());
  engine.localization().loadFile("en", locale + "en.json", engine.files());
  engine.registerScene("Game", [](eng::Engine& e) { buildGameScene(e); });
  engine.registerScene(
      "Start", [](eng::Engine& e) { e.resources().instantiate("screens/StartPanel", nullptr); });
  if (!firstScene.empty()) engine.loadScene(firstScene);
}

}  // namespace bv
