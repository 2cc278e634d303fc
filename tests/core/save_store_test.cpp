// The save store's key-value API: values of every type back bit for bit, each read only as its
// own type, copies held as they were saved, and open() falling back to the backup.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "core/dict_data.h"
#include "engine/random.h"
#include "equipment/equip_item_json.h"
#include "tests/core/save_folder_fixture.h"
#include "tests/core/save_test_data.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using namespace bv::testing;
using VT = SaveStore::ValueType;

// A folder of its own for each test, removed afterwards.
class SaveStoreTest : public testing::SaveFolderTest {};

// ---- round trips ---------------------------------------------------------------------------

TEST_F(SaveStoreTest, EveryValueTypeSurvivesSyncAndAFreshOpenBitForBit) {
  const auto cases = scalarCases();
  // The item starts with every stored field filled, then takes the values that are hardest to
  // carry through a text format: quotes and emoji, bytes that are not UTF-8, a NaN and a negative
  // zero. The lambda lets the finished record be const, so later checks compare with exactly what
  // was saved.
  const EquipItem item = [] {
    EquipItem i = everyFieldItem(0);
    i.name = "龙之剑 \"Dragon\" 🐉";
    i.desc = "bytes \xff\xfe that are not UTF-8";
    i.crit_dmg_rate = std::numeric_limits<float>::quiet_NaN();
    i.speed = -0.0f;
    return i;
  }();
  DictData with_item{"龙之剑", "UI/Item/item001", "一把剑\n第二行",
                     std::make_shared<EquipItem>(item)};
  DictData monster{"史莱姆", "UI/Monster/m01", "", nullptr};

  // Declared outside the block because it must outlive the first store, which is destroyed before
  // the second one opens the same folder.
  std::string first_bytes;
  {
    SaveStore s(sink());
    EXPECT_EQ(s.open(dir_).source, SaveStore::Source::Nothing);
    for (const auto& c : cases) saveCase(s, c);
    s.SaveEquip("ITEM1", item);
    s.SaveDict("DICTITEM0", with_item);
    s.SaveDict("DICTENEMY0", monster);
    ASSERT_TRUE(s.Sync());
    first_bytes = s.serialize();
  }
  SaveStore s(sink());
  EXPECT_EQ(s.open(dir_).source, SaveStore::Source::Main);
  // The three extra keys are ITEM1, DICTITEM0 and DICTENEMY0. The count also catches scalar keys
  // that collapse into one another, such as the empty key or the ones with quotes and control
  // characters.
  EXPECT_EQ(s.size(), cases.size() + 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    expectCase(s, c);
  }
  // Comparing the stored form covers every field at once. The replace handler is needed because
  // desc is not valid UTF-8 and the default dump would throw. It also turns bad bytes into a
  // replacement character on both sides, so differing bytes could look equal here; desc is
  // therefore compared directly as well.
  EXPECT_EQ(equipToJson(*s.LoadEquip("ITEM1"))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            equipToJson(item).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  EXPECT_EQ(s.LoadEquip("ITEM1")->desc, item.desc);
  // NaN never equals itself, and -0.0f equals 0.0f, so == would fail on the first and miss a lost
  // sign on the second.
  EXPECT_TRUE(std::isnan(s.LoadEquip("ITEM1")->crit_dmg_rate));
  EXPECT_TRUE(std::signbit(s.LoadEquip("ITEM1")->speed));

  DictData d = s.LoadDict("DICTITEM0");
  EXPECT_EQ(d.name, with_item.name);
  EXPECT_EQ(d.image, with_item.image);
  EXPECT_EQ(d.desc, with_item.desc);
  ASSERT_TRUE(d.item);
  EXPECT_EQ(d.item->mix_num, item.mix_num);
  EXPECT_EQ(d.item->name, item.name);
  DictData m = s.LoadDict("DICTENEMY0");
  EXPECT_EQ(m.name, "史莱姆");
  // An entry saved with a null item has to come back with a null item, not with a default record.
  EXPECT_FALSE(m.item);

  // What a reopened store writes is byte for byte what was read.
  EXPECT_EQ(s.serialize(), first_bytes);
  // Opening the save must not rewrite it: the file still holds what the first store wrote.
  EXPECT_EQ(readBytes(mainFile()), first_bytes);
  EXPECT_TRUE(logged_.empty());
}

TEST_F(SaveStoreTest, NothingReachesTheFileBeforeSyncAndDeletedKeysStayDeleted) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("A", 1);
  s.SaveInt("B", 2);
  ASSERT_TRUE(s.Sync());
  s.SaveInt("C", 3);
  s.DeleteKey("A");
  s.DeleteKey("NEVER");  // deleting an absent key changes nothing
  EXPECT_FALSE(s.KeyExists("A"));
  {
    // A second store reads the folder while the first still holds unsynced changes. It sees A and
    // not C, so deletions wait for Sync just as saves do.
    SaveStore before(sink());
    before.open(dir_);
    EXPECT_TRUE(before.KeyExists("A"));
    EXPECT_FALSE(before.KeyExists("C"));
  }
  ASSERT_TRUE(s.Sync());
  SaveStore after(sink());
  after.open(dir_);
  EXPECT_FALSE(after.KeyExists("A"));
  EXPECT_EQ(after.LoadInt("B"), 2);
  EXPECT_EQ(after.LoadInt("C"), 3);
  EXPECT_EQ(after.size(), 2u);
}

TEST_F(SaveStoreTest, AMovedKeyKeepsItsValueByteForByteAndRefusesToOverwrite) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("A", 7);
  s.SaveString("T", "勇者");
  s.SaveInt("TAKEN", 1);
  std::string error;
  // A value kept as written: only the key changes in its line.
  ASSERT_TRUE(s.loadBytes(SaveStore::frame("\"RAW\":{\"t\":\"equip\",\"v\":{\"damage\":\"abc\"}},\n"
                                           "\"A\":{\"t\":\"int\",\"v\":7},\n"
                                           "\"TAKEN\":{\"t\":\"int\",\"v\":1}"),
                          error))
      << error;
  // The damage field holds text, and the store keeps this equip as raw text rather than as a
  // parsed record. That makes it the case where a move could most easily lose or reformat the
  // value.
  ASSERT_TRUE(s.isRaw("RAW"));
  // The new name contains quotes, so the key has to be escaped when its line is rebuilt while the
  // value after it stays untouched. The search in the serialized bytes below checks both.
  EXPECT_TRUE(s.MoveKey("RAW", "KEPT \"RAW\""));
  EXPECT_TRUE(s.MoveKey("A", "B"));
  // Refused moves return false and change nothing: B still reads 7 and TAKEN still reads 1
  // afterwards. A missing source key is refused the same way, without throwing.
  EXPECT_FALSE(s.MoveKey("B", "TAKEN"));
  EXPECT_FALSE(s.MoveKey("NONE", "X"));
  EXPECT_FALSE(s.KeyExists("RAW"));
  EXPECT_TRUE(s.isRaw("KEPT \"RAW\""));
  EXPECT_EQ(s.LoadInt("B"), 7);
  EXPECT_EQ(s.LoadInt("TAKEN"), 1);
  const std::string bytes = s.serialize();
  EXPECT_NE(bytes.find(R"("KEPT \"RAW\"":{"t":"equip","v":{"damage":"abc"}})"), std::string::npos)
      << bytes;
  // The moved line is the store's own: saving the key again changes only its value, and the
  // file is what a fresh store reads back.
  s.SaveInt("B", 8);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  SaveStore back(sink());
  back.open(dir_);
  EXPECT_EQ(back.LoadInt("B"), 8);
  EXPECT_EQ(back.serialize(), s.serialize());
  // Once the write has finished, the size the store reports for its file must match the serialized
  // length, even after moves and a replaced value.
  EXPECT_EQ(s.fileBytes(), s.serialize().size());
}

// ---- type discipline -----------------------------------------------------------------------

struct Loader {
  VT type;
  const char* name;
  // The loaded value is dropped; only whether the call throws matters, which lets loaders with
  // different return types share one signature.
  std::function<void(const SaveStore&, const std::string&)> load;
};

// One loader per value type. The test below crosses them with one key per type, giving 36 pairs
// for each store, of which 6 must load and 30 must throw. A new value type needs a row here and a
// key in the test's map.
const Loader kLoaders[] = {
    {VT::Int, "LoadInt", [](const SaveStore& s, const std::string& k) { s.LoadInt(k); }},
    {VT::Long, "LoadLong", [](const SaveStore& s, const std::string& k) { s.LoadLong(k); }},
    {VT::Float, "LoadFloat", [](const SaveStore& s, const std::string& k) { s.LoadFloat(k); }},
    {VT::Text, "LoadString", [](const SaveStore& s, const std::string& k) { s.LoadString(k); }},
    {VT::Equip, "LoadEquip", [](const SaveStore& s, const std::string& k) { s.LoadEquip(k); }},
    {VT::Dict, "LoadDict", [](const SaveStore& s, const std::string& k) { s.LoadDict(k); }},
};

TEST_F(SaveStoreTest, AValueReadsOnlyAsTheTypeItWasSavedWithAndMissingKeysThrow) {
  SaveStore s(sink());
  s.open(dir_);
  const std::map<VT, std::string> key_of = {
      {VT::Int, "K_INT"},   {VT::Long, "K_LONG"},   {VT::Float, "K_FLOAT"},
      {VT::Text, "K_TEXT"}, {VT::Equip, "K_EQUIP"}, {VT::Dict, "K_DICT"},
  };
  // The first four keys all hold a five, so nothing but the recorded type can tell them apart, and
  // a silent conversion would show up as a missing error.
  s.SaveInt("K_INT", 5);
  s.SaveLong("K_LONG", 5);
  s.SaveFloat("K_FLOAT", 5);
  s.SaveString("K_TEXT", "5");
  s.SaveEquip("K_EQUIP", EquipItem{});
  s.SaveDict("K_DICT", DictData{});
  // Read from the file too, so int32 and int64 are shown distinct on disk, not only in memory.
  ASSERT_TRUE(s.Sync());
  SaveStore reopened(sink());
  reopened.open(dir_);

  for (const SaveStore* store : {&s, &reopened}) {
    for (const auto& [saved_type, key] : key_of) {
      for (const auto& loader : kLoaders) {
        SCOPED_TRACE(key + " via " + loader.name);
        if (loader.type == saved_type) {
          EXPECT_NO_THROW(loader.load(*store, key));
          continue;
        }
        // A plain try is used instead of EXPECT_THROW because the error itself is inspected: it
        // must carry the key and also name it in its message.
        try {
          loader.load(*store, key);
          ADD_FAILURE() << "no SaveError";
        } catch (const SaveError& e) {
          EXPECT_EQ(e.key(), key);
          EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
      }
    }
    for (const auto& loader : kLoaders) {
      SCOPED_TRACE(std::string("missing key via ") + loader.name);
      try {
        loader.load(*store, "ITEM17");
        ADD_FAILURE() << "no SaveError";
      } catch (const SaveError& e) {
        EXPECT_EQ(e.key(), "ITEM17");
        EXPECT_NE(std::string(e.what()).find("ITEM17"), std::string::npos) << e.what();
      }
    }
    // Failed loads must not create entries or damage existing ones, so there are still six keys
    // and ITEM17 is still absent.
    EXPECT_EQ(store->size(), 6u);
    EXPECT_EQ(store->LoadInt("K_INT"), 5);
    EXPECT_FALSE(store->KeyExists("ITEM17"));
  }
}

TEST_F(SaveStoreTest, AWholeNumberThatMayBeAbsentLoadsWithTheSameErrorsAsItsLoad) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("K_INT", 5);
  // 2^40 does not fit in 32 bits, so reading it as an int could only truncate. The reverse, K_INT
  // read as a long, would fit but must throw too: there is no widening.
  s.SaveLong("K_LONG", int64_t{1} << 40);
  s.SaveString("K_TEXT", "5");
  // Absent and wrongly typed are separate outcomes: ITEM17 returns false without throwing, while
  // K_TEXT is present and throws for both widths.
  struct Case {
    const char* key;
    bool present;
    bool throws_int, throws_long;
  };
  const Case cases[] = {
      {"K_INT", true, false, true},
      {"K_LONG", true, true, false},
      {"K_TEXT", true, true, true},
      {"ITEM17", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // No stored value is -1, so finding it afterwards proves that an absent key leaves the output
    // variable untouched.
    int32_t whole = -1;
    int64_t big = -1;
    if (c.throws_int) {
      EXPECT_THROW(s.LoadIntIfPresent(c.key, whole), SaveError);
    } else {
      EXPECT_EQ(s.LoadIntIfPresent(c.key, whole), c.present);
      EXPECT_EQ(whole, c.present ? s.LoadInt(c.key) : -1);
    }
    if (c.throws_long) {
      EXPECT_THROW(s.LoadLongIfPresent(c.key, big), SaveError);
    } else {
      EXPECT_EQ(s.LoadLongIfPresent(c.key, big), c.present);
      EXPECT_EQ(big, c.present ? s.LoadLong(c.key) : -1);
    }
  }
  EXPECT_EQ(s.size(), 3u);  // looking never stores
}

TEST_F(SaveStoreTest, SavingReplacesTheValueAndItsType) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("COIN", 7);
  // 9000000000 is above the int32 maximum of 2147483647, so the key must change type and not just
  // value. The old int entry may not linger beside it, hence a size of 1.
  s.SaveLong("COIN", 9000000000LL);
  EXPECT_THROW(s.LoadInt("COIN"), SaveError);
  EXPECT_EQ(s.LoadLong("COIN"), 9000000000LL);
  EXPECT_EQ(s.size(), 1u);
}

// ---- snapshots -----------------------------------------------------------------------------

TEST_F(SaveStoreTest, SaveKeepsTheValueAsItWasAndEveryLoadIsAFreshRecord) {
  SaveStore s(sink());
  s.open(dir_);
  auto item = std::make_shared<EquipItem>();
  item->name = "铁剑";
  item->mix_num = 1;
  s.SaveEquip("ITEM1", *item);
  // The entry shares the item by pointer, so SaveDict has to capture what the pointer leads to;
  // holding on to the pointer would let the change to mix_num below leak into the save.
  DictData entry{"铁剑", "UI/Item/item002", "desc", item};
  s.SaveDict("DICTITEM0", entry);

  item->mix_num = 9;  // changed after saving
  entry.name = "changed";

  ItemPtr a = s.LoadEquip("ITEM1");
  ItemPtr b = s.LoadEquip("ITEM1");
  EXPECT_EQ(a->mix_num, 1);
  EXPECT_NE(a.get(), b.get());
  // Changing a loaded record must not reach the store either: the next load still gives 1.
  a->mix_num = 5;
  EXPECT_EQ(s.LoadEquip("ITEM1")->mix_num, 1);

  DictData d = s.LoadDict("DICTITEM0");
  EXPECT_EQ(d.name, "铁剑");
  ASSERT_TRUE(d.item);
  EXPECT_EQ(d.item->mix_num, 1);
  EXPECT_NE(d.item.get(), item.get());
  EXPECT_NE(d.item.get(), s.LoadDict("DICTITEM0").item.get());
}

// ---- backup and fallback -------------------------------------------------------------------

struct FallbackCase {
  const char* name;
  bool main_bad;  // otherwise missing when !main_kept
  bool main_kept;
  bool backup_bad;
  SaveStore::Source source;
  int64_t coin;  // 0 when empty
  // How many bad files must be set aside, both in the report and in the folder.
  std::size_t moved;
};

TEST_F(SaveStoreTest, OpenFallsBackToTheBackupAndKeepsEveryBadFile) {
  // The main file holds coin 2 and the backup coin 1, so the loaded number shows which file was
  // used. In the first row the backup is garbage yet nothing is moved, because a good main file is
  // enough.
  const FallbackCase cases[] = {
      {"good save", false, true, true, SaveStore::Source::Main, 2, 0},
      {"bad save, good backup", true, true, false, SaveStore::Source::Backup, 1, 1},
      {"no save, good backup", false, false, false, SaveStore::Source::Backup, 1, 0},
      {"both bad", true, true, true, SaveStore::Source::Nothing, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    {
      SaveStore w(sink());
      w.open(dir_);
      w.SaveLong("COIN", 1);
      ASSERT_TRUE(w.Sync());
      // The first save must be on disk before the second Sync, so that it is the file that becomes
      // the backup.
      ASSERT_TRUE(w.wait());
      w.SaveLong("COIN", 2);
      ASSERT_TRUE(w.Sync());
    }
    // The writing store is gone by now, so no write of its own can land on top of the files
    // prepared here.
    const std::string garbage_main = "{\"format\":\"brightvale-save\" torn";
    const std::string garbage_backup = "\x01\x02 not a save";
    if (!c.main_kept) fs::remove(mainFile());
    if (c.main_bad) writeBytes(mainFile(), garbage_main);
    if (c.backup_bad) writeBytes(backupFile(), garbage_backup);

    SaveStore s(sink());
    auto report = s.open(dir_);
    EXPECT_EQ(report.source, c.source);
    EXPECT_EQ(report.moved_aside.size(), c.moved);
    EXPECT_EQ(corruptFiles(dir_).size(), c.moved);
    if (c.coin == 0) {
      EXPECT_EQ(s.size(), 0u);
    } else {
      EXPECT_EQ(s.LoadLong("COIN"), c.coin);
    }
    for (const auto& moved : report.moved_aside) {
      std::string bytes = readBytes(moved);
      EXPECT_TRUE(bytes == garbage_main || bytes == garbage_backup) << moved;
    }
    // The game goes on from what it found, and the bad files stay as they were.
    s.SaveLong("COIN", 3);
    // Saving has to work from each starting state, including an empty store, and must produce a
    // main file that opens by itself without setting anything more aside.
    ASSERT_TRUE(s.Sync());
    SaveStore again(sink());
    EXPECT_EQ(again.open(dir_).source, SaveStore::Source::Main);
    EXPECT_EQ(again.LoadLong("COIN"), 3);
    EXPECT_EQ(corruptFiles(dir_).size(), c.moved);
  }
}

TEST_F(SaveStoreTest, SyncKeepsThePreviousGoodFileAsTheBackup) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("GEN", 1);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  const std::string first = readBytes(mainFile());
  s.SaveInt("GEN", 2);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  const std::string second = readBytes(mainFile());
  EXPECT_EQ(readBytes(backupFile()), first);
  EXPECT_EQ(second, s.serialize());
  EXPECT_TRUE(tempFiles(dir_).empty());

  // A new session that changes nothing leaves both files alone; its first change makes the
  // state it started from the backup.
  SaveStore next(sink());
  next.open(dir_);
  // With nothing changed, Sync must skip the write. Had it rotated the files, the backup would now
  // equal second and the older state would be lost.
  ASSERT_TRUE(next.Sync());
  EXPECT_EQ(readBytes(backupFile()), first);
  next.SaveInt("GEN", 3);
  ASSERT_TRUE(next.Sync());
  ASSERT_TRUE(next.wait());
  EXPECT_EQ(readBytes(backupFile()), second);
}

TEST_F(SaveStoreTest, AStoreThatDoesNotWaitForTheDiskWritesTheSameFilesAndBackups) {
  SaveStore s(sink());
  EXPECT_TRUE(s.durable());
  // Set before open(), so every write in this test runs in the mode that does not wait for the
  // disk. The content, the backup rotation and the removal of temporary files must match the
  // default mode.
  s.setDurable(false);
  EXPECT_FALSE(s.durable());
  s.open(dir_);
  s.SaveInt("GEN", 1);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  const std::string first = readBytes(mainFile());
  EXPECT_EQ(first, s.serialize());
  s.SaveString("NAME1", "勇者");
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  EXPECT_EQ(readBytes(backupFile()), first);
  EXPECT_EQ(readBytes(mainFile()), s.serialize());
  EXPECT_TRUE(tempFiles(dir_).empty());
  EXPECT_TRUE(logged_.empty());

  SaveStore back(sink());
  back.open(dir_);
  EXPECT_EQ(back.LoadInt("GEN"), 1);
  EXPECT_EQ(back.LoadString("NAME1"), "勇者");
}

TEST_F(SaveStoreTest, TwoBadFilesInARowAreBothKeptUnderNamesOfTheirOwn) {
  // Each pass opens a store on a bad main file, which is moved aside and leaves the name free for
  // the next pass. The second move must not replace the first file.
  for (const char* bytes : {"first bad file", "second bad file"}) {
    writeBytes(mainFile(), bytes);
    SaveStore s(sink());
    s.open(dir_);
  }
  auto files = corruptFiles(dir_);
  ASSERT_EQ(files.size(), 2u);
  // A set is used because directory order is unspecified; either file may be listed first.
  std::set<std::string> contents{readBytes(files[0]), readBytes(files[1])};
  EXPECT_EQ(contents, (std::set<std::string>{"first bad file", "second bad file"}));
}

}  // namespace
}  // namespace bv
