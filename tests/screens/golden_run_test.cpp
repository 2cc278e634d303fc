// A seeded lineage played through the real scene must leave exactly the same saved values as
// the last time the rules were meant to change. The values (not the file's bytes, whose
// encoding may change) are compared with a dump kept beside this test; a refactoring that
// moves a random draw, a rounding or a save key shows up here as the first line that differs.
//
// When a change of the rules is intended, rewrite the dump:
//   BV_GOLDEN_UPDATE=1 build/test_screens --gtest_filter='Golden.*'
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/const.h"
#include "core/dict_data.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "equipment/equip_item_json.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;

constexpr double kFrame = 1.0 / 30.0;
const char* const kDumpPath = BV_SOURCE_DIR "/tests/screens/golden/seeded_lineage.txt";

// Every stored value in a canonical text form, one key a line, sorted by key.
std::string dumpValues(const SaveStore& s) {
  std::vector<std::string> keys = s.keys();
  std::sort(keys.begin(), keys.end());
  std::ostringstream out;
  for (const std::string& k : keys) {
    SaveStore::ValueType t{};
    if (!s.typeOf(k, t)) continue;
    out << k << '\t';
    switch (t) {
      case SaveStore::ValueType::Int:
        out << "int\t" << s.LoadInt(k);
        break;
      case SaveStore::ValueType::Long:
        out << "long\t" << s.LoadLong(k);
        break;
      case SaveStore::ValueType::Float: {
        char bits[16];
        std::snprintf(bits, sizeof bits, "%08x", std::bit_cast<uint32_t>(s.LoadFloat(k)));
        out << "float\t" << bits;
        break;
      }
      case SaveStore::ValueType::Text:
        out << "text\t" << nlohmann::json(s.LoadString(k)).dump();
        break;
      case SaveStore::ValueType::Equip:
        out << "equip\t" << equipToJson(*s.LoadEquip(k)).dump();
        break;
      case SaveStore::ValueType::Dict: {
        out << "dict\t" << dictToJson(s.LoadDict(k)).dump();
        break;
      }
    }
    out << '\n';
  }
  return out.str();
}

class Golden : public ::testing::Test {
 protected:
  eng::HeadlessHost& h() { return w.host(); }
  bool shown(const std::string& screen) { return h().visible(screen); }
  void tapIn(const std::string& screen, const std::string& element) {
    eng::Object* root = w.engine().find(screen);
    ASSERT_NE(root, nullptr) << screen;
    eng::Object* o = root->findDeep(element);
    ASSERT_NE(o, nullptr) << screen << "/" << element;
    ASSERT_TRUE(h().tap(*o)) << screen << "/" << element << " is covered";
  }
  // One run from the menu: declines every offer until `homeAt`, then goes home there; a hero
  // that falls first ends on the death screen. Either screen is closed back to the menu.
  void run(int homeAt) {
    tapIn("MenuPanel", "btnFighting");
    ASSERT_TRUE(shown("GamePanel"));
    for (;;) {
      ASSERT_TRUE(h().runUntil(
          [&] { return shown("IfBackPanel") || shown("DeadPanel") || shown("BackPanel"); }, 7200,
          kFrame))
          << "the run stalled on floor " << GameData::LoadInt(Const::LEVEL);
      if (!shown("IfBackPanel")) break;
      if (GameData::LoadInt(Const::LEVEL) >= homeAt) {
        tapIn("IfBackPanel", "btnBackMenu");
        h().step();
        break;
      }
      tapIn("IfBackPanel", "btnClose");
    }
    const std::string end = shown("BackPanel") ? "BackPanel" : "DeadPanel";
    ASSERT_TRUE(shown(end));
    tapIn(end, "btnClose");
    ASSERT_TRUE(shown("MenuPanel"));
  }

  GameWorld w;
};

TEST_F(Golden, SeededLineageLeavesTheSameSavedValues) {
  {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveString(Const::NAME + "1", "勇者");
    s.SaveString(Const::HEAD + "1", "Head1");
    s.SaveInt(Const::SPEED, 8);
    // A sturdy first sword, so the runs reach bosses, treasures and deeper loot.
    EquipItem sword;
    sword.name = "试炼之剑";
    sword.damage = 60;
    sword.max_hp = 600;
    sword.armor = 20;
    sword.auto_heal = 5;
    s.SaveEquip(Const::EQUIP + "0", sword);
    ASSERT_TRUE(s.Sync());
  }
  h().seeded.seed(20261223);
  w.engine().log().setEcho(false);
  w.start();
  ASSERT_TRUE(shown("MenuPanel"));
  // Home at the first offer, then deeper and deeper; the sword is lost at the first death.
  for (int homeAt : {10, 20, 1000, 1000, 1000}) {
    ASSERT_NO_FATAL_FAILURE(run(homeAt));
  }

  SaveStore disk;
  disk.open(w.folder());
  const std::string actual = dumpValues(disk);
  ASSERT_GT(disk.size(), 50u) << "the lineage left almost nothing on disk";

  if (const char* up = std::getenv("BV_GOLDEN_UPDATE"); up && *up == '1') {
    std::ofstream(kDumpPath, std::ios::binary) << actual;
    GTEST_SKIP() << "dump rewritten: " << kDumpPath;
  }
  std::ifstream in(kDumpPath, std::ios::binary);
  ASSERT_TRUE(in) << "no dump at " << kDumpPath << " (run with BV_GOLDEN_UPDATE=1 once)";
  std::stringstream expected;
  expected << in.rdbuf();

  std::istringstream a(actual), e(expected.str());
  std::string la, le;
  int line = 0;
  for (;;) {
    ++line;
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool ge = static_cast<bool>(std::getline(e, le));
    if (!ga && !ge) break;
    ASSERT_EQ(la, le) << "first difference at line " << line << " of " << kDumpPath;
  }
}

}  // namespace
}  // namespace bv
