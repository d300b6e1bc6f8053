// Test helper: a scratch folder named after the running test, with its files.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bytes.h"

// Made empty with the object and removed with it (also when a test left it read-only).
class TestFolder {
 public:
  explicit TestFolder(const std::string& tag = "e2e") {
    static int made = 0;  // several folders in one test each get their own
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() / ("tarvose-" + tag + "-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(++made) + "-" + (test ? test->name() : "none"));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  std::string str() const { return path_.string(); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path path(const std::string& relative) const { return path_ / relative; }
  std::vector<uint8_t> read(const std::string& relative) const { return TESTreadFile(path(relative)); }
  void write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    TESTwriteFile(path(relative), bytes);
  }
  void writeText(const std::string& relative, const std::string& text) const { TESTwriteText(path(relative), text); }
  bool exists(const std::string& relative) const { return std::filesystem::exists(path(relative)); }

 private:
  std::filesystem::path path_;
};
