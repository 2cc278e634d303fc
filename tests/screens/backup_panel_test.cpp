// The backups screen of the settings: it lists the snapshots kept beside the save, says what a
// restore loses and gains, restores one and lists the save it replaced so the restore can be
// undone; and the import asks with the same comparison.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/const.h"
#include "core/game_data.h"
#include "core/rollback/save_snapshots.h"
#include "core/rollback/snapshot_keeper.h"
#include "core/save_store.h"
#include "core/save_transfer.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The entry lines of a save file that `into` lacks: the new start writes back its defaults
// (counts and floors that read as 0), so the save after a restore holds the snapshot's
// entries and a few more.
std::string missingLines(const std::string& from, const std::string& into) {
  std::istringstream in(from);
  std::string line, missing;
  std::getline(in, line);  // the header with the checksum, which the defaults change
  while (std::getline(in, line))
    if (line.rfind("\"", 0) == 0 &&
        into.find(line.substr(0, line.find_last_not_of(",") + 1)) == std::string::npos)
      missing += line + "\n";
  return missing;
}

struct Progress {
  int32_t generation;
  int32_t deepest;
  int64_t gold;
};

// The text of a finished save of a player who got this far.
std::string saveOf(const fs::path& scratch, const Progress& p) {
  fs::create_directories(scratch);
  SaveStore s([](const std::string&) {});
  s.open(scratch);
  s.SaveString(Const::GUIDE, "PASS");
  s.SaveInt(Const::GUIDE + "GAME", 1);
  s.SaveString(Const::NAME + "1", "勇者");
  s.SaveInt(Const::CENTURY, p.generation);
  s.SaveInt(Const::ALLLEVEL + "1", p.deepest);
  s.SaveLong(Const::COIN, p.gold);
  return exportSaveText(s);
}

class BackupScreen : public ::testing::Test {
 protected:
  // The current save, and snapshots taken `hoursAgo` before the clock's time now.
  void seed(const Progress& current, const std::vector<std::pair<int64_t, Progress>>& snaps) {
    std::ofstream(w.folder() / SaveStore::kMainName, std::ios::binary)
        << saveOf(w.folder() / "scratch-now", current);
    int n = 0;
    for (const auto& [hours, p] : snaps) {
      const eng::DateTime taken = eng::DateTime{2026, 1, 1, 12, 0, 0}.plusSeconds(-hours * 3600);
      std::ofstream(w.folder() / snapshots::fileName(taken), std::ios::binary)
          << saveOf(w.folder() / ("scratch-" + std::to_string(n++)), p);
    }
  }
  void openBackups() {
    ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnSet"));
    ASSERT_TRUE(w.host().tap("SetPanel/frame/btnData"));
    ASSERT_TRUE(w.host().tap("DataPanel/frame/btnBackups"));
    w.host().step();
    ASSERT_TRUE(w.host().visible("BackupPanel"));
  }
  std::string row(int i) {
    return w.host().text("BackupPanel/frame/row" + std::to_string(i) + "/txtLabel");
  }
  bool rowShown(int i) { return w.host().visible("BackupPanel/frame/row" + std::to_string(i)); }
  void restoreRow(int i) {
    ASSERT_TRUE(w.host().tap("BackupPanel/frame/row" + std::to_string(i)));
    ASSERT_TRUE(w.host().visible("BackupPanel/frame/restoreConfirm"));
    ASSERT_TRUE(w.host().tap("BackupPanel/frame/restoreConfirm/btnRestoreYes"));
    w.host().step();
    w.host().step();
    ASSERT_TRUE(w.host().visible("MenuPanel"));
    GameData::file->wait();
  }
  GameWorld w;
};

TEST_F(BackupScreen, ListsTheSnapshotsNewestFirstAndSkipsADamagedOne) {
  seed({7, 60, 90000}, {{72, {2, 20, 40}}, {2, {3, 45, 500}}});
  std::ofstream(w.folder() / snapshots::fileName({2026, 1, 1, 11, 30, 0})) << "{\"format\":";
  w.start();
  openBackups();
  EXPECT_EQ(row(0), "2小时前\n第3世　最深45层　金币500");
  EXPECT_EQ(row(1), "3天前\n第2世　最深20层　金币40");
  EXPECT_TRUE(rowShown(1));
  EXPECT_FALSE(rowShown(2));
  EXPECT_FALSE(w.host().visible("BackupPanel/frame/txtEmpty"));
  EXPECT_EQ(w.host().text("BackupPanel/frame/txtResult"), "有1份备份已损坏，未列出。");

  // Asking changes nothing; "no" leaves the list as it was.
  ASSERT_TRUE(w.host().tap("BackupPanel/frame/row0"));
  const std::string asked = w.host().text("BackupPanel/frame/restoreConfirm/txtConfirm");
  EXPECT_NE(asked.find("世代：第7世 → 第3世"), std::string::npos) << asked;
  EXPECT_NE(asked.find("最深层数：60 → 45"), std::string::npos) << asked;
  EXPECT_NE(asked.find("会失去：4世、15层、89500金币"), std::string::npos) << asked;
  EXPECT_EQ(asked.find("会得到"), std::string::npos) << asked;
  ASSERT_TRUE(w.host().tap("BackupPanel/frame/restoreConfirm/btnRestoreNo"));
  EXPECT_FALSE(w.host().visible("BackupPanel/frame/restoreConfirm"));
  EXPECT_EQ(GameData::coin(), 90000);
}

TEST_F(BackupScreen, AnEmptyFolderSaysThereAreNoBackupsYet) {
  seed({1, 3, 10}, {});
  w.start();
  openBackups();
  EXPECT_TRUE(w.host().visible("BackupPanel/frame/txtEmpty"));
  EXPECT_FALSE(rowShown(0));
}

TEST_F(BackupScreen, ARestoreStartsOnTheSnapshotAndTheReplacedSaveRestoresBack) {
  seed({7, 60, 90000}, {{2, {3, 45, 500}}});
  const fs::path snapshot = w.folder() / snapshots::fileName({2026, 1, 1, 10, 0, 0});
  const std::string snapBytes = readAll(snapshot);
  const std::string before = readAll(w.folder() / SaveStore::kMainName);
  ASSERT_NE(missingLines(snapBytes, before), "");  // the check below can fail
  w.start();
  openBackups();
  restoreRow(0);
  EXPECT_EQ(GameData::coin(), 500);
  EXPECT_EQ(GameData::century(), 3);
  EXPECT_EQ(missingLines(snapBytes, readAll(w.folder() / SaveStore::kMainName)), "");

  // The save it replaced is on top and says what it was; restoring it is the undo.
  openBackups();
  EXPECT_EQ(row(0), "恢复前的存档（刚刚）\n第7世　最深60层　金币90000");
  ASSERT_TRUE(w.host().tap("BackupPanel/frame/row0"));
  const std::string asked = w.host().text("BackupPanel/frame/restoreConfirm/txtConfirm");
  EXPECT_NE(asked.find("会得到：4世、15层、89500金币"), std::string::npos) << asked;
  ASSERT_TRUE(w.host().tap("BackupPanel/frame/restoreConfirm/btnRestoreNo"));
  restoreRow(0);
  EXPECT_EQ(GameData::coin(), 90000);
  EXPECT_EQ(GameData::century(), 7);
  EXPECT_EQ(missingLines(before, readAll(w.folder() / SaveStore::kMainName)), "");
  // And the restored snapshot's save is the undo copy now.
  openBackups();
  EXPECT_NE(row(0).find("第3世"), std::string::npos) << row(0);
}

TEST_F(BackupScreen, TheGamesOwnKeeperTakesASnapshotThatTheScreenLists) {
  seed({4, 12, 321}, {});
  // Put back however the test ends: other tests of this program play at the usual pace.
  struct Pace {
    uint64_t was = SnapshotKeeper::checkEveryFrames;
    ~Pace() { SnapshotKeeper::checkEveryFrames = was; }
  } pace;
  SnapshotKeeper::checkEveryFrames = 1;
  w.start();
  ASSERT_NE(SnapshotKeeper::instance, nullptr);  // the scene has one, on the GameData object
  // A player's action ends with a flush; the next frame's look keeps a copy of it.
  ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnSet"));
  ASSERT_TRUE(w.host().tap("SetPanel/frame/btnMusic"));
  GameData::file->wait();
  w.host().step();
  SnapshotKeeper::instance->drain();
  ASSERT_TRUE(w.host().tap("SetPanel/frame/btnData"));
  ASSERT_TRUE(w.host().tap("DataPanel/frame/btnBackups"));
  EXPECT_EQ(row(0), "刚刚\n第4世　最深12层　金币321");
  EXPECT_FALSE(rowShown(1));
}

TEST_F(BackupScreen, ImportSaysWhatItLosesAndGainsBeforeItOverwrites) {
  seed({5, 30, 1000}, {});
  w.start();
  w.host().platform.clipboard = saveOf(w.folder() / "other", {9, 25, 4000});
  ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnSet"));
  ASSERT_TRUE(w.host().tap("SetPanel/frame/btnData"));
  ASSERT_TRUE(w.host().tap("DataPanel/frame/btnImport"));
  const std::string asked = w.host().text("DataPanel/frame/importConfirm/txtConfirm");
  EXPECT_NE(asked.find("世代：第5世 → 第9世"), std::string::npos) << asked;
  EXPECT_NE(asked.find("会失去：5层"), std::string::npos) << asked;
  EXPECT_NE(asked.find("会得到：4世、3000金币"), std::string::npos) << asked;
  EXPECT_EQ(GameData::coin(), 1000);
}

}  // namespace
}  // namespace bv
