// The first-start guide (name, portrait, closing tap) and the start scene's splash.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/game/game.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/town/guidelines_panel.h"
#include "screens/town/menu_panel.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr const char* kInput = "GuidelinesPanel/imgHeadBorder/guidelines1/inputName";

// Counts the click sounds since the host was made, so the number keeps growing and a test compares
// it with a count taken just before the tap.
size_t clicks(GameWorld& w) {
  return w.host().audio.clipsPlayed("AudioManager/click").size();
}

// Each event gets a step of its own. One backspace removes a whole character, not a byte: two are
// enough to empty a field holding "阿福", which takes six bytes in UTF-8.
void backspaces(GameWorld& w, int n) {
  for (int i = 0; i < n; ++i) {
    w.engine().pushInput({eng::InputEvent::Type::Backspace, {}, {}});
    w.host().step();
  }
}

// Nothing is seeded, so the guide opens by itself. Its steps have to be taken in order, since
// confirming the name is what brings up the portraits and confirming the portrait is what brings
// up guidelines3.
TEST(Guide, AFreshSaveWalksNamePortraitAndTheClosingTap) {
  GameWorld w;
  w.start();
  eng::HeadlessHost& h = w.host();
  // Over the menu, whose shown step left the name line alone while the guide runs.
  ASSERT_TRUE(h.visible("GuidelinesPanel"));
  EXPECT_TRUE(h.visible("MenuPanel"));
  EXPECT_TRUE(GameManager::instance->isGuide);
  EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), "");
  EXPECT_EQ(GameData::file->LoadInt(Const::ALLLEVEL), 1);
  EXPECT_EQ(GameData::file->LoadString("NAME1"), "");
  EXPECT_TRUE(h.visible("GuidelinesPanel/imgHeadBorder/guidelines1"));
  EXPECT_TRUE(h.visible("GuidelinesPanel/imgHeadBorder"));
  EXPECT_FALSE(h.visible("GuidelinesPanel/imgHeadBorder/fuidelines2"));
  EXPECT_FALSE(h.visible("GuidelinesPanel/guidelines3"));

  // Name step, confirmed with nothing typed.
  size_t before = clicks(w);
  // A field left untouched yields the default name. That differs from a field typed into and then
  // erased, which stores an empty name as a later test shows.
  ASSERT_TRUE(h.tap("GuidelinesPanel/imgHeadBorder/guidelines1/btnSetName"));
  EXPECT_EQ(clicks(w), before + 1);
  EXPECT_EQ(GameData::file->LoadString("NAME1"), "无名氏");
  EXPECT_FALSE(h.visible("GuidelinesPanel/imgHeadBorder/guidelines1"));
  ASSERT_TRUE(h.visible("GuidelinesPanel/imgHeadBorder/fuidelines2"));
  // No portrait is highlighted until one is tapped, even though confirming at this point would
  // store Head0.
  for (int b = 0; b < 6; ++b)
    EXPECT_FALSE(
        h.visible("GuidelinesPanel/imgHeadBorder/fuidelines2/imgBorder" + std::to_string(b)));

  // Portrait step: a choice clicks and highlights only itself.
  before = clicks(w);
  // Two different portraits are tapped so that the loop below can tell whether the border of 3
  // went out when 2 was chosen.
  ASSERT_TRUE(h.tap("GuidelinesPanel/imgHeadBorder/fuidelines2/btnHead3"));
  ASSERT_TRUE(h.tap("GuidelinesPanel/imgHeadBorder/fuidelines2/btnHead2"));
  EXPECT_EQ(clicks(w), before + 2);
  for (int b = 0; b < 6; ++b)
    EXPECT_EQ(h.visible("GuidelinesPanel/imgHeadBorder/fuidelines2/imgBorder" + std::to_string(b)),
              b == 2);
  ASSERT_TRUE(h.tap("GuidelinesPanel/imgHeadBorder/fuidelines2/btnSetHead"));
  EXPECT_EQ(GameData::file->LoadString("HEAD1"), "Head2");
  EXPECT_FALSE(h.visible("GuidelinesPanel/imgHeadBorder"));
  EXPECT_FALSE(h.visible("GuidelinesPanel/imgHeadBorder/fuidelines2"));
  // The menu under the guide is redrawn as soon as the portrait is confirmed: the stored name is
  // followed by "一世" for the first generation.
  EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), "无名氏一世");
  EXPECT_EQ(h.sprite("MenuPanel/topBar/btnPlayer"), "UI/Head/Head2");
  ASSERT_TRUE(h.visible("GuidelinesPanel/guidelines3"));
  // Name and portrait are already stored, but the guide does not count as done until the closing
  // tap has written this key.
  EXPECT_FALSE(GameData::file->KeyExists(Const::GUIDE));

  // The closing tap, anywhere.
  h.pressAt({600, 100});
  h.releaseAt({600, 100});
  EXPECT_FALSE(h.visible("GuidelinesPanel"));
  EXPECT_FALSE(GameManager::instance->isGuide);
  // A second store opened on the folder reads what reached the disk, so these checks fail if the
  // values are held only in the running game's memory.
  SaveStore disk;
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadString(Const::GUIDE), "PASS");
  EXPECT_EQ(disk.LoadString("NAME1"), "无名氏");
  EXPECT_EQ(disk.LoadString("HEAD1"), "Head2");

  // This destroys the host that h refers to, so h must not be used from here on and the new host
  // is fetched through w.
  w.restart();
  EXPECT_FALSE(w.host().visible("GuidelinesPanel"));
  EXPECT_EQ(w.host().text("MenuPanel/topBar/txtName"), "无名氏一世");
}

TEST(Guide, APortraitNeverTappedIsTheFirst) {
  GameWorld w;
  w.start();
  ASSERT_TRUE(w.host().tap("GuidelinesPanel/imgHeadBorder/guidelines1/btnSetName"));
  ASSERT_TRUE(w.host().tap("GuidelinesPanel/imgHeadBorder/fuidelines2/btnSetHead"));
  EXPECT_EQ(GameData::file->LoadString("HEAD1"), "Head0");
}

// The edit is left open by submit=false, so the backspaces still go to the field. What counts is
// that something was typed at all, not what is left at the end.
TEST(Guide, TypingThenErasingEverythingStoresAnEmptyName) {
  GameWorld w;
  w.start();
  w.host().typeInto(kInput, "阿福", /*submit=*/false);
  backspaces(w, 2);
  EXPECT_EQ(w.host().text(kInput), "");
  ASSERT_TRUE(w.host().tap("GuidelinesPanel/imgHeadBorder/guidelines1/btnSetName"));
  // The key is checked first, so that the empty string read next is known to have been stored and
  // not merely returned for a missing name.
  ASSERT_TRUE(GameData::file->KeyExists("NAME1"));
  EXPECT_EQ(GameData::file->LoadString("NAME1"), "");
}

TEST(Guide, ALongNameIsShownCutAndStoredWhole) {
  for (std::string name : {"一二三四五六七八", "😀😃😄😁😆😅🤣"}) {
    SCOPED_TRACE(name);
    // A new world for each name gives each one its own empty folder, so the guide starts again at
    // the name step.
    GameWorld w;
    w.start();
    w.host().typeInto(kInput, name);
    // The field keeps six characters and adds dots: "一二三四五六七八" shows as "一二三四五六...". The shortened
    // text is for display and must not be what gets saved.
    EXPECT_EQ(w.host().text(kInput), MenuPanel::firstChars(name, 6) + "...");
    ASSERT_TRUE(w.host().tap("GuidelinesPanel/imgHeadBorder/guidelines1/btnSetName"));
    EXPECT_EQ(GameData::file->LoadString("NAME1"), name);
  }
}

TEST(StartScene, TheSplashLoadsTheGameSceneAfterOneAndAHalfSeconds) {
  GameWorld w;
  eng::HeadlessHost& h = w.host();
  installGame(h.engine(), "Start");
  ASSERT_EQ(h.engine().sceneName(), "Start");
  EXPECT_TRUE(h.visible("StartPanel"));
  EXPECT_FALSE(h.visible("StartPanel/panel"));
  h.run(1.4, 0.1);
  EXPECT_EQ(h.engine().sceneName(), "Start");
  // The first run ends at 1.4 seconds, short of the limit, and this one reaches 1.6, beyond it.
  // The extra step gives the new scene a frame before it is examined.
  h.run(0.2, 0.1);
  h.step();
  EXPECT_EQ(h.engine().sceneName(), "Game");
  EXPECT_TRUE(h.visible("MenuPanel"));
  EXPECT_EQ(h.tryAt("StartPanel"), nullptr);
}

TEST(StartScene, APartnerSplashComesFirstForASecond) {
  GameWorld w;
  eng::HeadlessHost& h = w.host();
  nlohmann::json layout = h.engine().resources().layout("screens/StartPanel");
  // The switch is found by its position in the component list, so reordering the components of
  // StartPanel breaks this test. The template must be replaced before installGame builds the scene
  // from it.
  layout["components"][1]["isTarvo"] = true;
  h.engine().resources().defineTemplate("screens/StartPanel", layout);
  installGame(h.engine(), "Start");
  EXPECT_TRUE(h.visible("StartPanel/panel"));
  h.run(1.05, 0.05);
  EXPECT_FALSE(h.visible("StartPanel/panel"));
  EXPECT_EQ(h.engine().sceneName(), "Start");
  // With the 1.05 seconds above this makes 1.95, still on the splash, and the next run ends at
  // 2.15 in the game scene. The partner's second is therefore not simply added to the usual one
  // and a half, which would give 2.5.
  h.run(0.9, 0.05);
  EXPECT_EQ(h.engine().sceneName(), "Start");
  h.run(0.2, 0.05);
  EXPECT_EQ(h.engine().sceneName(), "Game");
}

}  // namespace
}  // namespace bv
