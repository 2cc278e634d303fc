// SDL's file layer as the engine's file source, set up as the Android start sets it up: the
// assets' root is ".", the drawn pictures are under "./drawn", the font is "./fonts/...". On
// this machine SDL's layer opens plain files, so the same paths are checked here relative to
// the working folder; on a phone they name files packed in the APK.
#include "backends/sdl2/sdl_files.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/sdl2/font.h"
#include "backends/sdl2/image_files.h"
#include "backends/sdl2/picture_search.h"
#include "tests/sdl2/sdl_test_env.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

class SdlFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useOffscreenSdl();
    // Relative to the working folder, as the packed assets are relative to the APK's root.
    rel = "sdl_files_test-" + std::to_string(::getpid());
    fs::remove_all(rel);
    fs::create_directories(fs::path(rel) / "layout");
    std::ofstream(fs::path(rel) / "layout" / "Menu.json", std::ios::binary)
        << std::string("{\"a\":\0\"b\"}", 10);
  }
  void TearDown() override { fs::remove_all(rel); }
  void square(const std::string& file, int side) {
    fs::create_directories(fs::path(file).parent_path());
    RgbaImage img;
    img.w = img.h = side;
    img.px.assign(static_cast<size_t>(side) * side * 4, 120);
    ASSERT_EQ(writePng(file, img), "");
  }

  std::string rel;
  SdlFiles files;
};

TEST_F(SdlFilesTest, ReadsTheSameBytesWithOrWithoutTheDotRoot) {
  const std::string bytes("{\"a\":\0\"b\"}", 10);
  struct Case {
    std::string path;
    bool ok;
  };
  const Case cases[] = {
      {rel + "/layout/Menu.json", true},
      {"./" + rel + "/layout/Menu.json", true},
      {"././" + rel + "/layout/Menu.json", true},
      {"./" + rel + "/layout/Gone.json", false},
      {"./" + rel + "/layout/Menu.json.bak", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out;
    EXPECT_EQ(files.read(c.path, out), c.ok);
    EXPECT_EQ(files.exists(c.path), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(out, bytes);
    ASSERT_TRUE(files.readHead(c.path, 4, out));
    EXPECT_EQ(out, bytes.substr(0, 4));
    ASSERT_TRUE(files.readHead(c.path, 1000, out));
    EXPECT_EQ(out, bytes);
  }
  std::vector<std::string> listed{"left over"};
  EXPECT_FALSE(files.list("./" + rel, listed)) << "packed files cannot be listed";
}

// Pictures are found and sized through the source, and load through SDL_image's reader:
// the assets first, then the drawn pictures, as on the desktop.
TEST_F(SdlFilesTest, PicturesAreFoundSizedAndLoadedThroughTheSource) {
  square(rel + "/UI/coin.png", 64);
  square(rel + "/drawn/UI/coin.png", 30);
  square(rel + "/drawn/UI/Item/item001.png", 40);
  square(rel + "/drawn/UI/Item/item001@2x.png", 80);
  PictureSearch search({"./" + rel, "./" + rel + "/drawn"}, files);
  EXPECT_EQ(search.find("UI/coin", 200), "./" + rel + "/UI/coin.png");
  EXPECT_EQ(search.find("UI/Item/item001", 40), "./" + rel + "/drawn/UI/Item/item001.png");
  EXPECT_EQ(search.find("UI/Item/item001", 70), "./" + rel + "/drawn/UI/Item/item001@2x.png");
  EXPECT_EQ(search.find("UI/Item/item002", 40), "");

  SDL_Surface* s = IMG_Load_RW(openFile(search.find("UI/Item/item001", 70)), 1);
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 80);
  SDL_FreeSurface(s);
  RgbaImage read;
  EXPECT_EQ(readPicture("./" + rel + "/UI/coin.png", read), "");
  EXPECT_EQ(read.w, 64);
  EXPECT_NE(readPicture("./" + rel + "/UI/gone.png", read), "");
}

// The font opens through the same reader, by a "./" path as the phones name it.
TEST_F(SdlFilesTest, TheFontOpensThroughTheReader) {
  fs::copy_file(BV_PHONE_FONT, fs::path(rel) / "game.otf");
  FontSet fonts(FontFile{"./" + rel + "/game.otf", 0});
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  EXPECT_TRUE(fonts.covers("勇者の剣 Lv.10"));
  FontSet missing(FontFile{"./" + rel + "/none.otf", 0});
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("none.otf"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace eng
