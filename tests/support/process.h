// Test helpers for end-to-end runs: shell commands with their output, and a folder per test.
#pragma once
#include <string>

#include "support/test_folder.h"

struct ProcessResult {
  int status = -1;  // the exit status, -1 when the command did not exit normally
  std::string out;
};

// Which of a command's outputs a capture keeps.
enum TestStreams { TEST_OUT, TEST_ERR, TEST_BOTH };

// Runs a shell command; out is the output asked for, the other is discarded.
ProcessResult TESTcapture(const std::string& command, TestStreams streams = TEST_OUT);
// Runs a shell command with both outputs discarded; its exit status, -1 as above.
int TESTrun(const std::string& command);
