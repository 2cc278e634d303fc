/*
 * Checks which file PictureSearch returns for a picture path and the size it will be drawn at. The
 * single test writes real PNGs into two folders, asks for one path per case and compares the whole
 * file name that comes back, an empty one meaning no match. Folders are listed in order of
 * preference, so a picture in the first hides even a larger one in the second.
 */
#include "backends/sdl2/picture_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "backends/sdl2/image_files.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// The ASSERT inside ends only this helper, as gtest's fatal checks return from the function they
// stand in; a failed write is recorded, yet the test calling it carries on.
void writeSquare(const fs::path& file, int side) {
  fs::create_directories(file.parent_path());
  RgbaImage img;
  img.w = img.h = side;
  img.px.assign(static_cast<size_t>(side) * side * 4, 200);
  ASSERT_EQ(writePng(file.string(), img), "");
}

TEST(PictureSearchTest, AssetsWinThenTheArtFolderAndTwiceTheSizeWhenDrawnLarger) {
  // The process id keeps runs going at the same time out of each other's folders, and the removal
  // clears what an earlier process with the same id left.
  fs::path root = fs::path(BV_BINARY_DIR) / ("picture_search-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::string assets = (root / "assets").string(), art = (root / "art").string();
  // An artist's picture of the coin in assets/, and drawn ones of the coin and an item.
  writeSquare(root / "assets/UI/Icon/coin.png", 64);
  writeSquare(root / "art/UI/Icon/coin.png", 60);
  writeSquare(root / "art/UI/Icon/coin@2x.png", 120);
  writeSquare(root / "art/UI/Item/item001.png", 96);
  writeSquare(root / "art/UI/Item/item001@2x.png", 192);
  writeSquare(root / "art/UI/Head/Head0.png", 120);  // no 2x picture of this one

  struct Case {
    const char* what;
    const char* path;
    int drawnPx;
    std::string want;
  };
  const Case cases[] = {
      {"the artist's coin, small", "UI/Icon/coin", 40, assets + "/UI/Icon/coin.png"},
      {"the artist's coin, large: no 2x of it under assets", "UI/Icon/coin", 200,
       assets + "/UI/Icon/coin.png"},
      {"a drawn item at its size", "UI/Item/item001", 96, art + "/UI/Item/item001.png"},
      {"a drawn item smaller", "UI/Item/item001", 54, art + "/UI/Item/item001.png"},
      {"a drawn item larger", "UI/Item/item001", 140, art + "/UI/Item/item001@2x.png"},
      {"larger, but only one size drawn", "UI/Head/Head0", 200, art + "/UI/Head/Head0.png"},
      {"nowhere: the stand-in is drawn", "UI/Item/item002", 96, ""},
  };
  PictureSearch search({assets, art});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(search.find(c.path, c.drawnPx), c.want);
  }
  // Without an art folder only the assets count.
  PictureSearch assetsOnly({assets, ""});
  EXPECT_EQ(assetsOnly.find("UI/Item/item001", 96), "");
  EXPECT_EQ(assetsOnly.find("UI/Icon/coin", 40), assets + "/UI/Icon/coin.png");
}

}  // namespace
}  // namespace eng
