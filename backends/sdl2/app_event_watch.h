#pragma once
// The app's leaving events handed on the moment SDL raises them, from inside SDL's event watch.
// An iPhone suspends the app as soon as its delegate returns from "will resign active" or
// "will terminate"; an event left in the queue for the game's loop may be read only after the
// app wakes again, so the save would be flushed too late or never. The watch runs inside that
// delegate call, on the main thread, where the game runs too, while the system still waits.
#include <SDL.h>

#include <functional>

#include "engine/engine.h"

namespace eng {

class AppEventWatch {
 public:
  // `onLeave` runs for SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND and
  // SDL_APP_TERMINATING, on the thread that raises them (not for Android, whose events come
  // from a Java thread: there the game's loop takes them before SDL holds it).
  explicit AppEventWatch(std::function<void(AppEvent)> onLeave);
  ~AppEventWatch();
  AppEventWatch(const AppEventWatch&) = delete;
  AppEventWatch& operator=(const AppEventWatch&) = delete;

 private:
  static int SDLCALL watch(void* self, SDL_Event* event);
  std::function<void(AppEvent)> onLeave_;
};

}  // namespace eng
