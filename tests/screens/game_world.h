#pragma once
// A fresh world for screen tests: a temporary save folder, a headless engine with the real
// game installed, and the scene "Game" loaded. One line per test: `GameWorld w;`.
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/game/game.h"
#include "backends/headless/headless.h"
#include "core/app_settings.h"

namespace bv::testing {

class GameWorld {
 public:
  // `prepare` runs before the scene loads, on a save store of the folder (seed keys there).
  explicit GameWorld(std::filesystem::path folder = {}) : folder_(std::move(folder)) {
    if (folder_.empty()) {
      std::random_device rd;
      folder_ = std::filesystem::temp_directory_path() /
                ("bv-world-" + std::to_string(rd()) + std::to_string(rd()));
      owns_ = true;
    }
    std::filesystem::create_directories(folder_);
    AppSettings::saveFolder = folder_;
    host_ = std::make_unique<eng::HeadlessHost>();
  }
  ~GameWorld() {
    host_.reset();
    if (owns_) {
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
    }
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // Loads the scene "Game" and runs its first frame.
  void start() {
    installGame(host_->engine(), "Game");
    host_->step();
  }
  // Ends the engine (as a quit does) and starts a new one on the same save folder.
  void restart() {
    host_.reset();
    AppSettings::saveFolder = folder_;
    host_ = std::make_unique<eng::HeadlessHost>();
    start();
  }

  eng::HeadlessHost& host() { return *host_; }
  eng::Engine& engine() { return host_->engine(); }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  bool owns_ = false;
  std::unique_ptr<eng::HeadlessHost> host_;
};

}  // namespace bv::testing
