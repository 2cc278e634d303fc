// Overlays that close on "the next tap" close on a press that started after they were shown:
// a tap whose press and release arrive in the same frame opens such an overlay and leaves it
// open, and the following tap closes it.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "engine/input.h"
#include "screens/run/bag_panel.h"
#include "screens/run/item_border.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// A press and its release delivered in one frame, as a quick tap on a slow frame arrives.
void tapInOneFrame(GameWorld& w, eng::Object& o) {
  const eng::Vec2 p = o.worldRect().center();
  w.engine().pushInput({eng::InputEvent::Type::PointerDown, p, {}});
  w.engine().pushInput({eng::InputEvent::Type::PointerUp, p, {}});
  w.host().step();
}

eng::Object& deep(GameWorld& w, const char* root, const char* name) {
  eng::Object* o = w.host().at(root).findDeep(name);
  if (!o) throw std::runtime_error(std::string(root) + " has no " + name);
  return *o;
}

struct OverlayCase {
  const char* name;
  bool newPlayer;  // the first-start guide is still to be done
  // Brings the game to the tap that opens the overlay.
  void (*before)(GameWorld&);
  const char* opener[2];   // root and element tapped in one frame to open it
  const char* overlay[2];  // root and element of the overlay
};

void PrintTo(const OverlayCase& c, std::ostream* os) {
  *os << c.name;
}

void openHub(GameWorld& w) {
  UIManager::instance->equipmentPanel->setActive(true);
  w.host().step();
}

void toLastGuideStep(GameWorld& w) {
  ASSERT_TRUE(w.host().tap(deep(w, "GuidelinesPanel", "btnSetName")));
  ASSERT_TRUE(deep(w, "GuidelinesPanel", "fuidelines2").visible());
}

void startRun(GameWorld& w) {
  UIManager::instance->menuPanel->setActive(false);
  UIManager::instance->gamePanel->setActive(true);
  w.host().step();
  w.host().run(1.5);
}

const OverlayCase kOverlays[] = {
    {"GuideLastStep",
     true,
     toLastGuideStep,
     {"GuidelinesPanel", "btnSetHead"},
     {"GuidelinesPanel", "guidelines3"}},
    {"ShopTipOnFirstVisit", false, openHub, {"EquipmentPanel", "btnBuy"}, {"BuyPanel", "buyGuide"}},
    {"SynthesisTipOnFirstVisit",
     false,
     openHub,
     {"EquipmentPanel", "btnSynthetic"},
     {"SyntheticPanel", "buyGuide"}},
    {"ShopTipButton",
     false,
     [](GameWorld& w) {
       openHub(w);
       ASSERT_TRUE(w.host().tap(deep(w, "EquipmentPanel", "btnBuy")));
       w.host().tap(deep(w, "BuyPanel", "buyGuide"));
       ASSERT_FALSE(w.host().visible("BuyPanel/buyGuide"));
     },
     {"BuyPanel", "btnGuide"},
     {"BuyPanel", "buyGuide"}},
    {"SynthesisTipButton",
     false,
     [](GameWorld& w) {
       openHub(w);
       ASSERT_TRUE(w.host().tap(deep(w, "EquipmentPanel", "btnSynthetic")));
       w.host().tap(deep(w, "SyntheticPanel", "buyGuide"));
       ASSERT_FALSE(deep(w, "SyntheticPanel", "buyGuide").visible());
     },
     {"SyntheticPanel", "btnGuide"},
     {"SyntheticPanel", "buyGuide"}},
    {"RunGuideButton", false, startRun, {"GamePanel", "btnGuide"}, {"GamePanel", "guideGame"}},
};

class NextTap : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(NextTap, AOneFrameTapOpensTheOverlayAndOnlyTheNextTapClosesIt) {
  const OverlayCase& c = GetParam();
  GameWorld w;
  if (!c.newPlayer) {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveInt(Const::ALLLEVEL, 100);
    s.SaveLong(Const::COIN, 100);
    ASSERT_TRUE(s.Sync());
  }
  w.start();
  c.before(w);
  eng::Object& overlay = deep(w, c.overlay[0], c.overlay[1]);
  ASSERT_FALSE(overlay.visible());

  tapInOneFrame(w, deep(w, c.opener[0], c.opener[1]));
  EXPECT_TRUE(overlay.visible());
  w.host().frames(3);
  EXPECT_TRUE(overlay.visible());

  tapInOneFrame(w, overlay);
  EXPECT_FALSE(overlay.visible());
}

INSTANTIATE_TEST_SUITE_P(Overlays, NextTap, ::testing::ValuesIn(kOverlays),
                         [](const auto& info) { return std::string(info.param.name); });

// The bag's prompt: a refusal from the card's equip button in a one-frame tap stays up until
// the next tap.
TEST(NextTapPrompt, TheBagsRefusalStaysUntilTheNextTap) {
  GameWorld w;
  {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    EquipItem stone;
    stone.name = "石头";
    stone.image = "UI/Item/stone";
    stone.pos = 5;  // a material, which is never worn
    testing::storeBag(s, {stone}, {});
    ASSERT_TRUE(s.Sync());
  }
  w.start();
  UIManager::instance->bagPanel->setActive(true);
  w.host().step();
  eng::Object& prompt = deep(w, "BagPanel", "txtPrompt");
  ASSERT_TRUE(w.host().tap(UIManager::instance->bag->ltemBordersList[0]->imgHead->object()));
  eng::Object* card = UIManager::instance->object().findDeep("btnEquip");
  ASSERT_NE(card, nullptr);
  tapInOneFrame(w, *card);
  EXPECT_TRUE(prompt.visible());
  EXPECT_EQ(w.host().text(prompt.path()), "材料不能装备。");
  w.host().frames(3);
  EXPECT_TRUE(prompt.visible());
  tapInOneFrame(w, deep(w, "BagPanel", "txtCoin"));
  EXPECT_FALSE(prompt.visible());
}

}  // namespace
}  // namespace bv
