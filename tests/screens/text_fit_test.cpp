// Gold amounts, names and counters stay on one line in their rectangles, however large the
// purse and however long the hero's name.
#include <gtest/gtest.h>

#include <string>

#include "core/const.h"
#include "core/save_store.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "screens/run/ui_manager.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

// Checks that text stays inside its rectangle by starting the game from a prepared save and
// measuring what the labels really show. The fixture writes the purse, the name and the other keys
// to disk and only then starts the world, so the screens read these values as they load. The tests
// then show one screen after another, let a frame run and pass the label's path and expected text
// to a shared check.
constexpr int64_t kRichPurse = 87654321;
const std::string kLongName = "光明谷最勇敢的英雄";

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveStore st;
    st.open(w.folder());
    st.SaveString(Const::GUIDE, "PASS");
    st.SaveInt(Const::ALLLEVEL, 70);
    st.SaveLong(Const::COIN, kRichPurse);
    st.SaveString(Const::NAME + "1", kLongName);
    st.SaveString(Const::HEAD + "1", "Head1");
    for (const char* flag : {"SYNTHETIC", "FORG", "ENCHAT"}) st.SaveInt(Const::GUIDE + flag, 1);
    // The keys have to be on disk before the world starts, because this store is separate from the
    // one the game opens.
    ASSERT_TRUE(st.Sync());
    w.start();
  }
  void show(eng::Object* screen) {
    screen->setActive(true);
    w.host().step();
  }
  // The text shows `want` on one line that fits inside its rectangle.
  void expectFits(const std::string& path, const std::string& want) {
    SCOPED_TRACE(path);
    const eng::Text* t = w.host().at(path).get<eng::Text>();
    ASSERT_NE(t, nullptr);
    // A label may carry more than the wanted text, so this searches for it, while the width below
    // is measured over the whole string.
    EXPECT_NE(t->text().find(want), std::string::npos) << t->text();
    EXPECT_TRUE(t->singleLine());
    const float width = w.engine().measureText(t->text(), t->shownSize());
    EXPECT_LE(width, t->object().rect.w) << "at size " << t->shownSize();
  }
  GameWorld w;
};

TEST_F(TextFit, AnEightDigitPurseStaysOnOneLineOnEveryScreenThatShowsIt) {
  const std::string gold = std::to_string(kRichPurse);
  auto* ui = UIManager::instance;
  expectFits("MenuPanel/topBar/txtCoin", gold);
  show(ui->bagPanel);
  expectFits("BagPanel/txtCoin", gold);
  ui->bagPanel->setActive(false);
  show(ui->equipmentPanel);
  struct Case {
    eng::Object* screen;
    const char* path;
  };
  const Case cases[] = {
      {ui->syntheticPanel, "SyntheticPanel/txtCoin"},
      {ui->forgingPanel, "ForgingPanel/txtCoin"},
      {ui->enchantPanel, "EnChantPanel/txtCoin"},
      {ui->buyPanel, "BuyPanel/txtCoin"},
  };
  for (const auto& c : cases) {
    show(c.screen);
    expectFits(c.path, gold);
    // The equipment screen stays open underneath, but each of these four is hidden for a frame
    // before the next one opens.
    c.screen->setActive(false);
    w.host().step();
  }
  show(ui->informationPanel);
  expectFits("InformationPanel/frame/txtCoin", gold);
}

TEST_F(TextFit, ALongNameStaysOnItsOwnLineAboveTheGold) {
  show(UIManager::instance->informationPanel);
  expectFits("InformationPanel/frame/txtName", kLongName);
  const eng::Rect name = w.host().at("InformationPanel/frame/txtName").worldRect();
  const eng::Rect gold = w.host().at("InformationPanel/frame/txtCoin").worldRect();
  // Y grows downwards and touching is allowed: a name at 100 with height 40 passes with the gold
  // at 140 and fails at 139.
  EXPECT_LE(name.y + name.h, gold.y) << "the name line ends above the gold row";
}

}  // namespace
}  // namespace bv
