#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// An assets folder of layout files: screens that nest a prefab, a large list, a file that does
// not parse, and a name in the list with no file behind it.
class LayoutReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(BV_BINARY_DIR) / ("engine_test_ahead-" + std::to_string(::getpid()));
    fs::create_directories(dir / "layout" / "Prefab");
    fs::create_directories(dir / "layout" / "screens");
    write("Prefab/Row", R"({"name": "Row", "rect": [0, 0, 300, 40],
        "children": [{"name": "txt", "components": [{"type": "Text", "text": "勇者"}]}]})");
    for (int i = 0; i < 6; ++i) {
      json panel = json::parse(R"({"rect": [0, 0, 720, 1280],
          "children": [{"prefab": "Prefab/Row", "name": "row", "rect": [0, 0, 300, 40]}]})");
      panel["name"] = "Panel" + std::to_string(i);
      panel["children"][0]["rect"][1] = 40 * i;
      write("screens/Panel" + std::to_string(i), panel.dump());
    }
    // Big enough that a worker is still on it when it is asked for at once.
    json big = {{"name", "Big"}, {"children", json::array()}};
    for (int i = 0; i < 4000; ++i) {
      std::string name = std::to_string(i);
      name.insert(name.begin(), 'c');
      big["children"].push_back({{"name", name}, {"rect", {i, i + 1, 10, 10}}, {"tag", "cell"}});
    }
    write("screens/Big", big.dump());
    write("screens/Broken", R"({"name": "Broken", "children": [)");
    std::ofstream(dir / "layout" / "notes.txt") << "not a layout";
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& path, const std::string& text) {
    std::ofstream(dir / "layout" / (path + ".json")) << text;
  }
  std::string assets() const { return dir.string(); }
  // Every good layout, the broken one and one without a file, biggest first.
  std::vector<std::string> paths() const {
    std::vector<std::string> p = {"screens/Big", "Prefab/Row", "screens/Broken", "screens/Gone"};
    for (int i = 0; i < 6; ++i) p.push_back("screens/Panel" + std::to_string(i));
    return p;
  }
  std::vector<std::string> goodPaths() const {
    std::vector<std::string> p = paths();
    std::erase_if(
        p, [](const std::string& s) { return s == "screens/Broken" || s == "screens/Gone"; });
    return p;
  }
  // What a call throws, or "" when it does not.
  template <class F>
  static std::string errorOf(F&& f) {
    try {
      f();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

  fs::path dir;
};

TEST_F(LayoutReadAheadTest, ListsEveryLayoutOfTheFolderByItsTemplatePath) {
  std::vector<std::string> want = paths();
  std::erase(want, "screens/Gone");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(eng::LayoutReadAhead::layoutsIn(assets()), want);
  EXPECT_TRUE(eng::LayoutReadAhead::layoutsIn(assets() + "/nowhere").empty());
}

// Whatever the number of workers and the order of asking, each document is the one read on
// demand; asked for at once, the first ones are still being parsed, so the asker waits for
// them or reads them itself.
TEST_F(LayoutReadAheadTest, DocumentsReadAheadEqualThoseReadOnDemand) {
  struct Case {
    int threads;
    bool reversed;
  };
  const Case cases[] = {{1, false}, {1, true}, {2, false}, {2, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + (c.reversed ? ", reversed" : ""));
    eng::LayoutReadAhead ahead(assets(), paths(), c.threads);
    std::vector<std::string> ask = goodPaths();
    if (c.reversed) std::reverse(ask.begin(), ask.end());
    for (const std::string& p : ask) {
      SCOPED_TRACE(p);
      json doc;
      ASSERT_TRUE(ahead.take(p, doc));
      EXPECT_EQ(doc, eng::readLayoutFile(assets(), p));
      EXPECT_FALSE(ahead.take(p, doc)) << "a document is taken once";
    }
    json doc;
    EXPECT_FALSE(ahead.take("screens/NotInTheList", doc));
  }
}

TEST_F(LayoutReadAheadTest, MissingAndBrokenFilesRaiseTheSameErrorsWhereTheyAreAskedFor) {
  eng::HeadlessHost onDemand(assets());
  eng::HeadlessHost ahead(assets());
  ahead.engine().resources().readAhead(
      std::make_unique<eng::LayoutReadAhead>(assets(), paths(), 2));
  for (const char* p : {"screens/Broken", "screens/Gone"}) {
    SCOPED_TRACE(p);
    const std::string want =
        errorOf([&] { onDemand.engine().resources().instantiate(p, nullptr); });
    ASSERT_FALSE(want.empty());
    EXPECT_NE(want.find(p), std::string::npos) << want;
    EXPECT_EQ(errorOf([&] { ahead.engine().resources().instantiate(p, nullptr); }), want);
    EXPECT_EQ(errorOf([&] { ahead.engine().resources().instantiate(p, nullptr); }), want)
        << "asked again, the file is read again";
  }
  EXPECT_EQ(ahead.engine().rootCount(), 0u);
  // The good ones still build, their nested prefab included.
  eng::Object* panel = ahead.engine().resources().instantiate("screens/Panel3", nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->find("row/txt")->get<eng::Text>()->text(), "勇者");
  EXPECT_EQ(panel->find("row")->rect, (eng::Rect{0, 120, 300, 40}));
}

// A scene built from documents read ahead looks the same as one read on demand, and once it is
// built every document goes, those nobody asked for too; later templates read their files.
TEST_F(LayoutReadAheadTest, ForgettingLetsGoOfEveryDocumentReadAhead) {
  auto build = [](eng::Engine& e) {
    e.resources().instantiate("screens/Panel0", nullptr);
    e.resources().instantiate("screens/Big", nullptr);
  };
  eng::HeadlessHost plain(assets());
  eng::HeadlessHost ahead(assets());
  eng::Resources& res = ahead.engine().resources();
  res.defineTemplate("T/Given", json::parse(R"({"name": "Given"})"));
  res.readAhead(std::make_unique<eng::LayoutReadAhead>(assets(), paths(), 2));
  for (eng::HeadlessHost* h : {&plain, &ahead}) {
    h->engine().registerScene("Game", build);
    h->engine().loadScene("Game");
    h->step();
  }
  ASSERT_NE(ahead.tryAt("Big/c3999"), nullptr);
  EXPECT_EQ(ahead.at("Big/c3999").rect, plain.at("Big/c3999").rect);
  EXPECT_EQ(ahead.at("Panel0/row/txt").get<eng::Text>()->text(), "勇者");
  EXPECT_FALSE(res.readingAhead());
  EXPECT_EQ(res.layoutsKept(), 1u) << "only the template given as data stays";

  // Forgetting counts what it let go: the documents taken, and those parsed for nothing.
  res.readAhead(std::make_unique<eng::LayoutReadAhead>(assets(), paths(), 2));
  res.layout("screens/Panel1");
  res.layout("Prefab/Row");
  const size_t gone = res.forgetFileLayouts();
  EXPECT_GE(gone, 2u);
  EXPECT_LE(gone, goodPaths().size());
  EXPECT_FALSE(res.readingAhead());
  EXPECT_EQ(res.layoutsKept(), 1u);
  EXPECT_EQ(res.layout("screens/Panel2"), eng::readLayoutFile(assets(), "screens/Panel2"));
}

// Dropped while its workers are still busy, the read-ahead stops them and takes nothing down.
TEST_F(LayoutReadAheadTest, DroppedWhileWorkersParseStopsThem) {
  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    auto ahead = std::make_unique<eng::LayoutReadAhead>(assets(), paths(), threads);
    json doc;
    ASSERT_TRUE(ahead->take("Prefab/Row", doc));
    EXPECT_EQ(doc["name"], "Row");
    ahead.reset();
  }
}

}  // namespace
