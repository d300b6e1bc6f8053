// The sample saves its page to slot 1 and loads it again: the load brings the saved registers
// back and leaves those beyond the page state alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"

namespace {

TEST(PageSaveE2E, TheSampleSavesAPageAndLoadsItBack) {
  TestFolder game;
  std::filesystem::copy(TARVOSE_SAMPLE_DIR, game.path(), std::filesystem::copy_options::recursive);
  const ProcessResult run =
      TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 10 --registers 2100-2101");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("R2100=1\nR2101=5\n"), std::string::npos) << run.out;
  EXPECT_EQ(std::filesystem::file_size(game.path("Save/KZR_s01.dat")), 284164u);
}

}  // namespace
