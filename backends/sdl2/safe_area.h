#pragma once
// The phone's safe area: the insets of its screen that a notch, a camera cut-out or the home
// indicator cover, which SDL 2.26 does not report. Asked of the system on each phone; a
// desktop has none (its --safe-area option stands in for one, sdl_host.h).
#include "engine/ui_layout.h"

struct SDL_Window;

namespace eng {

// The insets in window units (points on iOS, pixels on Android); none where the platform
// tells nothing, or before the window has settled on the screen.
Insets platformSafeArea(SDL_Window* window);

}  // namespace eng
