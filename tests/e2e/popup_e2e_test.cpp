// Popup menu 1 as the close box's confirmation, run headless through timed input: its first
// item quits, its second closes it and the game goes on; a game that never wrote menu 1 quits
// at the close request. The script counts the ticks it runs, which a modal menu holds.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/bytes.h"
#include "support/test_folder.h"

namespace {

std::string game(int menu) {
  const std::string m = std::to_string(menu);
  return ":start\n"
         // Line 0: defined and modal, two items; cancel and item 1 close the menu, item 0 quits.
         "ExCmdCtrl -1, 1, " + m + ", 0, 0x82000000, 2, 0, 0, 0x100, 0, 0x1FF, 0, 0x100, 0\n"
         "ExCmdCtrl -1, 1, " + m + ", 1, 50, -1, 60, 0, 0, 200, 100, 0, 0, 300, 200, 0, 100\n"
         // Item 0 covers y 210 to 229, item 1 y 240 to 259, both x 300 to 399.
         "ExCmdCtrl -1, 1, " + m + ", 2, 50, -1, 61, 0, 0, 100, 20, 0, -10, 0, 0, 0, 101\n"
         "ExCmdCtrl -1, 1, " + m + ", 3, 51, -1, 61, 0, 0, 100, 20, 0, -10\n"
         "ExCmdCtrl -1, 1, " + m + ", 4, 50, -1, 62, 0, 0, 100, 20, 0, -40, 0, 0, 0, 101\n"
         "ExCmdCtrl -1, 1, " + m + ", 5, 51, -1, 62, 0, 0, 100, 20, 0, -40\n"
         ":idle\n@150 = @150 + 1\nWait 1\nJump \"idle\"\n";
}

std::string run(int menu, int pointerY) {
  TestFolder folder("popup");
  TESTwriteText(folder.path() / "Script" / "_system.gks", game(menu));
  const std::string input = folder.str() + "/in.txt";
  TESTwriteText(input, "10 close\n100 mouse 350 " + std::to_string(pointerY) +
                           "\n120 button left down\n122 button left up\n");
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + folder.str() +
                                      " --ticks 200 --registers 150-150 --input " + input);
  EXPECT_EQ(r.status, 0);
  return r.out;
}

std::string ticksOf(const std::string& out) { return out.substr(0, out.find(" frames")); }
std::string counted(const std::string& out) { return out.substr(out.find("R150=")); }

// The close request is handled after the first frame, whose catch-up runs 62 ticks: menu 1
// opens in tick 63 and holds the script from there.
TEST(PopupCloseRequest, TheFirstItemQuits) {
  const std::string out = run(1, 220);
  EXPECT_EQ(ticksOf(out), "ticks 123") << out;
  EXPECT_EQ(counted(out), "R150=64\n") << out;  // its quit closed the menu in the tick it ran
}

TEST(PopupCloseRequest, TheSecondItemClosesAndTheGameGoesOn) {
  const std::string out = run(1, 250);
  EXPECT_EQ(ticksOf(out), "ticks 200") << out;
  EXPECT_EQ(counted(out), "R150=141\n") << out;  // 60 ticks held
}

TEST(PopupCloseRequest, WithoutMenuOneTheGameQuitsAtOnce) {
  const std::string out = run(2, 220);
  EXPECT_EQ(ticksOf(out), "ticks 63") << out;
}

}  // namespace
