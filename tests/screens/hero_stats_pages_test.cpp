// The hero sheet's statistics list pages when the worn gear gives it more lines than the
// sheet has room for, so it never runs over its heading or off the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/const.h"
#include "core/save_store.h"
#include "engine/ui.h"
#include "tests/screens/bag_seed.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr const char* kDes = "InformationPanel/frame/txtDes";
constexpr const char* kUp = "InformationPanel/frame/btnStatsUp";
constexpr const char* kDown = "InformationPanel/frame/btnStatsDown";

// Gear that gives the hero a statistic on nearly every line the list knows.
EquipItem loaded(int pos) {
  EquipItem e = testing::item("满身属性" + std::to_string(pos), 5, pos);
  e.hit = 10;
  e.speed = 10;
  e.crit_rate = 0.1f;
  e.poison = 0.1f;
  e.stun = 0.1f;
  e.paralyze = 0.1f;
  e.blind = 0.1f;
  e.fear = 0.1f;
  e.slow = 0.1f;
  e.dmg_break = 5;
  e.armor_break = 5;
  e.speed_break = 5;
  e.capture = 0.1f;
  e.hp_drain = 5;
  e.hp_defeat = 5;
  e.shield = 5;
  e.armor = 5;
  e.avoid = 5;
  e.spike = 5;
  e.resist1 = 5;
  e.resist2 = 5;
  e.resist3 = 5;
  e.resist4 = 5;
  e.resist5 = 5;
  e.resistdebuff = 0.1f;
  return e;
}

int lines(const std::string& s) {
  return s.empty() ? 0
                   : static_cast<int>(std::count(s.begin(), s.end(), '\n')) + (s.back() != '\n');
}

struct Sheet {
  const char* label;
  bool geared;
  int pages;
};

class HeroStatsPages : public ::testing::TestWithParam<Sheet> {};

TEST_P(HeroStatsPages, LongListsPageAndShortOnesShowWhole) {
  GameWorld w;
  SaveStore st;
  st.open(w.folder());
  st.SaveString(Const::GUIDE, "PASS");
  st.SaveString(Const::NAME + "1", "阿福");
  st.SaveString(Const::HEAD + "1", "Head1");
  std::vector<EquipItem> worn;
  if (GetParam().geared)
    for (int pos = 0; pos < 5; ++pos) worn.push_back(loaded(pos));
  testing::storeBag(st, {}, worn);
  ASSERT_TRUE(st.Sync());
  w.start();
  eng::HeadlessHost& h = w.host();
  ASSERT_TRUE(h.tap("MenuPanel/topBar/btnPlayer"));

  const eng::Text* des = h.at(kDes).get<eng::Text>();
  const int perPage = des->linesPerPage;
  ASSERT_GT(perPage, 0);
  // A page of lines at the font's line height fits between the heading and the sheet's foot.
  EXPECT_LE(static_cast<float>(perPage) * static_cast<float>(des->size) * 1.45f,
            des->object().rect.h);
  EXPECT_EQ(des->pageCount(), GetParam().pages);
  EXPECT_FALSE(h.at(kUp).activeSelf());
  EXPECT_EQ(h.at(kDown).activeSelf(), GetParam().pages > 1);

  // Page by page the whole list is shown once, never more lines than a page at a time.
  std::string seen;
  for (int p = 0; p < GetParam().pages; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(des->page(), p);
    EXPECT_LE(lines(des->pageText()), perPage);
    seen += des->pageText() + "\n";
    EXPECT_EQ(h.at(kUp).activeSelf(), p > 0);
    EXPECT_EQ(h.at(kDown).activeSelf(), p + 1 < GetParam().pages);
    if (p + 1 < GetParam().pages) {
      ASSERT_TRUE(h.tap(kDown));
    }
  }
  std::string whole = des->text();
  if (!whole.empty() && whole.back() != '\n') whole += "\n";
  EXPECT_EQ(seen, whole);
  if (GetParam().pages > 1) {
    ASSERT_TRUE(h.tap(kUp));
    EXPECT_EQ(des->page(), GetParam().pages - 2);
  }
  // Shown again, the sheet opens on its first page.
  ASSERT_TRUE(h.tap("InformationPanel/frame/btnClose"));
  ASSERT_TRUE(h.tap("MenuPanel/topBar/btnPlayer"));
  EXPECT_EQ(des->page(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sheets, HeroStatsPages,
                         ::testing::Values(Sheet{"bare", false, 1}, Sheet{"geared", true, 3}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace bv
