#pragma once
// The one way the game starts, on every platform: the desktop's main and the phones' entry
// hand it their services, and it installs the game into the engine.
#include <filesystem>

#include "engine/engine.h"

namespace bv {

// What a platform gives the game. A service left empty keeps the host's own.
struct PlatformServices {
  std::filesystem::path saveFolder;     // where the save file lives
  eng::VideoShell* video = nullptr;     // plays rewarded videos and answers AdvCallBack
  eng::Platform* platform = nullptr;    // identity (Android, iPhone, other) and keep-awake
  eng::Analytics* analytics = nullptr;  // started once by the game manager
};

// Sets the save folder and the services, then registers the game and loads its first scene.
void startGame(eng::Engine& engine, const PlatformServices& services);

}  // namespace bv
