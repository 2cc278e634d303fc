// The font the phones carry is cut down to what the game shows: every character of the game's
// texts must still be in it (a missing one draws blank on the phone, where no other font
// stands in), it must open as the game opens fonts, and it must really be a cut.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "backends/sdl2/font.h"
#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Adds every character beyond ASCII of `text` to `chars`, remembering where it was first seen.
void addCharacters(const std::string& text, const std::string& where,
                   std::map<uint32_t, std::string>& chars) {
  for (size_t i = 0; i < text.size();) {
    const uint32_t c = nextCodepoint(text, i);
    if (c > 0x7E && c != 0xFFFD) chars.emplace(c, where);
  }
}

// Every key and text of a JSON document: label tables map Chinese names to Japanese ones, so
// both sides are shown.
void addJson(const nlohmann::json& j, const std::string& where,
             std::map<uint32_t, std::string>& chars) {
  if (j.is_string()) {
    addCharacters(j.get<std::string>(), where, chars);
  } else if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      addCharacters(k, where, chars);
      addJson(v, where, chars);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) addJson(v, where, chars);
  }
}

// The game's texts: the tables and layouts under assets/, and the texts written in the game's
// own sources (content tables, messages). Tests and tools are not shown to a player.
std::map<uint32_t, std::string> gameCharacters() {
  std::map<uint32_t, std::string> chars;
  const fs::path root(BV_SOURCE_DIR);
  for (const auto& e : fs::recursive_directory_iterator(root / "assets")) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    const std::string where = e.path().lexically_relative(root).generic_string();
    const nlohmann::json j = nlohmann::json::parse(readAll(e.path()), nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << where << " does not parse";
    addJson(j, where, chars);
  }
  for (const char* folder : {"engine", "synth", "backends", "equipment", "battle_rules", "core",
                             "platform", "battle_scene", "screens", "app"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const fs::path ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      addCharacters(readAll(e.path()), e.path().lexically_relative(root).generic_string(), chars);
    }
  }
  return chars;
}

class PhoneFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useOffscreenSdl();
    ASSERT_TRUE(fs::is_regular_file(BV_PHONE_FONT))
        << BV_PHONE_FONT << " was not made (the target phone_font)";
    fonts_ = std::make_unique<FontSet>(FontFile{BV_PHONE_FONT, 0});
    ASSERT_TRUE(fonts_->ok()) << fonts_->error();
    face_ = fonts_->at(28);
    ASSERT_NE(face_, nullptr);
  }
  bool has(uint32_t c) { return TTF_GlyphIsProvided32(face_, c) != 0; }

  std::unique_ptr<FontSet> fonts_;
  TTF_Font* face_ = nullptr;
};

TEST_F(PhoneFontTest, HoldsEveryCharacterOfTheGamesTexts) {
  const std::map<uint32_t, std::string> chars = gameCharacters();
  // The game's Chinese and Japanese texts run to well over a thousand distinct characters; far
  // fewer means the texts were not found and the check below would prove nothing.
  ASSERT_GT(chars.size(), 1000u);
  int missing = 0;
  for (const auto& [c, where] : chars) {
    if (has(c)) continue;
    if (++missing <= 20) ADD_FAILURE() << "U+" << std::hex << c << " (from " << where << ")";
  }
  EXPECT_EQ(missing, 0) << "characters of the game's texts missing from the phone font";
  for (uint32_t c = 0x20; c <= 0x7E; ++c) EXPECT_TRUE(has(c)) << "ASCII " << c;
}

TEST_F(PhoneFontTest, HoldsTheCommonSetsForNamesAndNothingRare) {
  struct Case {
    uint32_t c;
    bool inFont;
    const char* why;
  };
  const Case cases[] = {
      {0x3042, true, "あ, hiragana"},
      {0x30F4, true, "ヴ, katakana"},
      {0x30FC, true, "ー, the long vowel mark"},
      {0x9F44, true, "齄, the last character of GB2312"},
      {0x4E8D, true, "亍, a rare character of GB2312's second level"},
      {0x7199, true, "熙, among the last of JIS X 0208"},
      {0x8FBC, true, "込, a character made in Japan, in JIS X 0208"},
      {0x6A97, true, "檗, of JIS X 0208's second level"},
      {0xFF01, true, "！, full-width punctuation"},
      {0x3001, true, "、, CJK punctuation"},
      {0x3400, false, "㐀, extension A"},
      {0x9FA6, false, "U+9FA6, past the common sets"},
      {0x2F00, false, "⼀, a Kangxi radical"},
      {0xAC00, false, "가, Hangul: the game has no Korean"},
  };
  // The characters expected absent are all in the whole face the font is cut from.
  for (const Case& k : cases) EXPECT_EQ(has(k.c), k.inFont) << k.why;
}

TEST_F(PhoneFontTest, IsOneFaceFarSmallerThanTheCollection) {
  // A whole face would be over 15 MB; the cut keeps about a tenth of its glyphs.
  EXPECT_LT(fs::file_size(BV_PHONE_FONT), 5u * 1024 * 1024);
  EXPECT_EQ(TTF_FontFaces(face_), 1);
  EXPECT_STREQ(TTF_FontFaceFamilyName(face_), "Noto Sans CJK SC");
}

}  // namespace
}  // namespace eng
