// The town menu: name line, gold, the lock rules of its buttons, the memorial button, the fight
// button and what a fresh showing of the menu writes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "screens/run/ui_manager.h"
#include "screens/town/menu_panel.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Writes the save that the next start will load, so every test calls it before w.start(). The
// guide key is stored before fill runs, which leaves fill free to overwrite it. A failed
// ASSERT_TRUE here marks the test failed but returns only from this helper, so the test body still
// runs on.
void seed(GameWorld& w, const std::function<void(SaveStore&)>& fill) {
  SaveStore s;
  s.open(w.folder());
  s.SaveString(Const::GUIDE, "PASS");
  fill(s);
  ASSERT_TRUE(s.Sync());
}

// The count covers everything played since the world began. Tests therefore take it just before a
// tap and compare the difference, never the bare number.
size_t clicks(GameWorld& w) {
  return w.host().audio.clipsPlayed("AudioManager/click").size();
}

// Hides and shows the menu again, as coming back from a run does.
void reshowMenu(GameWorld& w) {
  // Both calls fall before the single step, so the hiding gets no frame of its own; the menu is
  // read one frame after it came back.
  UIManager::instance->menuPanel->setActive(false);
  UIManager::instance->menuPanel->setActive(true);
  w.host().step();
}

// The limit is six characters: six pass whole, and seven become the first six plus "...". The
// inputs mix encoded widths, since a Chinese character takes three bytes in UTF-8 and these emoji
// four. The "mixed" name has 7 characters in 15 bytes, so a cut counted in bytes would split one
// of them.
TEST(MenuCharacters, NamesAreCutByCharactersNeverByBytes) {
  struct Case {
    const char* name;
    std::string in, shortName;
    size_t count;
  } cases[] = {
      {"ascii6", "abcdef", "abcdef", 6},
      {"ascii7", "abcdefg", "abcdef...", 7},
      {"chinese7", "一二三四五六七", "一二三四五六...", 7},
      {"emoji7", "😀😃😄😁😆😅🤣", "😀😃😄😁😆😅...", 7},
      {"mixed", "a😀b一c😃d", "a😀b一c😃...", 7},
      {"empty", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MenuPanel::charCount(c.in), c.count);
    EXPECT_EQ(MenuPanel::shortName(c.in), c.shortName);
  }
}

// The generation number picks the keys and ends the line: century 3 reads NAME3 and HEAD3 and adds
// 三世. The gold amount is larger than 32 bits can hold, so it also shows that the value stays a
// 64-bit one from the save to the label.
TEST(MenuStart, ShowsTheNameLinePortraitAndGold) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveInt(Const::CENTURY, 3);
    s.SaveString("NAME3", "阿福");
    s.SaveString("HEAD3", "Head4");
    s.SaveLong(Const::COIN, 1234567890123LL);
  });
  w.start();
  eng::HeadlessHost& h = w.host();
  EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), "阿福三世");
  EXPECT_EQ(h.sprite("MenuPanel/topBar/btnPlayer"), "UI/Head/Head4");
  EXPECT_EQ(h.text("MenuPanel/topBar/txtCoin"), "1234567890123");
  EXPECT_EQ(w.engine().timeScale(), 1.0f);

  // Gold changed elsewhere reaches the menu through the notification.
  GameData::file->SaveLong(Const::COIN, 42);
  GameManager::instance->coinUpdate();
  EXPECT_EQ(h.text("MenuPanel/topBar/txtCoin"), "42");
}

// Fixes the spelling of the numerals. Ten keeps its leading one (一十, not 十), and a skipped place
// is read as 零, as in 105 (一百零五) and 1010 (一千零一十). Each century needs its own world because the
// name is seeded under that century's key before the start.
TEST(MenuStart, GenerationsFromTenUpUseChineseNumeralsInEveryNameLine) {
  struct Case {
    int century;
    const char* line;
  } cases[] = {{9, "阿福九世"},    {10, "阿福一十世"},      {11, "阿福一十一世"},
               {20, "阿福二十世"}, {105, "阿福一百零五世"}, {1010, "阿福一千零一十世"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.century);
    GameWorld w;
    seed(w, [&](SaveStore& s) {
      s.SaveInt(Const::CENTURY, c.century);
      s.SaveString(Const::NAME + std::to_string(c.century), "阿福");
    });
    w.start();
    eng::HeadlessHost& h = w.host();
    EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), c.line);
    // The information screen shows the same name, so its line is compared with the same expected
    // text to keep the two from drifting apart.
    ASSERT_TRUE(h.tap("MenuPanel/topBar/btnPlayer"));
    EXPECT_EQ(h.text("InformationPanel/frame/txtName"), c.line);
  }
}

// Only generation 1 has a name and a portrait while the save says generation 2. The start itself
// must copy both to the keys ending in 2, with no action by the player.
TEST(MenuNameChange, ANewGenerationInheritsNameAndPortrait) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveInt(Const::CENTURY, 2);
    s.SaveString("NAME1", "阿福");
    s.SaveString("HEAD1", "Head3");
  });
  w.start();
  EXPECT_EQ(GameData::file->LoadString("NAME2"), "阿福");
  EXPECT_EQ(GameData::file->LoadString("HEAD2"), "Head3");
  EXPECT_EQ(w.host().text("MenuPanel/topBar/txtName"), "阿福二世");
  EXPECT_EQ(w.host().sprite("MenuPanel/topBar/btnPlayer"), "UI/Head/Head3");
  // Flushed: the inherited keys are on disk.
  SaveStore disk;
  // A second store opened on the same folder sees only what was written out. Reading through
  // GameData::file would also pass if the copy were held in memory alone.
  disk.open(w.folder());
  EXPECT_EQ(disk.LoadString("NAME2"), "阿福");
}

// With no NAME1 or HEAD1 to inherit, no empty keys may be created for generation 2. The line is
// then the bare suffix 二世.
TEST(MenuNameChange, NothingAbsentIsCopiedAndAnAbsentNameJoinsAsEmpty) {
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::CENTURY, 2); });
  w.start();
  EXPECT_FALSE(GameData::file->KeyExists("NAME2"));
  EXPECT_FALSE(GameData::file->KeyExists("HEAD2"));
  EXPECT_EQ(w.host().text("MenuPanel/topBar/txtName"), "二世");
}

// The two ways of refreshing the line differ on purpose here: a rename puts the shortened name
// before 一世, while showing the menu again puts the full one. The save holds the full name from the
// rename on, so the cut is a matter of display only.
TEST(MenuNameChange, ALongNameIsCutAfterARenameAndWholeWhenTheMenuIsShownAgain) {
  const std::string names[] = {"一二三四五六七", "😀😃😄😁😆😅🤣"};
  const std::string cut[] = {"一二三四五六...", "😀😃😄😁😆😅..."};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    GameWorld w;
    seed(w, [](SaveStore& s) { s.SaveString("NAME1", "阿福"); });
    w.start();
    eng::HeadlessHost& h = w.host();
    ASSERT_TRUE(h.tap("MenuPanel/topBar/btnPlayer"));
    ASSERT_TRUE(h.tap("InformationPanel/frame/btnName"));
    h.typeInto("InformationPanel/frame/SelectNameObj/nameFrame/inputName", names[i]);
    EXPECT_EQ(GameData::file->LoadString("NAME1"), names[i]);
    EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), cut[i] + "一世");
    reshowMenu(w);
    EXPECT_EQ(h.text("MenuPanel/topBar/txtName"), names[i] + "一世");
  }
}

// Which of the five lockable buttons are open, by progress.
struct LockCase {
  const char* name;
  int allLevel;
  std::vector<int> lived;  // how generations 1, 2, ... ended (1 came home, 0 died)
  bool equipment, library, history, cemetery, board;
};

class MenuLocks : public ::testing::TestWithParam<LockCase> {};

// A locked button is grey, shows its label and still receives the tap, which is why tap() must
// return true for it as well. What tells it from an open one is that its screen stays hidden and
// the click count does not rise.
TEST_P(MenuLocks, OpenByProgressAndLockedOnesIgnoreTapsSilently) {
  const LockCase& c = GetParam();
  GameWorld w;
  seed(w, [&](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, c.allLevel);
    // The current generation comes right after the listed ones, so all entries of lived belong to
    // the past. For {0, 1, 0} the century is 4 and the endings go to generations 1, 2 and 3.
    s.SaveInt(Const::CENTURY, static_cast<int>(c.lived.size()) + 1);
    for (size_t k = 0; k < c.lived.size(); ++k)
      s.SaveInt(Const::CENTURY + std::to_string(k + 1) + "LIEV", c.lived[k]);
  });
  w.start();
  eng::HeadlessHost& h = w.host();
  struct Lockable {
    const char* button;
    const char* label;
    const char* screen;
    bool open;
  } buttons[] = {
      {"btnEquipment", "txtEquipment", "EquipmentPanel", c.equipment},
      {"btnLibrary", "txtLibrary", "LibraryPanel", c.library},
      {"btnHistory", "txtHistory", "HistoryPanel", c.history},
      {"btnCemtery", "txtCemtery", "CemeteryPanel", c.cemetery},
      {"btnBulletinboard", "txtBulletinboard", "BulletinboardPanel", c.board},
  };
  for (const Lockable& b : buttons) {
    SCOPED_TRACE(b.button);
    const std::string path = std::string("MenuPanel/") + b.button;
    EXPECT_EQ(h.material(path), b.open ? "" : "Materical/Gray");
    EXPECT_EQ(h.visible(path + "/" + b.label), !b.open);
    const size_t before = clicks(w);
    ASSERT_TRUE(h.tap(path));
    EXPECT_EQ(h.visible(b.screen), b.open);
    EXPECT_EQ(clicks(w), before + (b.open ? 1 : 0));
    // Hides the screen directly so that it cannot cover the next button. For a locked button it is
    // already hidden.
    w.engine().find(b.screen)->setActive(false);
  }
  // The buttons that never lock.
  const std::pair<const char*, const char*> always[] = {
      {"MenuPanel/topBar/btnSet", "SetPanel"},
      {"MenuPanel/btnBag", "BagPanel"},
      {"MenuPanel/topBar/btnAddCoin", "FreeCoinPanel"},
      {"MenuPanel/topBar/btnPlayer", "InformationPanel"},
      {"MenuPanel/btnDayGift", "DayGiftPanel"},
  };
  for (auto [button, screen] : always) {
    SCOPED_TRACE(button);
    const size_t before = clicks(w);
    ASSERT_TRUE(h.tap(button));
    EXPECT_TRUE(h.visible(screen));
    EXPECT_EQ(clicks(w), before + 1);
    w.engine().find(screen)->setActive(false);
  }
}

// The cases sit on both sides of each threshold: equipment and library are shut at floor 1 and
// open at 2, the board is shut at 9 and open at 10. History and cemetery ignore the floor and need
// one past generation that came home or died, so each opens at floor 1 without the other.
INSTANTIATE_TEST_SUITE_P(
    Progress, MenuLocks,
    ::testing::Values(LockCase{"FirstFloor", 1, {}, false, false, false, false, false},
                      LockCase{"SecondFloor", 2, {}, true, true, false, false, false},
                      LockCase{"NinthFloor", 9, {}, true, true, false, false, false},
                      LockCase{"TenthFloor", 10, {}, true, true, false, false, true},
                      LockCase{"OneCameHome", 1, {1}, false, false, true, false, false},
                      LockCase{"OneDied", 1, {0}, false, false, false, true, false},
                      LockCase{"BothEndings", 30, {0, 1, 0}, true, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuLocks, AnUnlockSeenWhileRunningStaysUntilTheProgramEnds) {
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, 2); });
  w.start();
  // From here on the save alone would lock the button again. The reshown menu must keep it open,
  // and only the restart goes back to what the saved floor says.
  GameData::file->SaveInt(Const::ALLLEVEL, 1);
  reshowMenu(w);
  EXPECT_EQ(w.host().material("MenuPanel/btnEquipment"), "");
  w.restart();
  EXPECT_EQ(w.host().material("MenuPanel/btnEquipment"), "Materical/Gray");
}

// The test is for equality, not for a minimum: 101 hides the button just as 99 does.
TEST(MenuHero, TheMemorialButtonNeedsExactlyFloor100WhenTheMenuIsCreated) {
  for (int level : {99, 100, 101}) {
    SCOPED_TRACE(level);
    GameWorld w;
    seed(w, [&](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, level); });
    w.start();
    EXPECT_EQ(w.host().visible("MenuPanel/btnHero"), level == 100);
  }
  // Reaching 100 later shows it only from the next start.
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, 99); });
  w.start();
  GameData::file->SaveInt(Const::ALLLEVEL, 100);
  // The restart must find floor 100 on disk, so the change is flushed first. The reshown menu
  // before it still hides the button, since the choice was made when the menu was created.
  GameData::file->Sync();
  reshowMenu(w);
  EXPECT_FALSE(w.host().visible("MenuPanel/btnHero"));
  w.restart();
  ASSERT_TRUE(w.host().visible("MenuPanel/btnHero"));
  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap("MenuPanel/btnHero"));
  EXPECT_TRUE(w.host().visible("WinPanel"));
  EXPECT_EQ(clicks(w), before);  // the memorial opens without a sound
}

// Only the value 1 shows the button. The case 2 guards against reading the key as "anything but
// zero".
TEST(MenuRecovery, TheRecoveryButtonShowsOnlyWhileEquipmentWaits) {
  for (int waiting : {0, 1, 2}) {
    SCOPED_TRACE(waiting);
    GameWorld w;
    seed(w, [&](SaveStore& s) { s.SaveInt(Const::ADVEQUIP, waiting); });
    w.start();
    EXPECT_EQ(w.host().visible("MenuPanel/btnGetEquip"), waiting == 1);
    if (waiting == 1) {
      ASSERT_TRUE(w.host().tap("MenuPanel/btnGetEquip"));
      EXPECT_TRUE(w.host().visible("AdvEquipPanel"));
    }
  }
}

TEST(MenuFreeGold, OpensThePlainOffer) {
  GameWorld w;
  seed(w, [](SaveStore&) {});
  w.start();
  eng::Object* notEnough = w.engine().find("FreeCoinPanel")->findDeep("txtNoEnough");
  ASSERT_NE(notEnough, nullptr);
  // Both texts are put into the opposite of the expected state while the screen is still hidden.
  // Opening it from the menu has to set them, so the test cannot pass on the layout's defaults.
  notEnough->setActive(true);
  w.engine().find("FreeCoinPanel")->findDeep("txtGetName")->setActive(false);
  ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnAddCoin"));
  EXPECT_FALSE(notEnough->visible());
  EXPECT_TRUE(w.engine().find("FreeCoinPanel")->findDeep("txtGetName")->visible());
}

TEST(MenuStubScreens, EveryStubScreenHasATitleAndCloses) {
  GameWorld w;
  seed(w, [](SaveStore&) {});
  w.start();
  for (const char* screen : {"DayGiftPanel", "FreeCoinPanel", "AdvEquipPanel", "LibraryPanel",
                             "HistoryPanel", "CemeteryPanel", "BulletinboardPanel"}) {
    SCOPED_TRACE(screen);
    w.engine().find(screen)->setActive(true);
    w.host().step();
    EXPECT_FALSE(w.host().text(std::string(screen) + "/frame/txtTitle").empty());
    ASSERT_TRUE(w.host().tap(std::string(screen) + "/frame/btnClose"));
    EXPECT_FALSE(w.host().visible(screen));
    // Shown a second time because the close button has just hidden it; the back key must close
    // each of these screens as well.
    w.engine().find(screen)->setActive(true);
    w.host().back();
    EXPECT_FALSE(w.host().visible(screen));
  }
}

// The leftover mode 2 has no saved run behind it, so the start resets it to 0 both in the manager
// and in the save, before the fight button is touched. The button then goes straight to the run
// without asking for a mode.
TEST(MenuFight, BelowFloor100ARunStartsOnEasyWhenNoRunIsSaved) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveInt(Const::ALLLEVEL, 99);
    s.SaveInt(Const::HARD, 2);
  });
  w.start();
  EXPECT_EQ(GameManager::instance->hard(), 0);
  EXPECT_EQ(GameData::file->LoadInt(Const::HARD), 0);
  const size_t before = clicks(w);
  ASSERT_TRUE(w.host().tap("MenuPanel/btnFighting"));
  EXPECT_EQ(clicks(w), before + 1);
  EXPECT_FALSE(w.host().visible("MenuPanel"));
  EXPECT_TRUE(w.host().visible("GamePanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::game);
  EXPECT_EQ(GameManager::instance->hard(), 0);
  EXPECT_EQ(w.host().audio.clipOf("AudioManager/audBg"), "Audio/bg_Monstor");
}

// At floor 100 the fight button only asks for the mode. The menu stays visible underneath and the
// current model remains menu, so no run has begun yet.
TEST(MenuFight, FromFloor100TheModeSelectOpensOverTheMenu) {
  GameWorld w;
  seed(w, [](SaveStore& s) { s.SaveInt(Const::ALLLEVEL, 100); });
  w.start();
  ASSERT_TRUE(w.host().tap("MenuPanel/btnFighting"));
  EXPECT_TRUE(w.host().visible("GameSelectPanel"));
  EXPECT_TRUE(w.host().visible("MenuPanel"));
  EXPECT_FALSE(w.host().visible("GamePanel"));
  EXPECT_EQ(GameManager::currentModel, GameModel::menu);
}

// The counterpart of the reset to easy: with GAMING set to 1, the stored mode 2 must survive the
// start in both places, or the saved run would go on at another difficulty.
TEST(MenuFight, ASavedRunKeepsItsMode) {
  GameWorld w;
  seed(w, [](SaveStore& s) {
    s.SaveInt(Const::GAMING, 1);
    s.SaveInt(Const::HARD, 2);
    s.SaveInt(Const::GUIDE + "GAME", 1);
  });
  w.start();
  EXPECT_EQ(GameManager::instance->hard(), 2);
  EXPECT_EQ(GameData::file->LoadInt(Const::HARD), 2);
}

}  // namespace
}  // namespace bv
