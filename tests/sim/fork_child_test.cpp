// The simulator forks a process per lineage only while no save writer runs, so that no child
// inherits a store whose thread stayed in the parent; a child opens its own store and writes.
#include "tools/sim/fork_child.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/save_store.h"
#include "core/save_writer.h"

namespace bv::sim {
namespace {

class ForkChild : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bv-fork-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

TEST_F(ForkChild, IsRefusedWhileAStoresWriterRuns) {
  SaveStore s([](const std::string&) {});
  s.open(dir_);
  s.SaveInt("GEN", 1);
  ASSERT_TRUE(s.Sync());
  ASSERT_TRUE(s.wait());
  EXPECT_GE(SaveWriter::running(), 1);
  std::string why;
  EXPECT_EQ(forkLineageChild(why), -1);
  EXPECT_NE(why.find("writer"), std::string::npos) << why;
}

TEST_F(ForkChild, OnceNoWriterRunsAChildWritesThroughAStoreOfItsOwn) {
  {
    SaveStore s([](const std::string&) {});
    s.open(dir_);
    s.SaveInt("GEN", 1);
    ASSERT_TRUE(s.Sync());
  }
  ASSERT_EQ(SaveWriter::running(), 0);
  std::string why;
  const pid_t pid = forkLineageChild(why);
  ASSERT_GE(pid, 0) << why;
  if (pid == 0) {
    ::alarm(20);  // a child stuck on a writer ends instead of hanging the test
    SaveStore child([](const std::string&) {});
    child.open(dir_);
    if (child.LoadInt("GEN") != 1) ::_exit(2);
    child.SaveInt("GEN", 2);
    ::_exit(child.Sync() && child.wait() ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  SaveStore look([](const std::string&) {});
  look.open(dir_);
  EXPECT_EQ(look.LoadInt("GEN"), 2);
}

}  // namespace
}  // namespace bv::sim
