#pragma once
// A content folder of a test's own under the temporary directory, written file by file and
// removed afterwards, and games that load from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/runtime/Game.h"

namespace engine::testing_support {

class TempContent : public ::testing::Test {
 protected:
  explicit TempContent(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("tovak-" + prefix_ + "-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void Write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  std::unique_ptr<Game> MakeGame() {
    GameConfig c;
    c.contentRoot = root;
    return std::make_unique<Game>(c);
  }
  std::filesystem::path root;

 private:
  std::string prefix_;
};

}  // namespace engine::testing_support
