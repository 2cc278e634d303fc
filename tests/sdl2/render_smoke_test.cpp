// Renders scenes offscreen to PNG and reads the pixels back: texts must leave ink, stand-ins
// must fill their rects, bars must be black, grey must be grey. No picture is compared
// pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "backends/sdl2/font.h"
#include "backends/sdl2/scene_renderer.h"
#include "backends/sdl2/sdl_host.h"
#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

// Mixes Han characters with Latin letters and digits, so one string exercises both in the same
// font.
const char* kZh = "勇者之剑 Lv.12";
// Adds kana to the Han characters: a font with Chinese coverage alone would fail the check on this
// string.
const char* kJa = "勇者の剣 ひらがな";

// A picture read back from disk, in reference coordinates of its viewport.
class Shot {
 public:
  // A file that fails to load leaves s_ null, so ok() has to be checked before w(), h() or at(),
  // which dereference it. Converting to ARGB8888 fixes the channel order that at() unpacks with
  // its shifts. Freeing a null surface does nothing, so the failed load needs no branch of its
  // own.
  explicit Shot(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw) s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
  }
  ~Shot() { SDL_FreeSurface(s_); }
  bool ok() const { return s_ != nullptr; }
  int w() const { return s_->w; }
  int h() const { return s_->h; }
  Color at(int x, int y) const {
    // The pitch is in bytes and may include padding, so the row is found on a byte pointer before
    // the cast to 32-bit pixels. Coordinates are not checked against the picture's size.
    uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s_->pixels) +
                                                   y * s_->pitch)[x];
    // Alpha is reported as 255 whatever the file holds, which lets results be compared with opaque
    // colours.
    return {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
            static_cast<unsigned char>(p), 255};
  }
  // Share of pixels in the window rect that differ from `bg`, and of those how many are grey.
  struct Count {
    int ink = 0, grey = 0, total = 0;
    // An empty rect gives a share of 0 instead of a division by zero.
    double share() const { return total ? static_cast<double>(ink) / total : 0; }
  };
  // Edges are cut to whole pixels and the far ones are left out: {362, 700, 318, 40} reads x from
  // 362 to 679. Nothing is scaled or clipped, so the rect must lie inside the picture, and at an
  // output scale other than 1 it must be given in picture pixels.
  Count count(const Rect& r, Color bg) const {
    Count c;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        ++c.total;
        Color p = at(x, y);
        // The three channel differences are summed, so a pixel off by 10 in each channel (30)
        // still counts as background, while 11 in each (33) is ink.
        if (std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) > 30) {
          ++c.ink;
          // Adds 1 when neighbouring channels differ by at most 3, which tolerates rounding.
          c.grey += std::abs(p.r - p.g) < 4 && std::abs(p.g - p.b) < 4;
        }
      }
    return c;
  }

 private:
  SDL_Surface* s_ = nullptr;
};

class RenderSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override { test::useOffscreenSdl(); }

  // With width and height left at 0 the picture comes out at 720x1280, as the first test asserts,
  // so reference rects can be used directly as pixel rects. Turning the echo off does not empty
  // the log: the script test still reads its errors.
  std::unique_ptr<SdlHost> makeHost(int w = 0, int h = 0) {
    SdlHost::Options o;
    o.assetsDir = test::sourceAssets();
    o.offscreen = true;
    o.width = w;
    o.height = h;
    auto host = std::make_unique<SdlHost>(o);
    host->engine().log().setEcho(false);
    return host;
  }

  // The root must already exist under the name "Root", because the result of find() is used
  // unchecked.
  Object* add(Engine& e, const std::string& name, Rect r) {
    Object* o = e.find("Root")->addChild(name);
    o->rect = r;
    return o;
  }
  void text(Engine& e, const std::string& name, Rect r, const std::string& s) {
    auto* t = add(e, name, r)->add<Text>();
    t->setText(s);
    t->size = 40;
    t->color = {255, 255, 255, 255};
  }
  void image(Engine& e, const std::string& name, Rect r, const std::string& sprite,
             const std::string& material = "", float fill = 1.0f) {
    auto* img = add(e, name, r)->add<Image>();
    img->setSprite(sprite);
    img->setMaterial(material);
    img->setFillAmount(fill);
  }
  // The tests share one folder, so each needs a file name of its own to keep its picture from
  // being overwritten by another.
  std::string out(const std::string& name) {
    std::filesystem::create_directories(BV_BINARY_DIR "/shots");
    return std::string(BV_BINARY_DIR) + "/shots/" + name;
  }
};

TEST_F(RenderSmokeTest, ChineseAndJapaneseTextsAndStandInsShow) {
  auto host = makeHost();
  ASSERT_TRUE(host->fonts().ok()) << host->fonts().error();
  EXPECT_TRUE(host->fonts().covers(kZh)) << host->fonts().file().path;
  EXPECT_TRUE(host->fonts().covers(kJa)) << host->fonts().file().path;

  Engine& e = host->engine();
  e.beginBuild();
  e.createRoot("Root")->rect = {0, 0, kRefWidth, kRefHeight};
  text(e, "zh", {40, 100, 640, 80}, kZh);
  text(e, "ja", {40, 250, 640, 80}, kJa);
  image(e, "item", {40, 400, 200, 200}, "UI/Item/item019");
  image(e, "grey", {300, 400, 200, 200}, "UI/Item/item019", "Materical/Gray");
  // Without a sprite the image is a plain filled rect. Half of 640 is 320, so the fill should end
  // at x = 40 + 320 = 360.
  image(e, "bar", {40, 700, 640, 40}, "", "", 0.5f);
  // Same string and size as "zh", which must leave ink, so a blank area here can only come from
  // the object being inactive.
  text(e, "hidden", {40, 800, 640, 80}, kZh);
  e.find("Root/hidden")->setActive(false);
  e.endBuild();
  host->step();

  std::string path = out("smoke.png");
  ASSERT_TRUE(host->renderToPng(path));
  Shot shot(path);
  ASSERT_TRUE(shot.ok());
  ASSERT_EQ(shot.w(), 720);
  ASSERT_EQ(shot.h(), 1280);
  Color bg = SceneRenderer::kBackdrop;

  struct Case {
    const char* what;
    Rect rect;
    double minShare, maxShare;
  };
  // For the texts, the lower bound catches missing glyphs and the upper one a solid block in their
  // place. The right half of the bar starts at 362, two pixels past the fill's end at 360, to stay
  // clear of the edge. Where both bounds are 0, a single ink pixel fails the case.
  const Case cases[] = {
      {"Chinese text", {40, 100, 640, 80}, 0.04, 0.6},
      {"Japanese text", {40, 250, 640, 80}, 0.04, 0.6},
      {"item stand-in", {40, 400, 200, 200}, 0.6, 1.0},
      {"left half of the bar", {40, 700, 320, 40}, 0.99, 1.0},
      {"right half of the bar", {362, 700, 318, 40}, 0.0, 0.0},
      {"hidden text", {40, 800, 640, 80}, 0.0, 0.0},
      {"empty space", {40, 900, 640, 300}, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double share = shot.count(c.rect, bg).share();
    EXPECT_GE(share, c.minShare);
    EXPECT_LE(share, c.maxShare);
  }
  // The item in colour is mostly coloured; under the grey material it is all grey.
  auto lit = shot.count({40, 400, 200, 200}, bg);
  auto grey = shot.count({300, 400, 200, 200}, bg);
  EXPECT_LT(lit.grey, lit.ink / 2);
  // More than 24000 of the 40000 pixels must be ink; without this, a picture that was never drawn
  // would pass the grey check below with 0 out of 0.
  EXPECT_GT(grey.ink, grey.total * 6 / 10);
  // (Only anti-aliased edge pixels, mixed with the backdrop, may be off grey.)
  EXPECT_GE(grey.grey, grey.ink * 99 / 100);
}

TEST_F(RenderSmokeTest, WideOutputKeepsTheColumnInTheMiddleAndItsPagesReachTheSides) {
  // The height decides the scale: 640 / 1280 = 0.5 is less than 1000 / 720.
  auto host = makeHost(1000, 640);
  Engine& e = host->engine();
  e.beginBuild();
  Object* root = e.createRoot("Root");
  root->rect = {0, 0, kRefWidth, kRefHeight};
  const Color page{30, 90, 160, 255};
  root->add<Image>()->setColor(page);
  text(e, "zh", {0, 0, 720, 100}, kZh);
  e.endBuild();
  host->step();
  std::string path = out("letterbox.png");
  ASSERT_TRUE(host->renderToPng(path));
  Shot shot(path);
  ASSERT_TRUE(shot.ok());
  // Scale 0.5: the column is 360 wide, from x = 320.
  Viewport vp = host->shotViewport();
  EXPECT_FLOAT_EQ(vp.scale, 0.5f);
  EXPECT_FLOAT_EQ(vp.offsetX, 320.0f);
  // The page spans the column's width, so it reaches the window's sides: no bars.
  EXPECT_EQ(shot.count({0, 60, 318, 560}, page).ink, 0) << "left side";
  // The column ends at 320 + 360 = 680; both side rects stay two pixels away from it.
  EXPECT_EQ(shot.count({682, 60, 318, 560}, page).ink, 0) << "right side";
  // The centred text stays in the middle of its line, inside the column.
  EXPECT_GT(shot.count({320, 0, 360, 50}, page).share(), 0.04);
  // The text's box is 100 units high, 50 pixels here, so these rects cover the same rows as the
  // text and would catch glyphs spilling out of the column.
  EXPECT_EQ(shot.count({0, 0, 318, 50}, page).ink, 0);
  EXPECT_EQ(shot.count({682, 0, 318, 50}, page).ink, 0);
  // Starts ten pixels below the text's box, so the page has to be one unbroken colour from there
  // to the bottom.
  EXPECT_EQ(shot.count({320, 60, 360, 580}, page).ink, 0);
}

TEST_F(RenderSmokeTest, BesideTheColumnIsTheBackdropWhereNothingReachesTheSides) {
  auto host = makeHost(1000, 640);
  Engine& e = host->engine();
  e.beginBuild();
  e.createRoot("Root")->rect = {0, 0, kRefWidth, kRefHeight};
  // At scale 0.5 and offset 320 the card lands at x = 320 + 50 = 370, y = 50, 260 wide and 540
  // high. The rect counted below is this one drawn in by two pixels on each side.
  image(e, "card", {100, 100, 520, 1080}, "");
  e.find("Root/card")->get<Image>()->setColor({30, 90, 160, 255});
  e.endBuild();
  host->step();
  std::string path = out("column.png");
  ASSERT_TRUE(host->renderToPng(path));
  Shot shot(path);
  ASSERT_TRUE(shot.ok());
  // A card narrower than the column keeps its place; beside the column is the backdrop.
  EXPECT_EQ(shot.count({372, 52, 256, 536}, {30, 90, 160, 255}).ink, 0);
  EXPECT_EQ(shot.count({0, 0, 318, 640}, SceneRenderer::kBackdrop).ink, 0);
}

TEST_F(RenderSmokeTest, ATallPhoneIsFilledEdgeToEdgeWithTheBarsAtItsEdges) {
  // 1170x2532 with a 141-pixel notch and a 102-pixel home indicator.
  SdlHost::Options o;
  o.assetsDir = test::sourceAssets();
  o.offscreen = true;
  o.width = 1170;
  o.height = 2532;
  // The first value insets the top and the second the bottom, as the sums for barEnd and goEnd
  // below depend on.
  o.safeArea = {141, 102, 0, 0};
  SdlHost host(o);
  host.engine().log().setEcho(false);
  Engine& e = host.engine();
  const ScreenSpace& s = e.screenSpace();
  // The width sets the scale, 1170 / 720 = 1.625, which leaves 2532 / 1.625, about 1558 units of
  // height instead of the reference 1280. It is checked before the build because the anchored
  // objects are placed against this space.
  ASSERT_GT(s.height, 1500.0f);  // laid out on the picture from the start
  e.beginBuild();
  Object* root = e.createRoot("Root");
  root->rect = {0, 0, kRefWidth, kRefHeight};
  root->add<Image>()->setColor({200, 40, 40, 255});
  image(e, "topBar", {0, 0, 720, 200}, "");
  e.find("Root/topBar")->anchor = Anchor::Top;
  e.find("Root/topBar")->get<Image>()->setColor({40, 200, 40, 255});
  image(e, "btnGo", {160, 1080, 400, 120}, "");
  // The rect ends at 1080 + 120 = 1200, 80 short of the reference height; the bottom anchor keeps
  // that distance from the safe area's lower edge.
  e.find("Root/btnGo")->anchor = Anchor::Bottom;
  e.find("Root/btnGo")->get<Image>()->setColor({40, 40, 200, 255});
  e.endBuild();
  host.step();
  std::string path = out("tall_phone.png");
  ASSERT_TRUE(host.renderToPng(path));
  Shot shot(path);
  ASSERT_TRUE(shot.ok());
  ASSERT_EQ(shot.w(), 1170);
  ASSERT_EQ(shot.h(), 2532);
  const Viewport vp = host.shotViewport();
  EXPECT_FLOAT_EQ(vp.scale, 1.625f);
  // No bars: the page's red reaches the bottom corners, the top bar's green the top ones.
  const Color red{200, 40, 40, 255}, green{40, 200, 40, 255}, blue{40, 40, 200, 255};
  EXPECT_EQ(shot.count({0, 2522, 10, 10}, red).ink, 0) << "bottom-left corner";
  EXPECT_EQ(shot.count({1160, 2522, 10, 10}, red).ink, 0) << "bottom-right corner";
  // These rows lie within the 141-pixel inset, so the bar's colour has to extend upwards past its
  // own safe position.
  EXPECT_EQ(shot.count({0, 0, 1170, 10}, green).ink, 0) << "under the notch";
  // The top bar is its 200 points below the notch; the button 80 points above the indicator.
  const float barEnd = 141 + 200 * 1.625f;
  EXPECT_EQ(shot.count({0, barEnd - 12, 1170, 8}, green).ink, 0);
  EXPECT_EQ(shot.count({0, barEnd + 4, 1170, 8}, red).ink, 0);
  // 2532 - 102 - 130 = 2300. The columns read, 300 to 799, lie inside the button, which spans 260
  // to 910.
  const float goEnd = 2532 - 102 - 80 * 1.625f;
  EXPECT_EQ(shot.count({300, goEnd - 12, 500, 8}, blue).ink, 0);
  EXPECT_EQ(shot.count({300, goEnd + 4, 500, 8}, red).ink, 0);
}

TEST_F(RenderSmokeTest, AnOutlinedTextReadsOverAPanelOfItsOwnColour) {
  auto host = makeHost();
  Engine& e = host->engine();
  e.beginBuild();
  e.createRoot("Root")->rect = {0, 0, kRefWidth, kRefHeight};
  struct Case {
    const char* name;
    float y;
    int outline;
  };
  // The text without an outline is the control: it shows that white on white leaves nothing dark,
  // so the dark pixels of the other come from its outline.
  const Case cases[] = {{"plain", 100, 0}, {"rimmed", 300, 3}};
  for (const Case& c : cases) {
    // The panel is added before its text so that it is drawn underneath.
    auto* panel = add(e, std::string(c.name) + "Panel", {40, c.y, 640, 120})->add<Image>();
    panel->setColor({255, 255, 255, 255});
    text(e, c.name, {40, c.y, 640, 120}, "-1234 毒!");
    e.find(std::string("Root/") + c.name)->get<Text>()->outline = c.outline;
  }
  e.endBuild();
  host->step();
  std::string path = out("outline.png");
  ASSERT_TRUE(host->renderToPng(path));
  Shot shot(path);
  ASSERT_TRUE(shot.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pixels clearly darker than the white panel: only the rim can make them.
    int dark = 0;
    for (int y = static_cast<int>(c.y); y < static_cast<int>(c.y + 120); ++y)
      for (int x = 40; x < 680; ++x) {
        Color p = shot.at(x, y);
        // White sums to 765, so a sum below 150 leaves out the light and middle greys of softened
        // edges.
        dark += p.r + p.g + p.b < 150;
      }
    if (c.outline > 0) {
      EXPECT_GT(dark, 400);
    } else {
      EXPECT_EQ(dark, 0);
    }
  }
}

TEST_F(RenderSmokeTest, AHeldToggleIsDrawnPressedUntilReleased) {
  auto host = makeHost();
  Engine& e = host->engine();
  e.beginBuild();
  e.createRoot("Root")->rect = {0, 0, kRefWidth, kRefHeight};
  Button* held = nullptr;
  for (const char* name : {"off", "on"}) {
    // The second letter tells the names apart: 'f' puts "off" at x = 40, 'n' puts "on" at x = 400.
    // The points read below, (140, 150) and (500, 150), are the centres of the two.
    Object* o = add(e, name, {name[1] == 'f' ? 40.0f : 400.0f, 100, 200, 100});
    o->add<Image>()->setColor({200, 200, 200, 255});
    Button* b = o->add<Button>();
    if (name[1] == 'n') held = b;
  }
  e.endBuild();
  held->setHeld(true);
  host->step();
  std::string path = out("held.png");
  ASSERT_TRUE(host->renderToPng(path));
  {
    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.at(140, 150).r, 200);
    // The margin of 20 below the plain 200 makes the test ask for a visible darkening, not a
    // rounding difference.
    EXPECT_LT(shot.at(500, 150).r, 180);  // the held one is darker
  }
  held->setHeld(false);
  // The same file is written again after the release, so the second reading must return to exactly
  // 200, with no trace of the held state.
  host->step();
  ASSERT_TRUE(host->renderToPng(path));
  Shot again(path);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.at(500, 150).r, 200);
}

TEST_F(RenderSmokeTest, ScriptDrivesTheSceneAndTakesShots) {
  auto host = makeHost();
  Engine& e = host->engine();
  int clicks = 0;
  e.beginBuild();
  e.createRoot("Root")->rect = {0, 0, kRefWidth, kRefHeight};
  Object* btn = add(e, "btnGo", {100, 100, 200, 100});
  btn->add<Image>();
  btn->add<Button>()->addClick([&] { ++clicks; });
  e.endBuild();
  std::string path = out("script_shot.png");
  auto steps =
      parseScript("tap-name Root/btnGo\ntap 200 150\ntap 600 600\nshot " + path + "\n", "inline");
  EXPECT_EQ(host->runScript(steps), 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(std::filesystem::exists(path));
  // Tapping a name that is not in the scene must fail the script with its own code and also leave
  // an error in the log.
  EXPECT_EQ(host->runScript(parseScript("tap-name Root/nothing\n", "inline")),
            SdlHost::kScriptFailed);
  EXPECT_FALSE(e.log().errors().empty());
}

}  // namespace
}  // namespace eng
