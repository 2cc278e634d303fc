// The leaving events reach the engine from inside SDL's event watch, as SDL raises them, when
// the host is asked to (the iPhone): before any loop reads the queue. Without it (the desktop,
// Android) they wait in the queue as before.
#include "backends/sdl2/app_event_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/sdl2/sdl_host.h"
#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

SDL_Event eventOf(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

TEST(AppEventWatch, HandsOnTheLeavingEventsAsTheyAreRaised) {
  test::useOffscreenSdl();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  struct Case {
    const char* what;
    Uint32 type;
    bool handed;
  };
  const Case cases[] = {
      {"will enter the background", SDL_APP_WILLENTERBACKGROUND, true},
      {"did enter the background", SDL_APP_DIDENTERBACKGROUND, true},
      {"terminating", SDL_APP_TERMINATING, true},
      {"will enter the foreground: the loop's", SDL_APP_WILLENTERFOREGROUND, false},
      {"low memory: the loop's", SDL_APP_LOWMEMORY, false},
      {"a key", SDL_KEYDOWN, false},
  };
  std::vector<AppEvent> seen;
  {
    AppEventWatch watch([&](AppEvent e) { seen.push_back(e); });
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      seen.clear();
      SDL_Event e = eventOf(c.type);
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      // Nothing has read the queue: the watch alone can have seen it.
      ASSERT_EQ(seen.size(), c.handed ? 1u : 0u);
      if (c.handed) {
        EXPECT_EQ(seen[0], AppEvent::EnterBackground);
      }
    }
  }
  seen.clear();
  SDL_Event e = eventOf(SDL_APP_WILLENTERBACKGROUND);
  SDL_PushEvent(&e);
  EXPECT_TRUE(seen.empty()) << "a watch that is gone hears nothing";
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Through the host: with the option the engine's listeners (the save's flush) run at once;
// without it nothing runs until the loop.
TEST(AppEventWatch, TheHostFlushesInTheWatchOnlyWhenAsked) {
  test::useOffscreenSdl();
  for (bool inWatch : {true, false}) {
    SCOPED_TRACE(inWatch ? "in the watch" : "in the loop");
    SdlHost::Options o;
    o.assetsDir = test::sourceAssets();
    o.offscreen = true;
    o.frames = 1;
    o.backgroundInEventWatch = inWatch;
    SdlHost host(o);
    host.engine().log().setEcho(false);
    int leaving = 0;
    host.engine().addAppListener([&](AppEvent e) { leaving += e == AppEvent::EnterBackground; });
    SDL_Event will = eventOf(SDL_APP_WILLENTERBACKGROUND),
              did = eventOf(SDL_APP_DIDENTERBACKGROUND);
    SDL_PushEvent(&will);
    SDL_PushEvent(&did);
    EXPECT_EQ(leaving, inWatch ? 1 : 0) << "\"will\" and \"did\" count once";
    EXPECT_EQ(host.engine().inBackground(), inWatch);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

}  // namespace
}  // namespace eng
