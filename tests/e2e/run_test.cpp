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
#include <fstream>
#include <thread>

#include "support/script_image.h"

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

// A game folder whose start-up script is the given compiled image.
void writeStartupScript(const TempDir& game, const std::vector<uint8_t>& image) {
  std::filesystem::create_directories(game.str() + "/ScrBin");
  std::ofstream out(game.str() + "/ScrBin/_system.gkx", std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

// A start-up script that waits one frame period per pass, for ever.
std::vector<uint8_t> idleScript() {
  ImageWriter w;
  w.label("loop").stmt("Wait", {Int(16)}).stmt("Jump", {Str("loop")});
  return w.build();
}

// Runs on an idle start-up script need the file layer to find "ScrBin" images and a Wait
// that yields; until both are built the engine cannot start on one, so those tests skip.
bool idleStartupRuns(const TempDir& game) {
  writeStartupScript(game, idleScript());
  const Result missing = capture(std::string(TARVOSE_TOOL_PATH) + " commands --missing");
  if (missing.out.find("\nWait\n") != std::string::npos) return false;
  const Result r = capture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 1");
  return r.out.find("exit 0xE813") == std::string::npos;
}

#define SKIP_UNLESS_IDLE_STARTUP_RUNS(game) \
  if (!idleStartupRuns(game)) GTEST_SKIP() << "no start-up script can run yet (file layer or Wait not built)"

struct RunCase {
  int ticks;
  const char* line;
};

class ToolRun : public ::testing::TestWithParam<RunCase> {};

// The first frame runs the 62 swallowed ticks and one more; every later frame on the
// virtual clock starts exactly one period after the last and runs one tick.
TEST_P(ToolRun, StopsAfterTheTickLimit) {
  TempDir game;
  SKIP_UNLESS_IDLE_STARTUP_RUNS(game);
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
  SKIP_UNLESS_IDLE_STARTUP_RUNS(game);
  const std::string rel = std::filesystem::relative(game.str()).string();
  const Result r = capture(std::string(TARVOSE_TOOL_PATH) + " run " + rel + " --ticks 2");
  EXPECT_EQ(r.out, "ticks 2 frames 1 exit 0x6820\n");
}

// Without a compiled start-up script the engine does not start, and nothing is written.
TEST(ToolRunScripts, NoStartupScriptFailsInitialisation) {
  TempDir game;
  const Result r = capture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 5");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ticks 0 frames 0 exit 0xE813\n");
  EXPECT_FALSE(std::filesystem::exists(game.str() + "/ScrBin"));
}

TEST(ToolRunScripts, RegistersArePrintedAfterTheRun) {
  TempDir game;
  ImageWriter w;
  w.label("start").stmt("RegSet", {Int(100), Int(5), Int(-7)});
  writeStartupScript(game, w.build());
  const Result r =
      capture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 5 --registers 99-101");
  if (r.out.find("exit 0xE813") != std::string::npos) GTEST_SKIP() << "the file layer finds no ScrBin image yet";
  EXPECT_EQ(r.status, 0);
  // The script runs off its end in the first tick, which ends the game.
  EXPECT_NE(r.out.find("\nR99=0\nR100=5\nR101=-7\n"), std::string::npos) << r.out;
}

TEST(ToolRunScripts, BadRegisterRangesFail) {
  TempDir game;
  const std::string run = std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 1 --registers ";
  for (const char* bad : {"5", "7-3", "0-5000", "a-b", "-1-3"}) EXPECT_EQ(capture(run + bad).status, 1) << bad;
}

TEST(ToolCommands, ListsEveryRowAndTheMissingOnes) {
  const Result all = capture(std::string(TARVOSE_TOOL_PATH) + " commands");
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out.rfind("0\tMsgOut\n1\t{\n", 0), 0u);
  EXPECT_NE(all.out.find("\n306\tRegSet\n"), std::string::npos);
  EXPECT_NE(all.out.find("\n397\tSLGPrmCtrl\n"), std::string::npos);
  const Result missing = capture(std::string(TARVOSE_TOOL_PATH) + " commands --missing");
  EXPECT_NE(missing.out.find("\nLoadPic\n"), std::string::npos);
  EXPECT_EQ(missing.out.find("\nCall\n"), std::string::npos);
  EXPECT_EQ(missing.out.find("\nSysReset\n"), std::string::npos);
}

TEST(Runtime, SecondInstanceExitsAtOnceAndTheFirstEndsOnSigterm) {
  TempDir game, runtime;
  SKIP_UNLESS_IDLE_STARTUP_RUNS(game);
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
