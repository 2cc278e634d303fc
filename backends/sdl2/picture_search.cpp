/*
 * Picks the first folder that holds a picture, then its plain or its double-size file; file checks
 * and widths are remembered by full file name, failures included, until forget() clears them.
 */
#include "backends/sdl2/picture_search.h"

namespace eng {

PictureSearch::PictureSearch(std::vector<std::string> folders, const FileSource& files)
    : files_(files) {
  for (auto& f : folders)
    if (!f.empty()) folders_.push_back(std::move(f));
}

bool PictureSearch::exists(const std::string& file) {
  auto it = exists_.find(file);
  if (it != exists_.end()) return it->second;
  return exists_[file] = files_.exists(file);
}

int PictureSearch::widthOf(const std::string& file) {
  auto it = width_.find(file);
  if (it != width_.end()) return it->second;
  // A PNG starts with its 8-byte signature and the IHDR chunk: length, "IHDR", width (big
  // endian) at byte 16.
  std::string bytes;
  int w = 0;
  if (files_.readHead(file, 24, bytes) && bytes.size() == 24) {
    // Unsigned, or a byte of 0x80 and above would sign-extend and spoil the width; bytes 0, 0, 1,
    // 44 give 300.
    auto head = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (head(1) == 'P' && head(2) == 'N' && head(3) == 'G' && head(12) == 'I' && head(13) == 'H' &&
        head(14) == 'D' && head(15) == 'R')
      w = (head(16) << 24) | (head(17) << 16) | (head(18) << 8) | head(19);
  }
  return width_[file] = w;
}

std::string PictureSearch::find(const std::string& path, int drawnPx) {
  for (const std::string& folder : folders_) {
    std::string base = folder + "/" + path;
    // A folder with only the @2x file is passed over.
    if (!exists(base + ".png")) continue;
    // For a 100-wide picture, 100 keeps it and 101 takes @2x; an unreadable width of 0 favours
    // @2x.
    if (drawnPx > widthOf(base + ".png") && exists(base + "@2x.png")) return base + "@2x.png";
    return base + ".png";
  }
  return {};
}

}  // namespace eng
