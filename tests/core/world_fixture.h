#pragma once
// A fresh core world for tests: a temporary save folder, a headless engine, and the two
// persistent objects (GameData, then GameManager) created in code as the scene does.
//
//   class MyTest : public bv::testing::CoreWorldTest {};
//   TEST_F(MyTest, Something) {
//     seed([](bv::SaveStore& s) { s.SaveInt("ITEMCOUNT", 0); });  // optional: the file before
//     start host().platform.platform = eng::PlatformId::Android;          // optional: before start
//     start();                                                      // create, first frame
//     ... data(), manager(), store(), host() ...
//     restart();                                                    // a quit and a new start
//   }
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "backends/headless/headless.h"
#include "core/app_settings.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "core/save_store.h"

namespace bv::testing {

// One engine with GameData and GameManager, on a given save folder.
class CoreWorld {
 public:
  explicit CoreWorld(std::filesystem::path folder) : folder_(std::move(folder)) {
    host_ = std::make_unique<eng::HeadlessHost>();
  }
  ~CoreWorld() { host_.reset(); }
  CoreWorld(const CoreWorld&) = delete;
  CoreWorld& operator=(const CoreWorld&) = delete;

  // Creates the two objects in one build (GameData first) and runs the first frame.
  void start() {
    AppSettings::saveFolder = folder_;
    eng::Engine& e = host_->engine();
    e.beginBuild();
    data_ = e.createRoot("GameData")->add<GameData>();
    manager_ = e.createRoot("GameManager")->add<GameManager>();
    e.endBuild();
    host_->step();
  }
  // Ends the engine as a quit does (writes not flushed are lost) and starts a new one on the
  // same folder, with the same platform.
  void restart() {
    eng::PlatformId platform = host_->platform.platform;
    data_ = nullptr;
    manager_ = nullptr;
    host_.reset();
    host_ = std::make_unique<eng::HeadlessHost>();
    host_->platform.platform = platform;
    start();
  }

  eng::HeadlessHost& host() { return *host_; }
  eng::Engine& engine() { return host_->engine(); }
  GameData& data() { return *data_; }
  GameManager& manager() { return *manager_; }
  SaveStore& store() { return *GameData::file; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<eng::HeadlessHost> host_;
  GameData* data_ = nullptr;
  GameManager* manager_ = nullptr;
};

// A test with its own temporary save folder and a world on it, not yet started.
class CoreWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() /
              ("bv-core-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(folder_);
    world_ = std::make_unique<CoreWorld>(folder_);
  }
  void TearDown() override {
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Writes keys into the save file before the world starts, through a store of its own.
  void seed(const std::function<void(SaveStore&)>& fill) {
    SaveStore s;
    s.open(folder_);
    fill(s);
    ASSERT_TRUE(s.Sync());
  }
  // What the save file on disk holds now, read through a store of its own.
  std::unique_ptr<SaveStore> onDisk() {
    auto s = std::make_unique<SaveStore>();
    s->open(folder_);
    return s;
  }

  void start() { world_->start(); }
  void restart() { world_->restart(); }
  eng::HeadlessHost& host() { return world_->host(); }
  GameData& data() { return world_->data(); }
  GameManager& manager() { return world_->manager(); }
  SaveStore& store() { return world_->store(); }
  CoreWorld& world() { return *world_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<CoreWorld> world_;
};

}  // namespace bv::testing
