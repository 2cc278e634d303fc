// The three languages: the stored choice and what its values mean, the device's language for
// a new player, the English button, the label tables of every language, and the English
// generation names.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/const.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"
#include "platform/shown_text.h"
#include "screens/run/ui_manager.h"
#include "screens/town/set_panel.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr const char* kSet = "SetPanel/frame/";

nlohmann::json labels(const std::string& file) {
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/assets/locale/" + file);
  return nlohmann::json::parse(in);
}

// The stored LUANGUAGE value (-1: none), or -1 when the save has none.
int32_t storedLanguage(GameWorld& w) {
  SaveStore s;
  s.open(w.folder());
  return s.KeyExists(Const::LUANGUAGE) ? s.LoadInt(Const::LUANGUAGE) : -1;
}

struct StartCase {
  const char* name;
  bool guidePassed;                 // an existing player, or a new one
  int32_t stored;                   // LUANGUAGE before the start, -1 for none
  std::vector<std::string> device;  // the device's languages, most preferred first
  const char* shown;                // the language the game starts in
  int32_t storedAfter;              // LUANGUAGE after the start, -1 for none
};

class LanguageAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(LanguageAtStart, AStoredChoiceWinsAndANewPlayerGetsTheDevicesLanguage) {
  const StartCase& c = GetParam();
  GameWorld w;
  {
    SaveStore st;
    st.open(w.folder());
    if (c.guidePassed) st.SaveString(Const::GUIDE, "PASS");
    if (c.stored >= 0) st.SaveInt(Const::LUANGUAGE, c.stored);
    st.SaveInt(Const::CENTURY, 1);
    ASSERT_TRUE(st.Sync());
  }
  w.host().platform.languages = c.device;
  w.start();
  EXPECT_EQ(w.engine().localization().language(), c.shown);
  EXPECT_EQ(GameManager::instance->isChinese, std::string(c.shown) == "zh");
  // Whatever the start kept reaches the file with the next flush.
  GameData::file->Sync();
  EXPECT_EQ(storedLanguage(w), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageAtStart,
    ::testing::Values(
        // Values stored before English existed keep their meaning; 2 is English.
        StartCase{"StoredChinese", true, 0, {"en-US"}, "zh", 0},
        StartCase{"StoredJapanese", true, 1, {"en-US"}, "ja", 1},
        StartCase{"StoredEnglish", true, 2, {"zh-CN"}, "en", 2},
        StartCase{"StoredUnknownIsChinese", true, 7, {"en-US"}, "zh", 7},
        StartCase{"NewPlayerWithAStoredChoice", false, 1, {"en-US"}, "ja", 1},
        // An existing player who never chose has always read Chinese.
        StartCase{"ExistingPlayerWithoutAChoice", true, -1, {"en-US"}, "zh", -1},
        // A new player reads the first of the device's languages that the game speaks.
        StartCase{"NewPlayerOnAnEnglishDevice", false, -1, {"en-GB"}, "en", 2},
        StartCase{"NewPlayerFirstSpokenLanguageWins", false, -1, {"fr-FR", "ja_JP", "en"}, "ja", 1},
        StartCase{"NewPlayerOnAChineseDevice", false, -1, {"zh-TW", "en-US"}, "zh", -1},
        StartCase{"NewPlayerNoLanguageSpoken", false, -1, {"de-DE", "fr"}, "zh", -1},
        StartCase{"NewPlayerDeviceSaysNothing", false, -1, {}, "zh", -1}),
    [](const ::testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

TEST(SystemLanguage, ReadsTheLanguagePartOfEachTag) {
  struct Case {
    std::vector<std::string> tags;
    const char* want;
  };
  const Case cases[] = {{{"EN-us"}, "en"}, {{"ja"}, "ja"},     {{"zh_Hant_TW"}, "zh"},
                        {{"eng"}, "zh"},   {{"", "en"}, "en"}, {{"pt-BR", "ja-JP"}, "ja"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags.back());
    EXPECT_EQ(SetPanel::systemLanguage(c.tags), c.want);
  }
}

class EnglishSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveStore st;
    st.open(w.folder());
    st.SaveString(Const::GUIDE, "PASS");
    st.SaveInt(Const::GUIDE + "GAME", 1);
    st.SaveString(Const::NAME + "1", "Aldric");
    st.SaveInt(Const::CENTURY, 3);
    st.SaveString(Const::NAME + "3", "Aldric");
    ASSERT_TRUE(st.Sync());
    w.start();
    w.host().at("SetPanel").setActive(true);
    w.host().step();
  }
  bool marked(const char* button, const char* mark) {
    return w.host().visible(std::string(kSet) + button + "/" + mark);
  }
  GameWorld w;
};

TEST_F(EnglishSetting, TheThirdButtonSwitchesEveryLabelAndOneMarkFollows) {
  const std::string title = std::string(kSet) + "txtTitle";
  ASSERT_EQ(w.host().text(title), "设置");
  EXPECT_EQ(w.host().text("MenuPanel/topBar/txtName"), "Aldric三世");

  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnEnglish"));
  EXPECT_EQ(w.host().text(title), "Settings");
  EXPECT_EQ(w.host().text(std::string(kSet) + "txtMusic"), "Music");
  EXPECT_EQ(storedLanguage(w), 2);
  EXPECT_FALSE(GameManager::instance->isChinese);
  EXPECT_TRUE(marked("btnEnglish", "imgEnglishTure"));
  EXPECT_FALSE(marked("btnChinese", "imgChineseTure"));
  EXPECT_FALSE(marked("btnJan", "imgJanTure"));
  // The menu's name line is built in code: it follows at once.
  EXPECT_EQ(w.host().text("MenuPanel/topBar/txtName"), "Aldric III");

  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnJan"));
  EXPECT_EQ(w.host().text(title), "設定");
  EXPECT_TRUE(marked("btnJan", "imgJanTure"));
  EXPECT_FALSE(marked("btnEnglish", "imgEnglishTure"));
  EXPECT_EQ(w.host().text("MenuPanel/topBar/txtName"), "Aldric三世");
  ASSERT_TRUE(w.host().tap(std::string(kSet) + "btnEnglish"));

  w.restart();
  EXPECT_EQ(w.engine().localization().language(), "en");
  EXPECT_EQ(w.host().text(title), "Settings");
  w.host().at("SetPanel").setActive(true);
  w.host().step();
  EXPECT_TRUE(marked("btnEnglish", "imgEnglishTure"));
  EXPECT_FALSE(marked("btnChinese", "imgChineseTure"));
}

// Switched in the settings opened from a run, the hero's name line in the fight follows.
TEST_F(EnglishSetting, TheHerosNameInAFightFollowsASwitchMidRun) {
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap(std::string(kSet) + "btnClose"));
  h.at("GameSelectPanel").setActive(true);
  h.step();
  ASSERT_TRUE(h.tap("GameSelectPanel/frame/btnEasy"));
  h.run(0.5);
  auto nameLine = [&] {
    eng::Object* hero = w.engine().findDeep("Aldric");
    eng::Object* line = hero ? hero->findDeep("txtName") : nullptr;
    return line ? line->get<eng::Text>()->text() : std::string("(no name line)");
  };
  EXPECT_EQ(nameLine(), "Aldric三世");
  ASSERT_TRUE(h.tap("GamePanel/topBar/btnSet"));
  ASSERT_TRUE(h.tap(std::string(kSet) + "btnEnglish"));
  ASSERT_TRUE(h.tap(std::string(kSet) + "btnClose"));
  h.run(0.1);
  EXPECT_EQ(nameLine(), "Aldric III");
}

// Every label of the game exists in every language, with text where the Chinese has text,
// and no language holds a label the game does not have.
TEST(LabelTables, EveryLanguageHoldsEveryLabel) {
  const nlohmann::json zh = labels("zh.json");
  for (const char* file : {"ja.json", "en.json"}) {
    SCOPED_TRACE(file);
    const nlohmann::json other = labels(file);
    for (auto& [key, v] : zh.items()) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(other.contains(key)) << "no label";
      EXPECT_FALSE(other[key].get<std::string>().empty() && !v.get<std::string>().empty());
    }
    for (auto& [key, v] : other.items()) EXPECT_TRUE(zh.contains(key)) << key << " has no Chinese";
  }
}

// The first Chinese or Japanese character in a text, or empty when it has none.
std::string firstCjk(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (len == 3 && i + 2 < s.size()) {
      const unsigned cp = ((c & 0x0Fu) << 12) |
                          ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      // Kana, CJK punctuation, the ideographs and the full-width forms.
      if ((cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
          (cp >= 0xFF00 && cp <= 0xFFEF))
        return s.substr(i, 3);
    }
    i += len;
  }
  return {};
}

TEST(LabelTables, EnglishLabelsAreAllEnglish) {
  const nlohmann::json en = labels("en.json");
  for (auto& [key, v] : en.items())
    EXPECT_EQ(firstCjk(v.get<std::string>()), "") << key << ": " << v.get<std::string>();
  EXPECT_EQ(firstCjk("Floor 3"), "");
  EXPECT_EQ(firstCjk("Floor 3层"), "层");
  EXPECT_EQ(firstCjk("Crit 5％"), "％");
}

TEST(GenerationNames, EnglishWritesRomanNumeralsThenOrdinals) {
  struct Case {
    int generation;
    const char* want;
  };
  const Case cases[] = {{1, "I"},
                        {3, "III"},
                        {4, "IV"},
                        {9, "IX"},
                        {14, "XIV"},
                        {40, "XL"},
                        {99, "XCIX"},
                        {1999, "MCMXCIX"},
                        {3999, "MMMCMXCIX"},
                        {4000, "the 4000th"},
                        {4001, "the 4001st"},
                        {4011, "the 4011th"},
                        {4112, "the 4112th"},
                        {4022, "the 4022nd"},
                        {4023, "the 4023rd"}};
  for (const Case& c : cases) EXPECT_EQ(ShownText::englishGeneration(c.generation), c.want);
}

TEST(GenerationNames, EachLanguageWritesTheNameLineInItsOwnForm) {
  GameWorld w;
  w.start();
  struct Case {
    const char* lang;
    int generation;
    const char* want;
  };
  const Case cases[] = {
      {"zh", 12, "阿福一十二世"}, {"ja", 12, "阿福一十二世"}, {"en", 12, "阿福 XII"}};
  for (const Case& c : cases) {
    w.engine().localization().setLanguage(c.lang);
    EXPECT_EQ(ShownText::generationName(w.engine(), "阿福", c.generation), c.want) << c.lang;
  }
}

}  // namespace
}  // namespace bv
