#pragma once
// A save folder of its own for each test of the store, removed afterwards (permissions first,
// for the tests that take them away), and a log sink that keeps what the store reports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/save_store.h"

namespace bv::testing {

class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bv-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path mainFile() const { return dir_ / SaveStore::kMainName; }
  std::filesystem::path backupFile() const { return dir_ / SaveStore::kBackupName; }
  SaveStore::LogSink sink() {
    return [this](const std::string& m) { logged_.push_back(m); };
  }

  std::filesystem::path dir_;
  std::vector<std::string> logged_;
};

}  // namespace bv::testing
