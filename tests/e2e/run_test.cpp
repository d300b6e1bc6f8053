// The runtime and the tool as processes: headless runs, exit statuses, the single instance.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

struct Result {
  int status = -1;
  std::string out;
};

Result capture(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("tarvose-e2e-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

struct RunCase {
  int ticks;
  const char* line;
};

class ToolRun : public ::testing::TestWithParam<RunCase> {};

// The first frame runs the 62 swallowed ticks and one more; every later frame on the
// virtual clock starts exactly one period after the last and runs one tick.
TEST_P(ToolRun, StopsAfterTheTickLimit) {
  TempDir game;
  const Result r = capture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks " +
                           std::to_string(GetParam().ticks));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(GetParam().line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(E2E, ToolRun,
                         ::testing::Values(RunCase{1, "ticks 1 frames 1 exit 0x6820"},
                                           RunCase{10, "ticks 10 frames 1 exit 0x6820"},
                                           RunCase{63, "ticks 63 frames 1 exit 0x6820"},
                                           RunCase{64, "ticks 64 frames 2 exit 0x6820"},
                                           RunCase{100, "ticks 100 frames 38 exit 0x6820"}),
                         [](const auto& info) { return "Ticks" + std::to_string(info.param.ticks); });

TEST(ToolRunArgs, BadArgumentsFail) {
  TempDir game;
  const std::string tool = TARVOSE_TOOL_PATH;
  EXPECT_EQ(capture(tool + " run " + game.str()).status, 1);
  EXPECT_EQ(capture(tool + " run " + game.str() + " --ticks 0").status, 1);
  EXPECT_EQ(capture(tool + " run " + game.str() + " --ticks 5x").status, 1);
  EXPECT_EQ(capture(tool + " run " + game.str() + " --ticks 5 --bogus").status, 1);
  EXPECT_EQ(capture(tool + " nonsense").status, 1);
}

TEST(ToolRunArgs, RelativeGameFolder) {
  TempDir game;
  const std::string rel = std::filesystem::relative(game.str()).string();
  const Result r = capture(std::string(TARVOSE_TOOL_PATH) + " run " + rel + " --ticks 2");
  EXPECT_EQ(r.out, "ticks 2 frames 1 exit 0x6820\n");
}

TEST(Runtime, SecondInstanceExitsAtOnceAndTheFirstEndsOnSigterm) {
  TempDir game, runtime;
  const std::string env = "XDG_RUNTIME_DIR=" + runtime.str();
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    execl(TARVOSE_PATH, TARVOSE_PATH, game.str().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The lock is taken first thing: wait until the first instance holds it.
  const std::string lockPath = runtime.str() + "/TARVOSE_GAMES_CLASS.lock";
  bool held = false;
  for (int i = 0; i < 200 && !held; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int fd = open(lockPath.c_str(), O_RDWR);
    if (fd < 0) continue;
    held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
  }
  ASSERT_TRUE(held);
  // Bounded, so that a second instance that wrongly starts cannot hang the test.
  const Result second = capture(env + " timeout 20 " + TARVOSE_PATH + " " + game.str());
  EXPECT_EQ(second.status, 1);

  kill(first, SIGTERM);
  int st = 0;
  for (int i = 0; i < 200 && waitpid(first, &st, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (waitpid(first, &st, WNOHANG) == 0) {
    kill(first, SIGKILL);
    waitpid(first, &st, 0);
    FAIL() << "the first instance did not end on SIGTERM";
  }
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

}  // namespace
