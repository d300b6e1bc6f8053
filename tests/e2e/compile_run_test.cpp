// Script sources compiled with tarvose-tool compile, or by the runtime itself, and run through
// tarvose-tool run: the register results of operators, conditions, switches, nested blocks
// with Break and Continue, loops, calls and returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"

namespace fs = std::filesystem;

namespace {

// Compiles and runs script sources that leave their results in registers, and compares the
// register lines the tool prints with values worked out by hand. The fixture writes only the two
// sources, so each test decides whether the tool or the runtime compiles them. The printed text
// becomes a map of registers, which one shared check compares for both ways. The last test feeds
// in faulty sources and checks the messages, the exit statuses and which images exist afterwards.
ProcessResult capture(const std::string& command) { return TESTcapture(command, TEST_BOTH); }

// Takes each "R" that follows a newline and keeps it if a number pair scans there: "\nR500=1"
// gives m[500] = 1. A register on the very first line of the output would be missed.
std::map<int, int> registers(const std::string& out) {
  std::map<int, int> m;
  size_t at = 0;
  while ((at = out.find("\nR", at)) != std::string::npos) {
    int r = 0, v = 0;
    if (std::sscanf(out.c_str() + at + 1, "R%d=%d", &r, &v) == 2) m[r] = v;
    // Without this step, find would return the same newline for ever.
    ++at;
  }
  return m;
}

// The main script starts at its first label.
const char* const kSystem = R"(// Every operator at run time and folded, blocks, loops, calls.
:start
@3001 = 6
@3100 = 7 / 2
@3101 = -7 % 2
@3102 = 3 < 2 < 1
@3103 = %Ang(0, 1)
@3104 = %Dist(3, 4)
@3105 = %Sqrt(-1)
@3106 = %BitSHR(-8, 1)
@3107 = 0xFFFFFFFF
@3108 = @3001 * 7 - 2
@3109 = @3001 << 2 | 1
@3110 = !@3001 + (@3001 >= 6) * 10 + (@3001 != 6) * 100
@3111 = @3001 / 0
@3112 = %SinMul(0x4000, @3001) + %CosMul(0x8000, 3)
@3113 = @3001 % 4 ^ 3
@3114 = @@2 = @3001 && 0 || 1
@3115 = @3001 < 7 < 1
If2 @3001 == 6
@3120 = 1
Else
@3120 = 2
EndIf
If2 @3001 == 5
@3121 = 1
Else
@3121 = 2
EndIf
If2 @3001 == 5
@3122 = 1
EndIf
Switch @3001
Case 5
@3123 = 50
Case 6
@3123 = 60
Case 7
@3123 = 70
EndSwitch
Switch 9
Case 1
@3124 = 1
EndSwitch
// A while loop whose Continue is followed by a deeper block in the same body.
If2 @3002 < 5
@3002 = @3002 + 1
@3003 = @3003 + 1
Continue
If2 1
@3003 = @3003 + 1000
EndIf
EndIf
// A Break followed by a deeper block leaves the outer block.
If2 1
@3004 = @3004 + 1
Break
If2 1
@3004 = @3004 + 10
EndIf
@3004 = @3004 + 100
EndIf
// A Break right before its EndIf leaves only that block.
If2 1
@3005 = @3005 + 1
Break
EndIf
If2 1
@3005 = @3005 + 10
EndIf
// A Break inside a Case body, before a nested Switch.
Switch 2
Case 2
@3006 = 1
Break
Switch 1
Case 1
@3006 = 99
EndSwitch
@3006 = 98
Case 3
@3006 = 97
EndSwitch
:again
@3007 = @3007 + 1
Loop 3 "again"
ExtCall "sub", "top"
@3009 = @3009 + 1
If @3001 == 6 "skip"
@3010 = 1
:skip
On 1 "none", "there"
@3011 = 1
:there
@3012 = 5
:idle
Wait 1
Jump "idle"
)";

// The loop label at the very start of the code.
const char* const kSub = R"(:top
@3008 = @3008 + 1
Loop 4 "top"
Return
)";

void expectResults(const std::map<int, int>& r) {
  // Values that pin down a rule: 3102 is 0 because comparisons group from the right, 3 < (2 < 1),
  // where grouping from the left would give 1. 3106 shifts in a zero bit, 0xFFFFFFF8 to
  // 0x7FFFFFFC. 3111 keeps the dividend 6 on division by zero. 3003 is 5, one per pass, as
  // Continue skips the block that adds 1000. 3123 stays 60, so a Case does not fall into the next
  // one. 3011 stays 0 because On counts its labels from 0 and 1 picks "there".
  const std::map<int, int> expected = {
      {3001, 6},        {3002, 5},    {3003, 5},   {3004, 1},   {3005, 11},  {3006, 1},    {3007, 3},   {3008, 4},
      {3009, 1},        {3010, 0},   {3011, 0},  {3012, 5},  {3100, 3}, {3101, -1}, {3102, 0}, {3103, 16383},
      {3104, 5},      {3105, INT32_MIN},    {3106, 2147483644},  {3107, -1}, {3108, 40}, {3109, 25},
      {3110, 10},     {3111, 6},  {3112, 3}, {3113, 1}, {3114, 1}, {3115, 0},
      {3120, 1},      {3121, 2},  {3122, 0}, {3123, 60}, {3124, 0}};
  for (auto [reg, value] : expected) {
    auto it = r.find(reg);
    // Ends the check at the first absent register, since its iterator must not be read; wrong
    // values are all reported.
    ASSERT_NE(it, r.end()) << "R" << reg;
    EXPECT_EQ(it->second, value) << "R" << reg;
  }
}

class CompileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTwriteText(dir / "Script" / "_system.gks", kSystem);
    TESTwriteText(dir / "Script" / "sub.gks", kSub);
  }
  // The default range covers all registers that expectResults looks up. Four ticks must take the
  // script as far as @3012, its last assignment before the idle loop.
  ProcessResult runGame(const char* regs = "3000-3130") {
    return capture(std::string(TARVOSE_TOOL_PATH) + " run " + dir.string() + " --ticks 4 --registers " + regs);
  }
  // Must stay declared before dir, which is initialised from it.
  TestFolder folder_{"compile"};
  fs::path dir = folder_.path();
};

TEST_F(CompileRun, CompiledByTheToolThenRun) {
  const ProcessResult c = capture(std::string(TARVOSE_TOOL_PATH) + " compile --dir " + dir.string());
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_TRUE(c.out.empty()) << c.out;
  ASSERT_TRUE(fs::exists(dir / "ScrBin" / "_system.gkx"));
  ASSERT_TRUE(fs::exists(dir / "ScrBin" / "sub.gkx"));
  const ProcessResult r = runGame();
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("exit 0x6820"), std::string::npos) << r.out;
  expectResults(registers(r.out));
}

TEST_F(CompileRun, TheRuntimeCompilesSourcesWithoutAnImageAndCachesThem) {
  const ProcessResult r = runGame();
  ASSERT_EQ(r.status, 0) << r.out;
  expectResults(registers(r.out));
  // The cached images are the ones the tool makes.
  const auto cached = TESTreadFile(dir / "ScrBin" / "_system.gkx");
  // Two empty reads would compare equal below and prove nothing.
  ASSERT_FALSE(cached.empty());
  const ProcessResult c = capture(std::string(TARVOSE_TOOL_PATH) + " compile " + (dir / "Script" / "_system.gks").string() +
                           " -o " + (dir / "tool.gkx").string());
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(cached, TESTreadFile(dir / "tool.gkx"));
  // An image of another table is compiled again and replaced.
  auto foreign = cached;
  foreign[4] ^= 1;
  // The temporary stream closes at the end of this statement, so the altered image is on disk
  // before the next run starts.
  std::ofstream(dir / "ScrBin" / "_system.gkx", std::ios::binary)
      .write(reinterpret_cast<const char*>(foreign.data()), static_cast<std::streamsize>(foreign.size()));
  expectResults(registers(runGame().out));
  // Right registers alone would not show a new compile, as only one header byte was changed; the
  // restored file does.
  EXPECT_EQ(TESTreadFile(dir / "ScrBin" / "_system.gkx"), cached);
}

TEST_F(CompileRun, ErrorsAreReportedPerLineAndLeaveNoImage) {
  std::string tooMany = "RegSet 0";  // more operands than an image can count
  // Operands 0 to 127 make 128 in all.
  for (int i = 1; i < 128; ++i) tooMany += ", " + std::to_string(i);
  TESTwriteText(dir / "Script" / "bad.gks", "Return\nWait 5 6\nBogus\nWait 1\n" + tooMany + "\n");
  const ProcessResult c = capture(std::string(TARVOSE_TOOL_PATH) + " compile --dir " + dir.string());
  EXPECT_EQ(c.status, 1);
  const std::string shown = (dir / "Script" / "bad.gks").string();
  EXPECT_NE(c.out.find(shown + ":2: Script Compile Error:Invalid right param num.\n"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find(shown + ":3: Script Compile Error:Undefined command.[Bogus]\n"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find(shown + ":5: Script Compile Error:Invalid right param num.\n"), std::string::npos) << c.out;
  EXPECT_FALSE(fs::exists(dir / "ScrBin" / "bad.gkx"));
  EXPECT_TRUE(fs::exists(dir / "ScrBin" / "_system.gkx"));  // the others get their images

  // One file: the image beside the source; with -o, there.
  const ProcessResult one = capture(std::string(TARVOSE_TOOL_PATH) + " compile " + (dir / "Script" / "sub.gks").string());
  EXPECT_EQ(one.status, 0) << one.out;
  EXPECT_TRUE(fs::exists(dir / "Script" / "sub.gkx"));
  EXPECT_EQ(capture(std::string(TARVOSE_TOOL_PATH) + " compile " + (dir / "Script" / "bad.gks").string()).status, 1);
  EXPECT_NE(capture(std::string(TARVOSE_TOOL_PATH) + " compile --dir " + (dir / "nowhere").string()).status, 0);

  // The runtime runs a start-up script with errors as compiled and caches nothing.
  fs::remove_all(dir / "ScrBin");
  // The bad statement stands between two assignments, so @3002 = 9 shows that the run went past
  // it.
  TESTwriteText(dir / "Script" / "_system.gks", ":start\n@3001 = 4\nWait 5 6\n@3002 = 9\n:idle\nWait 1\nJump \"idle\"\n");
  const ProcessResult r = runGame("3001-3002");
  const std::string error =
      "tarvose: script: script \"_system.gks\" line 3 does not compile: "
      "Script Compile Error:Invalid right param num.\n";
  EXPECT_NE(r.out.find(error), std::string::npos) << r.out;
  const auto regs = registers(r.out);
  EXPECT_EQ(regs.at(3001), 4);
  EXPECT_EQ(regs.at(3002), 9);
  EXPECT_FALSE(fs::exists(dir / "ScrBin" / "_system.gkx"));

  // No source and no image: start-up fails.
  fs::remove(dir / "Script" / "_system.gks");
  // The failed compile above cached no image, so removing the source leaves nothing to start from.
  EXPECT_NE(runGame("3001-3002").out.find("exit 0xE813"), std::string::npos);
}

}  // namespace
