// The settings screen carries the credits line of the icon set the pictures are drawn from,
// in the language chosen.
#include <gtest/gtest.h>

#include <string>

#include "core/const.h"
#include "core/save_store.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

TEST(Credits, TheSettingsScreenNamesTheIconSetItsAuthorsAndLicenceInEitherLanguage) {
  GameWorld w;
  {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    ASSERT_TRUE(s.Sync());
  }
  w.start();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap("MenuPanel/topBar/btnSet"));
  h.step();
  const std::string line = "SetPanel/frame/txtCredits";
  ASSERT_TRUE(h.visible(line));

  struct Case {
    const char* language;
    const char* button;
    const char* says;  // a word of that language's line
  };
  const Case cases[] = {{"Japanese", "SetPanel/frame/btnJan", "アイコン"},
                        {"Chinese", "SetPanel/frame/btnChinese", "图标"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(h.tap(c.button));
    h.step();
    const std::string text = h.text(line);
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    for (const char* must : {"Game Icons", "game-icons.net", "Lorc", "Delapouite", "CC BY 3.0"})
      EXPECT_NE(text.find(must), std::string::npos) << must << " missing from " << text;
  }
}

}  // namespace
}  // namespace bv
