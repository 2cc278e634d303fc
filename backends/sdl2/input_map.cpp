/*
 * Translates SDL events into the engine's input and app-life events, and works out how long the
 * loop may sleep. Pointer translation keeps its only state in the caller's `held` flag, so the
 * same flag must be passed for each event, in order. Events with no meaning here give nullopt.
 */
#include "backends/sdl2/input_map.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::optional<InputEvent> translateEvent(const SDL_Event& e, const Viewport& vp, bool& held) {
  using T = InputEvent::Type;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      held = true;
      return InputEvent{
          T::PointerDown,
          vp.fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
          {}};
    case SDL_MOUSEMOTION:
      if (!held) return std::nullopt;
      return InputEvent{
          T::PointerMove,
          vp.fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
          {}};
    case SDL_MOUSEBUTTONUP:
      // A release without an accepted press before it is dropped, so the engine gets no PointerUp
      // lacking its PointerDown.
      if (e.button.button != SDL_BUTTON_LEFT || !held) return std::nullopt;
      held = false;
      return InputEvent{
          T::PointerUp,
          vp.fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
          {}};
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          // Key repeat is ignored for Back and Submit, so holding the key acts once; Backspace
          // lets repeats through to keep deleting.
          if (e.key.repeat) return std::nullopt;
          return InputEvent{T::Back, {}, {}};
        case SDLK_BACKSPACE:
          return InputEvent{T::Backspace, {}, {}};
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          if (e.key.repeat) return std::nullopt;
          return InputEvent{T::Submit, {}, {}};
        default:
          return std::nullopt;
      }
    case SDL_TEXTINPUT:
      return InputEvent{T::Text, {}, e.text.text};
    default:
      return std::nullopt;
  }
}

std::optional<AppEvent> translateAppEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_APP_TERMINATING:
      return AppEvent::EnterBackground;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      return AppEvent::EnterForeground;
    case SDL_APP_LOWMEMORY:
      return AppEvent::LowMemory;
    default:
      return std::nullopt;
  }
}

int idleWaitMs(bool animating, double untilWake, double sinceLast) {
  double wait;
  if (animating) {
    wait = kFrameSeconds - sinceLast;
  } else if (untilWake < 0) {
    wait = kMaxIdleSeconds;
  } else {
    // Both times count from the last frame: a wake due 0.2 s after it, with 0.05 s already gone,
    // leaves 150 ms. A wake already past gives a negative wait, returned as 0.
    wait = std::min(untilWake - sinceLast, kMaxIdleSeconds);
  }
  if (wait <= 0) return 0;
  // Rounded up to whole milliseconds, ignoring the last bits of floating-point noise.
  return static_cast<int>(std::ceil(wait * 1000.0 - 1e-6));
}

}  // namespace eng
