// The save's file steps: the system's error text on either form of strerror_r, and whole-file
// reads that refuse what is not a regular file or is past its limit before reading a byte.
#include "core/save_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tests/core/other_user.h"
#include "tests/core/save_folder_fixture.h"
#include "tests/core/save_test_data.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using namespace bv::testing;
using save_files::ReadResult;

TEST(SaveErrorText, ComesFromEitherFormOfStrerrorR) {
  char buffer[32] = "text in the buffer";
  // GNU: the text is the answer, wherever it lies.
  EXPECT_STREQ(save_files::errorTextOf("static text", buffer), "static text");
  // XSI: 0 means the buffer holds the text; an error number means it holds nothing.
  EXPECT_STREQ(save_files::errorTextOf(0, buffer), "text in the buffer");
  EXPECT_EQ(save_files::errorTextOf(ERANGE, buffer), nullptr);
  char empty[4] = "";
  EXPECT_EQ(save_files::errorTextOf(0, empty), nullptr);
  // Whichever this C library has, the text is the system's own.
  EXPECT_EQ(save_files::errorText(ENOENT), std::generic_category().message(ENOENT));
  EXPECT_EQ(save_files::errorText(EACCES), std::generic_category().message(EACCES));
  errno = ENOSPC;
  EXPECT_EQ(save_files::errnoText("cannot write", "/x/y"),
            "cannot write /x/y: " + std::generic_category().message(ENOSPC));
}

class ReadWholeFile : public testing::SaveFolderTest {};

TEST_F(ReadWholeFile, RefusesWhatIsNotARegularFileOrPastTheLimitBeforeReading) {
  constexpr std::size_t kLimit = 1000;
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: the size says past the limit, and nothing is stored on the disk.
  const fs::path sparse = dir_ / "sparse";
  // (Through the file system library, which sizes files past 2 GiB on 32-bit systems too.)
  writeBytes(sparse, "");
  fs::resize_file(sparse, std::uintmax_t{2} << 30);
  writeBytes(dir_ / "exact", std::string(kLimit, 'x'));
  writeBytes(dir_ / "over", std::string(kLimit + 1, 'x'));
  writeBytes(dir_ / "empty", "");
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* name;
    ReadResult result;
    std::size_t bytes;
    const char* says;  // part of the problem line
  };
  const Case cases[] = {
      {"fifo", ReadResult::NotRegular, 0, "not a regular file"},
      {"folder", ReadResult::NotRegular, 0, "not a regular file"},
      // Where off_t has 32 bits the size itself cannot be read, and the line says so.
      {"sparse", ReadResult::TooLarge, 0,
       sizeof(off_t) >= 8 ? "2147483648 bytes, past the limit of 1000"
                          : "2 GiB or more, past the limit of 1000"},
      {"over", ReadResult::TooLarge, 0, "1001 bytes, past the limit of 1000"},
      {"exact", ReadResult::Ok, kLimit, ""},
      {"empty", ReadResult::Ok, 0, ""},
      {"absent", ReadResult::Missing, 0, "no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "left over", problem;
    EXPECT_EQ(save_files::readWholeFile(dir_ / c.name, kLimit, bytes, problem), c.result);
    if (c.result == ReadResult::Ok) {
      EXPECT_EQ(bytes.size(), c.bytes);
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
      EXPECT_NE(problem.find((dir_ / c.name).string()), std::string::npos) << problem;
    }
  }
}

TEST_F(ReadWholeFile, AFileWithoutReadPermissionIsUnreadableWithItsReason) {
  const fs::path locked = dir_ / "locked";
  writeBytes(locked, "secret");
  ::chmod(locked.c_str(), 0);
  // Root reads through any mode: the read runs as an ordinary user.
  auto run = testing::runAsOrdinaryUser(dir_, [&] {
    testing::Failures f;
    std::string bytes, problem;
    f.check(save_files::readWholeFile(locked, 100, bytes, problem) == ReadResult::Unreadable,
            "a file of mode 000 was read");
    f.check(problem.find(std::generic_category().message(EACCES)) != std::string::npos,
            "the reason reads \"" + problem + "\"");
    return f.text();
  });
  if (run.skipped) GTEST_SKIP() << run.reason;
  EXPECT_EQ(run.failures, "");
}

}  // namespace
}  // namespace bv
