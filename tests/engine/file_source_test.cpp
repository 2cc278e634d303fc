// The engine reads every file through the file source its backend hands it: plain files on the
// desktop and in the tests, files packed in the APK on Android (which cannot be listed).
#include "engine/file_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/localization.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "tests/engine/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Files held in memory, as an APK holds its assets: no listing, and a record of every path
// asked for, so a test sees that nothing went to the disk behind the source's back.
class MemoryFiles final : public eng::FileSource {
 public:
  std::map<std::string, std::string> files;
  bool canList = false;

  bool read(const std::string& path, std::string& out) const override {
    note(path);
    auto it = files.find(path);
    if (it == files.end()) return false;
    out = it->second;
    return true;
  }
  bool exists(const std::string& path) const override {
    note(path);
    return files.count(path) != 0;
  }
  bool list(const std::string& folder, std::vector<std::string>& out) const override {
    if (!canList) return false;
    out.clear();
    for (const auto& [path, bytes] : files)
      if (path.rfind(folder + "/", 0) == 0) out.push_back(path.substr(folder.size() + 1));
    return true;
  }
  std::set<std::string> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  void note(const std::string& path) const {
    std::lock_guard lock(mutex_);
    asked_.insert(path);
  }
  mutable std::mutex mutex_;
  mutable std::set<std::string> asked_;
};

// The PNG signature and IHDR chunk of a w x h picture: all the size reader looks at.
std::string pngHead(unsigned char w, unsigned char h) {
  const unsigned char head[24] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13,
                                  'I',  'H', 'D', 'R', 0,    0,    0,    w,    0, 0, 0, h};
  return std::string(reinterpret_cast<const char*>(head), sizeof head);
}

class PlainFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(BV_BINARY_DIR) / ("engine_test_files-" + std::to_string(::getpid()));
    fs::create_directories(dir / "layout" / "screens");
    fs::create_directories(dir / "empty");
    write("layout/screens/Menu.json", R"({"name": "Menu"})");
    write("layout/Row.json", "{}");
    write("bytes.bin", std::string("a\0b\r\nc", 6));
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& rel, const std::string& bytes) {
    std::ofstream(dir / rel, std::ios::binary) << bytes;
  }
  std::string at(const std::string& rel) const { return (dir / rel).string(); }

  fs::path dir;
  const eng::FileSource& files = eng::plainFiles();
};

TEST_F(PlainFilesTest, ReadsWholeFilesAndHeadsByteForByte) {
  struct Case {
    std::string rel;
    size_t head;  // 0: the whole file
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {"bytes.bin", 0, true, std::string("a\0b\r\nc", 6)},  // no text-mode translation
      {"bytes.bin", 3, true, std::string("a\0b", 3)},
      {"bytes.bin", 100, true, std::string("a\0b\r\nc", 6)},  // a head past the end: the file
      {"layout/Row.json", 0, true, "{}"},
      {"missing.json", 0, false, ""},
      {"missing.json", 4, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel + " head " + std::to_string(c.head));
    std::string out = "left over";
    const bool ok = c.head ? files.readHead(at(c.rel), c.head, out) : files.read(at(c.rel), out);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.bytes);
    }
    EXPECT_EQ(files.exists(at(c.rel)), c.ok);
  }
}

TEST_F(PlainFilesTest, ListsEveryFileUnderAFolderRelativeAndSorted) {
  std::vector<std::string> got;
  ASSERT_TRUE(files.list(at("layout"), got));
  EXPECT_EQ(got, (std::vector<std::string>{"Row.json", "screens/Menu.json"}));
  ASSERT_TRUE(files.list(at("empty"), got));
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(files.list(at("no-such-folder"), got));
  EXPECT_TRUE(got.empty());
}

// An engine given another source reads its layouts, labels and pictures' sizes from it, and
// asks the disk for nothing: the assets folder below does not exist.
TEST(FileSourceEngineTest, LayoutsLabelsAndPictureSizesComeFromTheSource) {
  MemoryFiles packed;
  packed.files["apk/layout/screens/Shop.json"] = R"({"name": "Shop", "rect": [0, 0, 720, 1280],
      "children": [{"name": "imgCoin", "rect": [0, 0, 10, 10],
                    "components": [{"type": "Image", "sprite": "UI/coin"}]}]})";
  packed.files["apk/locale/zh.json"] = R"({"shop.title": "商店"})";
  packed.files["apk/UI/coin.png"] = pngHead(48, 36);
  eng::HeadlessHost host("apk");
  eng::Engine& engine = host.engine();
  engine.setFiles(&packed);

  eng::Object* shop = engine.resources().instantiate("screens/Shop", nullptr);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->name(), "Shop");
  EXPECT_TRUE(engine.localization().loadFile("zh", "apk/locale/zh.json", engine.files()));
  EXPECT_EQ(engine.localization().text("shop.title"), "商店");
  EXPECT_FALSE(engine.localization().loadFile("ja", "apk/locale/ja.json", engine.files()));

  EXPECT_TRUE(engine.resources().spriteExists("UI/coin"));
  EXPECT_FALSE(engine.resources().spriteExists("UI/gone"));
  EXPECT_EQ(engine.resources().spriteSize("UI/coin"), (eng::Vec2{48, 36}));
  EXPECT_EQ(engine.resources().spriteSize("UI/gone"), (eng::Vec2{100, 100}));

  const std::set<std::string> asked = packed.asked();
  for (const char* p :
       {"apk/layout/screens/Shop.json", "apk/locale/zh.json", "apk/UI/coin.png", "apk/UI/gone.png"})
    EXPECT_TRUE(asked.count(p)) << p << " was not asked of the source";
  // A layout the source lacks fails as a missing file does, naming where it looked.
  try {
    engine.resources().instantiate("screens/Gone", nullptr);
    ADD_FAILURE() << "a missing layout must throw";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("apk/layout/screens/Gone.json"), std::string::npos)
        << e.what();
  }
}

}  // namespace
