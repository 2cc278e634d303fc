// Replays the seed corpus of the save-loader fuzzers, so every test run checks what the
// fuzzers check. A file named good-* must load whole, raw-* must load with at least one entry
// kept unread, bad-* must be rejected; any other file (a fuzzer finding added later) must only
// keep the loader's properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/fuzz/save_load_check.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

struct CorpusFolder {
  const char* name;
  bool framed;  // the files are entries that the fuzzer frames with a matching checksum
};

TEST(SaveFuzzCorpus, EveryCorpusFileKeepsTheLoaderProperties) {
  const CorpusFolder folders[] = {{"save_load", false}, {"save_entries", true}};
  for (const auto& folder : folders) {
    const fs::path dir = fs::path(BV_SOURCE_DIR) / "tools/fuzz/corpus" / folder.name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int files = 0, good = 0, bad = 0, raw = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(std::string(folder.name) + "/" + name);
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      const std::string file = folder.framed ? SaveStore::frame(bytes.str()) : bytes.str();
      bool accepted = false;
      size_t unread = 0;
      EXPECT_EQ(fuzz::checkSaveBytes(file, accepted, &unread), "");
      if (name.rfind("good-", 0) == 0) {
        EXPECT_TRUE(accepted);
        EXPECT_EQ(unread, 0u);
        ++good;
      } else if (name.rfind("raw-", 0) == 0) {
        EXPECT_TRUE(accepted);
        EXPECT_GT(unread, 0u);
        ++raw;
      } else if (name.rfind("bad-", 0) == 0) {
        EXPECT_FALSE(accepted);
        ++bad;
      }
      ++files;
    }
    EXPECT_GT(good, 0) << folder.name;
    EXPECT_GT(bad, 0) << folder.name;
    EXPECT_GT(raw, 0) << folder.name;
    EXPECT_GE(files, good + bad + raw);
  }
}

}  // namespace
}  // namespace bv
