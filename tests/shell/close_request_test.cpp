// The window's close request: popup menu 1 confirms it when the game wrote that menu; a game
// that never did quits as the close message does.
#include <gtest/gtest.h>

#include <vector>

#include "gamestate/popup.h"
#include "script/register_file.h"
#include "shell/window.h"
#include "support/recording_services.h"

namespace {

std::vector<uint32_t> drainMessages() {
  std::vector<uint32_t> out;
  HostMsg m;
  while (HOSTpeekMessage(m, true)) out.push_back(m.message);
  return out;
}

std::vector<int32_t> queue() { return {Popup.Queue, Popup.Queue + Popup.QueueCount}; }

class CloseRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { installRecordingServices(); }
};

TEST_F(CloseRequestTest, WithoutMenuOneTheWindowCloses) {
  APPwndProc(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(drainMessages(), std::vector<uint32_t>{uint32_t(WM_CLOSE)});
  EXPECT_TRUE(queue().empty());
}

TEST_F(CloseRequestTest, WithMenuOneItOpensAndAnOpenOneQuits) {
  Popup.Menus[1][0][0] = int32_t(POP_DEFINED);
  Popup.Queue[0] = 0x322;
  Popup.QueueCount = 1;
  APPwndProc(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(drainMessages().empty());
  EXPECT_EQ(queue(), (std::vector<int32_t>{0x101, 0x322}));
  // Asked again while menu 1 is open: its quit goes behind a fresh open.
  Popup.QueueCount = 0;
  Popup.Menus[1][0][0] = int32_t(POP_DEFINED | POP_OPEN);
  APPwndProc(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(queue(), (std::vector<int32_t>{0x101, 0x1F1}));
  // With the quit register set, nothing more is asked.
  Popup.QueueCount = 0;
  REGset(REG_QUIT, 1);
  APPwndProc(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(queue().empty());
  EXPECT_TRUE(drainMessages().empty());
}

}  // namespace
