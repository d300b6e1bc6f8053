// The global save end to end: the tool writes and reads one, the engine loads it at start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() /
            ("tarvose-gbl-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

const std::string Tool = TARVOSE_TOOL_PATH;

TEST(GlobalSaveE2E, TheSampleShipsASaveThatStartsInAWindow) {
  const std::string save = std::string(TARVOSE_SAMPLE_DIR) + "/KZR_gbl.dat";
  const Result shown = capture(Tool + " gblsave show " + save + " --flag 21 --flag 11 --value 31 --value 32");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "flag 21 0\nflag 11 1\nvalue 31 0\nvalue 32 1\n");
  const Result run = capture(Tool + " run " + TARVOSE_SAMPLE_DIR + " --ticks 1 --global-flag 21 --global-flag 11");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "ticks 1 frames 1 exit 0x6820\nglobal flag 21 0\nglobal flag 11 1\n");
}

TEST(GlobalSaveE2E, WithoutASaveTheDefaultsStand) {
  Folder game;
  TESTwriteIdleStartup(game.str());
  const Result run = capture(Tool + " run " + game.str() + " --ticks 1 --global-flag 21 --global-flag 40");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "ticks 1 frames 1 exit 0x6820\nglobal flag 21 1\nglobal flag 40 0\n");
  // writing stays disabled without a script: no file appears
  EXPECT_FALSE(std::filesystem::exists(game.str() + "/KZR_gbl.dat"));
}

TEST(GlobalSaveE2E, FlagsWrittenByTheToolAreLoadedAndKeptAcrossRuns) {
  Folder game;
  TESTwriteIdleStartup(game.str());
  ASSERT_EQ(capture(Tool + " gblsave write " + game.str() + "/kzr_GBL.dat --flag 40=1 --flag 21=0").status, 0);
  for (int run = 0; run < 2; ++run) {
    const Result r = capture(Tool + " run " + game.str() + " --ticks 1 --global-flag 40 --global-flag 21");
    EXPECT_EQ(r.out, "ticks 1 frames 1 exit 0x6820\nglobal flag 40 1\nglobal flag 21 0\n") << "run " << run;
  }
}

TEST(GlobalSaveE2E, ToolArgumentsAreChecked) {
  Folder game;
  const std::string out = game.str() + "/g.dat";
  EXPECT_EQ(capture(Tool + " gblsave write " + out + " --flag 21=2").status, 1);
  EXPECT_EQ(capture(Tool + " gblsave write " + out + " --value 400=1").status, 1);
  EXPECT_EQ(capture(Tool + " gblsave write " + out + " --flag").status, 1);
  EXPECT_EQ(capture(Tool + " gblsave frob").status, 1);
  EXPECT_EQ(capture(Tool + " gblsave show " + game.str() + "/missing.dat").status, 1);
  ASSERT_EQ(capture(Tool + " gblsave write " + out + " --value 7=-3").status, 0);
  EXPECT_EQ(std::filesystem::file_size(out), 8628u);
  EXPECT_EQ(capture(Tool + " gblsave show " + out + " --value 7").out, "value 7 -3\n");
  std::filesystem::resize_file(out, 8000);
  EXPECT_EQ(capture(Tool + " gblsave show " + out).status, 1);
}

}  // namespace
