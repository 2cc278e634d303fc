/*
 * Checks the save store against real files, mostly through one path: values set in memory are
 * turned into a snapshot by Sync, put on disk by a writer thread, and read back by a second store
 * opened on the folder. Because Sync reports the hand-over and not the write, a test reading the
 * file itself first waits or destroys the store. Several tests share one table of scalar cases
 * with its save and expect helpers. Others damage the bytes, break the folder, hold the writer or
 * kill a writing child, then check what is kept, logged and recovered.
 */
#include "core/save_store.h"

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

namespace bv {
namespace {

namespace fs = std::filesystem;
using VT = SaveStore::ValueType;

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// With the error code the iterator starts at its end when the folder cannot be opened, so a
// missing folder counts as one without such files.
std::vector<fs::path> corruptFiles(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().filename().string().rfind(SaveStore::kCorruptPrefix, 0) == 0)
      out.push_back(e.path());
  }
  return out;
}

// Files being written (or left unfinished) by Sync.
std::vector<fs::path> tempFiles(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().filename().string().rfind(SaveStore::kTempPrefix, 0) == 0) out.push_back(e.path());
  }
  return out;
}

// A record with every stored field set to a value of its own, built from the stored form so
// that a field added to the record is covered too.
EquipItem everyFieldItem(int seed) {
  // Starts from the stored form of a new record and changes values in place, keeping the kind each
  // one has. n rises by one per field: with seed 0 the first field gets n = 1, which makes 4 of a
  // whole number, about 1.2 of a float and false of a flag.
  nlohmann::json j = equipToJson(EquipItem{});
  int n = seed;
  for (auto& [key, v] : j.items()) {
    ++n;
    if (v.is_string()) {
      v = "字段" + key + std::to_string(n);
    } else if (v.is_boolean()) {
      // A flag can take just two values, so some land on their default. Seeds of different parity,
      // such as the 0 and 5 used below, give each flag both values between them.
      v = (n % 2) == 0;
    } else if (v.is_number_integer()) {
      v = n * 7 - 3;
    } else {
      // Computed as a float and then widened, so the number in the JSON is exactly one a float
      // field can hold and comes back unchanged.
      v = static_cast<double>(static_cast<float>(n) * 1.1f + 0.1f);
    }
  }
  return equipFromJson(j);
}

// A folder of its own for each test, removed afterwards.
class SaveStoreTest : public testing::SaveFolderTest {};

// ---- round trips ---------------------------------------------------------------------------

struct ScalarCase {
  std::string key;
  VT type;
  int64_t whole;  // for Int and Long
  float real;
  std::string text;
};

// The cases sit where a conversion would lose something. 2^53 + 1 is the first whole number a
// double cannot hold, so a detour through double would give 2^53; 16777215 is the largest odd
// whole number of a float32. Texts and keys bring quotes, control characters, a nul, bytes that
// are not UTF-8, and an empty key that must work like the others.
std::vector<ScalarCase> scalarCases() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  return {
      {"INTMIN", VT::Int, std::numeric_limits<int32_t>::min(), 0, ""},
      {"INTMAX", VT::Int, std::numeric_limits<int32_t>::max(), 0, ""},
      {"0", VT::Int, -1, 0, ""},
      {"LONG2^53+1", VT::Long, (int64_t{1} << 53) + 1, 0, ""},
      {"LONG-2^53-1", VT::Long, -(int64_t{1} << 53) - 1, 0, ""},
      {"LONGMAX", VT::Long, std::numeric_limits<int64_t>::max(), 0, ""},
      {"LONGMIN", VT::Long, std::numeric_limits<int64_t>::min(), 0, ""},
      {"F0.1", VT::Float, 0, 0.1f, ""},
      {"F-0", VT::Float, 0, -0.0f, ""},
      {"FDENORM", VT::Float, 0, std::numeric_limits<float>::denorm_min(), ""},
      {"FMIN", VT::Float, 0, FLT_MIN, ""},
      {"FMAX", VT::Float, 0, FLT_MAX, ""},
      {"F-MAX", VT::Float, 0, -FLT_MAX, ""},
      {"FODD", VT::Float, 0, 16777215.0f, ""},
      {"FINF", VT::Float, 0, inf, ""},
      {"F-INF", VT::Float, 0, -inf, ""},
      {"FNAN", VT::Float, 0, nan, ""},
      {"NAME1", VT::Text, 0, 0, "无名氏"},
      {"T-emoji", VT::Text, 0, 0, "⚔️🗡🐉 dragon"},
      {"T-quotes", VT::Text, 0, 0, "say \"hi\" \\ back / slash"},
      {"T-control", VT::Text, 0, 0, "line\nbreak\ttab\x01\x1f"},
      {"T-empty", VT::Text, 0, 0, ""},
      {"T-fullwidth", VT::Text, 0, 0, "\u3000攻击无视护甲・耐性％"},
      {"T-nul", VT::Text, 0, 0, std::string("a\0b", 3)},
      {"T-not-utf8", VT::Text, 0, 0, "\xff\xfe\xc3 half"},
      {"键名", VT::Text, 0, 0, "a key in Chinese"},
      {"a \"quoted\" \\ key", VT::Int, 7, 0, ""},
      {"tab\tkey\x7f", VT::Int, -7, 0, ""},
      {"", VT::Int, 42, 0, ""},
  };
}

void saveCase(SaveStore& s, const ScalarCase& c) {
  switch (c.type) {
    case VT::Int:
      s.SaveInt(c.key, static_cast<int32_t>(c.whole));
      break;
    case VT::Long:
      s.SaveLong(c.key, c.whole);
      break;
    case VT::Float:
      s.SaveFloat(c.key, c.real);
      break;
    default:
      s.SaveString(c.key, c.text);
      break;
  }
}

void expectCase(const SaveStore& s, const ScalarCase& c) {
  VT type{};
  // A missing key ends the helper here, before a load would throw. The ASSERT leaves just this
  // function, so the calling test goes on with its next case.
  ASSERT_TRUE(s.typeOf(c.key, type));
  EXPECT_EQ(type, c.type);
  switch (c.type) {
    case VT::Int:
      EXPECT_EQ(s.LoadInt(c.key), c.whole);
      break;
    case VT::Long:
      EXPECT_EQ(s.LoadLong(c.key), c.whole);
      break;
    case VT::Float:
      // Compared by bits, since == would find NaN unequal to itself and would take -0 for 0.
      EXPECT_EQ(std::bit_cast<uint32_t>(s.LoadFloat(c.key)), std::bit_cast<uint32_t>(c.real));
      break;
    default:
      EXPECT_EQ(s.LoadString(c.key), c.text);
      break;
  }
}

TEST_F(SaveStoreTest, EveryValueTypeSurvivesSyncAndAFreshOpenBitForBit) {
  const auto cases = scalarCases();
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

  std::string first_bytes;
  {
    // The store lives in a block of its own: its destructor finishes the write that Sync handed
    // over, so the store below opens a complete file without a wait.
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
  EXPECT_EQ(s.size(), cases.size() + 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    expectCase(s, c);
  }
  // A strict dump throws on a string that is not UTF-8, so the replace handler lets the records be
  // compared as text whatever desc turns into. Replacement can make different bytes look alike,
  // which is why desc is compared by itself next.
  EXPECT_EQ(equipToJson(*s.LoadEquip("ITEM1"))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            equipToJson(item).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  EXPECT_EQ(s.LoadEquip("ITEM1")->desc, item.desc);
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
  EXPECT_FALSE(m.item);

  // What a reopened store writes is byte for byte what was read.
  EXPECT_EQ(s.serialize(), first_bytes);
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
    SaveStore before(sink());
    // Opens while s holds changes it has not synced, and must see the state of the last Sync. No
    // wait comes before it, because open itself waits for a write that another store of the
    // process has in hand.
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

// ---- type discipline -----------------------------------------------------------------------

struct Loader {
  VT type;
  const char* name;
  std::function<void(const SaveStore&, const std::string&)> load;
};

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
  // Each key is paired with the type it is saved with, so crossing the six keys with the six
  // loaders gives 36 loads per store, of which 6 match and 30 must throw.
  const std::map<VT, std::string> key_of = {
      {VT::Int, "K_INT"},   {VT::Long, "K_LONG"},   {VT::Float, "K_FLOAT"},
      {VT::Text, "K_TEXT"}, {VT::Equip, "K_EQUIP"}, {VT::Dict, "K_DICT"},
  };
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
        // Caught by hand instead of with EXPECT_THROW, because the error also has to name the key,
        // both in key() and in its text.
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
    // Still the six saved keys: a failed load must not leave an entry behind for the key it looked
    // up.
    EXPECT_EQ(store->size(), 6u);
    EXPECT_EQ(store->LoadInt("K_INT"), 5);
    EXPECT_FALSE(store->KeyExists("ITEM17"));
  }
}

TEST_F(SaveStoreTest, AWholeNumberThatMayBeAbsentLoadsWithTheSameErrorsAsItsLoad) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("K_INT", 5);
  s.SaveLong("K_LONG", int64_t{1} << 40);
  s.SaveString("K_TEXT", "5");
  struct Case {
    const char* key;
    bool present;
    bool throws_int, throws_long;
  };
  // Absent and wrongly typed are different results: ITEM17 returns false without an error, while
  // K_LONG read as an int throws. K_INT read as a long throws too, although 5 would fit, since the
  // stored type decides and not the size.
  const Case cases[] = {
      {"K_INT", true, false, true},
      {"K_LONG", true, true, false},
      {"K_TEXT", true, true, true},
      {"ITEM17", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The -1 is a value no case stores, so it shows that an absent key leaves the caller's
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
  s.SaveLong("COIN", 9000000000LL);
  // The key has one entry whatever its type, so the long takes the place of the int and the old
  // type no longer reads. The value 9000000000 does not fit an int32.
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
  DictData entry{"铁剑", "UI/Item/item002", "desc", item};
  s.SaveDict("DICTITEM0", entry);

  // entry.item points to the same object as item, so this reaches both originals. What was saved
  // under ITEM1 and DICTITEM0 must still hold 1.
  item->mix_num = 9;  // changed after saving
  entry.name = "changed";

  ItemPtr a = s.LoadEquip("ITEM1");
  ItemPtr b = s.LoadEquip("ITEM1");
  EXPECT_EQ(a->mix_num, 1);
  EXPECT_NE(a.get(), b.get());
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
  std::size_t moved;
};

TEST_F(SaveStoreTest, OpenFallsBackToTheBackupAndKeepsEveryBadFile) {
  // The first case has a damaged backup as well, yet nothing is moved: with a good save, open
  // leaves the backup alone. The damaged backup matters in the last case, where the save is bad
  // too and both files end up aside.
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
      // Leaves COIN 2 in the save and COIN 1 in the backup. The wait keeps the first snapshot from
      // being replaced in the queue, and the end of the block finishes the second write before the
      // files are damaged.
      SaveStore w(sink());
      w.open(dir_);
      w.SaveLong("COIN", 1);
      ASSERT_TRUE(w.Sync());
      ASSERT_TRUE(w.wait());
      w.SaveLong("COIN", 2);
      ASSERT_TRUE(w.Sync());
    }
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
    // Two files may be moved and their order is not part of the check, so each one may match
    // either text.
    for (const auto& moved : report.moved_aside) {
      std::string bytes = readBytes(moved);
      EXPECT_TRUE(bytes == garbage_main || bytes == garbage_backup) << moved;
    }
    // The game goes on from what it found, and the bad files stay as they were.
    s.SaveLong("COIN", 3);
    // Syncing works here because the bad files are out of the way. A save that is merely
    // unreadable or newer stays in place, and there Sync refuses.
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
  // Nothing has changed since open, so Sync returns true without writing. A write at this point
  // would push the good save into the backup's place and lose the older state.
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
  // The first open moves the bad file aside and frees its name, so the second write makes a new
  // bad save. Its move has to pick another name than the first, or one of the files would be lost.
  for (const char* bytes : {"first bad file", "second bad file"}) {
    writeBytes(mainFile(), bytes);
    SaveStore s(sink());
    s.open(dir_);
  }
  auto files = corruptFiles(dir_);
  ASSERT_EQ(files.size(), 2u);
  // A set, because the order in which a folder lists its files is not fixed.
  std::set<std::string> contents{readBytes(files[0]), readBytes(files[1])};
  EXPECT_EQ(contents, (std::set<std::string>{"first bad file", "second bad file"}));
}

// ---- hostile files -------------------------------------------------------------------------

std::string validFile() {
  SaveStore s([](const std::string&) {});
  s.SaveLong("COIN", 123456789);
  s.SaveString("NAME1", "无名氏");
  s.SaveEquip("ITEM1", everyFieldItem(3));
  return s.serialize();
}

std::string entry(const std::string& key, const std::string& type, const std::string& value) {
  return "\"" + key + "\":{\"t\":\"" + type + "\",\"v\":" + value + "}";
}

// Edits the text of a record so that the value can be of a wrong kind: equipWith("rank", "4")
// replaces what stands between "rank": and the next comma or closing brace. The field has to exist
// in the record, and its default must hold neither of those characters.
std::string equipWith(const std::string& field, const std::string& value) {
  nlohmann::json j = equipToJson(EquipItem{});
  std::string text = j.dump();
  std::string needle = "\"" + field + "\":";
  auto at = text.find(needle);
  auto end = text.find_first_of(",}", at);
  return text.substr(0, at + needle.size()) + value + text.substr(end);
}

struct HostileCase {
  const char* name;
  // A function, so the bytes are built when the case runs; the 50 MB text does not exist during
  // the other cases.
  std::function<std::string()> bytes;
};

TEST_F(SaveStoreTest, FilesWhoseFrameOrChecksumFailOpenEmptyAndAreKeptAside) {
  const HostileCase cases[] = {
      {"empty file", [] { return std::string(); }},
      {"truncated halfway",
       [] {
         std::string f = validFile();
         return f.substr(0, f.size() / 2);
       }},
      {"last byte missing",
       [] {
         std::string f = validFile();
         return f.substr(0, f.size() - 1);
       }},
      {"random bytes",
       [] {
         eng::SeededRandom r(99);
         std::string f;
         for (int i = 0; i < 4096; ++i) f.push_back(static_cast<char>(r.nextInt(0, 256)));
         return f;
       }},
      {"edited by hand (checksum no longer matches)",
       [] {
         std::string f = validFile();
         // Nine digits replace nine digits, so the line stays well-formed and of the same length
         // and just the checksum can tell.
         f.replace(f.find("123456789"), 9, "999999999");
         return f;
       }},
      {"format version 0",
       [] {
         std::string f = validFile();
         // The version lies outside the checksum, so the number itself must cause the rejection.
         // The search text has to follow the format version, since replace throws when find
         // returns npos.
         f.replace(f.find("\"version\":2"), 11, "\"version\":0");
         return f;
       }},
      {"entries not an object, one line",
       [] {
         // An empty payload keeps its checksum while the brackets around it change from an object
         // to an array, so the kind of entries is what fails.
         std::string f = SaveStore::frame("");
         f.replace(f.find("\"entries\":{"), 11, "\"entries\":[");
         f.replace(f.rfind("}}"), 2, "]}");
         return f;
       }},
      {"a line that is no entry",
       [] { return SaveStore::frame(entry("A", "int", "1") + ",\nnot an entry"); }},
      {"50 MB file",
       [] {
         // 50u << 20 is 52428800 bytes in a sound frame with a matching checksum; the size limit
         // refuses it.
         return SaveStore::frame(entry("A", "text", "\"" + std::string(50u << 20, 'x') + "\""));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    const std::string bytes = c.bytes();
    writeBytes(mainFile(), bytes);

    std::string error;
    SaveStore direct(sink());
    // The same bytes go in twice: directly, where loadBytes must return false and give a reason,
    // and through open, which must also move the file aside.
    EXPECT_FALSE(direct.loadBytes(bytes, error));
    EXPECT_FALSE(error.empty());

    SaveStore s(sink());
    auto report = s.open(dir_);
    EXPECT_EQ(report.source, SaveStore::Source::Nothing);
    EXPECT_EQ(s.size(), 0u);
    ASSERT_EQ(report.moved_aside.size(), 1u);
    EXPECT_FALSE(fs::exists(mainFile()));
    // Wrapped in EXPECT_TRUE, because EXPECT_EQ would print both texts when they differ, and one
    // case is 50 MB long.
    EXPECT_TRUE(readBytes(report.moved_aside[0]) == bytes);
    EXPECT_FALSE(logged_.empty());
    logged_.clear();
  }
}

TEST_F(SaveStoreTest, AnEntryThatCannotBeReadCostsOnlyItselfAndIsWrittenBackUnchanged) {
  // The frame and checksum around these are sound, so what fails is the one entry. Some numbers
  // lie one step out of range, such as 2147483648, the int32 maximum plus 1. The value 0.1 as a
  // double equals no float32; a stored 0.1f reads 0.10000000149011612.
  const HostileCase cases[] = {
      {"text where an int belongs", [] { return entry("A", "int", "\"five\""); }},
      {"fraction where an int belongs", [] { return entry("A", "int", "1.5"); }},
      {"int beyond int32", [] { return entry("A", "int", "2147483648"); }},
      {"long beyond int64", [] { return entry("A", "long", "9223372036854775808"); }},
      {"float beyond float32", [] { return entry("A", "float", "1e300"); }},
      {"float not a float32", [] { return entry("A", "float", "0.1"); }},
      {"huge number", [] { return entry("A", "long", "1e999"); }},
      {"not JSON at all", [] { return entry("A", "text", "\"unterminated"); }},
      {"unknown type", [] { return entry("A", "bool", "true"); }},
      {"entry without a type", [] { return std::string("\"A\":{\"v\":1}"); }},
      {"bad bytes marker", [] { return entry("A", "text", "{\"$bytes\":\"zz\"}"); }},
      {"record field of the wrong kind",
       [] { return entry("A", "equip", equipWith("mix_num", "\"9\"")); }},
      {"record float beyond float32",
       [] { return entry("A", "equip", equipWith("damage", "1e300")); }},
      {"entry whose item is not a record",
       [] {
         return entry("A", "dict", "{\"name\":\"\",\"image\":\"\",\"desc\":\"\",\"item\":5}");
       }},
      {"100000 nested arrays",
       [] { return entry("A", "int", std::string(100000, '[') + std::string(100000, ']')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    logged_.clear();
    const std::string bad = c.bytes();
    writeBytes(mainFile(), SaveStore::frame(bad + ",\n" + entry("GOOD", "long", "77") + ",\n" +
                                            entry("ITEM1", "equip", equipWith("rank", "4"))));
    SaveStore s(sink());
    auto report = s.open(dir_);
    ASSERT_EQ(report.source, SaveStore::Source::Main);
    EXPECT_TRUE(report.moved_aside.empty());
    // Such an entry stays under its key as raw text: KeyExists finds it, a load of it throws, and
    // Sync copies it out unchanged.
    EXPECT_EQ(report.raw_keys, std::vector<std::string>{"A"});
    EXPECT_TRUE(s.isRaw("A"));
    EXPECT_TRUE(s.KeyExists("A"));
    // Loading it is the error of that one load; everything else reads.
    EXPECT_THROW(s.LoadInt("A"), SaveError);
    EXPECT_THROW(s.LoadEquip("A"), SaveError);
    EXPECT_EQ(s.LoadLong("GOOD"), 77);
    EXPECT_EQ(s.LoadEquip("ITEM1")->rank, 4);
    ASSERT_FALSE(logged_.empty());
    EXPECT_NE(logged_.front().find("\"A\""), std::string::npos) << logged_.front();

    // Written back as it was at the next Sync, and still the same after another open.
    s.SaveInt("OTHER", 1);
    ASSERT_TRUE(s.Sync());
    ASSERT_TRUE(s.wait());
    const std::string written = readBytes(mainFile());
    EXPECT_NE(written.find(bad), std::string::npos);
    SaveStore again(sink());
    EXPECT_EQ(again.open(dir_).raw_keys, std::vector<std::string>{"A"});
    EXPECT_EQ(again.serialize(), written);
    // Saving a value over it replaces it for good.
    again.SaveInt("A", 5);
    EXPECT_FALSE(again.isRaw("A"));
    EXPECT_EQ(again.LoadInt("A"), 5);
  }
}

TEST_F(SaveStoreTest, AFramedFileOfValidEntriesLoads) {
  // The counterpart of the hostile cases: the same frame with well-formed entries is accepted,
  // so the rejections above come from the entries, not from the frame.
  const std::string bytes = SaveStore::frame(
      entry("A", "int", "-2147483648") + ",\n" + entry("B", "long", "9223372036854775807") + ",\n" +
      entry("C", "float", "0.5") + ",\n" + entry("D", "text", "{\"$bytes\":\"ff00\"}"));
  SaveStore s(sink());
  std::string error;
  ASSERT_TRUE(s.loadBytes(bytes, error)) << error;
  EXPECT_EQ(s.LoadInt("A"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s.LoadLong("B"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(s.LoadFloat("C"), 0.5f);
  // The length is given because the second byte is a nul, at which a plain literal would end: ff00
  // in the marker stands for two bytes.
  EXPECT_EQ(s.LoadString("D"), std::string("\xff\0", 2));
}

// ---- failed syncs --------------------------------------------------------------------------

struct BrokenFolderCase {
  const char* name;
  // Run between two syncs, so that the writer and not open meets the broken folder; repair must
  // leave a folder that the next Sync can write to.
  std::function<void(const fs::path&)> breakIt;
  std::function<void(const fs::path&)> repair;
  bool old_file_survives;
};

TEST_F(SaveStoreTest, AFailedSyncIsLoggedAndKeepsMemoryAndTheOldFile) {
  const BrokenFolderCase cases[] = {
      {"backup's place taken by a folder that is not empty",
       [](const fs::path& d) {
         fs::remove(d / SaveStore::kBackupName);
         // A folder with something in it cannot be replaced by a file, so the step that keeps the
         // old save as the backup fails. It must fail before the save itself is replaced, since
         // the old file has to survive.
         fs::create_directories(d / SaveStore::kBackupName / "x");
       },
       [](const fs::path& d) { fs::remove_all(d / SaveStore::kBackupName); }, true},
      {"save folder removed", [](const fs::path& d) { fs::remove_all(d); },
       [](const fs::path& d) { fs::create_directory(d); }, false},
      {"save folder replaced by a file",
       [](const fs::path& d) {
         fs::remove_all(d);
         writeBytes(d, "a file");
       },
       [](const fs::path& d) {
         fs::remove(d);
         fs::create_directory(d);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    logged_.clear();
    SaveStore s(sink());
    s.open(dir_);
    s.SaveInt("GEN", 1);
    ASSERT_TRUE(s.Sync());
    ASSERT_TRUE(s.wait());
    const std::string old_bytes = readBytes(mainFile());
    s.SaveInt("GEN", 2);

    c.breakIt(dir_);
    // Handed to the writer, which fails; the failure is told on this thread.
    EXPECT_TRUE(s.Sync());
    // The error appears in wait, which also brings the writer's result to this thread; syncFailing
    // and the log change here and not at Sync.
    EXPECT_FALSE(s.wait());
    EXPECT_TRUE(s.syncFailing());
    // Memory is ahead of the disk again, so the Sync after the repair writes although no value has
    // changed since.
    EXPECT_TRUE(s.dirty());
    EXPECT_FALSE(logged_.empty());
    EXPECT_EQ(s.LoadInt("GEN"), 2);
    if (c.old_file_survives) {
      EXPECT_EQ(readBytes(mainFile()), old_bytes);
      EXPECT_TRUE(tempFiles(dir_).empty());
    }

    c.repair(dir_);
    EXPECT_TRUE(s.Sync());
    EXPECT_TRUE(s.wait());
    EXPECT_FALSE(s.syncFailing());
    SaveStore reopened(sink());
    reopened.open(dir_);
    EXPECT_EQ(reopened.LoadInt("GEN"), 2);
  }
}

TEST_F(SaveStoreTest, OpeningAFileAsTheFolderStartsEmptyAndSyncFails) {
  const fs::path not_a_folder = dir_ / "plain-file";
  writeBytes(not_a_folder, "x");
  SaveStore s(sink());
  EXPECT_EQ(s.open(not_a_folder).source, SaveStore::Source::Nothing);
  s.SaveInt("GEN", 1);
  // The folder was already unusable at open, so Sync refuses at once. In the test above it broke
  // after a good open, and there Sync returned true and wait failed.
  EXPECT_FALSE(s.Sync());
  EXPECT_EQ(s.LoadInt("GEN"), 1);
  EXPECT_EQ(readBytes(not_a_folder), "x");
  EXPECT_FALSE(logged_.empty());

  SaveStore never_opened(sink());
  never_opened.SaveInt("GEN", 1);
  EXPECT_FALSE(never_opened.Sync());
}

// ---- crash safety --------------------------------------------------------------------------

constexpr int kCounters = 10;
constexpr int kRecords = 40;

// Runs in a child process: resumes from the save, then syncs generation after generation,
// every key holding the generation number, until it is killed. Sync only hands each snapshot
// to the writer thread, so the loop runs ahead of the disk and the writer is nearly always in
// the middle of a write. After each Sync it reports two generations: the one just handed
// over, and the newest the writer has reported on disk.
[[noreturn]] void runWriter(const fs::path& folder, int report_fd) {
  // An exception must not leave this function: it runs in a forked child and would unwind into
  // gtest's copy of the test. The exit codes 3 to 7 tell the parent which step ended the writer by
  // itself.
  try {
    SaveStore s([](const std::string&) {});
    s.open(folder);
    // Continuing from the saved generation keeps the numbers rising from round to round, which
    // lets the parent demand more than the last one.
    const int64_t resumed = s.KeyExists("GEN") ? s.LoadLong("GEN") : 0;
    int64_t gen = resumed;
    EquipItem item = everyFieldItem(1);
    for (;;) {
      ++gen;
      s.SaveLong("GEN", gen);
      for (int k = 0; k < kCounters; ++k) {
        s.SaveInt("INT" + std::to_string(k), static_cast<int32_t>(gen));
        s.SaveString("TEXT" + std::to_string(k), "第" + std::to_string(gen) + "世");
      }
      s.SaveFloat("FLOAT", static_cast<float>(gen));
      item.mix_num = static_cast<int32_t>(gen);
      // Some bag records, so each write spans many pages and takes a while to interrupt.
      for (int k = 1; k <= kRecords; ++k) s.SaveEquip("ITEM" + std::to_string(k), item);
      if (!s.Sync()) _exit(3);
      // Now and then the game waits for the disk, as it does when it leaves the screen.
      if (gen % 16 == 0 && !s.wait()) _exit(6);
      // Takes in the writer's results on this thread; a failed write does not show in syncFailing
      // before that.
      s.poll();
      if (s.syncFailing()) _exit(7);
      // Every Sync of this loop writes, so the snapshots count the generations.
      const int64_t report[2] = {gen, resumed + static_cast<int64_t>(s.writtenThrough())};
      // A report of 16 bytes is below the size up to which a pipe write is atomic, so the reader
      // gets it whole or not at all, even when the kill lands here. With a start at 12 and five
      // snapshots written, the second number is 17.
      if (::write(report_fd, report, sizeof report) != sizeof report) _exit(4);
    }
  } catch (...) {
    _exit(5);
  }
}

struct Reported {
  int64_t handed = 0;   // the newest generation handed to the writer
  int64_t on_disk = 0;  // the newest generation the writer reported written
};

// Reads reports until one says the disk holds a generation past `past`.
bool readUntilOnDisk(int fd, int64_t past, Reported& last) {
  int64_t report[2];
  // Ends when the child is dead and its end of the pipe is closed, since read then returns 0. That
  // works because the parent has closed its own copy of the writing end.
  while (::read(fd, report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
    last = {report[0], report[1]};
    if (last.on_disk > past) return true;
  }
  return false;
}

// The last report the writer made before it died.
Reported lastReported(int fd, Reported last) {
  // Called after the child is reaped, so the pipe holds the rest of the reports and then ends.
  // When nothing more was sent, the report passed in is returned.
  std::string buf;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) buf.append(chunk, static_cast<size_t>(n));
  int64_t report[2];
  for (std::size_t at = 0; at + sizeof report <= buf.size(); at += sizeof report) {
    // Copied out rather than cast, because the bytes of a string need not be aligned for an int64.
    std::memcpy(report, buf.data() + at, sizeof report);
    last = {report[0], report[1]};
  }
  return last;
}

TEST_F(SaveStoreTest, KilledMidSyncTheSaveAlwaysOpensToACompleteSyncedState) {
  // The seed fixes the delays but not where in a write they land, as that depends on the machine;
  // the checks below must hold wherever the kill falls.
  eng::SeededRandom delays(2026);
  int64_t previous = 0;
  int past_the_last_report = 0;
  int killed_mid_write = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      runWriter(dir_, fds[1]);
    }
    ::close(fds[1]);
    // Let the writer put one file of this round on disk first, so every round kills a writer
    // that is past its start, then kill it at a random moment of the following ones.
    Reported first;
    // Passing previous makes this wait for a generation written in this round, which is what the
    // check of gen against previous relies on.
    ASSERT_TRUE(readUntilOnDisk(fds[0], previous, first));
    ::usleep(static_cast<useconds_t>(delays.nextInt(0, 25000)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, exit " << WEXITSTATUS(status);
    const Reported acked = lastReported(fds[0], first);
    ::close(fds[0]);

    logged_.clear();
    SaveStore s(sink());
    auto report = s.open(dir_);
    EXPECT_TRUE(report.moved_aside.empty());
    ASSERT_EQ(report.source, SaveStore::Source::Main);
    // Open logs a line for each unfinished temporary file it removes, so these lines count the
    // kills that fell inside a write.
    for (const std::string& line : logged_)
      if (line.find("removed the unfinished file") != std::string::npos) ++killed_mid_write;
    const int64_t gen = s.LoadLong("GEN");
    // Nothing the writer reported on disk is lost: the file holds that snapshot or a later
    // one that was handed over, at most the one handed just before the kill.
    EXPECT_GE(gen, acked.on_disk);
    // The child can die after Sync has handed over a generation and before the report of it, so
    // the file may be one ahead: with 20 reported as handed over, 21 may be on disk.
    EXPECT_LE(gen, acked.handed + 1);
    EXPECT_GT(gen, previous);
    if (gen > acked.on_disk) ++past_the_last_report;
    // The keys were set to one generation before each Sync, so a file mixed from two snapshots
    // would show here as differing numbers.
    for (int k = 0; k < kCounters; ++k) {
      EXPECT_EQ(s.LoadInt("INT" + std::to_string(k)), gen);
      EXPECT_EQ(s.LoadString("TEXT" + std::to_string(k)), "第" + std::to_string(gen) + "世");
    }
    EXPECT_EQ(s.LoadFloat("FLOAT"), static_cast<float>(gen));
    for (int k = 1; k <= kRecords; ++k)
      ASSERT_EQ(s.LoadEquip("ITEM" + std::to_string(k))->mix_num, gen);
    previous = gen;
  }
  EXPECT_GE(previous, 40);
  // The kills land while the writer thread is writing: most leave its unfinished file.
  EXPECT_GT(killed_mid_write, 0);
  RecordProperty("past_the_last_report", past_the_last_report);
  RecordProperty("killed_mid_write", killed_mid_write);
}

// ---- the writer thread ---------------------------------------------------------------------

TEST_F(SaveStoreTest, ANewerSnapshotReplacesOneStillWaitingForTheWriter) {
  SaveStore s(sink());
  s.open(dir_);
  // Holding the writer before the first Sync keeps it from taking a snapshot out of the queue,
  // which makes the replacements certain instead of a matter of timing.
  s.holdWriter(true);
  for (int gen = 1; gen <= 3; ++gen) {
    s.SaveInt("GEN", gen);
    ASSERT_TRUE(s.Sync());
  }
  // Nothing reaches the disk while the writer is held; the waiting snapshot is the newest.
  EXPECT_FALSE(fs::exists(mainFile()));
  // filesWritten counts hand-overs: three snapshots, of which two were replaced and one is
  // waiting. dirty is false with nothing on disk, because it compares with the last snapshot
  // handed over.
  EXPECT_EQ(s.filesWritten(), 3u);
  EXPECT_EQ(s.snapshotsReplaced(), 2u);
  EXPECT_FALSE(s.dirty());
  s.holdWriter(false);
  ASSERT_TRUE(s.wait());
  // One file, the last state: no backup of a state that was never written.
  EXPECT_EQ(s.writesDone(), 1u);
  // writtenThrough is the number of the newest snapshot on disk, 3, while writesDone counts the
  // single write that put it there.
  EXPECT_EQ(s.writtenThrough(), 3u);
  EXPECT_EQ(readBytes(mainFile()), s.serialize());
  EXPECT_FALSE(fs::exists(backupFile()));
  EXPECT_TRUE(tempFiles(dir_).empty());
  EXPECT_TRUE(logged_.empty());
}

TEST_F(SaveStoreTest, WaitBlocksUntilTheWriterHasPutTheSnapshotOnDisk) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("GEN", 1);
  s.holdWriter(true);
  ASSERT_TRUE(s.Sync());
  auto waited = std::async(std::launch::async, [&s] { return s.wait(); });
  // The timeout is the expected result: after 200 ms wait has still not returned, since the held
  // writer cannot finish.
  EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_FALSE(fs::exists(mainFile()));
  s.holdWriter(false);
  EXPECT_TRUE(waited.get());
  EXPECT_EQ(readBytes(mainFile()), s.serialize());
  EXPECT_EQ(s.writesDone(), 1u);
}

TEST_F(SaveStoreTest, AFailedWriteIsToldOnTheStoresOwnThreadAtItsNextPoll) {
  std::vector<std::thread::id> told_on;
  SaveStore s([this, &told_on](const std::string& m) {
    logged_.push_back(m);
    told_on.push_back(std::this_thread::get_id());
  });
  s.open(dir_);
  s.SaveInt("GEN", 1);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  fs::remove_all(dir_);
  writeBytes(dir_, "a file where the folder was");
  s.SaveInt("GEN", 2);
  ASSERT_TRUE(s.Sync());
  // drain waits for the writer to be idle without telling its results, unlike wait, so the failure
  // has happened but is still untold.
  s.drain();
  // The writer has failed, but only a report on this thread tells it.
  EXPECT_FALSE(s.syncFailing());
  EXPECT_TRUE(logged_.empty());
  s.poll();
  EXPECT_TRUE(s.syncFailing());
  EXPECT_TRUE(s.dirty());  // the latest state is not on disk: the next Sync writes it again
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_EQ(logged_[0].rfind("Sync failed: cannot create ", 0), 0u) << logged_[0];
  // One call to the sink, made on this thread; a call from the writer would put another id in the
  // list.
  EXPECT_EQ(told_on, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(s.writtenThrough(), 1u);

  fs::remove(dir_);
  fs::create_directory(dir_);
  ASSERT_TRUE(s.Sync());  // nothing changed, and still written again
  ASSERT_TRUE(s.wait());
  EXPECT_FALSE(s.syncFailing());
  EXPECT_EQ(readBytes(mainFile()), s.serialize());
}

TEST_F(SaveStoreTest, DestroyingTheStoreWritesTheLastSnapshotAndNothingAfterIt) {
  {
    SaveStore s(sink());
    s.open(dir_);
    // The writer is not released in this block, so the destructor has to let it go and wait for
    // the queued snapshot. By then GEN 2 has replaced GEN 1 in the queue.
    s.holdWriter(true);
    s.SaveInt("GEN", 1);
    ASSERT_TRUE(s.Sync());
    s.SaveInt("GEN", 2);
    ASSERT_TRUE(s.Sync());
    s.SaveInt("UNFLUSHED", 1);  // no Sync: a quit loses it, as it always has
  }
  SaveStore reopened(sink());
  ASSERT_EQ(reopened.open(dir_).source, SaveStore::Source::Main);
  EXPECT_EQ(reopened.LoadInt("GEN"), 2);
  EXPECT_FALSE(reopened.KeyExists("UNFLUSHED"));
  EXPECT_TRUE(tempFiles(dir_).empty());
  EXPECT_TRUE(logged_.empty());
}

TEST_F(SaveStoreTest, AStoreOpenedOnAFolderReadsWhatAnotherStoreHandedToItsWriter) {
  SaveStore game(sink());
  game.open(dir_);
  game.SaveInt("GEN", 1);
  game.holdWriter(true);
  ASSERT_TRUE(game.Sync());
  // The open runs on another thread because it has to block: the main thread is then free to see
  // the timeout and to release the writer. A result of 0 would mean that open went ahead without
  // the waiting write.
  auto opened = std::async(std::launch::async, [this] {
    SaveStore look([](const std::string&) {});
    look.open(dir_);
    return look.KeyExists("GEN") ? look.LoadInt("GEN") : 0;
  });
  EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  game.holdWriter(false);
  EXPECT_EQ(opened.get(), 1);
}

TEST_F(SaveStoreTest, AForkedChildGoesOnWritingThroughAWriterOfItsOwn) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer does not let a child of a threaded process start threads";
#endif
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("GEN", 1);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());  // the parent's writer thread runs
  // A fork copies just the calling thread, so the child has the store's memory but no writer
  // thread. A store that trusted the old one would wait for ever, so the child must start its own.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(20);  // a child stuck on the parent's writer ends instead of hanging the test
    s.SaveInt("GEN", 2);
    if (!s.Sync() || !s.wait()) ::_exit(2);
    SaveStore look([](const std::string&) {});
    look.open(dir_);
    ::_exit(look.LoadInt("GEN") == 2 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent's own store and writer are as they were.
  s.SaveInt("GEN", 3);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  // The parent's writes of GEN 1 and GEN 3; the child's write happened in its own copy of the
  // counters.
  EXPECT_EQ(s.writesDone(), 2u);
  SaveStore look(sink());
  look.open(dir_);
  EXPECT_EQ(look.LoadInt("GEN"), 3);
}

TEST_F(SaveStoreTest, TheWriterSealsEverySnapshotWithTheChecksumOfItsOwnBytes) {
  SaveStore s(sink());
  s.open(dir_);
  // The file on disk is checked against the bytes sealed here, on the store's own thread, and
  // against what a fresh store reads from it.
  auto expectOnDisk = [&](int gen, std::size_t names) {
    const std::string bytes = readBytes(mainFile());
    EXPECT_EQ(bytes, s.serialize());
    SaveStore back(sink());
    const SaveStore::OpenReport report = back.open(dir_);
    EXPECT_EQ(report.source, SaveStore::Source::Main);
    EXPECT_TRUE(report.moved_aside.empty());
    EXPECT_EQ(back.LoadInt("GEN"), gen);
    EXPECT_EQ(back.numberedKeys("NAME").size(), names);
  };
  // Saves the first names keys and deletes the others up to 39, so the size of a snapshot grows
  // and shrinks with the argument. Deleting a key that is absent changes nothing.
  auto saveNames = [&](std::size_t names) {
    for (std::size_t i = 0; i < 40; ++i) {
      const std::string key = "NAME" + std::to_string(i);
      if (i < names) {
        s.SaveString(key, "勇者" + std::string(i, 'x'));
      } else {
        s.DeleteKey(key);
      }
    }
  };

  // Snapshots that replace each other while the writer is held, the last the shortest: the
  // one written is sealed as itself, not with what a longer one left in its buffer.
  s.holdWriter(true);
  const std::size_t held[] = {40, 25, 3};
  for (std::size_t i = 0; i < std::size(held); ++i) {
    s.SaveInt("GEN", static_cast<int32_t>(i + 1));
    saveNames(held[i]);
    ASSERT_TRUE(s.Sync());
  }
  s.holdWriter(false);
  ASSERT_TRUE(s.wait());
  EXPECT_EQ(s.snapshotsReplaced(), 2u);
  expectOnDisk(3, 3);

  // One after another, each in the buffer of the one written before it.
  const std::size_t sizes[] = {30, 2, 17, 0};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(sizes[i]);
    s.SaveInt("GEN", static_cast<int32_t>(10 + i));
    saveNames(sizes[i]);
    ASSERT_TRUE(s.Sync());
    ASSERT_TRUE(s.wait());
    expectOnDisk(static_cast<int>(10 + i), sizes[i]);
  }

  // A write that fails after its sealing is told back, and the next one is sealed and lands.
  fs::remove_all(dir_);
  writeBytes(dir_, "a file where the folder was");
  s.SaveInt("GEN", 20);
  ASSERT_TRUE(s.Sync());
  EXPECT_FALSE(s.wait());
  EXPECT_TRUE(s.syncFailing());
  EXPECT_TRUE(s.dirty());
  ASSERT_FALSE(logged_.empty());
  EXPECT_EQ(logged_.back().rfind("Sync failed: ", 0), 0u) << logged_.back();
  fs::remove(dir_);
  fs::create_directory(dir_);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  EXPECT_FALSE(s.syncFailing());
  expectOnDisk(20, 0);
}

// The JSON writer's own text for a scalar case's value, markers included.
std::string jsonValueText(const ScalarCase& c) {
  switch (c.type) {
    case VT::Int:
    case VT::Long:
      return nlohmann::json(c.whole).dump();
    case VT::Float:
      if (std::isnan(c.real)) return "\"NaN\"";
      if (std::isinf(c.real)) return c.real > 0 ? "\"Infinity\"" : "\"-Infinity\"";
      // Widened to double before printing, so 0.1f is stored as 0.10000000149011612 and not as
      // 0.1.
      return nlohmann::json(static_cast<double>(c.real)).dump();
    default: {
      nlohmann::json v = c.text;
      std::string hex;
      try {
        // dump throws on text that is not UTF-8, and the catch then builds the marker: two hex
        // digits per byte, the high half first, so the byte c3 becomes "c3" and a space becomes
        // "20".
        return v.dump();
      } catch (const nlohmann::json::exception&) {
        for (unsigned char b : c.text) {
          static const char* digits = "0123456789abcdef";
          hex += digits[b >> 4];
          hex += digits[b & 15];
        }
        return nlohmann::json{{"$bytes", hex}}.dump();
      }
    }
  }
}

TEST_F(SaveStoreTest, ANumberOrTextIsStoredAsTheJsonWriterWritesIt) {
  std::vector<ScalarCase> cases = scalarCases();
  const float more_floats[] = {1.0f,
                               100.0f,
                               0.5f,
                               1e-7f,
                               123456.789f,
                               1e20f,
                               -2.5f,
                               3.14159f,
                               16777216.0f,
                               1e15f,
                               1e16f,
                               1e-5f,
                               1e-4f,
                               0.0001234f,
                               7e22f,
                               -1e-30f,
                               2e9f,
                               1.1f,
                               std::nextafter(1.0f, 2.0f)};
  for (float f : more_floats)
    cases.push_back({"FX" + std::to_string(cases.size()), VT::Float, 0, f, ""});
  const int64_t more_wholes[] = {0, 9, 10, -10, 1234567, -99999999, 2147483647};
  for (int64_t w : more_wholes) {
    cases.push_back({"IX" + std::to_string(cases.size()), VT::Int, w, 0, ""});
    cases.push_back({"LX" + std::to_string(cases.size()), VT::Long, w * 1000003, 0, ""});
  }
  cases.push_back({"TDEL", VT::Text, 0, 0, "del\x7f and a / slash"});
  // The text starts as valid UTF-8 and ends with a cut three-byte character, two bytes of it
  // followed by a space, so a writer that escapes as it goes finds out late that it needs the
  // marker for the whole text.
  cases.push_back({"TMID", VT::Text, 0, 0, "first 龙 then \xe9\x80 cut"});

  auto expectLine = [](const SaveStore& store, const ScalarCase& c) {
    const char* type = c.type == VT::Int     ? "int"
                       : c.type == VT::Long  ? "long"
                       : c.type == VT::Float ? "float"
                                             : "text";
    const std::string line =
        nlohmann::json(c.key).dump() + ":{\"t\":\"" + type + "\",\"v\":" + jsonValueText(c) + "}";
    // The line break before the line ties the match to the start of an entry, so the end of a
    // longer key cannot pass for this one.
    EXPECT_NE(store.serialize().find("\n" + line), std::string::npos) << line;
    expectCase(store, c);
  };
  SaveStore s(sink());
  s.open(dir_);
  s.SaveDict("REPLACED", DictData{"剑", "UI/Item/a", "", std::make_shared<EquipItem>()});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    saveCase(s, c);
    expectLine(s, c);
    // Over a record of another type, nothing of the record stays.
    s.SaveDict("REPLACED", DictData{"剑", "UI/Item/a", "", std::make_shared<EquipItem>()});
    saveCase(s, ScalarCase{"REPLACED", c.type, c.whole, c.real, c.text});
    expectCase(s, ScalarCase{"REPLACED", c.type, c.whole, c.real, c.text});
    EXPECT_THROW(s.LoadDict("REPLACED"), SaveError);
  }
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  SaveStore back(sink());
  back.open(dir_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    expectCase(back, c);
  }
  // Saved again, values longer and shorter than the last one under the same key: in the store
  // that wrote the lines, and in one that read them from the file.
  for (SaveStore* store : {&s, &back}) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // The next case of the same type, round the end.
      std::size_t j = (i + 1) % cases.size();
      while (cases[j].type != cases[i].type) j = (j + 1) % cases.size();
      ScalarCase again = cases[j];
      again.key = cases[i].key;
      SCOPED_TRACE(again.key + " again");
      saveCase(*store, again);
      expectLine(*store, again);
      ScalarCase same_type = again;
      // One key per type, written again in each turn, so that a single entry grows and shrinks
      // through the values of the whole list.
      same_type.key = std::string("AGAIN-") + (again.type == VT::Text ? "T" : "N") +
                      std::to_string(static_cast<int>(again.type));
      saveCase(*store, same_type);
      expectLine(*store, same_type);
    }
    ASSERT_TRUE(store->Sync());
    ASSERT_TRUE(store->wait());
    EXPECT_EQ(readBytes(mainFile()), store->serialize());
  }
  EXPECT_TRUE(logged_.empty());
}

TEST_F(SaveStoreTest, ARecordOrAnEntryIsStoredAsTheJsonWriterWritesIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct RecordCase {
    const char* name;
    std::function<void(EquipItem&)> change;
  };
  const RecordCase records[] = {
      {"a new record", [](EquipItem&) {}},
      {"every field", [](EquipItem& e) { e = everyFieldItem(0); }},
      {"every field again", [](EquipItem& e) { e = everyFieldItem(5); }},
      {"texts to escape",
       [](EquipItem& e) {
         e.name = "a \"quoted\" \\ name";
         // The nul is appended by itself, because within the literal it would end the text there.
         e.desc = std::string("line\nbreak\ttab\r\b\f\x01\x1f\x7f / 龙 🐉 end") + '\0';
         e.seal = "\u3000攻击无视护甲・耐性％";
       }},
      {"floats that are not plain",
       [=](EquipItem& e) {
         e.damage = nan;
         e.armor = inf;
         e.shield = -inf;
         e.speed = -0.0f;
         e.hit = std::numeric_limits<float>::denorm_min();
         e.max_hp = FLT_MAX;
         e.crit_rate = 0.1f;
         e.auto_heal = 1e20f;
         e.avoid = 1e-7f;
         e.dmglimit = 16777216.0f;
         e.crit_dmg_rate = 100.0f;
       }},
      {"ints and flags",
       [](EquipItem& e) {
         e.index = std::numeric_limits<int32_t>::min();
         e.mix_num = -1;
         e.rank = std::numeric_limits<int32_t>::max();
         // Flipping the default puts the flag in the short form, which leaves out fields equal to
         // those of a new record.
         e.twohand = !e.twohand;
         e.isEquip = !e.isEquip;
       }},
  };
  SaveStore s(sink());
  s.open(dir_);
  auto expectLine = [&](const std::string& key, const char* type, const nlohmann::json& value) {
    const std::string line =
        nlohmann::json(key).dump() + ":{\"t\":\"" + type + "\",\"v\":" + value.dump() + "}";
    EXPECT_NE(s.serialize().find("\n" + line), std::string::npos) << line;
  };
  int n = 0;
  for (const auto& c : records) {
    SCOPED_TRACE(c.name);
    EquipItem item;
    c.change(item);
    const std::string key = "ITEM" + std::to_string(++n);
    s.SaveEquip(key, item);
    expectLine(key, "equip", equipToShortJson(item));
    const DictData entries[] = {
        {item.name, "UI/Item/a \"b\"", "一把剑\n第二行", nullptr},
        {"龙之剑", item.image, item.desc, std::make_shared<EquipItem>(item)}};
    for (const DictData& entry : entries) {
      const std::string dict_key = "DICT" + std::to_string(++n);
      s.SaveDict(dict_key, entry);
      nlohmann::json expected = dictToJson(entry);
      // dictToJson writes the item with its full set of fields, while the store saves the short
      // form, so the expected item is put in its place.
      if (entry.item) expected["item"] = equipToShortJson(*entry.item);
      expectLine(dict_key, "dict", expected);
    }
  }
  // A text that is not UTF-8 goes by its marker, and reads back byte for byte.
  EquipItem odd;
  odd.name = "\xff\xfe\xc3 half";
  s.SaveEquip("ODD", odd);
  s.SaveDict("ODDDICT", DictData{"龙", "\xc3", "", std::make_shared<EquipItem>(odd)});
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  SaveStore back(sink());
  back.open(dir_);
  // An empty list means that the markers were decoded; an entry that failed to decode would be
  // kept raw and still be written back, which the comparison of the texts alone would not show.
  EXPECT_TRUE(back.lastOpen().raw_keys.empty());
  EXPECT_EQ(back.LoadEquip("ODD")->name, odd.name);
  EXPECT_EQ(back.LoadDict("ODDDICT").image, "\xc3");
  EXPECT_EQ(back.LoadDict("ODDDICT").item->name, odd.name);
  EXPECT_EQ(back.serialize(), s.serialize());
  EXPECT_TRUE(logged_.empty());
}

TEST_F(SaveStoreTest, EveryFlushOfAStoreThatKeepsChangingWritesWhatItHolds) {
  // Changes of every kind between flushes, values growing and shrinking, keys coming and going:
  // each file written holds what a plain map of the same changes holds, and is the store's
  // state as serialize() builds it.
  std::mt19937 draw(20261223);
  // The remainder of mt19937, whose numbers the standard fixes, gives the same picks with each
  // library; the standard distributions do not promise that.
  auto pick = [&draw](std::size_t n) { return static_cast<std::size_t>(draw() % n); };
  std::vector<std::string> keys;
  for (const char* stem : {"A", "LEVEL", "DROPNAME", "Z", "键", "ENEMYHP", "M"})
    for (int i = 0; i < 4; ++i) keys.push_back(stem + std::to_string(i * 7));
  // Records go under keys that start with ITEM, which none of the plain keys do, so a key is in
  // one of the two maps at most.
  std::map<std::string, ScalarCase> values;
  std::map<std::string, std::string> records;  // the name of the record under each key
  auto expectTheFileHoldsTheModel = [&] {
    SaveStore back([](const std::string&) {});
    back.open(dir_);
    std::set<std::string> want;
    for (const auto& [key, c] : values) want.insert(key);
    for (const auto& [key, name] : records) want.insert(key);
    const std::vector<std::string> stored = back.keys();
    ASSERT_EQ(std::set<std::string>(stored.begin(), stored.end()), want);
    // The set would hide a key that is stored twice; the count does not.
    ASSERT_EQ(stored.size(), want.size());
    for (const auto& [key, c] : values) expectCase(back, c);
    for (const auto& [key, name] : records) EXPECT_EQ(back.LoadEquip(key)->name, name) << key;
  };
  SaveStore s(sink());
  s.open(dir_);
  int flushes = 0;
  bool reloaded = false;
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE(step);
    const std::string key = keys[pick(keys.size())];
    const std::string text(pick(40), static_cast<char>('a' + pick(26)));
    ScalarCase c{key, VT::Int, 0, 0, ""};
    switch (pick(8)) {
      case 0:
        c.whole = static_cast<int32_t>(draw()) >> pick(31);
        break;
      case 1:
        c.type = VT::Long;
        // At most 32 bits moved up by at most 30 stay below 2^62, so the shift cannot overflow.
        c.whole = static_cast<int64_t>(draw()) << pick(31);
        break;
      case 2:
        c.type = VT::Float;
        c.real = static_cast<float>(draw()) / static_cast<float>(1 + pick(100000));
        break;
      case 3:
        c.type = VT::Text;
        c.text = text;
        break;
      case 4: {
        EquipItem item;
        item.name = text;
        item.damage = static_cast<float>(pick(1000));
        s.SaveEquip("ITEM" + key, item);
        records["ITEM" + key] = text;
        continue;
      }
      case 5:
        s.DeleteKey(key);
        values.erase(key);
        continue;
      case 6:
        s.DeleteKey("ITEM" + key);
        records.erase("ITEM" + key);
        continue;
      // Case 7: about one step in eight syncs and compares, some 190 of the 1500, which the check
      // for more than 100 leaves room for.
      default:
        ASSERT_TRUE(s.Sync());
        ASSERT_TRUE(s.wait());
        ASSERT_EQ(readBytes(mainFile()), s.serialize());
        expectTheFileHoldsTheModel();
        ++flushes;
        continue;
    }
    saveCase(s, c);
    values[key] = c;
    // Asked with a flag rather than as step == 700, because the steps that delete, save a record
    // or sync leave the loop body earlier; the first plain value from step 700 on does the swap.
    if (step >= 700 && !reloaded) {
      // A state read whole from bytes replaces every entry.
      reloaded = true;
      SaveStore other([](const std::string&) {});
      other.open(dir_ / "other");
      const ScalarCase kept{"Z7", VT::Text, 0, 0, "from elsewhere"};
      saveCase(other, kept);
      std::string error;
      ASSERT_TRUE(s.loadBytes(other.serialize(), error)) << error;
      // The model is set to the same single entry. The value saved just above is gone with the old
      // state, as loadBytes replaces and does not merge.
      values = {{kept.key, kept}};
      records.clear();
    }
  }
  EXPECT_GT(flushes, 100);
  EXPECT_TRUE(reloaded);
  EXPECT_TRUE(logged_.empty());
}

}  // namespace
}  // namespace bv
