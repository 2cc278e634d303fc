// Readability rules over every screen and template of the layout data: each text stands out
// from the panel it sits on, and each button is big enough for a fingertip without covering
// a neighbour.
#include "tests/screens/layout_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "engine/engine.h"
#include "engine/stand_in.h"
#include "engine/ui.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

TEST(LayoutRulesTest, ContrastRatioFollowsRelativeLuminance) {
  struct Case {
    eng::Color fg, bg;
    double want;
  };
  const Case cases[] = {
      {{0, 0, 0, 255}, {255, 255, 255, 255}, 21.0},
      {{255, 255, 255, 255}, {255, 255, 255, 255}, 1.0},
      {{255, 255, 255, 255}, {0, 0, 0, 255}, 21.0},        // the order of the two does not matter
      {{118, 118, 118, 255}, {255, 255, 255, 255}, 4.54},  // the lightest grey that passes
      {{255, 0, 0, 255}, {255, 255, 255, 255}, 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fg.r) + "," + std::to_string(c.fg.g) + "," +
                 std::to_string(c.fg.b));
    EXPECT_NEAR(layout::contrast(c.fg, c.bg), c.want, 0.01);
  }
}

TEST(LayoutRulesTest, BackdropComposesThePanelsBehindATextInDrawingOrder) {
  GameWorld w;
  auto& e = w.engine();
  auto& res = e.resources();
  res.defineTemplate("test/Backdrops", nlohmann::json::parse(R"({
    "name": "Backdrops", "rect": [0, 0, 720, 1280],
    "components": [{"type": "Image", "sprite": "", "color": "#ffffff"}],
    "children": [
      {"name": "dim", "rect": [0, 0, 360, 1280],
       "components": [{"type": "Image", "sprite": "", "color": "#00000080"}]},
      {"name": "panel", "rect": [400, 0, 320, 400],
       "components": [{"type": "Image", "sprite": "UI/Panel/somePanel"}]},
      {"name": "grey", "rect": [400, 600, 320, 400],
       "components": [{"type": "Image", "sprite": "UI/Panel/somePanel",
                       "material": "Materical/Gray"}]},
      {"name": "hidden", "rect": [0, 0, 720, 1280], "active": false,
       "components": [{"type": "Image", "sprite": "", "color": "#ff0000"}]},
      {"name": "onWhite", "rect": [360, 1100, 360, 100], "components": [{"type": "Text"}]},
      {"name": "onDim", "rect": [0, 600, 360, 100], "components": [{"type": "Text"}]},
      {"name": "onPanel", "rect": [400, 100, 320, 100], "components": [{"type": "Text"}]},
      {"name": "onGrey", "rect": [400, 700, 320, 100], "components": [{"type": "Text"}]}
    ]})"));
  eng::Object* root = res.instantiate("test/Backdrops", nullptr);
  layout::Materials materials = layout::loadMaterials();
  layout::Backdrops backdrops(materials);
  backdrops.collect(*root);
  eng::Color fill = eng::standInPanelFill("UI/Panel/somePanel");
  unsigned char l = static_cast<unsigned char>(((fill.r * 77 + fill.g * 150 + fill.b * 29) >> 8) *
                                               200 / 255 * 0xa8 / 255);
  struct Case {
    const char* text;
    eng::Color want;
  };
  const Case cases[] = {
      {"onWhite", {255, 255, 255, 255}},  // the hidden red layer does not count
      {"onDim", {127, 127, 127, 255}},    // half-transparent black over white
      {"onPanel", fill},
      {"onGrey", {l, l, l, 255}},  // greyed, then tinted by the grey material
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    eng::Color got = backdrops.behind(*root->find(c.text));
    EXPECT_NEAR(got.r, c.want.r, 1);
    EXPECT_NEAR(got.g, c.want.g, 1);
    EXPECT_NEAR(got.b, c.want.b, 1);
  }
}

// The scene as the game builds it, and every template placed where the game places it.
class GameLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    w.start();
    auto& e = w.engine();
    struct Host {
      const char* prefab;
      const char* parent;  // empty: a scene root, as the item cards are
    };
    const Host hosts[] = {
        {"Prefab/ItemDes", ""},
        {"Prefab/MonDes", ""},
        {"Prefab/HistoryPre", "HistoryPanel/frame/content"},
        {"Prefab/HistoryPre", "CemeteryPanel/frame/content"},
        {"Prefab/PlayerPre", "GamePanel/battle"},
        {"Prefab/EnemyPre", "GamePanel/battle"},
    };
    for (const auto& h : hosts) {
      eng::Object* parent = *h.parent ? e.find(h.parent) : nullptr;
      ASSERT_TRUE(!*h.parent || parent) << h.parent;
      e.resources().instantiate(h.prefab, parent);
    }
    // A new save has no portrait yet; the guide gives the hero one before any fight.
    std::function<void(eng::Object&)> portrait = [&](eng::Object& o) {
      if (auto* pic = o.get<eng::Image>(); pic && pic->sprite() == "UI/Head/")
        pic->setSprite("UI/Head/Head1");
      for (size_t i = 0; i < o.childCount(); ++i) portrait(*o.child(i));
    };
    portrait(*e.find("GamePanel"));
  }
  GameWorld w;
};

TEST_F(GameLayout, EveryTextStandsOutFromItsPanel) {
  layout::Materials materials = layout::loadMaterials();
  layout::Backdrops backdrops(materials);
  auto& e = w.engine();
  for (size_t i = 0; i < e.rootCount(); ++i) backdrops.collect(*e.root(i));
  ASSERT_GT(backdrops.texts().size(), 300u);
  std::ostringstream faults;
  int bad = 0;
  for (eng::Object* o : backdrops.texts()) {
    const eng::Text* t = o->get<eng::Text>();
    eng::Color bg = backdrops.behind(*o);
    eng::Color fg = layout::over(t->color, bg);
    double ratio = layout::contrast(fg, bg);
    if (ratio < layout::kMinContrast) {
      ++bad;
      char line[256];
      std::snprintf(line, sizeof line, "%s: #%02x%02x%02x on #%02x%02x%02x = %.2f:1\n",
                    o->path().c_str(), t->color.r, t->color.g, t->color.b, bg.r, bg.g, bg.b, ratio);
      faults << line;
    }
  }
  EXPECT_EQ(bad, 0) << faults.str();
}

TEST_F(GameLayout, EveryButtonIsBigEnoughForAFingerAndCoversNoNeighbour) {
  auto& e = w.engine();
  std::vector<eng::Object*> buttons;
  std::function<void(eng::Object&)> walk = [&](eng::Object& o) {
    if (o.get<eng::Button>()) buttons.push_back(&o);
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
  };
  for (size_t i = 0; i < e.rootCount(); ++i) walk(*e.root(i));
  ASSERT_GT(buttons.size(), 100u);
  std::ostringstream faults;
  int bad = 0;
  for (eng::Object* b : buttons) {
    eng::Rect hit = layout::hitArea(*b);
    if (hit.w < layout::kMinTouch || hit.h < layout::kMinTouch) {
      ++bad;
      faults << b->path() << ": " << hit.w << " x " << hit.h << "\n";
    }
  }
  // Two buttons shown together never share a touch: the one on top would take it unseen.
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      eng::Object* a = buttons[i];
      eng::Object* b = buttons[j];
      if (a->isDescendantOf(b) || b->isDescendantOf(a)) continue;
      if (!layout::shownTogether(*a, *b)) continue;
      if (layout::hitArea(*a).overlaps(layout::hitArea(*b))) {
        ++bad;
        faults << a->path() << " and " << b->path() << " overlap\n";
      }
    }
  EXPECT_EQ(bad, 0) << faults.str();
}

// Every screen and card closes the same way: the red cross of the shared template, in the
// top-right corner of its frame. The end-of-run and give-up screens are left out: their
// "btnClose" is the screen's answer in words (back to the village, cancel, continue).
TEST_F(GameLayout, EveryScreenClosesWithTheSameCrossInTheSameCorner) {
  const std::set<std::string> answers = {"BackPanel", "DeadPanel", "DeadOneslfPanel",
                                         "FullBagPanel", "IfBackPanel"};
  auto& e = w.engine();
  std::vector<eng::Object*> closes;
  std::function<void(eng::Object&)> walk = [&](eng::Object& o) {
    const std::string& n = o.name();
    if (o.get<eng::Button>() && n.size() >= 5 && n.compare(n.size() - 5, 5, "Close") == 0)
      closes.push_back(&o);
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
  };
  for (size_t i = 0; i < e.rootCount(); ++i)
    if (!answers.count(e.root(i)->name())) walk(*e.root(i));
  ASSERT_GE(closes.size(), 20u);
  for (eng::Object* c : closes) {
    SCOPED_TRACE(c->path());
    const eng::Image* pic = c->get<eng::Image>();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->sprite(), "UI/Button/btnClose");
    EXPECT_EQ(pic->color(), (eng::Color{0xa8, 0x40, 0x2c, 255}));
    ASSERT_EQ(c->childCount(), 1u);
    EXPECT_EQ(c->child(0)->get<eng::Text>()->text(), "×");
    EXPECT_EQ(c->rect.w, 80.0f);
    EXPECT_EQ(c->rect.h, 80.0f);
    // The corner: 10 in from the frame's right and top edges, or, on a whole-screen page,
    // where the screen's own corner leaves room for the bar above it.
    const eng::Rect world = c->worldRect();
    const eng::Rect frame = c->parent()->worldRect();
    const bool wholeScreen = frame.w == 720.0f && frame.x == 0.0f && frame.y == 0.0f;
    EXPECT_EQ(frame.x + frame.w - (world.x + world.w), wholeScreen ? 20.0f : 10.0f);
    EXPECT_EQ(world.y - frame.y, wholeScreen ? 24.0f : 10.0f);
  }
}

}  // namespace
}  // namespace bv
