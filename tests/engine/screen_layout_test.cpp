// The layout on screens of other shapes than the 720x1280 reference: the fit of the 720-point
// column on a screen of pixels, where each anchor puts an object, and the scene's objects as
// the engine places them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/engine/engine_fixture.h"

namespace {

using eng::Anchor;
using eng::Insets;
using eng::LayoutSpan;
using eng::Rect;

TEST(ScreenFitTest, TheColumnIsSevenHundredTwentyPointsAndTheHeightFollowsThePhone) {
  struct Case {
    const char* what;
    float w, h;
    Insets safe;
    float scale, offsetX, offsetY, height, safeTop, safeBottom;
  };
  const Case cases[] = {
      {"the reference screen", 720, 1280, {}, 1, 0, 0, 1280, 0, 0},
      {"the default window, 16:9", 405, 720, {}, 0.5625f, 0, 0, 1280, 0, 0},
      {"1080x2400 (9:20) at 1.5 pixels a point", 1080, 2400, {}, 1.5f, 0, 0, 1600, 0, 0},
      {"720x1600 at one pixel a point", 720, 1600, {}, 1, 0, 0, 1600, 0, 0},
      {"1170x2532 with its notch and home indicator (47 and 34 points at 3x)",
       1170,
       2532,
       {141, 102, 0, 0},
       1.625f,
       0,
       0,
       1558.1538f,
       86.7692f,
       62.7692f},
      {"21:9, the tallest filled", 1080, 2520, {}, 1.5f, 0, 0, 1680, 0, 0},
      {"taller than 21:9: bars above and below", 1080, 2640, {}, 1.5f, 0, 60, 1680, 0, 0},
      {"taller than 21:9 with a notch: the layout sits in the safe area's middle",
       1080,
       2640,
       {90, 0, 0, 0},
       1.5f,
       0,
       105,
       1680,
       0,
       0},
      {"a tablet, 4:3: the reference column centred", 1536, 2048, {}, 1.6f, 192, 0, 1280, 0, 0},
      {"a wide window: the reference column centred",
       1280,
       720,
       {},
       0.5625f,
       437.5f,
       0,
       1280,
       0,
       0},
      {"16:9 with a notch: 1280 points still fit below it, the column narrows",
       1080,
       1920,
       {120, 0, 0, 0},
       1.40625f,
       33.75f,
       0,
       1365.3334f,
       85.3333f,
       0},
      {"side insets narrow the column",
       1170,
       2532,
       {0, 0, 30, 30},
       1.5416666f,
       30,
       0,
       1642.3784f,
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const eng::ScreenFit f = eng::fitScreen(c.w, c.h, c.safe);
    EXPECT_NEAR(f.scale, c.scale, 1e-4f);
    EXPECT_NEAR(f.offsetX, c.offsetX, 0.01f);
    EXPECT_NEAR(f.offsetY, c.offsetY, 0.01f);
    EXPECT_NEAR(f.space.height, c.height, 0.01f);
    EXPECT_NEAR(f.space.safeTop, c.safeTop, 0.01f);
    EXPECT_NEAR(f.space.safeBottom, c.safeBottom, 0.01f);
    // What every screen keeps: the column inside the screen's safe width, at least the
    // reference height between the insets, and the layout inside the screen.
    EXPECT_LE(f.offsetX + eng::kRefWidth * f.scale, c.w - c.safe.right + 0.01f);
    EXPECT_GE(f.offsetX, c.safe.left - 0.01f);
    EXPECT_GE(f.space.safeHeight(), eng::kRefHeight - 0.01f);
    EXPECT_LE(f.offsetY + f.space.height * f.scale, c.h + 0.01f);
  }
  // The reference shape gives exactly the reference screen: the layout is not moved at all.
  EXPECT_TRUE(eng::fitScreen(405, 720).space.isReference());
  EXPECT_TRUE(eng::fitScreen(1080, 1920).space.isReference());
  EXPECT_FALSE(eng::fitScreen(1080, 1922).space.isReference());
}

TEST(ScreenFitTest, AWideScreenLeavesRoomBesideTheColumn) {
  struct Case {
    const char* what;
    float w, h;
    Insets safe;
    float left, right;
  };
  const Case cases[] = {
      {"a tablet, 4:3", 1536, 2048, {}, 120, 120},
      {"a wide window", 1280, 720, {}, 777.7778f, 777.7778f},
      {"side insets", 1170, 2532, {0, 0, 30, 30}, 19.4595f, 19.4595f},
      {"one side inset", 1170, 2532, {0, 0, 60, 0}, 38.9189f, 0},
      {"a phone: none", 1080, 2400, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const eng::ScreenSpace s = eng::fitScreen(c.w, c.h, c.safe).space;
    EXPECT_NEAR(s.sideLeft, c.left, 0.01f);
    EXPECT_NEAR(s.sideRight, c.right, 0.01f);
  }
}

TEST(ScreenFitTest, NoScreenLeavesTheReferenceScreen) {
  const eng::ScreenFit f = eng::fitScreen(0, 0);
  EXPECT_EQ(f.scale, 1.0f);
  EXPECT_TRUE(f.space.isReference());
}

TEST(AnchorTest, EachAnchorKeepsToItsEdgeOfTheSafeArea) {
  // A 1600-point screen with 50 points of notch and 30 of home indicator.
  const LayoutSpan tall{320, 50, 30};
  struct Case {
    const char* what;
    Anchor anchor;
    float y, h, parentH;
    LayoutSpan span;
    float wantY, wantH;
    LayoutSpan wantInner;
  };
  const Case cases[] = {
      {"a whole-screen page stretches down the screen",
       Anchor::Auto,
       0,
       1280,
       1280,
       tall,
       0,
       1600,
       {320, 50, 30}},
      {"anything else is centred in the safe area",
       Anchor::Auto,
       400,
       480,
       1280,
       tall,
       570,
       480,
       {}},
      {"a bar at the top grows up under the notch",
       Anchor::Top,
       0,
       220,
       1280,
       tall,
       0,
       270,
       {50, 50, 0}},
      {"a title below the top keeps its distance from the safe top",
       Anchor::Top,
       30,
       70,
       1280,
       tall,
       80,
       70,
       {}},
      {"a bar at the bottom grows down under the home indicator",
       Anchor::Bottom,
       980,
       300,
       1280,
       tall,
       1270,
       330,
       {30, 0, 30}},
      {"a button above the bottom keeps its distance from the safe bottom",
       Anchor::Bottom,
       1040,
       140,
       1280,
       tall,
       1330,
       140,
       {}},
      {"stretched content keeps both distances",
       Anchor::Stretch,
       150,
       980,
       1280,
       tall,
       150,
       1300,
       {320, 0, 0}},
      {"stretched from the top edge: its top still lies under the notch",
       Anchor::Stretch,
       0,
       600,
       1280,
       tall,
       0,
       920,
       {320, 50, 0}},
      {"an explicit centre wins over filling the parent",
       Anchor::Center,
       0,
       1280,
       1280,
       tall,
       170,
       1280,
       {}},
      {"inside a grown top bar, its contents move down out of the notch",
       Anchor::Auto,
       50,
       100,
       220,
       {50, 50, 0},
       100,
       100,
       {}},
      {"inside a grown bottom bar, its contents stay",
       Anchor::Auto,
       40,
       110,
       300,
       {30, 0, 30},
       40,
       110,
       {}},
      {"a button's label fills it and stays with it", Anchor::Auto, 0, 80, 80, {}, 0, 80, {}},
      {"the reference screen moves nothing: top", Anchor::Top, 0, 220, 1280, {}, 0, 220, {}},
      {"the reference screen moves nothing: bottom",
       Anchor::Bottom,
       1040,
       140,
       1280,
       {},
       1040,
       140,
       {}},
      {"the reference screen moves nothing: centre",
       Anchor::Center,
       400,
       480,
       1280,
       {},
       400,
       480,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const eng::VerticalPlace v = eng::placeVertically(c.anchor, c.y, c.h, c.parentH, c.span);
    EXPECT_FLOAT_EQ(v.y, c.wantY);
    EXPECT_FLOAT_EQ(v.h, c.wantH);
    EXPECT_FLOAT_EQ(v.inner.grow, c.wantInner.grow);
    EXPECT_FLOAT_EQ(v.inner.top, c.wantInner.top);
    EXPECT_FLOAT_EQ(v.inner.bottom, c.wantInner.bottom);
  }
}

TEST(AnchorTest, LayoutNamesAreRead) {
  struct Case {
    const char* name;
    bool ok;
    Anchor want;
  };
  const Case cases[] = {{"top", true, Anchor::Top},         {"bottom", true, Anchor::Bottom},
                        {"stretch", true, Anchor::Stretch}, {"center", true, Anchor::Center},
                        {"Top", false, Anchor::Auto},       {"middle", false, Anchor::Auto},
                        {"", false, Anchor::Auto}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Anchor got = Anchor::Auto;
    EXPECT_EQ(eng::parseAnchor(c.name, got), c.ok);
    EXPECT_EQ(got, c.want);
  }
}

// A screen as the game's are made: a whole-screen page with a top bar holding a button, a
// title, a centred dialog, and buttons at the bottom in a bar and on their own.
class TallSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.engine().resources().defineTemplate("T/Screen", nlohmann::json::parse(R"({
      "name": "Screen", "rect": [0, 0, 720, 1280],
      "components": [{"type": "Image"}],
      "children": [
        {"name": "topBar", "anchor": "top", "rect": [0, 0, 720, 200],
         "children": [{"name": "btnSet", "rect": [600, 20, 100, 90],
                       "components": [{"type": "Image"}, {"type": "Button"}]}]},
        {"name": "txtTitle", "anchor": "top", "rect": [0, 220, 720, 60]},
        {"name": "dialog", "rect": [60, 400, 600, 480],
         "children": [{"name": "btnOk", "rect": [40, 330, 240, 100],
                       "components": [{"type": "Image"}, {"type": "Button"}]}]},
        {"name": "bottomBar", "anchor": "bottom", "rect": [0, 980, 720, 300],
         "children": [{"name": "btnGo", "rect": [60, 40, 220, 110],
                       "components": [{"type": "Image"}, {"type": "Button"}]}]},
        {"name": "btnBack", "anchor": "bottom", "rect": [160, 1100, 400, 120],
         "components": [{"type": "Image"}, {"type": "Button"}]}
      ]})"));
    host.engine().resources().instantiate("T/Screen", nullptr);
  }
  Rect at(const char* path) { return host.at(path).worldRect(); }
  eng::HeadlessHost host;
};

TEST_F(TallSceneTest, OnTheReferenceScreenEverythingIsWhereTheLayoutSays) {
  EXPECT_EQ(at("Screen"), (Rect{0, 0, 720, 1280}));
  EXPECT_EQ(at("Screen/topBar/btnSet"), (Rect{600, 20, 100, 90}));
  EXPECT_EQ(at("Screen/dialog/btnOk"), (Rect{100, 730, 240, 100}));
  EXPECT_EQ(at("Screen/bottomBar/btnGo"), (Rect{60, 1020, 220, 110}));
  EXPECT_EQ(at("Screen/btnBack"), (Rect{160, 1100, 400, 120}));
}

TEST_F(TallSceneTest, OnATallPhoneTheBarsKeepToTheEdgesClearOfTheNotch) {
  // 1170x2532 at 3x, with its 47-point notch and 34-point home indicator.
  const eng::ScreenSpace s = eng::fitScreen(1170, 2532, {141, 102, 0, 0}).space;
  host.engine().setScreenSpace(s);
  const float safeBottom = s.height - s.safeBottom;
  // The page and its background reach every edge; the top bar reaches up under the notch.
  EXPECT_EQ(at("Screen"), (Rect{0, 0, 720, s.height}));
  EXPECT_EQ(at("Screen/topBar").y, 0.0f);
  EXPECT_FLOAT_EQ(at("Screen/topBar").h, 200 + s.safeTop);
  // What they hold keeps its distance from the safe area's edges.
  EXPECT_FLOAT_EQ(at("Screen/topBar/btnSet").y, s.safeTop + 20);
  EXPECT_FLOAT_EQ(at("Screen/txtTitle").y, s.safeTop + 220);
  EXPECT_FLOAT_EQ(at("Screen/bottomBar").y + at("Screen/bottomBar").h, s.height);
  EXPECT_FLOAT_EQ(at("Screen/bottomBar/btnGo").y, safeBottom - 260);
  EXPECT_FLOAT_EQ(at("Screen/btnBack").y + 120, safeBottom - 60);
  // The dialog sits in the middle of the safe area.
  const Rect ok = at("Screen/dialog/btnOk");
  EXPECT_NEAR(at("Screen/dialog").center().y, s.safeTop + s.safeHeight() / 2, 0.01f);
  EXPECT_EQ(ok.x, 100.0f);
  // The layout's own values are left alone, for the code that reads and moves them.
  EXPECT_EQ(host.at("Screen/topBar/btnSet").rect, (Rect{600, 20, 100, 90}));
  // The finger finds each button where it is drawn.
  for (const char* b : {"Screen/topBar/btnSet", "Screen/dialog/btnOk", "Screen/bottomBar/btnGo",
                        "Screen/btnBack"}) {
    SCOPED_TRACE(b);
    EXPECT_EQ(host.engine().pick(at(b).center()), &host.at(b));
  }
  // And back on the reference screen, everything is where it was.
  host.engine().setScreenSpace({});
  EXPECT_EQ(at("Screen/bottomBar/btnGo"), (Rect{60, 1020, 220, 110}));
}

TEST_F(TallSceneTest, OnATabletTheColumnStaysInTheMiddleAndThePageReachesTheSides) {
  const eng::ScreenSpace s = eng::fitScreen(1536, 2048).space;
  host.engine().setScreenSpace(s);
  // The page and the top bar span the column, so they span the screen; the rest stays put.
  EXPECT_EQ(at("Screen"), (Rect{-120, 0, 960, 1280}));
  EXPECT_EQ(at("Screen/topBar"), (Rect{-120, 0, 960, 200}));
  EXPECT_EQ(at("Screen/txtTitle"), (Rect{-120, 220, 960, 60}));
  EXPECT_EQ(at("Screen/topBar/btnSet"), (Rect{600, 20, 100, 90}));
  EXPECT_EQ(at("Screen/dialog/btnOk"), (Rect{100, 730, 240, 100}));
  EXPECT_EQ(at("Screen/bottomBar/btnGo"), (Rect{60, 1020, 220, 110}));
  EXPECT_EQ(at("Screen/btnBack"), (Rect{160, 1100, 400, 120}));
  EXPECT_EQ(host.engine().pick({-60, 640}), &host.at("Screen"));
  host.at("Screen/topBar/btnSet").setWorldPosition({10, 30});
  EXPECT_EQ(at("Screen/topBar/btnSet"), (Rect{10, 30, 100, 90}));
}

TEST_F(TallSceneTest, MovingToAPlaceOnScreenLandsThere) {
  host.engine().setScreenSpace(eng::fitScreen(1080, 2400, {60, 40, 0, 0}).space);
  // An object under a stretched page, one under a grown bar and one under a centred dialog.
  for (const char* path : {"Screen/btnBack", "Screen/topBar/btnSet", "Screen/dialog/btnOk"}) {
    SCOPED_TRACE(path);
    eng::Object& o = host.at(path);
    o.setWorldPosition({123, 777});
    EXPECT_FLOAT_EQ(o.worldRect().x, 123);
    EXPECT_FLOAT_EQ(o.worldRect().y, 777);
  }
  // Moved under another parent, keeping its place on the screen.
  eng::Object& ok = host.at("Screen/dialog/btnOk");
  const Rect before = ok.worldRect();
  ok.setParent(&host.at("Screen/topBar"));
  EXPECT_FLOAT_EQ(ok.worldRect().y, before.y);
}

TEST_F(TallSceneTest, AnUnknownAnchorIsAnErrorNamingTheObject) {
  auto& res = host.engine().resources();
  res.defineTemplate("T/Bad", nlohmann::json::parse(
                                  R"({"name": "Bad", "children": [
                                       {"name": "bar", "anchor": "middle"}]})"));
  try {
    res.instantiate("T/Bad", nullptr);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("T/Bad"), std::string::npos) << what;
    EXPECT_NE(what.find("bar"), std::string::npos) << what;
    EXPECT_NE(what.find("\"anchor\""), std::string::npos) << what;
  }
}

}  // namespace
