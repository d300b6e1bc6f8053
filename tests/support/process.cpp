// Test helpers for end-to-end runs: shell commands with their output, and a folder per test.
#include "support/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

ProcessResult TESTcapture(const std::string& command, bool errorsOnly) {
  ProcessResult r;
  FILE* p = popen((command + (errorsOnly ? " 2>&1 >/dev/null" : " 2>/dev/null")).c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TestFolder::TestFolder(const std::string& tag) {
  static int made = 0;  // several folders in one test each get their own
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  path_ = std::filesystem::temp_directory_path() / ("tarvose-" + tag + "-" + std::to_string(getpid()) + "-" +
                                                     std::to_string(++made) + "-" + (test ? test->name() : "none"));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TestFolder::~TestFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
