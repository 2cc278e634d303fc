// The tiles of the menu and of the equipment hub: each with a picture of its own, a locked one
// saying what unlocks it, and a newly unlocked one announced and marked until first opened.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "screens/run/ui_manager.h"
#include "screens/town/menu_panel.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

const char* const kMenuTiles[] = {"btnBag",     "btnEquipment", "btnLibrary",
                                  "btnHistory", "btnCemtery",   "btnBulletinboard",
                                  "btnDayGift", "btnGetEquip",  "btnHero"};
const char* const kHubTabs[] = {"btnBuy", "btnSynthetic", "btnForging", "btnEnchat"};

void seed(GameWorld& w, const std::function<void(SaveStore&)>& fill) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  fill(s);
  ASSERT_TRUE(s.Sync());
}

void reshowMenu(GameWorld& w) {
  UIManager::instance->menuPanel->setActive(false);
  UIManager::instance->menuPanel->setActive(true);
  w.host().step();
}

bool marked(GameWorld& w, const std::string& tile) {
  eng::Object* mark = w.host().at("MenuPanel/" + tile).find("imgNew");
  return mark && mark->activeSelf();
}

size_t played(GameWorld& w, const std::string& effect) {
  return w.host().audio.clipsPlayed("AudioManager/" + effect).size();
}

TEST(MenuTiles, EveryTileShowsAPictureOfItsOwnFromTheIconSet) {
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/assets/art/ui.json");
  const nlohmann::json ui = nlohmann::json::parse(in);
  GameWorld w;
  seed(w, [](SaveStore&) {});
  w.start();
  std::set<std::string> sprites;
  auto check = [&](eng::Object& tile) {
    SCOPED_TRACE(tile.path());
    eng::Object* icon = tile.find("imgIcon");
    if (!icon) icon = tile.find("imgBag");
    ASSERT_NE(icon, nullptr) << "a tile without a picture";
    const std::string sprite = icon->get<eng::Image>()->sprite();
    EXPECT_TRUE(ui.contains(sprite)) << sprite << " is not drawn from the icon set";
    EXPECT_TRUE(sprites.insert(sprite).second) << "two tiles show " << sprite;
    // The picture sits inside its tile, clear of the tile's name.
    EXPECT_LE(icon->rect.x + icon->rect.w, tile.rect.w);
    EXPECT_LE(icon->rect.y + icon->rect.h, tile.rect.h);
    for (const char* label : {"txtLabel", "Text"}) {
      if (eng::Object* l = tile.find(label)) {
        EXPECT_FALSE(icon->rect.overlaps(l->rect)) << label;
      }
    }
  };
  for (const char* t : kMenuTiles) check(w.host().at(std::string("MenuPanel/") + t));
  check(w.host().at("MenuPanel/btnFighting"));
  for (const char* t : kHubTabs) check(w.host().at(std::string("EquipmentPanel/initial/") + t));
}

// A tap on a locked tile opens nothing and makes no sound, but says what unlocks it.
TEST(MenuTiles, ALockedTileSaysWhatUnlocksItWhenTapped) {
  struct Case {
    const char* tile;
    const char* says;
  };
  const Case cases[] = {
      {"btnEquipment", "到达第2层解锁"},      {"btnLibrary", "到达第2层解锁"},
      {"btnHistory", "有英雄归来后解锁"},     {"btnCemtery", "有英雄阵亡后解锁"},
      {"btnBulletinboard", "到达第10层解锁"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    GameWorld w;
    seed(w, [](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, 1); });
    w.start();
    const size_t clicks = played(w, "click");
    ASSERT_TRUE(w.host().tap(std::string("MenuPanel/") + c.tile));
    EXPECT_EQ(played(w, "click"), clicks);
    EXPECT_TRUE(w.host().visible("MenuPanel"));
    ASSERT_TRUE(w.host().visible(UIManager::kRewardNote));
    EXPECT_EQ(w.host().text(UIManager::kRewardNote), c.says);
  }
}

// A run that unlocks tiles: back in town they are announced with a sound and marked new; the
// mark stays (through a restart too) until the tile is first opened, and then goes for good.
TEST(MenuTiles, ANewUnlockIsAnnouncedAndMarkedUntilFirstOpened) {
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, 1); });
  w.start();
  EXPECT_FALSE(marked(w, "btnEquipment"));
  EXPECT_FALSE(w.host().visible(UIManager::kRewardNote));
  // The run reached floor 12.
  GameData::file->SaveInt(Const::ALLLEVEL, 12);
  const size_t fanfare = played(w, "UpLevel");
  reshowMenu(w);
  ASSERT_TRUE(w.host().visible(UIManager::kRewardNote));
  EXPECT_EQ(w.host().text(UIManager::kRewardNote), "解锁了：装备、图鉴、统计！");
  EXPECT_EQ(played(w, "UpLevel"), fanfare + 1);
  for (const char* t : {"btnEquipment", "btnLibrary", "btnBulletinboard"})
    EXPECT_TRUE(marked(w, t)) << t;
  EXPECT_FALSE(marked(w, "btnHistory"));
  // Shown again, nothing more is announced.
  w.host().pressAt({360, 1270});
  w.host().releaseAt({360, 1270});
  reshowMenu(w);
  EXPECT_FALSE(w.host().visible(UIManager::kRewardNote));

  ASSERT_TRUE(w.host().tap("MenuPanel/btnLibrary"));
  EXPECT_TRUE(w.host().visible("LibraryPanel"));
  EXPECT_FALSE(marked(w, "btnLibrary"));
  EXPECT_TRUE(marked(w, "btnEquipment"));
  ASSERT_TRUE(GameData::file->Sync());
  w.restart();
  EXPECT_FALSE(marked(w, "btnLibrary"));
  EXPECT_TRUE(marked(w, "btnEquipment"));
  EXPECT_TRUE(marked(w, "btnBulletinboard"));
}

// An old save has no record of the tiles opened: what it has unlocked is not new to its player,
// and loading it writes nothing.
TEST(MenuTiles, AnOldSavesUnlockedTilesAreNotNewAndNothingIsWritten) {
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, 45); });
  w.start();
  for (const char* t : {"btnEquipment", "btnLibrary", "btnBulletinboard"})
    EXPECT_FALSE(marked(w, t)) << t;
  EXPECT_FALSE(w.host().visible(UIManager::kRewardNote));
  EXPECT_FALSE(GameData::file->KeyExists(Const::TILESOPENED));
  // The forge is open but not new either, and opening a tile that is not new writes nothing.
  ASSERT_TRUE(w.host().tap("MenuPanel/btnEquipment"));
  EXPECT_FALSE(w.host().at("EquipmentPanel/initial/btnForging").find("imgNew")->activeSelf());
  EXPECT_FALSE(GameData::file->KeyExists(Const::TILESOPENED));
}

// The hub's forge: locked, its tab says what unlocks it; unlocked by a run, it is marked on the
// hub (and behind the menu's equipment tile) until the forge is first opened.
TEST(MenuTiles, TheForgeTabSaysWhatUnlocksItAndIsMarkedNewUntilOpened) {
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, 30); });
  w.start();
  ASSERT_TRUE(w.host().tap("MenuPanel/btnEquipment"));
  ASSERT_TRUE(w.host().visible("EquipmentPanel"));
  eng::Object& forge = w.host().at("EquipmentPanel/initial/btnForging");
  EXPECT_FALSE(forge.find("imgIcon")->activeSelf());  // the lock picture alone
  ASSERT_TRUE(w.host().tap(forge));
  EXPECT_FALSE(w.host().visible("ForgingPanel"));
  ASSERT_TRUE(w.host().visible(UIManager::kRewardNote));
  EXPECT_EQ(w.host().text(UIManager::kRewardNote),
            w.host().at("EquipmentPanel/initial/txtForgingPro").get<eng::Text>()->text());
  ASSERT_TRUE(w.host().tap("EquipmentPanel/btnClose"));

  GameData::file->SaveInt(Const::ALLLEVEL, 41);
  reshowMenu(w);
  EXPECT_NE(w.host().text(UIManager::kRewardNote).find("锻造"), std::string::npos)
      << w.host().text(UIManager::kRewardNote);
  EXPECT_TRUE(marked(w, "btnEquipment"));
  w.host().pressAt({360, 1270});
  w.host().releaseAt({360, 1270});
  ASSERT_TRUE(w.host().tap("MenuPanel/btnEquipment"));
  EXPECT_TRUE(forge.find("imgNew")->activeSelf());
  EXPECT_TRUE(forge.find("imgIcon")->activeSelf());
  ASSERT_TRUE(w.host().tap(forge));
  EXPECT_FALSE(forge.find("imgNew")->activeSelf());
  EXPECT_TRUE(GameData::file->LoadInt(Const::TILESOPENED) & MenuPanel::kTileForging);
}

}  // namespace
}  // namespace bv
