// Test helpers for end-to-end runs: shell commands with their output, and a folder per test.
#include "support/process.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace {

int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

ProcessResult TESTcapture(const std::string& command, TestStreams streams) {
  ProcessResult r;
  const char* redirect = streams == TEST_ERR ? " 2>&1 >/dev/null" : streams == TEST_BOTH ? " 2>&1" : " 2>/dev/null";
  FILE* p = popen((command + redirect).c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  r.status = exitStatus(pclose(p));
  return r;
}

int TESTrun(const std::string& command) { return exitStatus(std::system((command + " >/dev/null 2>&1").c_str())); }
