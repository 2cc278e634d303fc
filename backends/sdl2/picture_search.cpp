/*
 * Resolves a sprite path to a PNG by trying the folders in order, remembering each disk answer so
 * a repeated lookup opens no file.
 */
#include "backends/sdl2/picture_search.h"

#include <fstream>

namespace eng {

PictureSearch::PictureSearch(std::vector<std::string> folders) {
  for (auto& f : folders)
    if (!f.empty()) folders_.push_back(std::move(f));
}

bool PictureSearch::exists(const std::string& file) {
  auto it = exists_.find(file);
  if (it != exists_.end()) return it->second;
  std::ifstream f(file, std::ios::binary);
  // A miss is stored too, so a file added later stays unseen until forget().
  return exists_[file] = static_cast<bool>(f);
}

int PictureSearch::widthOf(const std::string& file) {
  auto it = width_.find(file);
  if (it != width_.end()) return it->second;
  // A PNG starts with its 8-byte signature and the IHDR chunk: length, "IHDR", width (big
  // endian) at byte 16.
  unsigned char head[24] = {};
  std::ifstream f(file, std::ios::binary);
  int w = 0;
  // A short or non-PNG file leaves the width 0, so find() then prefers an @2x picture at any
  // positive size.
  if (f.read(reinterpret_cast<char*>(head), sizeof head) && head[1] == 'P' && head[2] == 'N' &&
      head[3] == 'G' && head[12] == 'I' && head[13] == 'H' && head[14] == 'D' && head[15] == 'R')
    w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
  return width_[file] = w;
}

std::string PictureSearch::find(const std::string& path, int drawnPx) {
  for (const std::string& folder : folders_) {
    std::string base = folder + "/" + path;
    if (!exists(base + ".png")) continue;
    // Only this folder's @2x counts: a PNG 64 wide is kept when drawn at 64, but gives way at 65.
    if (drawnPx > widthOf(base + ".png") && exists(base + "@2x.png")) return base + "@2x.png";
    return base + ".png";
  }
  return {};
}

}  // namespace eng
