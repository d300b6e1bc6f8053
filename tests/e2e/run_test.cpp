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

#include "support/process.h"
#include "support/script_image.h"

namespace {

// A game folder whose start-up script is the given compiled image.
void writeStartupScript(const TestFolder& game, const std::vector<uint8_t>& image) {
  game.write("ScrBin/_system.gkx", image);
}

struct RunCase {
  int ticks;
  const char* line;
};

class ToolRun : public ::testing::TestWithParam<RunCase> {};

// The first frame runs the 62 swallowed ticks and one more; every later frame on the
// virtual clock starts exactly one period after the last and runs one tick.
TEST_P(ToolRun, StopsAfterTheTickLimit) {
  TestFolder game;
  TESTwriteIdleStartup(game.str());
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks " +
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
  TestFolder game;
  const std::string tool = TARVOSE_TOOL_PATH;
  EXPECT_EQ(TESTcapture(tool + " run " + game.str()).status, 1);
  EXPECT_EQ(TESTcapture(tool + " run " + game.str() + " --ticks 0").status, 1);
  EXPECT_EQ(TESTcapture(tool + " run " + game.str() + " --ticks 5x").status, 1);
  EXPECT_EQ(TESTcapture(tool + " run " + game.str() + " --ticks 5 --bogus").status, 1);
  EXPECT_EQ(TESTcapture(tool + " nonsense").status, 1);
}

TEST(ToolRunArgs, RelativeGameFolder) {
  TestFolder game;
  TESTwriteIdleStartup(game.str());
  const std::string rel = std::filesystem::relative(game.str()).string();
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + rel + " --ticks 2");
  EXPECT_EQ(r.out, "ticks 2 frames 1 exit 0x6820\n");
}

// Without a compiled start-up script the engine does not start, the run fails, and nothing is
// written: no script image, no picture, no sound.
TEST(ToolRunScripts, NoStartupScriptFailsInitialisation) {
  TestFolder game, out;
  const ProcessResult r =
      TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 5 --frame " + out.str() +
                  "/f.png --audio " + out.str() + "/a.wav");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "ticks 0 frames 0 exit 0xE813\n");
  EXPECT_FALSE(std::filesystem::exists(game.str() + "/ScrBin"));
  EXPECT_FALSE(std::filesystem::exists(out.str() + "/f.png"));
  EXPECT_FALSE(std::filesystem::exists(out.str() + "/a.wav"));
}

// A game folder whose start-up script is the given source, compiled by the runtime.
void writeStartupSource(const TestFolder& game, const std::string& source) {
  std::filesystem::create_directories(game.str() + "/Script");
  std::ofstream(game.str() + "/Script/_system.gks", std::ios::binary) << source;
}

struct EndCase {
  int ticks;         // the script ends in this tick
  const char* line;  // the run's first line
};

class ToolRunEnd : public ::testing::TestWithParam<EndCase> {};

// R100 counts the ticks the script ran in; the run says the same number.
TEST_P(ToolRunEnd, CountsTheTickTheScriptEndsIn) {
  TestFolder game;
  writeStartupSource(game, ":start\n@100 = @100 + 1\nIf2 @100 < " + std::to_string(GetParam().ticks) +
                               "\nWait 1\nJump \"start\"\nEndIf\n");
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() +
                                      " --ticks 1000 --registers 100-100");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(GetParam().line) + "\nR100=" + std::to_string(GetParam().ticks) + "\n");
}

INSTANTIATE_TEST_SUITE_P(E2E, ToolRunEnd,
                         ::testing::Values(EndCase{1, "ticks 1 frames 0 exit 0x6820"},
                                           EndCase{5, "ticks 5 frames 0 exit 0x6820"},
                                           EndCase{70, "ticks 70 frames 7 exit 0x6820"}),
                         [](const auto& info) { return "EndsInTick" + std::to_string(info.param.ticks); });

// Start-up puts the pointer at the screen's centre, windowed and in full screen alike, though a
// headless full screen covers a desktop of another size.
TEST(ToolRunInput, HeadlessPointerStartsAtTheCentre) {
  for (const bool windowed : {true, false}) {
    TestFolder game;
    writeStartupSource(game, ":start\n@100 = %MouseX\n@101 = %MouseY\nWait 1\nJump \"start\"\n");
    const std::string save = game.str() + "/KZR_gbl.dat --flag 21=0";
    if (windowed) {
      ASSERT_EQ(TESTcapture(std::string(TARVOSE_TOOL_PATH) + " gblsave write " + save).status, 0);
    }
    const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() +
                                        " --ticks 70 --registers 100-101 --global-flag 21");
    EXPECT_EQ(r.out, std::string("ticks 70 frames 8 exit 0x6820\nR100=400\nR101=300\nglobal flag 21 ") +
                         (windowed ? "0" : "1") + "\n");
  }
}

// Start-up removes what a killed write left in the folders the writer writes, but not a file
// another run is still writing (it holds the lock), nor a file of the user's.
TEST(ToolRunScripts, StartUpRemovesLeftoverTemporaryFiles) {
  TestFolder game;
  TESTwriteIdleStartup(game.str());
  const char* const leftovers[] = {".KZR_gbl.dat.tarvose-tmp.k1ll3d",
                                   "ScrBin/._system.gkx.tarvose-tmp.k1ll3d",
                                   "Save/.KZR_s01.dat.tarvose-tmp.k1ll3d"};
  const char* const kept[] = {".KZR_gbl.dat.tarvose-tmp.wr1t1n", ".KZR_gbl.dat.backup",
                              ".KZR_gbl.dat.Ab12Cd"};
  for (const char* name : leftovers) game.writeText(name, "partial");
  for (const char* name : kept) game.writeText(name, "keep");
  const int held = open(game.path(kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 1");
  close(held);
  EXPECT_EQ(r.out, "ticks 1 frames 1 exit 0x6820\n");
  for (const char* name : leftovers) EXPECT_FALSE(game.exists(name)) << name;
  for (const char* name : kept) EXPECT_TRUE(game.exists(name)) << name;
}

TEST(ToolRunScripts, RegistersArePrintedAfterTheRun) {
  TestFolder game;
  ImageWriter w;
  w.label("start").stmt("RegSet", {Int(100), Int(5), Int(-7)});
  writeStartupScript(game, w.build());
  const ProcessResult r =
      TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 5 --registers 99-101");
  EXPECT_EQ(r.status, 0);
  // The script runs off its end in the first tick, which ends the game.
  EXPECT_NE(r.out.find("\nR99=0\nR100=5\nR101=-7\n"), std::string::npos) << r.out;
}

TEST(ToolRunScripts, BadRegisterRangesFail) {
  TestFolder game;
  const std::string run = std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 1 --registers ";
  for (const char* bad : {"5", "7-3", "0-5000", "a-b", "-1-3"}) EXPECT_EQ(TESTcapture(run + bad).status, 1) << bad;
}

TEST(ToolCommands, ListsEveryRowAndNoneMissing) {
  const ProcessResult all = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " commands");
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out.rfind("0\tMsgOut\n1\t{\n", 0), 0u);
  EXPECT_NE(all.out.find("\n306\tRegSet\n"), std::string::npos);
  EXPECT_NE(all.out.find("\n397\tSLGPrmCtrl\n"), std::string::npos);
  // Every row is built: the list of the missing ones is empty.
  const ProcessResult missing = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " commands --missing");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "");
}

TEST(Runtime, SecondInstanceExitsAtOnceAndTheFirstEndsOnSigterm) {
  TestFolder game, runtime;
  TESTwriteIdleStartup(game.str());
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
  const ProcessResult second = TESTcapture(env + " timeout 20 " + TARVOSE_PATH + " " + game.str(), TEST_ERR);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "tarvose: host: another copy of the game is already running (it holds \"" + lockPath +
                            "\")\ntarvose: exit code 0x0001\n");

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

namespace {

std::string writeFile(const TestFolder& dir, const std::string& name, const std::string& text) {
  dir.writeText(name, text);
  return dir.path(name).string();
}

TEST(ToolRunInput, CloseRequestEndsTheRunAfterItsFrame) {
  TestFolder game;
  TESTwriteIdleStartup(game.str());
  const std::string input = writeFile(game, "in.txt",
                                      "# comment\n\n1 mouse 10 20\n5 key Left Shift down\n5 key dik:0x70 down\n"
                                      "64 button left down\n65 button left up\n66 wheel -2\n70 close\n");
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 1000 --input " + input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ticks 70 frames 8 exit 0x6820\n");
}

struct BadInput {
  const char* text;
  const char* error;  // after "FILE:"
};

class ToolRunBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(ToolRunBadInput, ReportsTheLineAndDoesNotStart) {
  TestFolder game;
  const std::string input = writeFile(game, "in.txt", GetParam().text);
  const std::string cmd = std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 5 --input " + input;
  const ProcessResult out = TESTcapture(cmd);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "");  // the run did not start
  const ProcessResult err = TESTcapture(cmd, TEST_ERR);
  EXPECT_EQ(err.out, input + ":" + GetParam().error + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    E2E, ToolRunBadInput,
    ::testing::Values(BadInput{"1 key NoSuchKey down\n", "1: unknown key NoSuchKey"},
                      BadInput{"# c\n3 mouse 1\n", "2: expected mouse X Y"},
                      BadInput{"5 close\n4 close\n", "2: tick 4 comes after tick 5"},
                      BadInput{"0 close\n", "1: expected TICK EVENT ... with TICK a tick number from 1"},
                      BadInput{"2 button side down\n", "1: expected button left|right|middle|x1|x2 down|up"},
                      BadInput{"2 key dik:0x100 down\n", "1: dik: needs a key code from 0x01 to 0xFF"},
                      BadInput{"2 wheel\n", "1: expected wheel N with N a nonzero notch count"},
                      BadInput{"2 jump\n", "1: unknown event jump"},
                      BadInput{"2 text\n", "1: expected text UTF8 with some text"},
                      BadInput{"2 compose x 0 a\n", "1: expected compose CURSOR SELLEN UTF8"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace

namespace {

// A start-up script reads the keys through the button words: the held word every tick, and
// latches for a press of decide (RETURN), of A and of the left mouse button.
TEST(ToolRunInput, ScriptReadsKeysAndButtonsAfterTheSwallow) {
  TestFolder game;
  ImageWriter w;
  w.label("loop")
      .stmt("KeyStsGet", {Int(0), Int(100)})
      .stmt("KeyJump", {Int(0x10), Int(0), Str("decide")})
      .label("a")
      .stmt("KeyJump", {Int(0x800), Int(0), Str("gotA")})
      .label("m")
      .stmt("KeyJump", {Int(0x10000), Int(0), Str("mouse")})
      .label("wait")
      .stmt("Wait", {Int(1)})
      .stmt("Jump", {Str("loop")})
      .label("decide")
      .stmt("RegSet", {Int(101), Int(1)})
      .stmt("Jump", {Str("a")})
      .label("gotA")
      .stmt("RegSet", {Int(102), Int(1)})
      .stmt("Jump", {Str("m")})
      .label("mouse")
      .stmt("RegSet", {Int(103), Int(1)})
      .stmt("Jump", {Str("wait")});
  writeStartupScript(game, w.build());
  // A goes down and up within the start-up swallow (ticks 1 to 62): the script never sees it.
  const std::string input = writeFile(game, "in.txt",
                                      "10 key a down\n11 key A up\n65 button left down\n66 button left up\n"
                                      "70 key Return down\n");
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() +
                           " --ticks 75 --registers 100-103 --input " + input);
  EXPECT_EQ(r.status, 0);
  // Held at the end: RETURN's buttons 4, 8 and 27.
  EXPECT_NE(r.out.find("\nR100=134218000\nR101=1\nR102=0\nR103=1\n"), std::string::npos) << r.out;
}

}  // namespace
