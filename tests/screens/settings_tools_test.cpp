// The settings' own tools: the calmer screen, and moving the save between devices through the
// clipboard or the player's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

#include "battle_scene/battle.h"
#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "core/save_transfer.h"
#include "tests/screens/game_world.h"

namespace bv {
namespace {

using testing::GameWorld;
namespace fs = std::filesystem;

// Seconds per simulated frame. At 30 frames a second, the 8 seconds of fight used below come to
// about 240 steps.
constexpr double kFrame = 1.0 / 30.0;

// GoogleTest builds a new fixture for each test, so no world or save carries over. A test calls
// startWorld once, then openData if it needs the data panel, and acts through taps on the host.
class SettingsTools : public ::testing::Test {
 protected:
  // Stores the save before the world starts, since the start is what reads it. Both guide entries
  // are set so that the menu can be used straight away, and the name goes under Const::NAME + "1",
  // where the import tests read it again.
  void startWorld(int64_t coin, const std::string& name) {
    SaveStore s;
    s.open(w.folder());
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveString(Const::NAME + "1", name);
    s.SaveLong(Const::COIN, coin);
    ASSERT_TRUE(s.Sync());
    w.start();
  }
  // Needs the menu on screen. The assertions end this helper alone, so after a failure here the
  // calling test goes on and fails at its next tap.
  void openData() {
    ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnSet"));
    ASSERT_TRUE(w.host().tap("SetPanel/frame/btnData"));
    w.host().step();
    ASSERT_TRUE(w.host().visible("DataPanel"));
  }
  std::string result() { return w.host().text("DataPanel/frame/txtResult"); }
  // Expected texts are looked up by key in the running localization, so the tests hold whatever
  // the wording or the language.
  std::string label(const std::string& key) { return w.engine().localization().text(key); }
  // The largest movement any animator gave a shown object over `seconds` of a fight.
  float largestMovement(double seconds) {
    float most = 0;
    const uint64_t blowsBefore = Battle::instance->blowsEnded();
    for (double t = 0; t < seconds; t += kFrame) {
      w.host().step(kFrame);
      w.engine().forEachVisible([&](eng::Object& o) {
        // Rest is an offset of 0 and a scale of 1, so the scale counts by its distance from 1: a
        // scale of 1.2 adds 0.2 and an object left alone adds nothing. std::abs makes a move in
        // either direction count.
        most = std::max({most, std::abs(o.animOffset.x), std::abs(o.animOffset.y),
                         std::abs(o.animScale - 1.0f)});
      });
    }
    // Only a fight that really went on says anything about its movement.
    EXPECT_GT(Battle::instance->blowsEnded(), blowsBefore + 3);
    return most;
  }
  GameWorld w;
};

TEST_F(SettingsTools, ReducedMotionSurvivesARestartAndStillsTheFight) {
  startWorld(0, "勇者");
  ASSERT_TRUE(w.host().tap("MenuPanel/topBar/btnSet"));
  EXPECT_TRUE(w.host().visible("SetPanel/frame/btnMotion/imgMotionOff"));
  ASSERT_TRUE(w.host().tap("SetPanel/frame/btnMotion"));
  EXPECT_TRUE(w.host().visible("SetPanel/frame/btnMotion/imgMotionOn"));
  EXPECT_TRUE(w.engine().reducedMotion());

  w.restart();
  EXPECT_TRUE(w.engine().reducedMotion());
  ASSERT_TRUE(w.host().tap("MenuPanel/btnFighting"));
  // The exact comparison with zero is sound because an object that no animator touches keeps the
  // offset 0 and the scale 1, with no rounding involved.
  EXPECT_EQ(largestMovement(8.0), 0.0f);  // blows were struck, nothing moved or shook

  // Switched off again, the same fight moves as before.
  w.engine().setReducedMotion(false);
  // The setting is switched while the fight is running, so it has to take effect without a new
  // start. A result above 1 cannot come from a slight change of scale; something must have moved
  // by more than one unit.
  EXPECT_GT(largestMovement(8.0), 1.0f);
}

TEST_F(SettingsTools, ExportPutsTheSaveOnTheClipboardAndInThePlayersFolder) {
  startWorld(4321, "勇者阿明");
  const fs::path shared = w.folder() / "Documents";
  fs::create_directories(shared);
  // The shared folder is set before the export so that both targets are available. The label
  // checked at the end is the one for both having worked.
  w.host().platform.shared = shared.string();
  openData();
  ASSERT_TRUE(w.host().tap("DataPanel/frame/btnExport"));

  const std::string clip = w.host().platform.clipboard;
  // Checked first because two equally broken copies would still pass the comparison of file and
  // clipboard below.
  ASSERT_EQ(checkSaveText(clip), ImportProblem::None);
  std::ifstream in(shared / kExportFileName, std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(file.str(), clip);
  EXPECT_NE(result().find(label("data.export.both")), std::string::npos);
}

TEST_F(SettingsTools, ImportFromTheClipboardAsksThenStartsOnTheNewSave) {
  // The save of another device, as its export left it on the clipboard.
  std::string other;
  {
    const fs::path device = w.folder() / "other-device";
    fs::create_directories(device);
    // This store plays the other device. It lives in a folder of its own under the test's folder,
    // so opening it does not touch the save that startWorld writes. It is not synced either:
    // exportSaveText takes the values from the store itself.
    SaveStore s([](const std::string&) {});
    s.open(device);
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    s.SaveString(Const::NAME + "1", "远方的勇者");
    s.SaveLong(Const::COIN, 98765);
    other = exportSaveText(s);
  }
  startWorld(10, "本地勇者");
  w.host().platform.clipboard = other;
  openData();
  ASSERT_TRUE(w.host().tap("DataPanel/frame/btnImport"));
  ASSERT_TRUE(w.host().visible("DataPanel/frame/importConfirm"));
  EXPECT_EQ(GameData::coin(), 10);  // nothing yet: the player is asked first

  ASSERT_TRUE(w.host().tap("DataPanel/frame/importConfirm/btnImportYes"));
  // The answer does not swap the save inside the tap's own checks; two frames are allowed for the
  // menu to come back on the new one.
  w.host().step();
  w.host().step();
  EXPECT_TRUE(w.host().visible("MenuPanel"));
  EXPECT_FALSE(w.host().visible("DataPanel"));
  EXPECT_EQ(GameData::coin(), 98765);
  // The stored name has no suffix; the menu adds 一世 to it. Seeing it shows that the header was
  // filled again from the imported save.
  EXPECT_EQ(w.host().text("MenuPanel/topBar/txtName"), "远方的勇者一世");
  // The save that was replaced must stay in the folder under the before-import name. A count of
  // exactly one rules out both a missing copy and a doubled one.
  size_t kept = 0;
  for (const auto& e : fs::directory_iterator(w.folder()))
    if (e.path().filename().string().starts_with("SaveData.before-import-")) ++kept;
  EXPECT_EQ(kept, 1u);
}

TEST_F(SettingsTools, ARefusedImportSaysWhyAndChangesNothing) {
  startWorld(10, "本地勇者");
  openData();
  struct Case {
    const char* what;
    std::string clipboard;
    const char* label;
  };
  // The table is built after startWorld because its last row cuts a real export of the running
  // game down to 40 bytes. The cases share one open panel, so each refusal must also replace the
  // result text of the one before.
  const Case cases[] = {
      {"an empty clipboard and no file", "", "data.import.empty"},
      {"a foreign JSON", R"({"hello":"world"})", "data.import.foreign"},
      {"a torn save", exportSaveText(*GameData::file).substr(0, 40), "data.import.torn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.host().platform.clipboard = c.clipboard;
    ASSERT_TRUE(w.host().tap("DataPanel/frame/btnImport"));
    EXPECT_FALSE(w.host().visible("DataPanel/frame/importConfirm"));
    EXPECT_EQ(result(), label(c.label));
    EXPECT_EQ(GameData::coin(), 10);
  }
  // The back key closes the question first, then the screen.
  w.host().platform.clipboard = exportSaveText(*GameData::file);
  // This time the clipboard holds a whole export, so the question does open and the back key has
  // something to close ahead of the panel.
  ASSERT_TRUE(w.host().tap("DataPanel/frame/btnImport"));
  ASSERT_TRUE(w.host().visible("DataPanel/frame/importConfirm"));
  w.host().back();
  w.host().step();
  EXPECT_FALSE(w.host().visible("DataPanel/frame/importConfirm"));
  EXPECT_TRUE(w.host().visible("DataPanel"));
}

TEST_F(SettingsTools, AnImportThatIsNoFileOrTooLargeIsRefusedUnreadAndSaysSo) {
  startWorld(10, "本地勇者");
  const fs::path shared = w.folder() / "Documents";
  fs::create_directories(shared);
  w.host().platform.shared = shared.string();
  openData();
  const fs::path offered = shared / kExportFileName;
  struct Case {
    const char* what;
    // Puts the obstacle in the place of the export file. It runs inside the loop, after the
    // previous obstacle has been removed, because all of them use the same path.
    std::function<void()> make;
    std::string clipboard;
    const char* label;
  };
  // With an empty clipboard the import turns to the file in the shared folder. Opening a FIFO to
  // read blocks until something writes to it, so its kind has to be known before it is opened. The
  // last row leaves no file and offers 40 << 20, or 41943040, characters on the clipboard.
  const Case cases[] = {
      {"a FIFO in the file's place (it must not hang the game)",
       [&] { ASSERT_EQ(::mkfifo(offered.c_str(), 0600), 0); }, "", "data.import.notfile"},
      {"a folder in the file's place", [&] { fs::create_directory(offered); }, "",
       "data.import.notfile"},
      {"a sparse file of 2 GiB",
       [&] {
         // Creates the empty file that resize_file needs. The size is 2 << 30, or 2147483648
         // bytes, one more than a signed 32-bit integer holds, hence the wider type. No data is
         // written, so a sparse file takes hardly any disk space.
         std::ofstream(offered) << "";
         fs::resize_file(offered, std::uintmax_t{2} << 30);
       },
       "", "data.import.oversized"},
      {"40 MiB on the clipboard", [] {}, std::string(40u << 20, 'x'), "data.import.oversized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // remove_all takes a FIFO, a folder or a file alike, and the error code form does not throw,
    // so the first round passes with nothing there to remove.
    fs::remove_all(offered, ec);
    c.make();
    w.host().platform.clipboard = c.clipboard;
    ASSERT_TRUE(w.host().tap("DataPanel/frame/btnImport"));
    EXPECT_FALSE(w.host().visible("DataPanel/frame/importConfirm"));
    EXPECT_EQ(result(), label(c.label));
    EXPECT_EQ(GameData::coin(), 10);
  }
}

TEST_F(SettingsTools, AnExportNeverWritesThroughALinkToTheSave) {
  startWorld(4321, "勇者阿明");
  // The player's folder is the save folder, and the export's name leads to the save.
  w.host().platform.shared = w.folder().string();
  GameData::file->drain();
  const fs::path save = w.folder() / SaveStore::kMainName;
  const std::string before = [&] {
    std::ifstream in(save, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // A plain write to the export's name would follow this link and land in the save itself.
  fs::create_symlink(save, w.folder() / kExportFileName);
  GameData::file->SaveLong(Const::COIN, 999);  // a state that differs from the file
  openData();
  ASSERT_TRUE(w.host().tap("DataPanel/frame/btnExport"));
  // The label names the clipboard alone: the text was copied there while the file was refused, and
  // that counts as a partial success, not a failure.
  EXPECT_EQ(result(), label("data.export.clipboard"));
  std::ifstream in(save, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  // The link must also still be a link. Replacing it with a new file would leave the save unharmed
  // but take away something the player put there.
  EXPECT_TRUE(fs::is_symlink(w.folder() / kExportFileName));
}

// An imported save is held where its values are read exactly as a start on the same file
// holds them: both go through the same start-up.
TEST_F(SettingsTools, AnImportedSaveShowsWhatAStartOnItShows) {
  std::string offered;
  {
    const fs::path device = w.folder() / "other-device";
    SaveStore s([](const std::string&) {});
    s.open(device);
    s.SaveString(Const::GUIDE, "PASS");
    s.SaveInt(Const::GUIDE + "GAME", 1);
    // A name of 5 << 20, or 5242880, bytes. The values after it lie below zero or at the top of
    // their types, so an entry read without its limits would stand out.
    s.SaveString(Const::NAME + "1", std::string(5u << 20, 'n'));
    s.SaveLong(Const::COIN, -5);
    s.SaveLong(Const::ALLGETCOIN, std::numeric_limits<int64_t>::max());
    s.SaveInt(Const::CENTURY, std::numeric_limits<int32_t>::max());
    s.SaveInt(Const::BAGCOUNT, std::numeric_limits<int32_t>::max());
    s.SaveInt(Const::ITEMCOUNT, -3);
    offered = s.serialize();
  }
  // What the game shows of a save at one moment. The defaulted comparison covers all the fields,
  // so a field added here is compared as well.
  struct Seen {
    int64_t coin, got;
    int32_t century, bag;
    std::string name, shown;
    bool operator==(const Seen&) const = default;
  };
  auto look = [&] {
    return Seen{GameData::coin(),
                GameData::getCoin(),
                GameData::century(),
                GameData::bagCount(),
                GameData::LoadString(Const::NAME + "1").value_or(""),
                w.host().text("MenuPanel/topBar/txtName")};
  };
  startWorld(10, "本地勇者");
  w.host().platform.clipboard = offered;
  openData();
  ASSERT_TRUE(w.host().tap("DataPanel/frame/btnImport"));
  ASSERT_TRUE(w.host().tap("DataPanel/frame/importConfirm/btnImportYes"));
  w.host().step();
  w.host().step();
  const Seen imported = look();

  // The same file, as the game finds it at a start.
  GameData::file->drain();
  // The stream is a temporary, so it is closed at the end of this statement and the whole text is
  // in the file before the restart reads it.
  std::ofstream(w.folder() / SaveStore::kMainName, std::ios::binary | std::ios::trunc) << offered;
  w.restart();
  w.host().step();
  const Seen fresh = look();
  EXPECT_TRUE(imported == fresh);
  // The comparison above would also hold if neither road applied a limit, so the results are
  // checked against the limits themselves too.
  EXPECT_EQ(imported.name.size(), GameData::kNameMaxChars);
  EXPECT_EQ(imported.century, GameData::kCenturyCeiling);
  EXPECT_EQ(imported.bag, GameData::kBagCountCeiling);
}

}  // namespace
}  // namespace bv
