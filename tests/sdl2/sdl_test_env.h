#pragma once
// Backend tests run without a display or a sound card.
#include <cstdlib>
#include <string>

namespace eng::test {

inline void useOffscreenSdl() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

inline std::string sourceAssets() {
  return std::string(BV_SOURCE_DIR) + "/assets";
}

}  // namespace eng::test
