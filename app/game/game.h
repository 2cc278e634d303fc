#pragma once
// Installs the game into an engine: its component types, its label tables and its two
// scenes ("Start" with the splash, then "Game").
#include "engine/engine.h"

namespace bv {

void registerGameComponents(eng::Resources& r);
// Registers everything and, unless told otherwise, loads the first scene.
void installGame(eng::Engine& engine, const std::string& firstScene = "Start");
// Builds the scene "Game" into the engine (used by the scene registry and by tests).
void buildGameScene(eng::Engine& engine);

}  // namespace bv
