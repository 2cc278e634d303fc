#pragma once
// The game's files read through SDL's file layer. On Android that layer opens the files packed
// in the APK, so the assets are read from there as they are, with nothing copied out first;
// elsewhere it opens plain files.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/file_source.h"

namespace eng {

// The file at `path` as SDL_RWops (the caller closes it), or null with SDL's error set. A
// leading "./" is dropped: the APK's asset root is named "." and SDL finds packed files only by
// their bare path ("layout/screens/MenuPanel.json").
SDL_RWops* openFile(const std::string& path);

// A FileSource on openFile: the engine's reads on a phone whose assets are packed. It cannot
// list folders (SDL has no listing of packed files), so layouts are read as they are asked for.
class SdlFiles final : public FileSource {
 public:
  bool read(const std::string& path, std::string& out) const override;
  bool readHead(const std::string& path, size_t bytes, std::string& out) const override;
  bool exists(const std::string& path) const override;
  bool list(const std::string& folder, std::vector<std::string>& out) const override {
    return false;
  }
};

}  // namespace eng
