// Benchmarks run from any folder: unless told otherwise they read the game's own assets.
#include <cstdlib>

namespace {
const bool kAssetsSet = [] {
  setenv("BV_ASSETS", BV_SOURCE_DIR "/assets", /*overwrite=*/0);
  return true;
}();
}  // namespace
