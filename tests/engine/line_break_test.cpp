// Where texts break into lines: whole words in Latin and Japanese, any two characters in
// Chinese, and never before closing punctuation.
#include "engine/line_break.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using Lines = std::vector<std::string>;

// Chinese and Japanese characters 10 units wide, Latin letters and digits 6.
float width(const std::string& s) {
  return eng::Engine::estimateTextWidth(s, 10);
}

TEST(LineBreak, BreaksAtWordBoundariesAndNeverInsideAKatakanaWord) {
  struct Case {
    const char* text;
    float max;
    Lines want;
  };
  const Case cases[] = {
      // The title that broke as "エンチャン/トLv1": the katakana word and its level stay whole.
      {"エンチャントLv1", 60, {"エンチャント", "Lv1"}},
      {"エンチャントLv1", 80, {"エンチャントLv1"}},
      {"このエンチャントLv1", 90, {"この", "エンチャントLv1"}},
      // A kana ending stays with its word; a kanji compound is one word in Japanese.
      {"エンチャントする装備", 80, {"エンチャントする", "装備"}},
      {"装備を強化します", 50, {"装備を", "強化します"}},
      // Chinese breaks between any two characters, filling each line.
      {"舍弃放不下的装备", 50, {"舍弃放不下", "的装备"}},
      // Closing punctuation never starts a line.
      {"获得金币。", 40, {"获得金", "币。"}},
      {"装備を、強化", 40, {"装備を、", "強化"}},
      // Latin words move whole; spaces vanish at the break.
      {"sell all items", 50, {"sell all", "items"}},
      // A word wider than a line is broken inside, only as far as it must be.
      {"エンチャントエンチャント", 50, {"エンチャン", "トエンチャ", "ント"}},
      // Line breaks of the text are kept; a line that fits stays as it is.
      {"一二\n三四五六七八", 40, {"一二", "三四五六", "七八"}},
      {"短い", 100, {"短い"}},
      {"", 100, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Lines got = eng::breakLines(c.text, c.max, width);
    EXPECT_EQ(got, c.want);
    // Every line fits, unless it is a piece of one word that had to be cut.
    for (const std::string& l : got) {
      if (eng::unbreakablePieces(l).size() > 1) {
        EXPECT_LE(width(l), c.max) << l;
      }
    }
  }
}

TEST(LineBreak, PiecesKeepKatakanaRunsAndLatinSuffixesWhole) {
  EXPECT_EQ(eng::unbreakablePieces("エンチャントLv1"), Lines{"エンチャントLv1"});
  EXPECT_EQ(eng::unbreakablePieces("ポーション・セット"), Lines{"ポーション・セット"});
  EXPECT_EQ(eng::unbreakablePieces("攻撃力+5の剣"), (Lines{"攻撃力+5の", "剣"}));
  EXPECT_EQ(eng::unbreakablePieces("霸王铠"), (Lines{"霸", "王", "铠"}));
  EXPECT_EQ(eng::unbreakablePieces("「強化」する"), (Lines{"「強化」", "する"}));
}

}  // namespace
