// The one-writer lock of a save folder holds even when the folder is deleted and made again
// under a running game: the game takes the new lock file first, or stops writing and says so.
#include "core/save_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/save_store.h"
#include "tests/core/save_folder_fixture.h"
#include "tests/core/save_test_data.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using namespace bv::testing;

class SaveLockTest : public testing::SaveFolderTest {
 protected:
  // Whether another process can lock the folder's lock file now, as a second game would.
  // (A raw flock: a forked child shares this process's record of the locks it holds.)
  bool anotherProgramCanLock() {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open((dir_ / SaveStore::kLockName).c_str(), O_RDWR | O_CREAT, 0600);
      ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(SaveLockTest, AGameWhoseFolderIsMadeAgainTakesTheNewLockAtItsNextWrite) {
  SaveStore s(sink());
  ASSERT_FALSE(s.open(dir_).busy);
  s.SaveInt("GEN", 1);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  EXPECT_FALSE(anotherProgramCanLock());

  fs::remove_all(dir_);
  fs::create_directory(dir_);
  EXPECT_TRUE(anotherProgramCanLock());  // the gap a second game could start in
  s.SaveInt("GEN", 2);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  EXPECT_FALSE(anotherProgramCanLock());
  SaveStore look([](const std::string&) {});
  EXPECT_TRUE(look.open(dir_).source == SaveStore::Source::Main);
  EXPECT_EQ(look.LoadInt("GEN"), 2);
}

TEST_F(SaveLockTest, AGameThatLostItsFolderToAnotherProgramNeverWritesAgain) {
  SaveStore s(sink());
  s.open(dir_);
  s.SaveInt("GEN", 1);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  fs::remove_all(dir_);
  fs::create_directory(dir_);
  // A second game starts in the new folder and keeps it.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = ::open((dir_ / SaveStore::kLockName).c_str(), O_RDWR | O_CREAT, 0600);
    char c = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) ::_exit(2);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  for (int gen : {2, 3}) {
    logged_.clear();
    s.SaveInt("GEN", gen);
    EXPECT_FALSE(s.Sync());
    s.wait();
    EXPECT_TRUE(s.syncFailing());
    ASSERT_FALSE(logged_.empty());
    EXPECT_NE(logged_.back().find("another program"), std::string::npos) << logged_.back();
  }
  EXPECT_FALSE(fs::exists(mainFile()));
  ASSERT_EQ(::write(done[1], "q", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  // Once refused, always refused in this session: the other program may come back.
  s.SaveInt("GEN", 4);
  EXPECT_FALSE(s.Sync());
  EXPECT_FALSE(fs::exists(mainFile()));
}

}  // namespace
}  // namespace bv
