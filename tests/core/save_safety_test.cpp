// What a save survives: unreadable files, a read-only folder, a second program on the folder,
// a change that would outgrow the file, stale records, broken counted lists and values at the
// ends of their types. Every case runs on real files in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/const.h"
#include "core/game_data.h"
#include "core/save_store.h"
#include "equipment/equip_item_json.h"
#include "tests/core/other_user.h"
#include "tests/core/save_folder_fixture.h"
#include "tests/core/world_fixture.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using testing::Failures;
using testing::runAsOrdinaryUser;

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes
// exact, so two calls can be compared to show that a file was left alone.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds one entry as it stands in a save: entry("ITEMCOUNT", "int", "3") gives
// "ITEMCOUNT":{"t":"int","v":3}. Nothing is escaped and value goes in as raw JSON, so a text value
// must bring its own quotes; that is also how the tests put a value of the wrong kind under a
// type.
std::string entry(const std::string& key, const std::string& type, const std::string& value) {
  return "\"" + key + "\":{\"t\":\"" + type + "\",\"v\":" + value + "}";
}

// Gives the record with all the fields equipToJson writes, not just the ones set here.
std::string itemText(const std::string& name, int32_t index) {
  EquipItem e;
  e.name = name;
  e.index = index;
  e.rank = 2;
  return equipToJson(e).dump();
}

// Looks only at the folder itself, not below it, and counts subfolders as well as files. rfind
// with position 0 matches only at the start of the name, so it is a prefix test.
size_t countFiles(const fs::path& folder, const std::string& prefix) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

class SaveSafety : public testing::SaveFolderTest {
 protected:
  // A save of two syncs: GEN 2 in the save, GEN 1 in its backup.
  void writeTwoGenerations() {
    // The store is local, so it is gone when this returns. The tests that fork need that: a store
    // still open here would hold the folder against the child process.
    SaveStore s(sink());
    s.open(dir_);
    s.SaveLong("GEN", 1);
    ASSERT_TRUE(s.Sync());
    // Waiting here puts GEN 1 on disk as a finished save before GEN 2 is handed over, so there is
    // a save to become the backup.
    ASSERT_TRUE(s.wait());
    s.SaveLong("GEN", 2);
    ASSERT_TRUE(s.Sync());
    ASSERT_TRUE(s.wait());
  }
};

// The folder itself stays writable, and on POSIX replacing a file by rename needs rights on the
// folder, not on the file. So the system alone would not stop a Sync from replacing the unreadable
// save; the store has to refuse.
TEST_F(SaveSafety, AFileOfMode000IsLeftInPlaceAndNeverWrittenOver) {
  struct Case {
    const char* name;
    bool backup;
    SaveStore::Source source;
    int64_t gen;  // what the session starts with; 0 for nothing
  } cases[] = {
      {"the backup reads: play starts on it", true, SaveStore::Source::Backup, 1},
      {"no backup: play starts in memory", false, SaveStore::Source::Nothing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before leaves its files behind, so each case begins with an empty folder.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    writeTwoGenerations();
    if (!c.backup) fs::remove(backupFile());
    // Read before the mode is taken away, since an ordinary user could not read the bytes
    // afterwards.
    const std::string before = readBytes(mainFile());
    ASSERT_EQ(::chmod(mainFile().c_str(), 0), 0);

    // Root can read a file of mode 000, so the body must run as an ordinary user for the mode to
    // count. It collects its failures as text, which comes back in run.failures and is checked
    // outside.
    auto run = runAsOrdinaryUser(dir_, [&] {
      Failures f;
      std::vector<std::string> log;
      SaveStore s([&log](const std::string& m) { log.push_back(m); });
      auto report = s.open(dir_);
      f.check(report.source == c.source, "started from the wrong file");
      f.check(report.moved_aside.empty(), "an unreadable file was moved aside");
      f.check(report.unreadable == std::vector<fs::path>{mainFile()},
              "the unreadable save is not reported");
      // With the backup the session starts on GEN 1, the older generation, not on the 2 in the
      // unreadable save. Without it the key must be missing, not present with a value of 0.
      f.check(s.KeyExists("GEN") == (c.gen != 0), "the state started with is wrong");
      if (c.gen != 0 && s.KeyExists("GEN")) f.check(s.LoadLong("GEN") == c.gen, "wrong GEN");
      s.SaveLong("GEN", 9);
      f.check(!s.Sync(), "a Sync wrote over the save it could not read");
      f.check(s.syncFailing(), "the refused Sync is not reported");
      f.check(!log.empty(), "nothing was logged");
      return f.text();
    });
    // GTEST_SKIP returns from the whole test, so the second case is not tried either.
    if (run.skipped) GTEST_SKIP() << run.reason;
    EXPECT_EQ(run.failures, "");
    // Left where it was, as it was.
    ASSERT_EQ(::chmod(mainFile().c_str(), 0600), 0);
    EXPECT_EQ(readBytes(mainFile()), before);
    EXPECT_EQ(countFiles(dir_, SaveStore::kCorruptPrefix), 0u);
  }
}

// Separates the two results of a save: Sync says whether the snapshot was handed to the writer,
// wait says whether it reached the disk. A folder that cannot be written shows up only in the
// second.
TEST_F(SaveSafety, AReadOnlyFolderFailsEverySyncUntilItCanBeWrittenAgain) {
  writeTwoGenerations();
  auto run = runAsOrdinaryUser(dir_, [&] {
    Failures f;
    SaveStore s([](const std::string&) {});
    f.check(s.open(dir_).source == SaveStore::Source::Main, "the save did not open");
    // Mode 0500 still allows listing and reading, but no file can be created, renamed or removed
    // in the folder. It is set after open, so the session starts normally and only its writes
    // fail.
    f.check(::chmod(dir_.c_str(), 0500) == 0, "cannot make the folder read-only");
    s.SaveLong("GEN", 3);
    f.check(s.Sync(), "the snapshot was not handed to the writer");
    f.check(!s.wait(), "a Sync into a read-only folder succeeded");
    f.check(s.syncFailing(), "the failure is not reported");
    f.check(s.Sync() && !s.wait(), "the retry succeeded in a read-only folder");
    f.check(s.LoadLong("GEN") == 3, "the change was lost in memory");
    f.check(::chmod(dir_.c_str(), 0700) == 0, "cannot make the folder writable");
    // No value has been saved since GEN 3, so this can put 3 on disk only if the failed writes
    // left the change pending.
    f.check(s.Sync() && s.wait(), "the next Sync after the folder was mended failed");
    f.check(!s.syncFailing(), "the notice stays after a good Sync");
    // A fresh store is needed to see what is on disk, because s would answer 3 from memory either
    // way.
    SaveStore again([](const std::string&) {});
    again.open(dir_);
    f.check(again.KeyExists("GEN") && again.LoadLong("GEN") == 3, "the retry did not land");
    return f.text();
  });
  if (run.skipped) GTEST_SKIP() << run.reason;
  EXPECT_EQ(run.failures, "");
}

// The two pipes set the order: the child writes one byte to ready once it has the folder, then
// blocks on done until the parent lets it go. Without them the parent could open the folder first
// and the roles would swap.
TEST_F(SaveSafety, ASecondProgramOnTheFolderReadsButNeverWrites) {
  writeTwoGenerations();
  const std::string before = readBytes(mainFile());
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child leaves by _exit on all its paths, so it runs neither the destructors nor the rest of
  // the test program. The system drops its hold on the folder when the process ends.
  if (pid == 0) {
    // The first program: opens the folder and keeps it until told to quit.
    SaveStore first([](const std::string&) {});
    first.open(dir_);
    char c = first.lastOpen().busy ? 'b' : 'r';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    if (::read(done[0], &c, 1) != 1) ::_exit(3);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // An 'r' says the child found the folder free and now holds it; a 'b' would make the checks
  // below meaningless.
  ASSERT_EQ(c, 'r');

  SaveStore second(sink());
  auto report = second.open(dir_);
  EXPECT_TRUE(report.busy);
  // Being busy blocks writing only: the second store still loads the save, here with GEN 2.
  EXPECT_EQ(second.LoadLong("GEN"), 2);
  second.SaveLong("GEN", 5);
  EXPECT_FALSE(second.Sync());
  EXPECT_TRUE(second.syncFailing());
  EXPECT_EQ(readBytes(mainFile()), before);
  // The refusal must come before any temporary file is made, not after one was written and given
  // up.
  EXPECT_EQ(countFiles(dir_, SaveStore::kTempPrefix), 0u);
  // The desktop game asks the same question before it starts.
  SaveFolderLock::Result held{};
  std::string why;
  EXPECT_EQ(SaveFolderLock::acquire(dir_, held, why), nullptr);
  EXPECT_EQ(held, SaveFolderLock::Result::Busy);

  ASSERT_EQ(::write(done[1], "q", 1), 1);
  int status = 0;
  // The child must have ended before the next open, since its lock lasts as long as its process.
  // Sending the byte alone would leave a race.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  // Once the first program is gone the folder is free; in one program every store shares it.
  SaveStore third(sink());
  EXPECT_FALSE(third.open(dir_).busy);
  // Opened while third is still alive, so this shows that two stores of one process do not shut
  // each other out.
  SaveStore fourth(sink());
  EXPECT_FALSE(fourth.open(dir_).busy);
  third.SaveLong("GEN", 6);
  EXPECT_TRUE(third.Sync());
}

TEST_F(SaveSafety, ASymlinkedSaveIsReadThroughButNeverWrittenAndSaysWhy) {
  // The save lives elsewhere (a synced folder, say) and the game's folder links to it.
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directory(elsewhere);
  {
    SaveStore s([](const std::string&) {});
    s.open(elsewhere);
    s.SaveLong("GEN", 7);
    // There is no wait here. The bytes read below are complete only because the store goes out of
    // scope at the brace first, which has to finish the write.
    ASSERT_TRUE(s.Sync());
  }
  const fs::path game = dir_ / "game";
  fs::create_directory(game);
  fs::create_symlink(elsewhere / SaveStore::kMainName, game / SaveStore::kMainName);
  const std::string before = readBytes(elsewhere / SaveStore::kMainName);

  SaveStore s(sink());
  EXPECT_EQ(s.open(game).source, SaveStore::Source::Main);
  EXPECT_EQ(s.LoadLong("GEN"), 7);
  EXPECT_TRUE(s.syncFailing());  // said from the start, not only at the first flush
  ASSERT_FALSE(logged_.empty());
  EXPECT_NE(logged_.back().find("is a symbolic link"), std::string::npos) << logged_.back();
  s.SaveLong("GEN", 8);
  EXPECT_FALSE(s.Sync());
  // The flush made when leaving the game must refuse as well, or quitting would replace the link
  // by a plain file and part the game from the real save.
  EXPECT_FALSE(s.flushForLeaving(std::chrono::seconds(1)));
  EXPECT_TRUE(fs::is_symlink(game / SaveStore::kMainName));
  EXPECT_EQ(readBytes(elsewhere / SaveStore::kMainName), before);
  // A backup beside the link would show that a write had got halfway before it was refused.
  EXPECT_FALSE(fs::exists(game / SaveStore::kBackupName));
}

// The folder named like a temporary file is counted by countFiles too, which is why both checks
// expect 1 and not 0.
TEST_F(SaveSafety, StaleTemporaryFilesGoAtOpenAndSyncLeavesNone) {
  for (const char* name : {"SaveData.tmp", "SaveData.tmp-123-1", "SaveData.tmp-999-7"})
    std::ofstream(dir_ / name) << "half a save";
  fs::create_directory(dir_ / "SaveData.tmp-folder");
  SaveStore s(sink());
  s.open(dir_);
  EXPECT_EQ(countFiles(dir_, SaveStore::kTempPrefix), 1u);  // only the folder stays
  for (int i = 0; i < 3; ++i) {
    s.SaveInt("N", i);
    ASSERT_TRUE(s.Sync());
  }
  ASSERT_TRUE(s.wait());
  EXPECT_EQ(countFiles(dir_, SaveStore::kTempPrefix), 1u);
}

// The size limit has to be kept when a value is saved, not when the file is written or opened;
// otherwise a session could go on with a state that can no longer be loaded.
TEST_F(SaveSafety, NoSyncWritesAFileThatOpenRefuses) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveString("NAME1", "阿明");
  // One change far past the limit is refused whole, and the value before it stays.
  s.SaveString("NAME1", std::string(SaveStore::kMaxFileBytes + 1, 'x'));
  EXPECT_EQ(s.LoadString("NAME1"), "阿明");
  ASSERT_FALSE(logged_.empty());
  // The message names the key, so the log tells which value was refused.
  EXPECT_NE(logged_.back().find("NAME1"), std::string::npos);
  // Growing step by step stops at the last change that fits.
  const std::string mebibyte(1u << 20, 'y');
  int taken = 0;
  // Offers 40 MiB in steps of 1 MiB. A refused value leaves its key absent, so KeyExists tells
  // which steps were taken; the limit must fall after 26 of them at the earliest and before the
  // 40th.
  for (int i = 0; i < 40; ++i) {
    const std::string key = "BIG" + std::to_string(i);
    s.SaveString(key, mebibyte);
    if (s.KeyExists(key)) ++taken;
  }
  EXPECT_GT(taken, 25);
  EXPECT_LT(taken, 40);
  EXPECT_LE(s.fileBytes(), SaveStore::kMaxFileBytes);
  // The size the store reports must match the real output to the byte, as a drift would let a file
  // past the limit or refuse one that fits.
  EXPECT_EQ(s.fileBytes(), s.serialize().size());
  ASSERT_TRUE(s.Sync());
  SaveStore again(sink());
  EXPECT_EQ(again.open(dir_).source, SaveStore::Source::Main);
  EXPECT_EQ(again.size(), s.size());
}

TEST_F(SaveSafety, ANewerFormatIsLeftInPlaceAndNotWrittenOver) {
  writeTwoGenerations();
  std::string bytes = readBytes(mainFile());
  // The 11 characters replaced are "version":2 with its quotes, and the new text is as long. Only
  // the number changes and the checksum, which covers the entries alone, still matches, so the
  // file counts as newer and not as damaged. If the text were not found, replace would throw.
  bytes.replace(bytes.find("\"version\":2"), 11, "\"version\":7");
  std::ofstream(mainFile(), std::ios::binary | std::ios::trunc) << bytes;
  SaveStore s(sink());
  auto report = s.open(dir_);
  EXPECT_EQ(report.source, SaveStore::Source::Backup);
  // The newer save is reported as unreadable and not moved aside, so a game that knows its format
  // can still use it.
  EXPECT_EQ(report.unreadable, std::vector<fs::path>{mainFile()});
  EXPECT_TRUE(report.moved_aside.empty());
  s.SaveLong("GEN", 3);
  EXPECT_FALSE(s.Sync());
  EXPECT_EQ(readBytes(mainFile()), bytes);
}

// A value counts as changed by its type and its exact bits, not by ==. An unchanged one must cost
// no write, since a needless one would also push the older generation out of the backup.
TEST_F(SaveSafety, SavingAnUnchangedValueLeavesTheStoreCleanAndSyncWritesNothing) {
  SaveStore s(sink());
  s.open(dir_);
  EquipItem sword;
  sword.name = "剑";
  sword.damage = 1.5f;
  // The page holds its own copy of the sword, so changing sword.mix_num later touches ITEM1 alone
  // and not this entry.
  DictData page{"剑", "UI/Item/剑", "一把剑", std::make_shared<EquipItem>(sword)};
  auto saveAll = [&](int32_t n, float hp) {
    s.SaveInt("N", n);
    s.SaveLong("COIN", 1234567890123LL);
    s.SaveFloat("HP", hp);
    s.SaveString("NAME1", "阿明");
    s.SaveEquip("ITEM1", sword);
    s.SaveDict("DICTITEM0", page);
  };
  saveAll(1, 0.5f);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  const uint64_t written = s.filesWritten();
  const std::string bytes = readBytes(mainFile());
  struct stat before {};
  ASSERT_EQ(::stat(mainFile().c_str(), &before), 0);

  saveAll(1, 0.5f);  // every value as it is
  EXPECT_FALSE(s.dirty());
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  EXPECT_EQ(s.filesWritten(), written);
  struct stat after {};
  ASSERT_EQ(::stat(mainFile().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not even replaced by the same bytes
  // The first Sync had no earlier save to keep. A backup here would therefore mean that a second
  // file had been written.
  EXPECT_FALSE(fs::exists(backupFile()));

  // The changes run in order, each on the state the one before left. HP goes from 0.5 to -0.0 to
  // 0.0, and the last two are equal under ==. N becomes int 2 and then long 2, which differ only
  // in type.
  struct Change {
    const char* name;
    std::function<void()> apply;
  } changes[] = {
      {"int", [&] { s.SaveInt("N", 2); }},
      {"float, even only its sign", [&] { s.SaveFloat("HP", -0.0f); }},
      {"float from -0", [&] { s.SaveFloat("HP", 0.0f); }},
      {"type", [&] { s.SaveLong("N", 2); }},
      {"record field",
       [&] {
         sword.mix_num = 3;
         s.SaveEquip("ITEM1", sword);
       }},
      {"deleted key", [&] { s.DeleteKey("NAME1"); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const uint64_t n = s.filesWritten();
    c.apply();
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.Sync());
    // There is no wait before this, so the count must already be up when Sync returns. Exactly one
    // more means that one change costs one file.
    EXPECT_EQ(s.filesWritten(), n + 1);
  }
  ASSERT_TRUE(s.wait());
  EXPECT_NE(readBytes(mainFile()), bytes);
}

// A record is stored as its differences from a new EquipItem, so the defaults of that type are
// part of the format: changing one would change what stored records without that field load as.
TEST_F(SaveSafety, RecordsAreStoredByTheFieldsThatDifferAndBothFormsRead) {
  EquipItem sword;
  sword.name = "剑";
  sword.damage = 1.5f;
  sword.armor = -0.0f;  // differs from a new record by its sign alone
  sword.twohand = true;
  {
    SaveStore s(sink());
    s.open(dir_);
    s.SaveEquip("ITEM1", sword);
    s.SaveDict("DICTITEM0", DictData{"剑", "", "", std::make_shared<EquipItem>(sword)});
    s.SaveEquip("ITEM2", EquipItem{});
    ASSERT_TRUE(s.Sync());
  }
  const std::string file = readBytes(mainFile());
  EXPECT_NE(file.find(entry("ITEM1", "equip",
                            "{\"armor\":-0.0,\"damage\":1.5,\"name\":\"剑\",\"twohand\":true}")),
            std::string::npos)
      << file;
  // A record equal to a new one is stored as an empty object, but its key must stay, or the item
  // would be lost from its list.
  EXPECT_NE(file.find(entry("ITEM2", "equip", "{}")), std::string::npos);
  EXPECT_NE(file.find("\"version\":" + std::to_string(SaveStore::kFormatVersion)),
            std::string::npos);

  // A file of the first format holds every field of every record; it reads the same.
  const std::string full = equipToJson(sword).dump();
  const std::string page =
      dictToJson(DictData{"剑", "", "", std::make_shared<EquipItem>(sword)}).dump();
  // Entries are joined by a comma and a newline, and frame adds the header and the checksum. It
  // writes the current version, which is then set back to 1 to make a file of the first format.
  std::string old =
      SaveStore::frame(entry("ITEM1", "equip", full) + ",\n" + entry("DICTITEM0", "dict", page));
  const std::string version = "\"version\":" + std::to_string(SaveStore::kFormatVersion);
  old.replace(old.find(version), version.size(), "\"version\":1");
  // The checksum covers only the entries, so the frame stays sound.
  std::ofstream(mainFile(), std::ios::binary | std::ios::trunc) << old;
  SaveStore s(sink());
  ASSERT_EQ(s.open(dir_).source, SaveStore::Source::Main);
  for (const ItemPtr& back : {s.LoadEquip("ITEM1")}) {
    EXPECT_EQ(equipToJson(*back), equipToJson(sword));
    // -0.0 == 0.0 is true, so only signbit shows that the sign came through.
    EXPECT_TRUE(std::signbit(back->armor));
  }
  EXPECT_EQ(equipToJson(*s.LoadDict("DICTITEM0").item), equipToJson(sword));
}

// ---- GameData on damaged saves

class DamagedSave : public testing::CoreWorldTest {
 protected:
  // Writes the save file from entry lines (checksum and frame made as Sync makes them).
  void writeSave(const std::vector<std::string>& entries) {
    // Not under the feet of a write the running game still has in hand.
    if (GameData::file) GameData::file->drain();
    std::string payload;
    // The separator goes in front of an entry only when something is there already, so there is
    // none at either end.
    for (const std::string& e : entries) payload += (payload.empty() ? "" : ",\n") + e;
    std::ofstream(folder() / SaveStore::kMainName, std::ios::binary | std::ios::trunc)
        << SaveStore::frame(payload);
  }
  std::vector<std::string> names(const std::vector<ItemPtr>& items) {
    std::vector<std::string> out;
    for (const ItemPtr& i : items) out.push_back(i->name);
    return out;
  }
  std::vector<std::string> names(const std::vector<DictData>& entries) {
    std::vector<std::string> out;
    for (const DictData& d : entries) out.push_back(d.name);
    return out;
  }
};

// The records carry a few fields only, and EQUIP0 also has an unknown field "x". Neither makes a
// record unreadable: missing fields get their defaults, unknown ones are passed over, and raw_keys
// stays empty.
TEST_F(DamagedSave, AStaleRecordTakesTheDefaultOfEveryMissingField) {
  writeSave({entry("ITEM1", "equip", "{\"name\":\"旧剑\",\"rank\":4,\"damage\":12.5}"),
             entry("ITEMCOUNT", "int", "1"),
             entry("EQUIP0", "equip", "{\"name\":\"旧盾\",\"pos\":0,\"shield\":3.0,\"x\":1}")});
  start();
  ASSERT_EQ(data().items.size(), 1u);
  const EquipItem& old = *data().items[0];
  EXPECT_EQ(old.name, "旧剑");
  EXPECT_EQ(old.rank, 4);
  EXPECT_EQ(old.damage, 12.5f);
  const EquipItem fresh;
  EXPECT_EQ(old.image, fresh.image);
  EXPECT_EQ(old.mix_num, fresh.mix_num);
  EXPECT_EQ(old.crit_dmg_rate, fresh.crit_dmg_rate);
  EXPECT_EQ(old.is_precious, fresh.is_precious);
  ASSERT_EQ(data().equips.size(), 1u);
  EXPECT_EQ(data().equips[0]->shield, 3.0f);
  EXPECT_TRUE(store().lastOpen().raw_keys.empty());
}

TEST_F(DamagedSave, TheThreeListsLoadApartAndRenumberWithoutGaps) {
  // The rank is text where a number belongs, so the record cannot be read although it is valid
  // JSON.
  const std::string badItem = entry("ITEM2", "equip", "{\"name\":\"坏\",\"rank\":\"四\"}");
  // The expected lists follow the entries that are present, not the stored count: a count of -5
  // still gives item A, and a count of 2147483647 with two items gives two. A gap is closed and
  // leaves no empty place.
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::vector<std::string> bag, book, monsters;
  } cases[] = {
      {"ITEM2 missing",
       {entry("ITEM1", "equip", itemText("A", 1)), entry("ITEM3", "equip", itemText("C", 3)),
        entry("ITEMCOUNT", "int", "3")},
       {"A", "C"},
       {"书0", "书1", "书2"},
       {"怪0"}},
      {"ITEM2 unreadable",
       {entry("ITEM1", "equip", itemText("A", 1)), badItem,
        entry("ITEM3", "equip", itemText("C", 3)), entry("ITEMCOUNT", "int", "3")},
       {"A", "C"},
       {"书0", "书1", "书2"},
       {"怪0"}},
      {"ITEMCOUNT below 0",
       {entry("ITEM1", "equip", itemText("A", 1)), entry("ITEMCOUNT", "int", "-5")},
       {"A"},
       {"书0", "书1", "书2"},
       {"怪0"}},
      {"ITEMCOUNT at the int32 maximum",
       {entry("ITEM1", "equip", itemText("A", 1)), entry("ITEM2", "equip", itemText("B", 2)),
        entry("ITEMCOUNT", "int", "2147483647"), entry("DICTENEMYCOUNT", "int", "2147483647")},
       {"A", "B"},
       {"书0", "书1", "书2"},
       {"怪0"}},
      {"ITEMCOUNT unreadable",
       {entry("ITEM1", "equip", itemText("A", 1)), entry("ITEMCOUNT", "int", "\"one\"")},
       {"A"},
       {"书0", "书1", "书2"},
       {"怪0"}},
      {"DICTITEM1 missing", {entry("DICTITEMCOUNT", "int", "4")}, {}, {"书0", "书2"}, {"怪0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> file = c.entries;
    // Cases about the bag get a complete book of three pages and one monster, so damage in one
    // list can be seen not to reach the others. The gap case leaves out page 1 and brings its own
    // count of 4.
    const bool bookGap = std::string(c.name) == "DICTITEM1 missing";
    for (int i = 0; i < 3; ++i) {
      if (bookGap && i == 1) continue;
      file.push_back(entry("DICTITEM" + std::to_string(i), "dict",
                           "{\"name\":\"书" + std::to_string(i) + "\"}"));
    }
    if (!bookGap) file.push_back(entry("DICTITEMCOUNT", "int", "3"));
    file.push_back(entry("DICTENEMY0", "dict", "{\"name\":\"怪0\"}"));
    if (std::string(c.name) != "ITEMCOUNT at the int32 maximum")
      file.push_back(entry("DICTENEMYCOUNT", "int", "1"));
    writeSave(file);

    // The time limit catches a loader that walks up to the stored count; with 2147483647 that
    // would take far longer than loading the few entries there are.
    const auto began = std::chrono::steady_clock::now();
    restart();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_EQ(names(data().items), c.bag);
    EXPECT_EQ(names(data().dict_items), c.book);
    EXPECT_EQ(names(data().dict_enemys), c.monsters);
    // Bag places count from 1 without gaps. When ITEM2 is missing, C was stored with index 3 and
    // must come back with 2.
    for (size_t k = 0; k < data().items.size(); ++k)
      EXPECT_EQ(data().items[k]->index, static_cast<int32_t>(k + 1));

    // The next entries go after the ones kept, overwriting none of them.
    auto extra = std::make_shared<EquipItem>();
    extra->name = "新书";
    data().add_dict_item(extra);
    auto added = std::make_shared<EquipItem>();
    added->name = "新剑";
    data().addToBag(added);
    ASSERT_TRUE(store().Sync());
    // Reading back from disk shows that the new entries got keys of their own. With ITEM1 and
    // ITEM3 kept, a key taken from the old numbering could land on C or leave a gap.
    restart();
    std::vector<std::string> bag = c.bag, book = c.book;
    bag.push_back("新剑");
    book.push_back("新书");
    EXPECT_EQ(names(data().items), bag);
    EXPECT_EQ(names(data().dict_items), book);
  }
}

TEST_F(DamagedSave, AnEntryThatCannotBeReadSurvivesEveryLaterChangeOfItsList) {
  // One field that cannot be read costs the whole record its place in the bag, the slot or the
  // book, but never its bytes: they stay in the save under a key of their own.
  const std::string badBag = entry("ITEM1", "equip", R"({"name":"坏剑","damage":"abc"})");
  const std::string badSlot = entry("EQUIP2", "equip", R"({"name":"坏盔","pos":"二"})");
  const std::string badBook = entry("DICTITEM0", "dict", R"({"name":7})");
  writeSave({badBag, entry("ITEM2", "equip", itemText("B", 2)),
             entry("ITEM3", "equip", itemText("C", 3)), entry("ITEMCOUNT", "int", "3"), badSlot,
             badBook, entry("DICTITEM1", "dict", R"({"name":"书1"})"),
             entry("DICTITEMCOUNT", "int", "2")});
  start();
  EXPECT_EQ(names(data().items), (std::vector<std::string>{"B", "C"}));
  EXPECT_TRUE(data().equips.empty());
  EXPECT_EQ(names(data().dict_items), (std::vector<std::string>{"书1"}));
  // Every kind of change of the three lists, each flushed, across restarts.
  auto added = std::make_shared<EquipItem>();
  added->name = "新剑";
  // The bag goes from B, C to B, C and the new sword; taking off the front leaves C and the sword.
  // Both steps renumber keys, ITEM1 among them, which the unreadable record first had.
  data().addToBag(added);
  data().removeFromBag(data().items.front());
  auto helmet = std::make_shared<EquipItem>();
  helmet->name = "新盔";
  helmet->pos = 2;
  data().equips.push_back(helmet);
  // This reuses the very key of the unreadable helmet, so the old bytes survive only if they were
  // moved to another key before.
  store().SaveEquip("EQUIP2", *helmet);
  auto book = std::make_shared<EquipItem>();
  book->name = "新书";
  data().add_dict_item(book);
  ASSERT_TRUE(store().Sync());
  restart();
  EXPECT_EQ(names(data().items), (std::vector<std::string>{"C", "新剑"}));
  EXPECT_EQ(names(data().dict_items), (std::vector<std::string>{"书1", "新书"}));
  data().removeFromBag(data().items.front());
  ASSERT_TRUE(store().Sync());
  restart();
  EXPECT_EQ(names(data().items), (std::vector<std::string>{"新剑"}));
  // The file is read directly below, so a write still in hand has to land first.
  store().drain();
  const std::string file = readBytes(folder() / SaveStore::kMainName);
  for (const auto& [bad, kept] : {std::pair{badBag, "KEPTITEM1"}, std::pair{badSlot, "KEPTEQUIP2"},
                                  std::pair{badBook, "KEPTDICTITEM0"}}) {
    SCOPED_TRACE(kept);
    // Swaps only the key and keeps the rest of the entry: "ITEM1":{"t":"equip",...} becomes
    // "KEPTITEM1":{"t":"equip",...}. The first match of the searched text is the end of the key,
    // as the key comes first. Searching for the result proves that type and value were kept byte
    // for byte.
    const std::string moved = "\"" + std::string(kept) + bad.substr(bad.find("\":{"));
    EXPECT_NE(file.find(moved), std::string::npos) << moved;
    EXPECT_TRUE(store().isRaw(kept));
  }
}

TEST_F(DamagedSave, ALongStoredNameIsCutWhenLoaded) {
  std::string huge;
  // The character takes three bytes in UTF-8, so this name is 300,000 bytes long, yet far below
  // the file limit and accepted by the store. The cut must therefore come from loading the game.
  for (int i = 0; i < 100000; ++i) huge += "名";
  seed([&](SaveStore& s) {
    s.SaveString("NAME1", huge);
    s.SaveString("NAME2", "阿明");
    s.SaveString("NAME3", std::string(25, 'a'));
  });
  start();
  std::string twenty;
  for (size_t i = 0; i < GameData::kNameMaxChars; ++i) twenty += "名";
  EXPECT_EQ(store().LoadString("NAME1"), twenty);
  EXPECT_EQ(store().LoadString("NAME2"), "阿明");
  // One byte per letter here and three above, but the same number of characters is left, so the
  // limit does not count bytes.
  EXPECT_EQ(store().LoadString("NAME3"), std::string(GameData::kNameMaxChars, 'a'));
}

TEST_F(DamagedSave, ValuesAtTheEndsOfTheirTypesAreHeldWhereTheyAreRead) {
  seed([](SaveStore& s) {
    s.SaveInt(Const::BAGCOUNT, kIntMax);
    s.SaveInt(Const::CENTURY, kIntMax);
    // Stores 1, 0 and 1 for generations 1, 2 and 5. Generation 2 must still be listed below, so it
    // is the presence of the key that counts, not its value.
    for (int k : {1, 2, 5}) s.SaveInt(Const::CENTURY + std::to_string(k) + "LIEV", k % 2);
    s.SaveInt(Const::DEADLEVEL + "7", 30);
    s.SaveInt(Const::DEADLEVEL + "0", 30);
  });
  start();
  EXPECT_EQ(GameData::bagCount(), GameData::kBagCountCeiling);
  EXPECT_EQ(GameData::century(), GameData::kCenturyCeiling);
  const size_t keys = store().size();
  // The list runs from newest to oldest and joins both kinds of key: 7 comes from DEADLEVEL alone.
  // DEADLEVEL0 adds nothing, so there is no generation 0 in it.
  EXPECT_EQ(GameData::pastGenerations(), (std::vector<int32_t>{7, 5, 2, 1}));
  EXPECT_EQ(store().size(), keys);  // looking writes nothing
  EXPECT_EQ(GameData::storedInt(Const::CENTURY + "3LIEV"), std::nullopt);
  EXPECT_EQ(store().size(), keys);

  // The expected end is one past the last index to look at. With DEADLEVEL0 and DEADLEVEL7 stored,
  // a huge count gives 8, a count of 3 stops at 3, and a negative one gives the start. For ITEM, 1
  // + 2147483647 does not fit in an int32_t, so the end cannot come from a plain addition in that
  // type.
  struct EndCase {
    const char* prefix;
    int32_t first, count, end;
  } ends[] = {
      {"ITEM", 1, kIntMax, 1},  // nothing stored: the list is empty
      {"DEADLEVEL", 0, kIntMax, 8}, {"DEADLEVEL", 0, 3, 3},
      {"DEADLEVEL", 0, -4, 0},      {"DEADLEVEL", 8, kIntMax, 8},
  };
  for (const EndCase& e : ends) {
    SCOPED_TRACE(std::string(e.prefix) + " " + std::to_string(e.count));
    EXPECT_EQ(GameData::countedEnd(e.prefix, e.first, e.count), e.end);
  }
}

// A sum that does not fit stops at the nearer end instead of wrapping; signed overflow is
// undefined in C++, so it has to be caught before adding. kLongMax - 5 plus 10 would be 5 too high
// and gives kLongMax. Values of opposite sign cannot overflow, so kLongMax + kLongMin is exactly
// -1.
TEST(GoldSums, HoldAtTheInt64Ends) {
  struct Case {
    int64_t a, b, sum;
  } cases[] = {
      {1, 2, 3},
      {kLongMax, 1, kLongMax},
      {kLongMax - 5, 10, kLongMax},
      {kLongMax, kLongMax, kLongMax},
      {kLongMin, -1, kLongMin},
      {kLongMin + 3, -10, kLongMin},
      {kLongMax, kLongMin, -1},
      {-7, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
    EXPECT_EQ(GameData::goldSum(c.a, c.b), c.sum);
  }
}

// The limit is 20 characters whatever their length in UTF-8: the 21 Chinese characters take 63
// bytes and are cut to 60, and the emoji take four bytes each. A cut by bytes could split a
// character and leave invalid text. A name of exactly 20 stays whole.
TEST(NameLimit, CutsByCharactersNeverBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {std::string(20, 'a'), std::string(20, 'a')},
      {std::string(21, 'a'), std::string(20, 'a')},
      {"一二三四五六七八九十一二三四五六七八九十多", "一二三四五六七八九十一二三四五六七八九十"},
      {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(GameData::limitName(c.in), c.out);
  }
}

}  // namespace
}  // namespace bv
