// Where the phones find what they carry is written in three places: the start (app/main.cpp),
// the Android packing (build.gradle) and the iOS bundle (app/CMakeLists.txt). A name changed
// in one of them alone leaves a phone without its font (every label blank) or its pictures,
// and nothing on this machine would show it; this reads the three against each other and
// against the font the build cuts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string source(const std::string& rel) {
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/" + rel);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << rel;
  return s.str();
}

// The first capture of `pattern` in `text`, or empty.
std::string find(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

TEST(PackedLayout, TheStartTheAndroidPackingAndTheIPhoneBundleAgree) {
  const std::string main = source("app/main.cpp");
  const std::string gradle = source("app/android/app/build.gradle");
  const std::string bundle = source("app/CMakeLists.txt");
  const std::string font = std::filesystem::path(BV_PHONE_FONT).filename().string();

  const std::string packedFont = find(main, R"re(kPackedFont = "([^"]+)")re");
  const std::string packedArt = find(main, R"re(kPackedArt = "([^"]+)")re");
  ASSERT_FALSE(packedFont.empty());
  ASSERT_FALSE(packedArt.empty());
  EXPECT_EQ(packedFont, "fonts/" + font) << "the start opens the font the build cuts";

  // Android: the font goes into fonts/, the drawn pictures into the art folder the start names.
  EXPECT_EQ(find(gradle, R"re(def phoneFont = file\("\$\{gameBuild\}/font/([^"]+)"\))re"), font);
  EXPECT_EQ(find(gradle, R"re(from\(phoneFont\) \{\s*into '([^']+)')re"), "fonts");
  EXPECT_EQ(find(gradle, R"re(from\(drawnArt\) \{\s*into '([^']+)')re"), packedArt);
  // iOS: the font under assets/fonts/ (the start reads it from the assets folder there), the
  // pictures beside the assets.
  EXPECT_NE(bundle.find("${bv_bundle}/assets/fonts/${BV_PHONE_FONT_NAME}"), std::string::npos);
  EXPECT_NE(bundle.find("${bv_bundle}/" + packedArt), std::string::npos);
  EXPECT_NE(main.find(R"(o.fontFile = o.assetsDir + "/" + kPackedFont;)"), std::string::npos);
}

}  // namespace
