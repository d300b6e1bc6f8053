// The window procedure: quit requests, the wheel, the system menu, activation and the
// Alt+Enter switch with every surface kept; placement on the work area.
#include <gtest/gtest.h>

#include <cstring>

#include "gamestate/global_data.h"
#include "script/engine_flags.h"
#include "script/register_file.h"
#include "platform/display/display.h"
#include "platform/display/loader.h"
#include "platform/display/surface.h"
#include "render/cursor_state.h"
#include "shell/app.h"
#include "shell/desktop.h"
#include "shell/frame.h"
#include "shell/services.h"
#include "shell/window.h"
#include "sound/movie.h"
#include "support/recording_services.h"

namespace {

std::vector<HostMsg> drain() {
  std::vector<HostMsg> out;
  HostMsg m;
  while (HOSTpeekMessage(m, true)) out.push_back(m);
  return out;
}

class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override { installRecordingServices(); }
};

TEST_F(WindowProcTest, AltF4AndTheCloseBoxAreQuitRequests) {
  EXPECT_EQ(APPwndProc(WM_SYSKEYDOWN, VK_F4, 0), 0);
  EXPECT_EQ(REGget(REG_QUIT), 1);
  EXPECT_TRUE(drain().empty());  // the next tick ends the program, not the window
  // With the quit register set, the close box asks nothing more.
  EXPECT_EQ(APPwndProc(WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_TRUE(drain().empty());
  REGset(REG_QUIT, 0);
  EXPECT_EQ(APPwndProc(WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  const std::vector<HostMsg> queued = drain();
  ASSERT_EQ(queued.size(), 1u);  // popup menu 1 stands in as the window's close
  EXPECT_EQ(queued[0].message, uint32_t(WM_CLOSE));
  for (uint64_t refused : {uint64_t(SC_SIZE), uint64_t(SC_MAXIMIZE), uint64_t(VK_MENU), uint64_t(VK_F10)}) {
    EXPECT_EQ(APPwndProc(WM_SYSCOMMAND, refused, 0), 0);
    EXPECT_EQ(APPwndProc(WM_SYSKEYDOWN, refused, 0), 0);
  }
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(APPwndProc(WM_SETCURSOR, 0, 0), 1);
}

TEST_F(WindowProcTest, WheelMessagesAccumulate) {
  APPwndProc(WM_MOUSEWHEEL, uint64_t(uint16_t(-120)) << 16 | 0x1234, 0);
  EXPECT_EQ(Window.WheelAccum, -120);
  Window.WheelRollMessage = 0xC123;
  APPwndProc(0xC123, 7, 0);  // the registered message adds its whole wParam
  EXPECT_EQ(Window.WheelAccum, -113);
}

TEST(WindowPlacement, SavedPositionsAreKeptOnTheWorkArea) {
  WindowMetrics m;
  m.frameLeft = 4, m.clientRight = 804, m.caption = 20;
  m.workLeft = 0, m.workTop = 30, m.workRight = 1920, m.workBottom = 1050;
  m.windowWidth = 808, m.windowHeight = 624;
  struct Case {
    int32_t x, y, wantX, wantY;
    bool moved;
  } cases[] = {
      {-2000, 100, 0, 100, true},  // wholly left: left edge on the work area's
      {100, -500, 100, 30, true},  // caption above: top on the work area's
      {1900, 100, 1112, 100, true},
      {100, 1040, 100, 426, true},
      {100, 100, 100, 100, false},
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    EXPECT_EQ(APPkeepOnWorkArea(x, y, m), c.moved) << c.x << "," << c.y;
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

TEST(WindowPlacement, FirstStartCentresAndSaves) {
  int32_t x = -1, y = -1;
  APPcalcWindowPos(x, y);
  EXPECT_EQ(SAVgetGlobalValue(SAV_VAL_WINDOW_X), x + 0x10000);
  EXPECT_EQ(SAVgetGlobalValue(SAV_VAL_WINDOW_Y), y + 0x10000);
}

int64_t noProc(uint32_t, uint64_t, int64_t) { return 0; }

// A real device on SDL's dummy driver, so that the switches rebuild it.
class ModeSwitchTest : public WindowProcTest {
 protected:
  void SetUp() override {
    WindowProcTest::SetUp();
    ASSERT_TRUE(HOSTinitVideo(true));
    ASSERT_TRUE(HOSTcreateWindow("switch test", 800, 600, noProc));
    App.MainWindow = HOSTwindowHandle();
    App.FullScreen = 1;
    Engine.ProcessingEnabled = 1;
    ASSERT_EQ(DXGLopen(App.MainWindow, 800, 600, 32, 0x304), 1);
    ASSERT_EQ(DXGLcreateSurf(42, 3, 3, 0), 1);
    std::memset(DXGLlockSurf(42, 1), 0x5A, 36);
    std::memset(DXGLlockSurf(SURF_BACK, 1), 0x3C, 800 * 4);
  }
  void TearDown() override {
    DXGLclose();
    HOSTdestroyWindow();
    HOSTshutdownVideo();
  }
  void expectSurfacesKept() {
    const uint8_t* px = DXGLlockSurf(42, 1);
    ASSERT_NE(px, nullptr);
    for (int i = 0; i < 36; ++i) ASSERT_EQ(px[i], 0x5A);
    const uint8_t* back = DXGLlockSurf(SURF_BACK, 1);
    for (int i = 0; i < 800 * 4; ++i) ASSERT_EQ(back[i], 0x3C);
  }
  // Runs the queued completion message through the window procedure.
  void completeSwitch(uint64_t wantFull) {
    const std::vector<HostMsg> queued = drain();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].message, uint32_t(MSG_MODE_SWITCHED));
    EXPECT_EQ(queued[0].wParam, wantFull);
    APPwndProc(queued[0].message, queued[0].wParam, 0);
    EXPECT_EQ(Desktop.ModeSwitching, 0);
    EXPECT_EQ(Surfaces.LoadRecordingOff.load(), 0);
    EXPECT_EQ(REGget(REG_MODE_CHANGED), 1);
    EXPECT_EQ(SAVtestGlobalFlag(SAV_FLAG_FULLSCREEN), int32_t(wantFull));
  }
};

TEST_F(ModeSwitchTest, AltEnterTogglesWithEverySurfaceKept) {
  EXPECT_EQ(APPwndProc(WM_SYSKEYDOWN, VK_RETURN, 0), 0);
  EXPECT_EQ(App.FullScreen, 0);
  EXPECT_EQ(Frame.InputSwallowRequest, 1);
  EXPECT_EQ(Engine.ProcessingEnabled, 1);
  EXPECT_EQ(Desktop.ModeSwitching, 1);
  // A second Alt+Enter before the switch completed changes nothing.
  APPwndProc(WM_SYSKEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(App.FullScreen, 0);
  expectSurfacesKept();
  completeSwitch(0);
  APPwndProc(WM_SYSKEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(App.FullScreen, 1);
  EXPECT_EQ(Display.DisplayFlags & DISPLAY_EXCLUSIVE, uint32_t(DISPLAY_EXCLUSIVE));
  expectSurfacesKept();
  completeSwitch(1);
}

TEST_F(ModeSwitchTest, DeactivationLeavesFullScreenExceptWhileBusy) {
  Display.DisplayReopening = 1;
  APPwndProc(WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(App.FullScreen, 1);
  Display.DisplayReopening = 0;
  MovieReleasing = 1;
  APPwndProc(WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(App.FullScreen, 1);
  MovieReleasing = 0;
  Frame.AppClosing = 1;
  APPwndProc(WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(App.FullScreen, 1);
  Frame.AppClosing = 0;
  APPwndProc(WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(Frame.AppActive, 1);
  EXPECT_EQ(App.FullScreen, 1);
  APPwndProc(WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(Frame.AppActive, 0);
  EXPECT_EQ(App.FullScreen, 0);
  expectSurfacesKept();
  completeSwitch(0);
}

}  // namespace

// A script that frees a screen surface (SErase 1001) loses the present; the next frame's
// rebuild brings every screen surface back and keeps the script surfaces' pixels.
TEST_F(ModeSwitchTest, LostScreenSurfacesAreRebuiltInPlace) {
  DXGLfreeSurf(SURF_BACK);
  EXPECT_EQ(DXGLpresent(0, nullptr, 0), 0);
  EXPECT_EQ(Display.SurfacesLost, 1);
  std::strcpy(Cursor.SavedCursorFile, "kept.cur");
  APPrestoreDisplay();
  EXPECT_EQ(App.FullScreen, 1);
  EXPECT_EQ(Desktop.ModeSwitching, 0);
  EXPECT_EQ(Surfaces.LoadRecordingOff.load(), 0);
  ASSERT_TRUE(DXGLisSurfValid(SURF_BACK));
  EXPECT_EQ(DXGLpresent(0, nullptr, 0), 1);
  const uint8_t* px = DXGLlockSurf(42, 1);
  ASSERT_NE(px, nullptr);
  for (int i = 0; i < 36; ++i) ASSERT_EQ(px[i], 0x5A);
  // A switch still waiting for its completion keeps the cursor file it set aside.
  EXPECT_STREQ(Cursor.SavedCursorFile, "kept.cur");
  EXPECT_TRUE(drain().empty());
}

// The switch drops the cursor file and the completion loads it again.
TEST_F(ModeSwitchTest, CursorFileComesBackAfterTheSwitch) {
  std::strcpy(Cursor.CursorFile, "_arrow_");
  APPwndProc(WM_SYSKEYDOWN, VK_RETURN, 0);
  EXPECT_STREQ(Cursor.CursorFile, "");
  EXPECT_STREQ(Cursor.SavedCursorFile, "_arrow_");
  completeSwitch(0);
  EXPECT_STREQ(Cursor.CursorFile, "_arrow_");
}
