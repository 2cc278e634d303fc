/*
 * Checks how window coordinates, SDL events and the environment turn into what the engine works
 * with. Viewport maps between window positions and a layout 720 points wide; translateEvent sends
 * mouse positions through that mapping and keeps in a caller-owned flag whether a press is under
 * way, so events must be fed in order. Separate tests cover the idle loop's sleep, the app's life
 * events, platform names and languages. The language test changes the process's environment and
 * puts it back afterwards.
 */
#include "backends/sdl2/input_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "backends/sdl2/sdl_platform.h"
#include "backends/sdl2/viewport.h"

namespace eng {
namespace {

// The layout stays 720 wide and grows from 1280 to at most 1680 high (21:9) before bars appear
// above and below. At 360x1000 the scale is 0.5, the layout takes 840 pixels and each bar (1000 -
// 840) / 2 = 80, so y = 40 maps to (40 - 80) / 0.5 = -80. A wide window is fitted by its height
// instead.
TEST(ViewportTest, MapsWindowPixelsToReferenceWithLetterboxing) {
  struct Case {
    const char* what;
    int winW, winH;
    float mx, my;
    Vec2 want;
    bool inside;
  };
  const Case cases[] = {
      {"reference size, origin", 720, 1280, 0, 0, {0, 0}, true},
      {"reference size, centre", 720, 1280, 360, 640, {360, 640}, true},
      {"default window, centre", 405, 720, 202.5f, 360, {360, 640}, true},
      {"default window, corner", 405, 720, 405, 720, {720, 1280}, false},
      {"wide window: bars left and right", 1000, 640, 320, 0, {0, 0}, true},
      {"wide window: right edge of the screen", 1000, 640, 680, 640, {720, 1280}, false},
      {"wide window: in the left bar", 1000, 640, 100, 320, {-440, 640}, false},
      {"9:20 window: the layout takes its whole height", 360, 800, 180, 790, {360, 1580}, true},
      {"9:20 window: below the layout's bottom", 360, 800, 180, 800, {360, 1600}, false},
      {"taller than 21:9: bars above and below", 360, 1000, 0, 80, {0, 0}, true},
      {"taller than 21:9: in the top bar", 360, 1000, 180, 40, {360, -80}, false},
      {"taller than 21:9: centre", 360, 1000, 180, 500, {360, 840}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Viewport vp = Viewport::fit(c.winW, c.winH);
    Vec2 got = vp.toReference(c.mx, c.my);
    EXPECT_NEAR(got.x, c.want.x, 0.01f);
    EXPECT_NEAR(got.y, c.want.y, 0.01f);
    // Points in a bar are mapped without clamping, and the far edge counts as outside: y = 1600 in
    // a layout 1600 high is not inside, while 0 is.
    EXPECT_EQ(vp.insideReference(got), c.inside);
    // And back: the reference point lands where the mouse was.
    Rect w = vp.toWindow({got.x, got.y, 0, 0});
    EXPECT_NEAR(w.x, c.mx, 0.01f);
    EXPECT_NEAR(w.y, c.my, 0.01f);
  }
}

SDL_Event mouse(Uint32 type, Uint8 button, int x, int y);

// A phone's window is 390x844 units; at 3x its renderer has 1170x2532 pixels. The finger comes
// in units and lands on the same points at either, and the safe area is given in pixels.
TEST(ViewportTest, TouchesInWindowUnitsLandOnTheSamePointsAtOneAndThreePixelsAUnit) {
  struct Case {
    const char* what;
    float ux, uy;
    Vec2 want;
  };
  const Case cases[] = {
      {"top-left corner", 0, 0, {0, 0}},
      {"the middle", 195, 422, {360, 779.0769f}},
      {"just below the notch (47 units)", 20, 47, {36.9231f, 86.7692f}},
      {"near the bottom", 390, 843, {720, 1556.3077f}},
  };
  for (int k : {1, 3}) {
    SCOPED_TRACE(k);
    // The insets are in pixels, so they grow with k: 47 and 34 units become 141 and 102 at 3x.
    // Divided by the scale, both densities give the same safe area in points: 141 / 1.625 = 86.77.
    const Insets safe{47.0f * k, 34.0f * k, 0, 0};
    const Viewport vp = Viewport::fitWindow(390, 844, 390 * k, 844 * k, safe);
    EXPECT_FLOAT_EQ(vp.pixelsPerUnit, static_cast<float>(k));
    // Drawn at the renderer's full size: 1.625 pixels a point at 3x (text rasterised there).
    EXPECT_NEAR(vp.scale, 1170.0f / 720.0f * k / 3.0f, 1e-5f);
    EXPECT_NEAR(vp.space.height, 1558.1538f, 0.01f);
    EXPECT_NEAR(vp.space.safeTop, 86.7692f, 0.01f);
    EXPECT_NEAR(vp.space.safeBottom, 62.7692f, 0.01f);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const Vec2 got = vp.fromWindow(c.ux, c.uy);
      EXPECT_NEAR(got.x, c.want.x, 0.01f);
      EXPECT_NEAR(got.y, c.want.y, 0.01f);
      // Back to window units, where SDL wants the text input's place.
      const Rect back = vp.toWindowUnits({got.x, got.y, 0, 0});
      EXPECT_NEAR(back.x, c.ux, 0.01f);
      EXPECT_NEAR(back.y, c.uy, 0.01f);
      // And a mouse press (a finger, as SDL reports it) there.
      bool held = false;
      // The flag is fresh for each point, so every press starts a new gesture.
      auto in = translateEvent(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<int>(c.ux),
                                     static_cast<int>(c.uy)),
                               vp, held);
      ASSERT_TRUE(in.has_value());
      EXPECT_NEAR(in->pos.x, c.want.x, 0.01f);
      EXPECT_NEAR(in->pos.y, c.want.y, 0.01f);
    }
  }
}

// SDL_Event is a union, so only the member that belongs to the type is filled; for motion the
// button argument goes unused.
SDL_Event mouse(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// Builds key presses only; repeat marks the further presses SDL sends while a key is held down,
// which Backspace accepts and Escape does not.
SDL_Event key(SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST(InputMapTest, MouseIsTheFingerAndKeysAreThePhoneKeys) {
  using T = InputEvent::Type;
  Viewport vp = Viewport::fit(405, 720);  // 0.5625 window pixels per reference pixel
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "张");
  struct Case {
    const char* what;
    SDL_Event e;
    bool expect;
    T type;
    Vec2 pos;
  };
  // One gesture in order: hover (ignored), press, drag, right click (ignored), release.
  const Case cases[] = {
      {"hover without a press", mouse(SDL_MOUSEMOTION, 0, 100, 100), false, T::PointerMove, {}},
      {"release without a press",
       mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 9, 9),
       false,
       T::PointerUp,
       {}},
      {"left press",
       mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 202, 360),
       true,
       T::PointerDown,
       {202 / 0.5625f, 640}},
      {"drag", mouse(SDL_MOUSEMOTION, 0, 45, 72), true, T::PointerMove, {80, 128}},
      {"right press",
       mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1),
       false,
       T::PointerDown,
       {}},
      {"left release",
       mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 45, 72),
       true,
       T::PointerUp,
       {80, 128}},
      {"hover after release", mouse(SDL_MOUSEMOTION, 0, 50, 50), false, T::PointerMove, {}},
      {"escape", key(SDLK_ESCAPE), true, T::Back, {}},
      {"escape held down", key(SDLK_ESCAPE, true), false, T::Back, {}},
      {"android back", key(SDLK_AC_BACK), true, T::Back, {}},
      {"backspace repeats", key(SDLK_BACKSPACE, true), true, T::Backspace, {}},
      {"return", key(SDLK_RETURN), true, T::Submit, {}},
      {"keypad enter", key(SDLK_KP_ENTER), true, T::Submit, {}},
      {"a letter key (the text event carries it)", key(SDLK_a), false, T::Text, {}},
      {"typed text", text, true, T::Text, {}},
  };
  // Carried from row to row: the left press sets it, which lets the drag through, and the release
  // clears it, so the last hover is ignored again. A right press in between leaves the gesture
  // alone. Reordering the rows changes the results.
  bool held = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = translateEvent(c.e, vp, held);
    ASSERT_EQ(got.has_value(), c.expect);
    if (!got) continue;
    EXPECT_EQ(got->type, c.type);
    EXPECT_NEAR(got->pos.x, c.pos.x, 0.01f);
    EXPECT_NEAR(got->pos.y, c.pos.y, 0.01f);
    if (c.type == T::Text) {
      EXPECT_EQ(got->text, "张");
    }
  }
}

// Times are in seconds, and the time already passed is subtracted from the wait: 0.2 - 0.05 gives
// 150 ms, 0.2 - 0.3 is clamped to 0, and 3.0 - 0.1 is capped at 500. A negative untilWake means
// nothing is scheduled. While animating, the rest of a frame counts instead, about 17 - 6 = 11 ms,
// however far off the wake is.
TEST(InputMapTest, IdleLoopSleepsUntilTheNextWakeAtMostHalfASecond) {
  struct Case {
    const char* what;
    bool animating;
    double untilWake, sinceLast;
    int wantMs;
  };
  const Case cases[] = {
      {"nothing scheduled", false, -1, 0, 500},
      {"wake far away", false, 3.0, 0.1, 500},
      {"wake soon", false, 0.2, 0.05, 150},
      {"wake overdue", false, 0.2, 0.3, 0},
      {"animating: rest of a frame", true, -1, 0.006, 11},
      {"animating and late", true, 5, 0.02, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(idleWaitMs(c.animating, c.untilWake, c.sinceLast), c.wantMs);
  }
}

// The will and did events of one move both give the same AppEvent, so a single trip to the
// background can produce EnterBackground twice here.
TEST(InputMapTest, ThePhonesLifeEventsBecomeTheAppsLife) {
  struct Case {
    Uint32 type;
    std::optional<AppEvent> expect;
  };
  const Case cases[] = {
      {SDL_APP_WILLENTERBACKGROUND, AppEvent::EnterBackground},
      {SDL_APP_DIDENTERBACKGROUND, AppEvent::EnterBackground},
      {SDL_APP_TERMINATING, AppEvent::EnterBackground},
      {SDL_APP_WILLENTERFOREGROUND, AppEvent::EnterForeground},
      {SDL_APP_DIDENTERFOREGROUND, AppEvent::EnterForeground},
      {SDL_APP_LOWMEMORY, AppEvent::LowMemory},
      {SDL_KEYDOWN, std::nullopt},
      {SDL_WINDOWEVENT, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    SDL_Event e{};
    e.type = c.type;
    EXPECT_EQ(translateAppEvent(e), c.expect);
  }
}

// The match is exact and case-sensitive: lower-case "android" falls to Other, as do the desktop
// names.
TEST(PlatformTest, SdlsPlatformNamesGiveTheGamesIdentity) {
  EXPECT_EQ(platformFromName("Android"), PlatformId::Android);
  EXPECT_EQ(platformFromName("iOS"), PlatformId::IPhone);
  for (const char* other : {"Linux", "Windows", "Mac OS X", "", "android"})
    EXPECT_EQ(platformFromName(other), PlatformId::Other) << other;
}

// The desktop's languages come from the locale the environment sets, as SDL reads it (LANG,
// then the LANGUAGE list), most preferred first, with the region after a dash.
TEST(PlatformTest, TheDesktopsLanguagesFollowTheEnvironment) {
  struct Case {
    const char* lang;      // LANG
    const char* language;  // LANGUAGE ("" for none)
    std::vector<std::string> want;
  };
  const Case cases[] = {{"en_US.UTF-8", "", {"en-US"}},
                        {"ja_JP.UTF-8", "", {"ja-JP"}},
                        {"de_DE.UTF-8", "fr_FR:zh_CN", {"de-DE", "fr-FR", "zh-CN"}}};
  const char* kept[] = {"LANGUAGE", "LANG"};
  std::vector<std::pair<std::string, std::string>> before;
  // Copied into strings because a later setenv may invalidate what getenv returned. A variable
  // that was not set is not recorded, so it ends up unset again.
  for (const char* k : kept)
    if (const char* v = std::getenv(k)) before.emplace_back(k, v);
  // One instance serves all the rows, so the languages must be read anew at each call rather than
  // kept from the first.
  SdlPlatform platform;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    if (*c.language)
      setenv("LANGUAGE", c.language, 1);
    else
      unsetenv("LANGUAGE");
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(platform.preferredLanguages(), c.want);
  }
  // Reached even when a row fails, since EXPECT does not return, so later tests in the process
  // find the old environment.
  for (const char* k : kept) unsetenv(k);
  for (auto& [k, v] : before) setenv(k.c_str(), v.c_str(), 1);
}

}  // namespace
}  // namespace eng
