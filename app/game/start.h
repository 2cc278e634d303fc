#pragma once
// The one way the game starts, on every platform: the desktop's main and the phones' entry
// hand it their services, and it installs the game into the engine.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/engine.h"

namespace bv {

// What a platform gives the game. A service left empty keeps the host's own.
struct PlatformServices {
  std::filesystem::path saveFolder;     // where the save file lives
  eng::VideoShell* video = nullptr;     // plays rewarded videos and answers AdvCallBack
  eng::Platform* platform = nullptr;    // identity (Android, iPhone, other) and keep-awake
  eng::Analytics* analytics = nullptr;  // started once by the game manager
  // Record the session for a replay (the settings can hand it over for a bug report), with
  // the random source seeded by `seed`.
  bool recordSession = false;
  uint64_t seed = 0;
  std::filesystem::path recordTo;  // written when the session ends; empty: not written
};

// Sets the save folder and the services, then registers the game and loads its first scene.
void startGame(eng::Engine& engine, const PlatformServices& services);
// Ends the session while its engine still stands: writes the replay where it was asked for
// and stops recording. Returns false (and says why in `error`) when the replay is not written.
bool endSession(std::string& error);

}  // namespace bv
