// Moving a save between devices: the exported text opens as the same save elsewhere, and a
// text that is not a whole save of this game changes nothing.
#include "core/save_transfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace bv {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ =
        fs::temp_directory_path() / ("bv-transfer-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small save of its own on each device: gold, a name and a record.
void fill(SaveStore& s, int64_t coin, const std::string& name) {
  s.SaveLong("COIN", coin);
  s.SaveString("NAME1", name);
  EquipItem sword;
  sword.name = "短剑";
  sword.damage = 12.5f;
  s.SaveEquip("ITEM0", sword);
}

class SaveTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    from.open(a.path());
    fill(from, 123456789012LL, "勇者阿明");
    ASSERT_TRUE(from.Sync());
    to.open(b.path());
    fill(to, 7, "旧的");
    ASSERT_TRUE(to.Sync());
    ASSERT_TRUE(to.wait());
    before = readBytes(b.path() / SaveStore::kMainName);
  }
  size_t keptCopies() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(b.path()))
      if (e.path().filename().string().starts_with("SaveData.before-import-")) ++n;
    return n;
  }
  TempFolder a, b;
  SaveStore from{[](const std::string&) {}};
  SaveStore to{[](const std::string&) {}};
  std::string before;
};

TEST_F(SaveTransfer, AnExportedSaveOpensElsewhereAndTheOldOneIsKept) {
  const std::string text = exportSaveText(from);
  ASSERT_EQ(checkSaveText(text), ImportProblem::None);
  fs::path kept;
  ASSERT_EQ(importSaveText(to, text, "20261223-120000", kept), ImportProblem::None);

  EXPECT_EQ(to.LoadLong("COIN"), 123456789012LL);
  EXPECT_EQ(to.LoadString("NAME1"), "勇者阿明");
  EXPECT_EQ(to.LoadEquip("ITEM0")->damage, 12.5f);
  EXPECT_EQ(kept.filename(), "SaveData.before-import-20261223-120000.json");
  EXPECT_EQ(readBytes(kept), before);  // the replaced save, byte for byte

  // On disk too: the next start opens the imported save.
  SaveStore reopened([](const std::string&) {});
  reopened.open(b.path());
  EXPECT_EQ(reopened.LoadLong("COIN"), 123456789012LL);
  EXPECT_EQ(reopened.LoadString("NAME1"), "勇者阿明");

  // A second import in the same second keeps a second copy instead of overwriting the first.
  fs::path second;
  ASSERT_EQ(importSaveText(to, text, "20261223-120000", second), ImportProblem::None);
  EXPECT_NE(second, kept);
  EXPECT_EQ(keptCopies(), 2u);
}

TEST_F(SaveTransfer, WhatIsNotAWholeSaveChangesNothing) {
  const std::string good = exportSaveText(from);
  std::string edited = good;
  const size_t at = edited.find("123456789012");
  ASSERT_NE(at, std::string::npos);
  edited[at] = '9';  // more gold by hand: the checksum no longer matches
  std::string newer = good;
  newer.replace(newer.find("\"version\":2"), 11, "\"version\":99");
  struct Case {
    const char* what;
    std::string text;
    ImportProblem expect;
  };
  const Case cases[] = {
      {"an empty clipboard", "", ImportProblem::Empty},
      {"blank lines", " \n\t\n", ImportProblem::Empty},
      {"some other text", "hello, world", ImportProblem::Foreign},
      {"a foreign JSON", R"({"format":"other-game","version":1,"entries":{}})",
       ImportProblem::Foreign},
      {"a JSON list", "[1,2,3]", ImportProblem::Foreign},
      {"a torn save", good.substr(0, good.size() / 2), ImportProblem::Torn},
      {"a save edited by hand", edited, ImportProblem::Checksum},
      {"a save of a newer format", newer, ImportProblem::Version},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(checkSaveText(c.text), c.expect);
    fs::path kept;
    EXPECT_EQ(importSaveText(to, c.text, "20261223-120000", kept), c.expect);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(to.LoadLong("COIN"), 7);
    EXPECT_EQ(readBytes(b.path() / SaveStore::kMainName), before);
  }
  EXPECT_EQ(keptCopies(), 0u);
}

}  // namespace
}  // namespace bv
