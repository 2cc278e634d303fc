#pragma once
// Where a sprite's PNG is found: the assets folder first, so an artist's picture always wins,
// then the build's art folder of drawn pictures. A folder may also hold PATH@2x.png, the same
// picture at twice the size, taken when the sprite is drawn larger than PATH.png is.
#include <map>
#include <string>
#include <vector>

#include "engine/file_source.h"

namespace eng {

class PictureSearch {
 public:
  // The folders' files are read through `files`.
  explicit PictureSearch(std::vector<std::string> folders, const FileSource& files = plainFiles());

  // The file to load for `path` (a resource path without ".png") drawn `drawnPx` pixels wide
  // or high (the larger of the two), or empty when no folder holds it. Answers are remembered.
  std::string find(const std::string& path, int drawnPx);
  // Forgets what it found (when the textures go, the files may have changed too).
  void forget() {
    exists_.clear();
    width_.clear();
  }

 private:
  bool exists(const std::string& file);
  int widthOf(const std::string& file);  // from the PNG header; 0 when unreadable

  std::vector<std::string> folders_;
  const FileSource& files_;
  std::map<std::string, bool> exists_;
  std::map<std::string, int> width_;
};

}  // namespace eng
