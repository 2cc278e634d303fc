#pragma once
// Desktop input as the phone's: the left mouse button is the finger, Escape is the back key,
// typed text goes to the focused input. Also the idle loop's sleep rule.
#include <SDL.h>

#include <optional>

#include "backends/sdl2/viewport.h"
#include "engine/engine.h"
#include "engine/input.h"

namespace eng {

// Turns one SDL event into engine input, or nothing. `held` tracks the left button, so a
// drag is press, moves, release, and the mouse does not hover as a finger cannot. Mouse (and
// finger) positions come in window units and go to the layout's points through `vp`.
std::optional<InputEvent> translateEvent(const SDL_Event& e, const Viewport& vp, bool& held);

// The app's life as SDL reports it: leaving the screen ("will" or "did"; the engine counts
// the pair once), coming back, and low memory. Termination counts as leaving, so the save is
// flushed then too.
std::optional<AppEvent> translateAppEvent(const SDL_Event& e);

// Milliseconds the loop may sleep before the next frame: a frame's worth while something
// moves, else until the next scheduled wake, never more than half a second.
int idleWaitMs(bool animating, double secondsUntilWake, double secondsSinceLastFrame);

inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr double kMaxIdleSeconds = 0.5;
inline constexpr double kMaxFrameDelta = 1.0;

}  // namespace eng
