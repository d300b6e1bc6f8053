// The popup, backlog and GUI commands as scripts call them: waits that repeat the statement,
// results stored only into the register file, short operand lists, and the replay guard.
#include <gtest/gtest.h>

#include <cstring>

#include "gamestate/backlog.h"
#include "gamestate/gui.h"
#include "gamestate/popup.h"
#include "script/interpreter.h"
#include "script/register_file.h"
#include "support/script_image.h"
#include "text/msg_window.h"

namespace {

// A test writes statements with ImageWriter, runs them through TESTrunMain and reads registers and
// global state back.
class MenuCommands : public ::testing::Test {
 protected:
  void SetUp() override { TESTstartScripts(); }
};

TEST_F(MenuCommands, MenuCtrlWaitsOnAWindowWordAndStoresItsResults) {
  ImageWriter w;
  // The result register comes first, then the window, the op and its parameters. Register -1 is
  // passed where the test wants no result.
  w.stmt("MenuCtrl", {Int(300), Int(3), Int(0), Int(9), Int(0x3)})
      .stmt("MenuCtrl", {Int(301), Int(64), Int(16), Int(1), Int(2), Int(0)})
      .stmt("MenuCtrl", {Int(302), Int(2), Int(7)})
      .stmt("MenuCtrl", {Int(-1), Int(3), Int(1), Str("title")})
      .stmt("MenuCtrl", {Int(303), Int(3), Int(18), Int(81), Int(0), Int(1), Int(0xF1)})
      .stmt("RegSet", {Int(304), Int(1)})
      .stmt("Wait", {Int(1)});
  // Starting from 5, a final 0 proves that the command stored a result.
  REGset(301, 5);
  TESTrunMain(w);
  EXPECT_EQ(REGget(300), 0);
  EXPECT_EQ(REGget(301), 0);  // window 64 does not exist
  EXPECT_EQ(REGget(302), 2);  // an op without a meaning stores the window number
  EXPECT_STREQ(reinterpret_cast<const char*>(GUIwindow(3) + GW_TEXT_A), "title");
  EXPECT_EQ(GUIwindow(3)[GW_KIND], 9);
  // Register 304 is set by the statement after the wait, so it stays 0 as long as MenuCtrl
  // repeats.
  EXPECT_EQ(REGget(304), 0);  // still waiting for window 3's state
  SCRrunFrame();
  EXPECT_EQ(REGget(304), 0);
  // Nothing but this word changes before the next frame, so it is what ends the wait. The repeated
  // statement then stores 1 and the script goes on in that same frame.
  GUIwindow(3)[GW_STATE] = 0x40;
  SCRrunFrame();
  EXPECT_EQ(REGget(303), 1);
  EXPECT_EQ(REGget(304), 1);
}

TEST_F(MenuCommands, ExCmdCtrlFillsShortLinesWithZerosAndKeepsTheGuard) {
  // The nines fill the slot that the script's op 1 writes again with two values. Reading index 1
  // gives 12 and index 2 gives 0, so a missing operand overwrites the old 9.
  int32_t stale[POP_VALUES];
  for (int32_t& v : stale) v = 9;
  POPqueueOp(1, 2, 3, stale);
  ImageWriter w;
  w.stmt("ExCmdCtrl", {Int(-1), Int(1), Int(2), Int(3), Int(11), Int(12)})
      .stmt("ExCmdCtrl", {Int(300), Int(2), Int(2), Int(3), Int(1)})
      .stmt("ExCmdCtrl", {Int(301), Int(2), Int(2), Int(3), Int(2)})
      .stmt("ExCmdCtrl", {Int(5000), Int(2), Int(2), Int(3), Int(0)})
      .stmt("ExCmdCtrl", {Int(302), Int(19), Int(2), Int(0), Int(0x2AA)})
      .stmt("ExCmdCtrl", {Int(303), Int(255)});
  // The 7 shows that op 255 stores its 0.
  REGset(303, 7);
  TESTrunMain(w);
  EXPECT_EQ(REGget(300), 12);
  EXPECT_EQ(REGget(301), 0);
  EXPECT_EQ(REGget(302), 0);
  EXPECT_EQ(REGget(303), 0);
  ASSERT_EQ(Popup.QueueCount, 1);
  EXPECT_EQ(Popup.Queue[0], 0x2AA);
  // Replaying a page, it changes nothing.
  ImageWriter r;
  r.stmt("ExCmdCtrl", {Int(-1), Int(0)}).stmt("ExCmdCtrl", {Int(304), Int(17), Int(-1)});
  TESTrunMain(r, true);
  EXPECT_EQ(Popup.QueueCount, 1);
  EXPECT_EQ(REGget(304), 0);
}

TEST_F(MenuCommands, HistoryCtrlRunsWhileReplayingAndSetsTheTextOffset) {
  ImageWriter w;
  // Here the op comes first and the result register second, unlike the other two commands.
  w.stmt("HistoryCtrl", {Int(128), Int(300), Int(12), Int(-4), Int(99)})
      .stmt("HistoryCtrl", {Int(16), Int(301)})
      .stmt("HistoryCtrl", {Int(16), Int(5000)});
  // The register has to end at exactly 1, so the upper half of 0x70001 must not survive.
  REGset(300, 0x70001);
  TESTrunMain(w, true);
  EXPECT_EQ(Text.DrawOffsetHistory.x, 12);
  EXPECT_EQ(Text.DrawOffsetHistory.y, -4);
  EXPECT_EQ(REGget(300), 1);
  EXPECT_EQ(uint32_t(REGget(301)), 0x80000002u);
}

}  // namespace
