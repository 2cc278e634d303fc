// The cheap drawing paths give the pictures of the plain ones: baked tints, opaque copies,
// round-cornered pictures, and the screens under a fully opaque one.
#include "backends/sdl2/scene_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "backends/sdl2/placeholder.h"
#include "backends/sdl2/screenshot_png.h"
#include "backends/sdl2/sdl_host.h"
#include "backends/sdl2/window_frame.h"
#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

struct Surface {
  SDL_Surface* s;
  Surface(int w, int h, uint32_t fill)
      : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_FillRect(s, nullptr, fill);
  }
  ~Surface() { SDL_FreeSurface(s); }
  uint32_t& at(int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
  }
};

TEST(SceneRendererTest, OpaqueCornerFindsRoundCornersAndHoles) {
  struct Hole {
    int x, y;
  };
  struct Case {
    const char* what;
    std::vector<Hole> clear;
    int expected;
  };
  const Case cases[] = {
      {"every pixel opaque", {}, 0},
      {"one clear pixel at each corner", {{0, 0}, {39, 0}, {0, 19}, {39, 19}}, 1},
      {"a round corner three pixels deep", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}, 3},
      {"a corner as deep as a quarter of the shorter side", {{4, 4}}, 5},
      {"a corner deeper than that", {{5, 5}}, -1},
      {"a clear pixel in the middle", {{20, 10}}, -1},
      {"a clear pixel in the middle of an edge", {{20, 0}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface s(40, 20, 0xFF336699u);
    for (Hole h : c.clear) s.at(h.x, h.y) = 0x80336699u;
    EXPECT_EQ(opaqueCorner(s.s), c.expected);
  }
}

TEST(SceneRendererTest, BakedTintMultipliesColoursAndKeepsAlpha) {
  Surface s(2, 1, 0);
  s.at(0, 0) = 0x80C86432u;  // alpha 128, (200, 100, 50)
  s.at(1, 0) = 0xFFFFFFFFu;
  tintSurface(s.s, {128, 255, 0, 255});
  EXPECT_EQ(s.at(0, 0), 0x80646400u);
  EXPECT_EQ(s.at(1, 0), 0xFF80FF00u);
}

TEST(SceneRendererTest, DirectBlendGivesTheRenderersPixels) {
  if (!blendsLikeTheRenderer()) GTEST_SKIP() << "this build leaves blending to the renderer";
  struct Case {
    const char* what;
    uint32_t alpha;  // 256: a different one for each pixel
  };
  const Case cases[] = {{"clear", 0},          {"barely there", 1}, {"half", 128},
                        {"almost solid", 254}, {"solid", 255},      {"mixed", 256}};
  const int n = 37;  // four at a time, and the rest one by one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface src(n, 1, 0), sdl(n, 1, 0), mine(n, 1, 0);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int x = 0; x < n; ++x) {
      uint32_t a = c.alpha == 256 ? (x % 3 == 0 ? 0u : x % 3 == 1 ? 255u : next() >> 24) : c.alpha;
      src.at(x, 0) = (a << 24) | (next() >> 8);
      sdl.at(x, 0) = mine.at(x, 0) = next();  // any alpha underneath, too
    }
    SDL_SetSurfaceBlendMode(src.s, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(src.s, nullptr, sdl.s, nullptr);
    blendRow(&mine.at(0, 0), &src.at(0, 0), n);
    for (int x = 0; x < n; ++x) EXPECT_EQ(mine.at(x, 0), sdl.at(x, 0)) << "pixel " << x;
  }
}

class SceneDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useOffscreenSdl();
    SdlHost::Options o;
    o.assetsDir = test::sourceAssets();
    o.offscreen = true;
    host = std::make_unique<SdlHost>(o);
    host->engine().log().setEcho(false);
    Engine& e = host->engine();
    e.beginBuild();
    e.createRoot("Root")->rect = {0, 0, kRefWidth, kRefHeight};
  }
  void TearDown() override { SDL_FreeSurface(shot); }
  Object* image(const std::string& name, Rect r, const std::string& sprite, Color c = {}) {
    Object* o = host->engine().find("Root")->addChild(name);
    o->rect = r;
    auto* img = o->add<Image>();
    img->setSprite(sprite);
    img->setColor(c);
    return o;
  }
  // Ends the build, draws and reads the picture back.
  void draw() {
    Engine& e = host->engine();
    if (e.find("Root") && !drawnOnce) e.endBuild();
    drawnOnce = true;
    host->step();
    std::filesystem::create_directories(BV_BINARY_DIR "/shots");
    // One file per test: CTest runs the tests of this suite side by side.
    std::string path = std::string(BV_BINARY_DIR "/shots/scene_draw_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    ASSERT_TRUE(host->renderToPng(path));
    SDL_FreeSurface(shot);
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
  }
  Color at(int x, int y) const {
    uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shot->pixels) +
                                                   y * shot->pitch)[x];
    return {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
            static_cast<unsigned char>(p), 255};
  }
  std::unique_ptr<SdlHost> host;
  SDL_Surface* shot = nullptr;
  bool drawnOnce = false;
};

TEST_F(SceneDrawTest, TintedAndPlainCopiesOfOnePictureKeepTheirOwnColours) {
  image("red", {0, 0, 200, 200}, "UI/Item/item019", {255, 0, 0, 255});
  image("plain", {300, 0, 200, 200}, "UI/Item/item019");
  image("redAgain", {0, 300, 200, 200}, "UI/Item/item019", {255, 0, 0, 255});
  draw();
  Color red = at(100, 30), plain = at(400, 30), again = at(100, 330);
  EXPECT_EQ(red.g, 0);
  EXPECT_EQ(red.b, 0);
  EXPECT_GT(red.r, 0);
  EXPECT_GT(plain.g, 0);
  EXPECT_EQ(red, again);
}

TEST_F(SceneDrawTest, AScreenUnderAnOpaqueOneShowsOnlyThroughItsCorners) {
  // Under: a red screen with a green square in the middle. Above: a round-cornered panel over
  // the whole screen, then a blue square on it.
  image("under", {0, 0, kRefWidth, kRefHeight}, "", {255, 0, 0, 255});
  image("underSquare", {300, 600, 100, 100}, "", {0, 255, 0, 255});
  Object* cover = image("cover", {0, 0, kRefWidth, kRefHeight}, "UI/Panel/bgCover");
  image("above", {0, 300, 100, 100}, "", {0, 0, 255, 255});
  draw();
  Color panel = at(360, 640);
  EXPECT_EQ(at(0, 0), (Color{255, 0, 0, 255})) << "the corner shows the screen under it";
  EXPECT_EQ(at(719, 1279), (Color{255, 0, 0, 255}));
  EXPECT_EQ(at(50, 350), (Color{0, 0, 255, 255})) << "what is above is drawn";
  EXPECT_NE(panel, (Color{0, 255, 0, 255})) << "what is under is covered";
  EXPECT_EQ(panel, at(200, 200)) << "the panel is the same across its middle";

  // Fading out, the panel lets the screen under it show through everywhere.
  cover->animAlpha = 0.5f;
  host->engine().markDirty();
  draw();
  Color mixed = at(350, 650);
  EXPECT_GT(mixed.g, panel.g / 2 + 40);
  EXPECT_EQ(at(0, 0), (Color{255, 0, 0, 255}));
}

// A renderer that keeps its frame and draws pictures on its surface directly redraws only what
// changed; after every change its picture must be the one the plain renderer makes, drawing
// everything.
class KeptFrameTest : public SceneDrawTest {
 protected:
  struct Output {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<SceneRenderer> scene;
    Output(FontSet& fonts, const MaterialTable& materials, Log& log, bool ours,
           int w = static_cast<int>(kRefWidth), int h = static_cast<int>(kRefHeight))
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)),
          scene(std::make_unique<SceneRenderer>(renderer, fonts, materials, test::sourceAssets(),
                                                log)) {
      scene->keepFrameBetweenDraws(ours);
      if (ours) scene->drawDirectlyOn(surface);
    }
    ~Output() {
      scene.reset();
      SDL_DestroyRenderer(renderer);
      SDL_FreeSurface(surface);
    }
    void draw(const Engine& e) {
      scene->draw(e, Viewport::fit(surface->w, surface->h));
      SDL_RenderFlush(renderer);
    }
  };
  void SetUp() override {
    SceneDrawTest::SetUp();
    // A screen like the bag: an opaque page, a grid of half-transparent slots with pictures on
    // some, a caption, and a picture far from everything that no case touches.
    image("page", {0, 0, kRefWidth, kRefHeight}, "", {230, 200, 210, 255});
    for (int i = 0; i < 12; ++i) {
      Rect at{40.0f + static_cast<float>(i % 4) * 130.0f,
              300.0f + static_cast<float>(i / 4) * 130.0f, 115, 115};
      slots.push_back(
          image("slot" + std::to_string(i), at, "UI/Panel/bgBagGrid", {255, 255, 255, 160}));
      if (i % 3 == 0)
        items.push_back(
            image("item" + std::to_string(i), at, "UI/Item/item00" + std::to_string(1 + i / 3)));
    }
    caption = host->engine().find("Root")->addChild("caption");
    caption->rect = {40, 100, 640, 80};
    caption->add<Text>()->setText("背包 12");
    far = image("far", {600, 1150, 100, 100}, "UI/Icon/coin");
    host->engine().endBuild();
    drawnOnce = true;
    kept = std::make_unique<Output>(host->fonts(), host->materials(), log, true);
    whole = std::make_unique<Output>(host->fonts(), host->materials(), log, false);
    host->step();
    kept->draw(host->engine());
  }
  void TearDown() override {
    kept.reset();
    whole.reset();
    SceneDrawTest::TearDown();
  }
  // Both outputs at another size, the kept one drawn once.
  void resize(int w, int h) {
    kept = std::make_unique<Output>(host->fonts(), host->materials(), log, true, w, h);
    whole = std::make_unique<Output>(host->fonts(), host->materials(), log, false, w, h);
    kept->draw(host->engine());
  }
  // The number of pixels where the kept frame differs from a whole drawing of the scene.
  int differences() {
    host->step();
    kept->draw(host->engine());
    whole->draw(host->engine());
    int n = 0;
    for (int y = 0; y < kept->surface->h; ++y) {
      auto* a = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(kept->surface->pixels) + y * kept->surface->pitch);
      auto* b = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(whole->surface->pixels) + y * whole->surface->pitch);
      for (int x = 0; x < kept->surface->w; ++x) n += a[x] != b[x];
    }
    return n;
  }
  bool redrew(const Object* o) const { return redrewIn(*kept->scene, o); }
  static bool redrewIn(const SceneRenderer& scene, const Object* o) {
    const Rect r = o->worldRect();
    SDL_Rect box{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                 static_cast<int>(r.h)};
    for (const SDL_Rect& area : scene.lastRedrawn())
      if (SDL_HasIntersection(&area, &box)) return true;
    return false;
  }
  Log log;
  std::unique_ptr<Output> kept, whole;
  std::vector<Object*> slots, items;
  Object* caption = nullptr;
  Object* far = nullptr;
};

TEST_F(KeptFrameTest, AChangeShowsInTheNextFrameAndNothingElseIsRedrawn) {
  struct Case {
    const char* what;
    std::function<void()> change;
    Object* changed;  // an object whose area the change must redraw
  };
  const Case cases[] = {
      {"a slot takes another colour",
       [&] {
         slots[5]->get<Image>()->setColor({255, 80, 80, 200});
       },
       slots[5]},
      {"a picture moves to another slot", [&] { items[1]->rect = slots[4]->worldRect(); },
       slots[4]},
      {"a picture is hidden", [&] { items[2]->setActive(false); }, items[2]},
      {"it shows again", [&] { items[2]->setActive(true); }, items[2]},
      {"the caption changes", [&] { caption->get<Text>()->setText("背包 11"); }, caption},
      {"a slot fades", [&] { slots[7]->animAlpha = 0.4f; }, slots[7]},
      {"a picture pops, stretched", [&] { items[0]->animScale = 1.6f; }, items[0]},
      {"the slot beside the stretched one changes colour",
       [&] {
         slots[1]->get<Image>()->setColor({80, 80, 255, 200});
       },
       slots[1]},
      {"it settles", [&] { items[0]->animScale = 1.0f; }, items[0]},
      {"a slot comes to the front", [&] { slots[0]->toFront(); }, slots[0]},
      {"a slot is pressed in",
       [&] {
         slots[10]->animOffset = {3, 5};
       },
       slots[10]},
      {"a picture is removed", [&] { items[3]->destroy(); }, slots[9]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    host->engine().markDirty();
    EXPECT_EQ(differences(), 0);
    EXPECT_TRUE(redrew(c.changed));
    EXPECT_FALSE(redrew(far)) << "an unchanged picture far from the change is left as it was";
  }
}

TEST_F(KeptFrameTest, AWindowOfAnotherShapeKeepsItsBarsAndScale) {
  struct Size {
    int w, h;
  };
  // Bars beside the screen, bars above and below it, and a smaller screen.
  unsigned char green = 100;
  for (Size size : {Size{800, 1200}, Size{720, 1400}, Size{405, 720}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    resize(size.w, size.h);
    green = static_cast<unsigned char>(green + 50);
    slots[2]->get<Image>()->setColor({90, green, 90, 220});
    host->engine().markDirty();
    EXPECT_EQ(differences(), 0);
    EXPECT_FALSE(kept->scene->lastRedrawn().empty());
    // Across the edge of the screen and into the bars.
    far->rect = {660, 1230, 100, 100};
    host->engine().markDirty();
    EXPECT_EQ(differences(), 0);
    far->rect = {600, 1150, 100, 100};
  }
}

TEST_F(KeptFrameTest, AnUnchangedSceneDrawsNothingUntilToldToRedrawAll) {
  EXPECT_EQ(differences(), 0);
  EXPECT_TRUE(kept->scene->lastRedrawn().empty());
  // Something else drew on the output: the next pass draws all of it again.
  SDL_SetRenderDrawColor(kept->renderer, 0, 255, 0, 255);
  SDL_RenderClear(kept->renderer);
  kept->scene->redrawAll();
  EXPECT_EQ(differences(), 0);
  ASSERT_EQ(kept->scene->lastRedrawn().size(), 1u);
  EXPECT_EQ(kept->scene->lastRedrawn()[0].w, static_cast<int>(kRefWidth));
  EXPECT_EQ(kept->scene->lastRedrawn()[0].h, static_cast<int>(kRefHeight));
}

// A window's kept frame: each frame presented shows what a whole drawing of that moment does,
// a frame in which nothing changed presents nothing, and an uncovered window is drawn whole.
TEST_F(KeptFrameTest, AWindowPresentsEveryChangeAsAWholeDrawingShowsIt) {
  WindowFrame::preferNativeSurfaceForSoftware();
  SDL_Window* window =
      SDL_CreateWindow("kept", 0, 0, static_cast<int>(kRefWidth), static_cast<int>(kRefHeight), 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    SceneRenderer scene(renderer, host->fonts(), host->materials(), test::sourceAssets(), log);
    WindowFrame frame;
    const Viewport vp = Viewport::fit(static_cast<int>(kRefWidth), static_cast<int>(kRefHeight));
    // Pixels where the window differs from a whole drawing of the same moment.
    auto differs = [&] {
      whole->draw(host->engine());
      const SDL_Surface* shown = SDL_GetWindowSurface(window);
      int n = 0;
      for (int y = 0; y < shown->h; ++y) {
        auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) +
                                                    y * shown->pitch);
        auto* b = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(whole->surface->pixels) + y * whole->surface->pitch);
        for (int x = 0; x < shown->w; ++x) n += (a[x] & 0xFFFFFFu) != (b[x] & 0xFFFFFFu);
      }
      return n;
    };
    host->step();
    EXPECT_TRUE(frame.present(window, renderer, scene, host->engine(), vp, false))
        << "the first frame is drawn whole";
    EXPECT_EQ(differs(), 0);
    const std::function<void()> changes[] = {
        [&] { items[1]->rect = slots[4]->worldRect(); },
        [&] { caption->get<Text>()->setText("背包 11"); },
        [&] { slots[7]->animAlpha = 0.4f; },
        [&] { items[0]->animScale = 1.6f; },
        [&] { items[2]->setActive(false); },
        [&] { slots[0]->toFront(); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
      SCOPED_TRACE("change " + std::to_string(i));
      changes[i]();
      host->engine().markDirty();
      host->step();
      EXPECT_TRUE(frame.present(window, renderer, scene, host->engine(), vp, false));
      EXPECT_EQ(differs(), 0);
      EXPECT_FALSE(redrewIn(scene, far)) << "what did not change is left as it was";
    }
    host->step();
    EXPECT_FALSE(frame.present(window, renderer, scene, host->engine(), vp, false))
        << "nothing changed, nothing is presented";
    // Something else drew on the window (it was covered): the next frame is drawn whole.
    SDL_FillRect(SDL_GetWindowSurface(window), nullptr, 0xFF00FF00u);
    EXPECT_TRUE(frame.present(window, renderer, scene, host->engine(), vp, true));
    EXPECT_EQ(differs(), 0);
    frame.release();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

// A full-screen panel is kept short and drawn piece by piece: every opaque pixel of it lands
// on the output as in the whole picture, and stretched by a scale animation it leaves no row
// of the backdrop showing through its middle.
TEST_F(SceneDrawTest, APanelKeptShortDrawsAsTheWholePicture) {
  const char* path = "UI/Panel/bgKeptShort";
  ASSERT_GT(placeholderRows(path, 720, 1280).tile, 0);
  Object* panel = image("panel", {0, 0, kRefWidth, kRefHeight}, path);
  draw();
  SDL_Surface* whole = makePlaceholder(path, 720, 1280, nullptr);
  ASSERT_NE(whole, nullptr);
  int wrong = 0, compared = 0;
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 720; ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(whole->pixels) +
                                                     y * whole->pitch)[x];
      if ((p >> 24) != 0xFF) continue;
      ++compared;
      Color want{static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                 static_cast<unsigned char>(p), 255};
      if (!(at(x, y) == want)) ++wrong;
    }
  SDL_FreeSurface(whole);
  EXPECT_GT(compared, 720 * 1200);
  EXPECT_EQ(wrong, 0);

  const Color inside = at(360, 640);
  panel->animScale = 0.9f;
  host->engine().markDirty();
  draw();
  int gaps = 0;
  for (int y = 100; y < 1180; ++y)
    if (!(at(360, y) == inside)) ++gaps;
  EXPECT_EQ(gaps, 0) << "the pieces of a stretched panel meet";
  EXPECT_EQ(at(360, 40), (Color{SceneRenderer::kBackdrop.r, SceneRenderer::kBackdrop.g,
                                SceneRenderer::kBackdrop.b, 255}))
      << "it shrank about its centre";
}

// A screen that is hidden lets go of its big textures at the end of the next drawing pass, and
// shown again it looks exactly as before.
class HiddenScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useOffscreenSdl();
    SdlHost::Options o;
    o.assetsDir = test::sourceAssets();
    o.offscreen = true;
    host = std::make_unique<SdlHost>(o);
    host->engine().log().setEcho(false);
    out = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(out, nullptr);
    renderer = SDL_CreateSoftwareRenderer(out);
    ASSERT_NE(renderer, nullptr);
    // A real picture in an art folder of the test's own, a gradient.
    art = std::string(BV_BINARY_DIR "/hidden_screen_art/") +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(art + "/UI/Test");
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 720, 560, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(pic, nullptr);
    for (int y = 0; y < pic->h; ++y)
      for (int x = 0; x < pic->w; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pic->pixels) + y * pic->pitch)[x] =
            0xFF000000u | static_cast<uint32_t>(x * 255 / 719) << 16 |
            static_cast<uint32_t>(y * 255 / 559) << 8 | 0x40u;
    ASSERT_EQ(IMG_SavePNG(pic, (art + "/UI/Test/bigPicture.png").c_str()), 0);
    SDL_FreeSurface(pic);
    scene = std::make_unique<SceneRenderer>(renderer, host->fonts(), host->materials(),
                                            test::sourceAssets(), host->engine().log(), art);
  }
  void TearDown() override {
    scene.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(out);
  }
  // A screen: a full-screen background, a framed item and a title.
  Object* screen(const std::string& name, const std::string& background) {
    Engine& e = host->engine();
    Object* root = e.createRoot(name);
    root->rect = {0, 0, kRefWidth, kRefHeight};
    Object* bg = root->addChild("bg");
    bg->rect = {0, 0, kRefWidth, kRefHeight};
    bg->add<Image>()->setSprite(background);
    Object* item = root->addChild("item");
    item->rect = {260, 400, 200, 200};
    item->add<Image>()->setSprite("UI/Item/item019");
    Object* title = root->addChild("title");
    title->rect = {0, 100, kRefWidth, 80};
    title->add<Text>()->setText(name);
    return root;
  }
  std::vector<uint32_t> draw() {
    scene->draw(host->engine(), Viewport::fit(720, 1280));
    SDL_RenderFlush(renderer);
    std::vector<uint32_t> px(static_cast<size_t>(720 * 1280));
    for (int y = 0; y < 1280; ++y)
      std::memcpy(&px[static_cast<size_t>(y) * 720],
                  static_cast<const uint8_t*>(out->pixels) + y * out->pitch, 720 * 4);
    return px;
  }
  std::unique_ptr<SdlHost> host;
  std::string art;
  SDL_Surface* out = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SceneRenderer> scene;
};

TEST_F(HiddenScreenTest, LetsGoOfItsBigTexturesAndLooksTheSameShownAgain) {
  Engine& e = host->engine();
  e.beginBuild();
  screen("Menu", "UI/Panel/bgMenuPanel");
  // A real picture from the assets as well as a stand-in: both kinds go and come back.
  Object* bag = screen("Bag", "UI/Panel/bgBagPanel");
  Object* art = bag->addChild("art");
  art->rect = {0, 700, kRefWidth, 560};
  art->add<Image>()->setSprite("UI/Test/bigPicture");
  e.endBuild();

  const std::vector<uint32_t> both = draw();
  const size_t bytesShown = scene->cachedBytes();
  const size_t spritesShown = scene->cachedSprites();

  bag->setActive(false);
  const std::vector<uint32_t> menuOnly = draw();
  EXPECT_NE(menuOnly, both);
  EXPECT_LT(scene->cachedSprites(), spritesShown);
  EXPECT_LE(scene->cachedBytes() + SceneRenderer::kLargeTextureBytes, bytesShown)
      << "the bag's background went";
  EXPECT_EQ(draw(), menuOnly) << "the menu keeps its own pictures";

  bag->setActive(true);
  EXPECT_EQ(draw(), both) << "the bag is made again as it was";
  EXPECT_EQ(scene->cachedBytes(), bytesShown);
}

// The stand-ins first seen in a pass are drawn side by side on several threads before the pass
// draws; the picture must be the one a single thread draws, pixel for pixel, for every kind of
// stand-in: numbered, greyed, tinted, kept short, stretched, and one asked for twice.
TEST(StandInThreads, DrawTheSamePictureAsOneThread) {
  test::useOffscreenSdl();
  SdlHost::Options o;
  o.assetsDir = test::sourceAssets();
  o.offscreen = true;
  SdlHost host(o);
  host.engine().log().setEcho(false);
  Engine& e = host.engine();
  e.beginBuild();
  Object* root = e.createRoot("Root");
  root->rect = {0, 0, kRefWidth, kRefHeight};
  struct Piece {
    const char* sprite;
    Rect at;
    const char* material;
    Color color;
  };
  const Piece pieces[] = {
      {"UI/Panel/bgMenuPanel", {0, 0, kRefWidth, kRefHeight}, "", {}},
      {"UI/Panel/bgTopBar", {0, 0, kRefWidth, 96}, "", {}},
      {"UI/Item/item001", {20, 120, 100, 100}, "", {}},
      {"UI/Item/item006", {130, 120, 100, 100}, "Materical/Gray", {}},
      {"UI/Item/item009", {240, 120, 100, 100}, "", {255, 120, 60, 200}},
      {"UI/Item/Boss/ItemB002", {350, 120, 140, 100}, "", {}},
      {"UI/UI/NewlyIncreasedAt0826/Xing3ZhuangBei", {500, 120, 100, 100}, "", {}},
      {"UI/UI/NewlyIncreasedAt0826/GeneralEquipment", {610, 120, 100, 100}, "", {}},
      {"UI/Enemy/Monster/Enemy038", {20, 240, 300, 300}, "", {}},
      {"UI/Enemy/Boss/Boss009", {340, 240, 300, 300}, "Materical/Gray", {}},
      {"UI/Head/Head3", {20, 560, 160, 160}, "", {}},
      {"UI/Panel/btnSealLock", {200, 560, 300, 120}, "", {}},
      {"UI/Item/item001", {520, 560, 100, 100}, "", {}},  // the same stand-in again
      {"UI/Panel/bgNotice", {40, 760, 640, 480}, "", {255, 255, 255, 230}},
  };
  for (size_t i = 0; i < std::size(pieces); ++i) {
    const Piece& p = pieces[i];
    Object* obj = root->addChild("piece" + std::to_string(i));
    obj->rect = p.at;
    auto* img = obj->add<Image>();
    img->setSprite(p.sprite);
    img->setMaterial(p.material);
    img->setColor(p.color);
  }
  e.endBuild();
  host.step();

  struct Output {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<SceneRenderer> scene;
    ~Output() {
      scene.reset();
      SDL_DestroyRenderer(renderer);
      SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> draw(const Engine& e) {
      scene->draw(e, Viewport::fit(720, 1280));
      SDL_RenderFlush(renderer);
      std::vector<uint32_t> px(static_cast<size_t>(720 * 1280));
      for (int y = 0; y < 1280; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * 720],
                    static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch, 720 * 4);
      return px;
    }
  };
  Output one, many;
  for (Output* out : {&one, &many}) {
    ASSERT_NE(out->renderer, nullptr);
    out->scene = std::make_unique<SceneRenderer>(out->renderer, host.fonts(), host.materials(),
                                                 test::sourceAssets(), e.log());
  }
  one.scene->makeStandInsOn(1);
  many.scene->makeStandInsOn(4);
  const std::vector<uint32_t> alone = one.draw(e), together = many.draw(e);

  // Every distinct stand-in was made, once, and the picture shows them.
  EXPECT_EQ(one.scene->cachedSprites(), std::size(pieces) - 1);
  EXPECT_EQ(many.scene->cachedSprites(), one.scene->cachedSprites());
  EXPECT_EQ(many.scene->cachedBytes(), one.scene->cachedBytes());
  const uint32_t monster = alone[static_cast<size_t>(390) * 720 + 170];
  const uint32_t boss = alone[static_cast<size_t>(390) * 720 + 490];
  EXPECT_NE(monster, alone[static_cast<size_t>(700) * 720 + 700]) << "the monster is drawn";
  const auto grey = [](uint32_t p) {
    return ((p >> 16) & 0xFF) == ((p >> 8) & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
  };
  EXPECT_FALSE(grey(monster));
  EXPECT_TRUE(grey(boss)) << "the greyed boss";

  size_t differ = 0;
  for (size_t i = 0; i < alone.size(); ++i) differ += alone[i] != together[i];
  EXPECT_EQ(differ, 0u) << "pixels drawn differently on several threads";

  // Drawn again from what both made, the pictures stay the same.
  host.engine().markDirty();
  EXPECT_EQ(many.draw(e), together);
}

// A frame written to a PNG reads back pixel for pixel, half-transparent pixels and all, and the
// frame itself is left as it was (it is drawn on again at the next pass); a file that cannot be
// written says so and leaves nothing behind.
TEST(ScreenshotPng, WritesTheFrameAsItIsAndLeavesItUnchanged) {
  test::useOffscreenSdl();
  Surface frame(37, 23, 0);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      frame.at(x, y) = static_cast<uint32_t>((x * 7 + y) & 0xFF) << 24 |
                       static_cast<uint32_t>(x * 6) << 16 | static_cast<uint32_t>(y * 11) << 8 |
                       static_cast<uint32_t>((x + y) * 3);
  frame.at(0, 0) = 0xFF000000u;
  frame.at(1, 0) = 0xFFFF0000u;
  frame.at(2, 0) = 0xFF0000FFu;
  std::vector<uint32_t> before;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) before.push_back(frame.at(x, y));
  std::filesystem::create_directories(BV_BINARY_DIR "/shots");
  const std::string path = BV_BINARY_DIR "/shots/save_png_in_place.png";
  std::string why;
  ASSERT_TRUE(writeScreenshotPng(frame.s, path, why)) << why;
  std::vector<uint32_t> after, read;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) after.push_back(frame.at(x, y));
  EXPECT_EQ(after, before);
  SDL_Surface* raw = IMG_Load(path.c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* back = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->w, 37);
  ASSERT_EQ(back->h, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      read.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(back->pixels) +
                                                       y * back->pitch)[x]);
  SDL_FreeSurface(back);
  EXPECT_EQ(read, before);
  EXPECT_FALSE(writeScreenshotPng(frame.s, BV_BINARY_DIR "/shots/no/such/folder/x.png", why));
  EXPECT_FALSE(why.empty());
  const std::string full = "/dev/full";
  if (std::filesystem::exists(full)) {
    why.clear();
    EXPECT_FALSE(writeScreenshotPng(frame.s, full, why)) << "a full disk is no success";
    EXPECT_FALSE(why.empty());
  }
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(frame.at(x, y), before[static_cast<size_t>(y * 37 + x)]);
}

}  // namespace
}  // namespace eng
