// A fresh game folder per test, the file layer's folders set to it and the engine's save key.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "gamestate/page_index.h"
#include "script/register_file.h"
#include "gamestate/restore_lists.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvose-gs-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    FILsetFolders(dir_.string(), "");
    SCMsetKeyMode(SCM_KEY_VALUE);
    SCMderiveKey(SCMengineKeyValue());
    SCMsetTrailerKeyMode(SCM_KEY_TIME);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path path(const std::string& relative) const { return dir_ / relative; }
  std::vector<uint8_t> read(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories(path(relative).parent_path());
    std::ofstream out(path(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  bool exists(const std::string& relative) const { return std::filesystem::exists(path(relative)); }

 private:
  std::filesystem::path dir_;
};
