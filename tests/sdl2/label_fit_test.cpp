// Every label of every layout, in every language, fits its rectangle with the game's font:
// a one-line label at the size it is shown at (best fit stops at its smallest size), a
// wrapped one with no word cut in two and all its lines inside the rectangle's height.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backends/sdl2/font.h"
#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

nlohmann::json readJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// One text of a layout that shows a label.
struct Label {
  std::string where;  // layout file and object path
  std::string key;
  float w = 0, h = 0;
  int size = 28, minSize = 16, outline = 0;
  bool bestFit = false, wrap = true;
};

void collect(const nlohmann::json& node, const std::string& where, std::vector<Label>& out) {
  const std::string here = where + "/" + node.value("name", std::string("?"));
  if (node.contains("components") && node.contains("rect") && !node.contains("prefab")) {
    const nlohmann::json* text = nullptr;
    std::string key;
    for (const nlohmann::json& c : node["components"]) {
      const std::string type = c.value("type", std::string());
      if (type == "Text") text = &c;
      if (type == "LocalizedText") key = c.value("key", std::string());
    }
    if (text) {
      Label l;
      l.where = here;
      l.key = key;
      l.w = node["rect"][2].get<float>();
      l.h = node["rect"][3].get<float>();
      l.size = text->value("size", 28);
      l.minSize = std::max(1, text->value("minSize", 16));
      l.outline = std::max(0, text->value("outline", 0));
      l.bestFit = text->value("fit", false);
      l.wrap = text->value("wrap", true);
      out.push_back(l);
    }
  }
  if (node.contains("children"))
    for (const nlohmann::json& child : node["children"]) collect(child, here, out);
}

std::vector<Label> everyLabel() {
  std::vector<Label> out;
  const fs::path root = fs::path(test::sourceAssets()) / "layout";
  std::vector<fs::path> files;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) collect(readJson(f), fs::relative(f, root).string(), out);
  return out;
}

// The texts that show a label of the tables.
std::vector<Label> labelled(const std::vector<Label>& all) {
  std::vector<Label> out;
  for (const Label& l : all)
    if (!l.key.empty()) out.push_back(l);
  return out;
}

const Label* textAt(const std::vector<Label>& all, const std::string& where) {
  for (const Label& l : all)
    if (l.where == where) return &l;
  return nullptr;
}

// A label with its {tokens} filled by a wide stand-in number, as the screens fill them.
std::string filled(std::string text) {
  for (size_t a = text.find('{'); a != std::string::npos; a = text.find('{', a)) {
    const size_t b = text.find('}', a);
    if (b == std::string::npos) break;
    text.replace(a, b - a + 1, "888");
  }
  return text;
}

// What is wrong with the label shown in its rectangle, or empty when it fits.
std::string misfit(FontSet& fonts, const Label& l, const std::string& text) {
  if (text.empty()) return {};
  int size = l.size;
  if (l.bestFit || !l.wrap) {
    // Drawn at its line breaks alone, the widest line measured, as the host measures.
    auto widest = [&](int s) {
      int w = 0;
      for (const std::string& line : fonts.wrap(fonts.at(s), text, 0))
        w = std::max(w, fonts.width(fonts.at(s), line));
      return w;
    };
    if (l.bestFit)
      while (size > l.minSize && widest(size) > l.w) --size;
    const int w = widest(size);
    if (w <= l.w) {
      const size_t count = fonts.wrap(fonts.at(size), text, 0).size();
      const int skip = TTF_FontLineSkip(fonts.at(size)) + 2 * l.outline;
      const int h = static_cast<int>(count) * skip;
      if (static_cast<float>(h) > l.h + static_cast<float>(skip) * 0.25f)
        return std::to_string(count) + " lines " + std::to_string(h) + " high in " +
               std::to_string(l.h) + " at size " + std::to_string(size);
      return {};
    }
    // A best-fit text that wraps breaks into lines at its smallest size.
    if (!l.wrap)
      return "one line " + std::to_string(w) + " wide in " + std::to_string(l.w) + " at size " +
             std::to_string(size);
  }
  TTF_Font* f = fonts.at(size);
  // No Latin word wider than the rectangle: the line breaking would cut it in two (CJK text
  // breaks between any two characters).
  std::string word;
  bool latin = true;
  for (size_t i = 0; i <= text.size();) {
    const size_t at = i;
    uint32_t cp = ' ';
    if (i < text.size())
      cp = nextCodepoint(text, i);
    else
      ++i;
    if (cp == ' ' || cp == '\n') {
      if (!word.empty() && latin && fonts.width(f, word) > l.w)
        return "the word \"" + word + "\" is wider than " + std::to_string(l.w);
      word.clear();
      latin = true;
    } else {
      word += text.substr(at, i - at);
      latin = latin && cp < 0x2E80;
    }
  }
  const int rim = l.outline;
  const std::vector<std::string> lines = fonts.wrap(f, text, static_cast<int>(l.w + 0.5f));
  const int skip = TTF_FontLineSkip(f) + 2 * rim;
  // A line's box holds the face's room above and below the letters: a quarter of a line past
  // the rectangle leaves no ink outside it.
  const int h = static_cast<int>(lines.size()) * skip;
  if (static_cast<float>(h) > l.h + static_cast<float>(skip) * 0.25f)
    return std::to_string(lines.size()) + " lines " + std::to_string(h) + " high in " +
           std::to_string(l.h) + " at size " + std::to_string(size);
  return {};
}

class LabelFit : public ::testing::TestWithParam<const char*> {};

TEST_P(LabelFit, EveryLabelFitsItsRectangle) {
  test::useOffscreenSdl();
  if (TTF_WasInit() == 0) {
    ASSERT_EQ(TTF_Init(), 0);
  }
  FontSet fonts(findCjkFont());
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  const nlohmann::json table =
      readJson(fs::path(test::sourceAssets()) / "locale" / (std::string(GetParam()) + ".json"));
  const std::vector<Label> labels = labelled(everyLabel());
  ASSERT_GT(labels.size(), 200u) << "the layouts' labels were not found";
  for (const Label& l : labels) {
    if (!table.contains(l.key)) continue;  // the table tests hold every key in every language
    const std::string text = filled(table[l.key].get<std::string>());
    EXPECT_EQ(misfit(fonts, l, text), "") << l.where << " (" << l.key << "): " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LabelFit, ::testing::Values("zh", "ja", "en"));

// The collection book's card shows a name and description of every item and monster met: in
// each translation, every one fits the card's boxes.
class ContentFit : public ::testing::TestWithParam<const char*> {};

TEST_P(ContentFit, EveryNameAndDescriptionFitsTheCollectionCard) {
  test::useOffscreenSdl();
  if (TTF_WasInit() == 0) {
    ASSERT_EQ(TTF_Init(), 0);
  }
  FontSet fonts(findCjkFont());
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  const std::vector<Label> all = everyLabel();
  const Label* name = textAt(all, "Prefab/MonDes.json/MonDes/frame/txtName");
  const Label* desc = textAt(all, "Prefab/MonDes.json/MonDes/frame/txtDes");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(desc, nullptr);
  const fs::path locale = fs::path(test::sourceAssets()) / "locale";
  size_t checked = 0;
  for (const char* table : {"_items.json", "_monsters.json"}) {
    const nlohmann::json entries = readJson(locale / (std::string(GetParam()) + table));
    for (auto& [zh, e] : entries.items()) {
      SCOPED_TRACE(zh);
      EXPECT_EQ(misfit(fonts, *name, e.value("name", std::string())), "") << e["name"];
      EXPECT_EQ(misfit(fonts, *desc, e.value("desc", std::string())), "") << e["desc"];
      ++checked;
    }
  }
  EXPECT_EQ(checked, 107u + 59u);
}

INSTANTIATE_TEST_SUITE_P(Translations, ContentFit, ::testing::Values("ja", "en"));

// The check itself: a label too long for its box, a word too wide to break and too many lines
// are each found; a label that fits passes.
TEST(LabelFitCheck, FindsEachWayOfOverflowing) {
  test::useOffscreenSdl();
  if (TTF_WasInit() == 0) {
    ASSERT_EQ(TTF_Init(), 0);
  }
  FontSet fonts(findCjkFont());
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  Label one;
  one.w = 200;
  one.h = 60;
  one.size = 30;
  one.wrap = false;
  EXPECT_EQ(misfit(fonts, one, "Bag"), "");
  EXPECT_NE(misfit(fonts, one, "A label far too long for it"), "");
  Label fit = one;
  fit.bestFit = true;
  fit.minSize = 10;
  EXPECT_EQ(misfit(fonts, fit, "A label far too long for it"), "");
  EXPECT_NE(misfit(fonts, fit, "Three\nshort\nlines"), "") << "taller than the box";
  // Best fit with wrapping: too wide at its smallest size, it breaks into lines there.
  Label fitWrap = fit;
  fitWrap.wrap = true;
  fitWrap.h = 32;  // two lines at size 10
  EXPECT_EQ(misfit(fonts, fitWrap, "A label far too long for one line at its smallest size"), "");
  EXPECT_NE(misfit(fonts, fitWrap,
                   "A label far too long for one line at its smallest size, and for two "
                   "lines too: it goes on and on, past the end of the second line, and "
                   "further still, until it has no room left anywhere in its box"),
            "");
  Label block = one;
  block.wrap = true;
  block.h = 100;
  EXPECT_EQ(misfit(fonts, block, "Two short\nlines"), "");
  EXPECT_NE(misfit(fonts, block, "Extraordinarily"), "");
  EXPECT_NE(misfit(fonts, block, "one\ntwo\nthree\nfour"), "");
  EXPECT_EQ(filled("Floor {level} of {n}"), "Floor 888 of 888");
}

}  // namespace
}  // namespace eng
