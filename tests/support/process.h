// Test helpers for end-to-end runs: shell commands with their output, and a folder per test.
#pragma once
#include <filesystem>
#include <string>

struct ProcessResult {
  int status = -1;  // the exit status, -1 when the command did not exit normally
  std::string out;
};

// Runs a shell command; out is its standard output, or with errorsOnly its standard error.
ProcessResult TESTcapture(const std::string& command, bool errorsOnly = false);

// A scratch folder named after the running test, made empty and removed with the object.
class TestFolder {
 public:
  explicit TestFolder(const std::string& tag = "e2e");
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  std::string str() const { return path_.string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
