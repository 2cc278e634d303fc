#include "backends/sdl2/app_event_watch.h"

#include "backends/sdl2/input_map.h"

namespace eng {

AppEventWatch::AppEventWatch(std::function<void(AppEvent)> onLeave) : onLeave_(std::move(onLeave)) {
  SDL_AddEventWatch(&AppEventWatch::watch, this);
}

AppEventWatch::~AppEventWatch() {
  SDL_DelEventWatch(&AppEventWatch::watch, this);
}

int SDLCALL AppEventWatch::watch(void* self, SDL_Event* event) {
  // The event also stays in the queue; the engine takes a second leaving in a row as none.
  if (auto life = translateAppEvent(*event); life && *life == AppEvent::EnterBackground)
    static_cast<AppEventWatch*>(self)->onLeave_(*life);
  return 0;
}

}  // namespace eng
