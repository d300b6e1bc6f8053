// The sample's system menu over timed input: a right click opens it at the pointer; its first
// item saves, its second loads (the page's registers come back, while the menu's own record,
// which no save keeps, still opens); its third shows the backlog, which a right click closes;
// its fourth a settings window of GUI buttons that step a register and close on OK.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/test_folder.h"

namespace {

// Each test plays its own copy of the sample: its saves, and the global save that other runs
// change, stay its own.
class SampleSystemMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(TARVOSE_SAMPLE_DIR, game_.path(), std::filesystem::copy_options::recursive);
  }
  std::string run(const std::string& input, int ticks, const char* registers) {
    const std::string path = folder_.str() + "/in.txt";
    folder_.writeText("in.txt", input);
    const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game_.str() + " --ticks " +
                                        std::to_string(ticks) + " --registers " + registers + " --input " + path);
    EXPECT_EQ(r.status, 0);
    return r.out.substr(r.out.find('\n') + 1);
  }
  TestFolder folder_{"sysmenu"};
  TestFolder game_{"sysmenu-game"};
};

// The menu opens with item 0 (save) under the pointer at (200, 300); item 1 (load) lies 30
// pixels lower, item 2 (the backlog) 60, item 3 (the settings) 90.
const char kOpen[] = "90 mouse 200 300\n100 button right down\n102 button right up\n";

TEST_F(SampleSystemMenu, SavesLoadsAndOpensAgainAfterTheLoad) {
  const std::string input = std::string(kOpen) +
                            "110 button left down\n112 button left up\n"
                            "130 button right down\n132 button right up\n140 mouse 200 330\n"
                            "150 button left down\n152 button left up\n"
                            "170 button right down\n172 button right up\n";
  // Register 150: the menu's flags as the script last read them; 152: the saves made.
  EXPECT_EQ(run(input, 120, "150-152"), "R150=-1073672191\nR151=784\nR152=1\n");
  EXPECT_EQ(run(input, 160, "150-152"), "R150=0\nR151=0\nR152=0\n");  // the page's values
  EXPECT_EQ(run(input, 175, "150-150"), "R150=-1073672191\n");       // defined, open, item 0 lit
}

TEST_F(SampleSystemMenu, TheBacklogShowsItsControlsAndARightClickCloses) {
  const std::string input = std::string(kOpen) +
                            "110 mouse 200 360\n120 button left down\n122 button left up\n"
                            "130 key Up down\n132 key Up up\n140 button right down\n142 button right up\n";
  // One page in the history: the current one, with nothing before it for Up to reach.
  EXPECT_EQ(run(input, 135, "180-181"), "R180=1\nR181=0\n");
  EXPECT_EQ(run(input, 135, "153-154"), "R153=0\nR154=3\n");  // set up and shown
  EXPECT_EQ(run(input, 150, "153-154"), "R153=1\nR154=-2147483648\n");
}

TEST_F(SampleSystemMenu, TheSettingsButtonsStepARegisterAndOkCloses) {
  // Three clicks on the up button, one on the down button, then OK; a right click afterwards
  // opens the system menu again.
  const std::string input = std::string(kOpen) +
                            "110 mouse 200 390\n120 button left down\n122 button left up\n130 mouse 520 250\n"
                            "140 button left down\n142 button left up\n150 button left down\n152 button left up\n"
                            "160 button left down\n162 button left up\n170 mouse 280 250\n"
                            "180 button left down\n182 button left up\n190 mouse 400 295\n"
                            "200 button left down\n202 button left up\n220 button right down\n222 button right up\n";
  EXPECT_EQ(run(input, 165, "157-157"), "R157=3\n");
  // Register 158: the OK button's state, OK with press level 1 and the hover.
  EXPECT_EQ(run(input, 210, "157-158"), "R157=2\nR158=285212673\n");
  EXPECT_EQ(run(input, 230, "150-150"), "R150=-1073672191\n");
}

}  // namespace
