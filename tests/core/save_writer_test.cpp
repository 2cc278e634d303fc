// The save's writer: failed writes kept apart from memory, kills at any moment of a write, the
// thread that takes snapshots, and every flush writing what the store holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

class SaveWriterTest : public testing::SaveFolderTest {};

// ---- failed syncs --------------------------------------------------------------------------

struct BrokenFolderCase {
  const char* name;
  std::function<void(const fs::path&)> breakIt;
  std::function<void(const fs::path&)> repair;
  bool old_file_survives;
};

TEST_F(SaveWriterTest, AFailedSyncIsLoggedAndKeepsMemoryAndTheOldFile) {
  const BrokenFolderCase cases[] = {
      {"backup's place taken by a folder that is not empty",
       [](const fs::path& d) {
         fs::remove(d / SaveStore::kBackupName);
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
    EXPECT_FALSE(s.wait());
    EXPECT_TRUE(s.syncFailing());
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

TEST_F(SaveWriterTest, OpeningAFileAsTheFolderStartsEmptyAndSyncFails) {
  const fs::path not_a_folder = dir_ / "plain-file";
  writeBytes(not_a_folder, "x");
  SaveStore s(sink());
  EXPECT_EQ(s.open(not_a_folder).source, SaveStore::Source::Nothing);
  s.SaveInt("GEN", 1);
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
  try {
    SaveStore s([](const std::string&) {});
    s.open(folder);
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
      s.poll();
      if (s.syncFailing()) _exit(7);
      // Every Sync of this loop writes, so the snapshots count the generations.
      const int64_t report[2] = {gen, resumed + static_cast<int64_t>(s.writtenThrough())};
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
  while (::read(fd, report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
    last = {report[0], report[1]};
    if (last.on_disk > past) return true;
  }
  return false;
}

// The last report the writer made before it died.
Reported lastReported(int fd, Reported last) {
  std::string buf;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) buf.append(chunk, static_cast<size_t>(n));
  int64_t report[2];
  for (std::size_t at = 0; at + sizeof report <= buf.size(); at += sizeof report) {
    std::memcpy(report, buf.data() + at, sizeof report);
    last = {report[0], report[1]};
  }
  return last;
}

TEST_F(SaveWriterTest, KilledMidSyncTheSaveAlwaysOpensToACompleteSyncedState) {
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
    for (const std::string& line : logged_)
      if (line.find("removed the unfinished file") != std::string::npos) ++killed_mid_write;
    const int64_t gen = s.LoadLong("GEN");
    // Nothing the writer reported on disk is lost: the file holds that snapshot or a later
    // one that was handed over, at most the one handed just before the kill.
    EXPECT_GE(gen, acked.on_disk);
    EXPECT_LE(gen, acked.handed + 1);
    EXPECT_GT(gen, previous);
    if (gen > acked.on_disk) ++past_the_last_report;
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

// A kill after each step of one write: the folder always holds a backup, and opens to the state
// before the write or the one it was writing.
TEST_F(SaveWriterTest, AKillAfterAnyStepOfAWriteLeavesASaveAndABackup) {
  const SaveWriteStep steps[] = {SaveWriteStep::TempWritten, SaveWriteStep::BackupLinked,
                                 SaveWriteStep::BackupInPlace, SaveWriteStep::SaveInPlace,
                                 SaveWriteStep::FolderFlushed};
  for (const SaveWriteStep at : steps) {
    SCOPED_TRACE(static_cast<int>(at));
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    {
      SaveStore s([](const std::string&) {});
      s.open(dir_);
      for (int gen = 1; gen <= 2; ++gen) {
        s.SaveInt("GEN", gen);
        ASSERT_TRUE(s.Sync());
        ASSERT_TRUE(s.wait());
      }
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      static SaveWriteStep stop_at;
      stop_at = at;
      saveWriteStepHook = [](SaveWriteStep step) {
        if (step == stop_at) ::raise(SIGKILL);
      };
      ::alarm(20);
      SaveStore s([](const std::string&) {});
      s.open(dir_);
      s.SaveInt("GEN", 3);
      s.Sync();
      s.wait();
      ::_exit(0);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    ASSERT_TRUE(fs::exists(backupFile()));
    ASSERT_TRUE(fs::exists(mainFile()));
    SaveStore s(sink());
    const SaveStore::OpenReport report = s.open(dir_);
    EXPECT_EQ(report.source, SaveStore::Source::Main);
    EXPECT_TRUE(report.moved_aside.empty());
    const int gen = s.LoadInt("GEN");
    EXPECT_EQ(gen, at >= SaveWriteStep::SaveInPlace ? 3 : 2);
    // The backup is a good save of the state before.
    const fs::path only_backup = dir_ / "only-backup";
    fs::create_directory(only_backup);
    fs::copy_file(backupFile(), only_backup / SaveStore::kBackupName);
    SaveStore b([](const std::string&) {});
    EXPECT_EQ(b.open(only_backup).source, SaveStore::Source::Backup);
    EXPECT_EQ(b.LoadInt("GEN"),
              at >= SaveWriteStep::SaveInPlace ? 2 : (at == SaveWriteStep::BackupInPlace ? 2 : 1));
    // Nothing of the killed write is left once the folder is opened again.
    EXPECT_TRUE(tempFiles(dir_).empty());
  }
}

TEST_F(SaveWriterTest, ASaveWithoutABackupGetsOneAtOpen) {
  {
    SaveStore s([](const std::string&) {});
    s.open(dir_);
    s.SaveInt("GEN", 1);
    ASSERT_TRUE(s.Sync());
  }
  ASSERT_FALSE(fs::exists(backupFile()));  // one write: nothing before it to keep
  SaveStore s(sink());
  EXPECT_EQ(s.open(dir_).source, SaveStore::Source::Main);
  ASSERT_TRUE(fs::exists(backupFile()));
  EXPECT_EQ(readBytes(backupFile()), readBytes(mainFile()));
  // The next write keeps the state before it as the backup, as always.
  s.SaveInt("GEN", 2);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  const fs::path only_backup = dir_ / "only-backup";
  fs::create_directory(only_backup);
  fs::copy_file(backupFile(), only_backup / SaveStore::kBackupName);
  SaveStore b([](const std::string&) {});
  b.open(only_backup);
  EXPECT_EQ(b.LoadInt("GEN"), 1);
  EXPECT_TRUE(tempFiles(dir_).empty());
}

// ---- the writer thread ---------------------------------------------------------------------

TEST_F(SaveWriterTest, ANewerSnapshotReplacesOneStillWaitingForTheWriter) {
  SaveStore s(sink());
  s.open(dir_);
  s.holdWriter(true);
  for (int gen = 1; gen <= 3; ++gen) {
    s.SaveInt("GEN", gen);
    ASSERT_TRUE(s.Sync());
  }
  // Nothing reaches the disk while the writer is held; the waiting snapshot is the newest.
  EXPECT_FALSE(fs::exists(mainFile()));
  EXPECT_EQ(s.filesWritten(), 3u);
  EXPECT_EQ(s.snapshotsReplaced(), 2u);
  EXPECT_FALSE(s.dirty());
  s.holdWriter(false);
  ASSERT_TRUE(s.wait());
  // One file, the last state: no backup of a state that was never written.
  EXPECT_EQ(s.writesDone(), 1u);
  EXPECT_EQ(s.writtenThrough(), 3u);
  EXPECT_EQ(readBytes(mainFile()), s.serialize());
  EXPECT_FALSE(fs::exists(backupFile()));
  EXPECT_TRUE(tempFiles(dir_).empty());
  EXPECT_TRUE(logged_.empty());
}

TEST_F(SaveWriterTest, WaitBlocksUntilTheWriterHasPutTheSnapshotOnDisk) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("GEN", 1);
  s.holdWriter(true);
  ASSERT_TRUE(s.Sync());
  auto waited = std::async(std::launch::async, [&s] { return s.wait(); });
  EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_FALSE(fs::exists(mainFile()));
  s.holdWriter(false);
  EXPECT_TRUE(waited.get());
  EXPECT_EQ(readBytes(mainFile()), s.serialize());
  EXPECT_EQ(s.writesDone(), 1u);
}

TEST_F(SaveWriterTest, AFailedWriteIsToldOnTheStoresOwnThreadAtItsNextPoll) {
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
  s.drain();
  // The writer has failed, but only a report on this thread tells it.
  EXPECT_FALSE(s.syncFailing());
  EXPECT_TRUE(logged_.empty());
  s.poll();
  EXPECT_TRUE(s.syncFailing());
  EXPECT_TRUE(s.dirty());  // the latest state is not on disk: the next Sync writes it again
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_EQ(logged_[0].rfind("Sync failed: cannot create ", 0), 0u) << logged_[0];
  EXPECT_EQ(told_on, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(s.writtenThrough(), 1u);

  fs::remove(dir_);
  fs::create_directory(dir_);
  ASSERT_TRUE(s.Sync());  // nothing changed, and still written again
  ASSERT_TRUE(s.wait());
  EXPECT_FALSE(s.syncFailing());
  EXPECT_EQ(readBytes(mainFile()), s.serialize());
}

TEST_F(SaveWriterTest, DestroyingTheStoreWritesTheLastSnapshotAndNothingAfterIt) {
  {
    SaveStore s(sink());
    s.open(dir_);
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

TEST_F(SaveWriterTest, AStoreOpenedOnAFolderReadsWhatAnotherStoreHandedToItsWriter) {
  SaveStore game(sink());
  game.open(dir_);
  game.SaveInt("GEN", 1);
  game.holdWriter(true);
  ASSERT_TRUE(game.Sync());
  auto opened = std::async(std::launch::async, [this] {
    SaveStore look([](const std::string&) {});
    look.open(dir_);
    return look.KeyExists("GEN") ? look.LoadInt("GEN") : 0;
  });
  EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  game.holdWriter(false);
  EXPECT_EQ(opened.get(), 1);
}

TEST_F(SaveWriterTest, ALeavingFlushTriesTwiceAndGivesUpOnAStuckDiskWithinItsBound) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("GEN", 1);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  // A folder that stays broken: both tries fail, and the store says so.
  fs::remove_all(dir_);
  writeBytes(dir_, "a file");
  s.SaveInt("GEN", 2);
  logged_.clear();
  EXPECT_FALSE(s.flushForLeaving(std::chrono::seconds(5)));
  EXPECT_TRUE(s.syncFailing());
  EXPECT_EQ(std::count_if(logged_.begin(), logged_.end(),
                          [](const std::string& l) { return l.rfind("Sync failed: ", 0) == 0; }),
            2);
  // Healed: one try puts the state on disk, changed since the last Sync or not.
  fs::remove(dir_);
  fs::create_directory(dir_);
  EXPECT_TRUE(s.flushForLeaving(std::chrono::seconds(5)));
  EXPECT_FALSE(s.syncFailing());
  {
    SaveStore look([](const std::string&) {});
    look.open(dir_);
    EXPECT_EQ(look.LoadInt("GEN"), 2);
  }
  // A write that does not come back (a held writer stands for a dead disk): the flush returns
  // false once its bound has passed instead of waiting for ever.
  s.holdWriter(true);
  s.SaveInt("GEN", 3);
  EXPECT_FALSE(s.flushForLeaving(std::chrono::milliseconds(50)));
  s.holdWriter(false);
  EXPECT_TRUE(s.wait());
}

TEST_F(SaveWriterTest, TheWriterSealsEverySnapshotWithTheChecksumOfItsOwnBytes) {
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

TEST_F(SaveWriterTest, EveryFlushOfAStoreThatKeepsChangingWritesWhatItHolds) {
  // Changes of every kind between flushes, values growing and shrinking, keys coming and going:
  // each file written holds what a plain map of the same changes holds, and is the store's
  // state as serialize() builds it.
  std::mt19937 draw(20261223);
  auto pick = [&draw](std::size_t n) { return static_cast<std::size_t>(draw() % n); };
  std::vector<std::string> keys;
  for (const char* stem : {"A", "LEVEL", "DROPNAME", "Z", "键", "ENEMYHP", "M"})
    for (int i = 0; i < 4; ++i) keys.push_back(stem + std::to_string(i * 7));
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
    if (step >= 700 && !reloaded) {
      // A state read whole from bytes replaces every entry.
      reloaded = true;
      SaveStore other([](const std::string&) {});
      other.open(dir_ / "other");
      const ScalarCase kept{"Z7", VT::Text, 0, 0, "from elsewhere"};
      saveCase(other, kept);
      std::string error;
      ASSERT_TRUE(s.loadBytes(other.serialize(), error)) << error;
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
