// The global save end to end: the tool writes and reads one, the engine loads it at start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/script_image.h"

namespace {

// Runs the tool as separate processes and compares exit status and output exactly. The save file
// in the game folder is the only link between them: one command writes or shows it, and a later
// run loads it and prints the flags asked for. A std::string lets the literals below be appended
// with a plus.
const std::string Tool = TARVOSE_TOOL_PATH;

// The results follow the order of the options, 21 before 11. Both commands must agree on these two
// flags, one reading the file directly and the other after the engine has loaded it.
TEST(GlobalSaveE2E, TheSampleShipsASaveThatStartsInAWindow) {
  const std::string save = std::string(TARVOSE_SAMPLE_DIR) + "/KZR_gbl.dat";
  const ProcessResult shown = TESTcapture(Tool + " gblsave show " + save + " --flag 21 --flag 11 --value 31 --value 32");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "flag 21 0\nflag 11 1\nvalue 31 0\nvalue 32 1\n");
  const ProcessResult run = TESTcapture(Tool + " run " + TARVOSE_SAMPLE_DIR + " --ticks 1 --global-flag 21 --global-flag 11");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "ticks 1 frames 1 exit 0x6820\nglobal flag 21 0\nglobal flag 11 1\n");
}

TEST(GlobalSaveE2E, WithoutASaveTheDefaultsStand) {
  TestFolder game;
  TESTwriteIdleStartup(game.str());
  const ProcessResult run = TESTcapture(Tool + " run " + game.str() + " --ticks 1 --global-flag 21 --global-flag 40");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "ticks 1 frames 1 exit 0x6820\nglobal flag 21 1\nglobal flag 40 0\n");
  // writing stays disabled without a script: no file appears
  EXPECT_FALSE(std::filesystem::exists(game.str() + "/KZR_gbl.dat"));
}

// Flag 40 is set and flag 21 cleared, the reverse of both defaults, so a save that was not loaded
// would show.
TEST(GlobalSaveE2E, FlagsWrittenByTheToolAreLoadedAndKeptAcrossRuns) {
  TestFolder game;
  TESTwriteIdleStartup(game.str());
  // The file name differs in case from KZR_gbl.dat, and the engine has to find it all the same.
  ASSERT_EQ(TESTcapture(Tool + " gblsave write " + game.str() + "/kzr_GBL.dat --flag 40=1 --flag 21=0").status, 0);
  // The second round shows that the first run left the save intact.
  for (int run = 0; run < 2; ++run) {
    const ProcessResult r = TESTcapture(Tool + " run " + game.str() + " --ticks 1 --global-flag 40 --global-flag 21");
    EXPECT_EQ(r.out, "ticks 1 frames 1 exit 0x6820\nglobal flag 40 1\nglobal flag 21 0\n") << "run " << run;
  }
}

TEST(GlobalSaveE2E, ToolArgumentsAreChecked) {
  TestFolder game;
  const std::string out = game.str() + "/g.dat";
  // A flag takes only 0 or 1, and 400 is beyond the last value index.
  EXPECT_EQ(TESTcapture(Tool + " gblsave write " + out + " --flag 21=2").status, 1);
  EXPECT_EQ(TESTcapture(Tool + " gblsave write " + out + " --value 400=1").status, 1);
  EXPECT_EQ(TESTcapture(Tool + " gblsave write " + out + " --flag").status, 1);
  EXPECT_EQ(TESTcapture(Tool + " gblsave frob").status, 1);
  EXPECT_EQ(TESTcapture(Tool + " gblsave show " + game.str() + "/missing.dat").status, 1);
  // Values are signed, so -3 must come back as written.
  ASSERT_EQ(TESTcapture(Tool + " gblsave write " + out + " --value 7=-3").status, 0);
  EXPECT_EQ(std::filesystem::file_size(out), 8628u);
  EXPECT_EQ(TESTcapture(Tool + " gblsave show " + out + " --value 7").out, "value 7 -3\n");
  // Cutting the file to 8000 bytes makes it fail on its size.
  std::filesystem::resize_file(out, 8000);
  EXPECT_EQ(TESTcapture(Tool + " gblsave show " + out).status, 1);
  // The refusal names the file given, not the game's own save.
  EXPECT_EQ(TESTcapture(Tool + " gblsave show " + out, TEST_ERR).out,
            "tarvose: save: global save \"" + out +
                "\" refused: 8000 bytes, not 8628\n"
                "tarvose-tool: gblsave show: not a valid global save\n");
}

}  // namespace
