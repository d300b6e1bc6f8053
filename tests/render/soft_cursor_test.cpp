// Software cursors: the exact pixels put back under them, dirty rectangles, the animation
// (a frame of no duration never hangs it), the wait icon and the hiding words.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "render/compositor.h"
#include "render/soft_cursor.h"
#include "script/engine_flags.h"
#include "shell/cursor.h"
#include "shell/frame.h"
#include "script/interpreter.h"
#include "shell/input.h"
#include "support/script_image.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"

namespace {

constexpr int32_t kBackW = 64, kBackH = 48;

uint32_t& pixel(int32_t slot, int32_t x, int32_t y) {
  Surface* s = DXGLsurf(slot);
  return *reinterpret_cast<uint32_t*>(s->pixels + int64_t(y) * s->pitch + int64_t(x) * 4);
}

std::vector<uint32_t> snapshot(int32_t slot) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < DXGLsurf(slot)->height; ++y)
    for (int32_t x = 0; x < DXGLsurf(slot)->width; ++x) out.push_back(pixel(slot, x, y));
  return out;
}

bool sameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SoftCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    Frame.FrameTicks = 1;
    ASSERT_TRUE(DXGLcreateSurf(SURF_BACK, kBackW, kBackH, 0));
    // The cursor sheet: frame images of 6x5 at (0, 0) and (8, 0); the same file goes into 999.
    ASSERT_TRUE(DXGLcreateSurf(SURF_CURSOR, 16, 8, 0));
    ASSERT_TRUE(DXGLcreateSurf(SURF_CURSOR_UNDER, 16, 8, 0));
    for (int32_t y = 0; y < kBackH; ++y)
      for (int32_t x = 0; x < kBackW; ++x) pixel(SURF_BACK, x, y) = 0xFF000000u | uint32_t(x * 977 + y * 131071);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 16; ++x) pixel(SURF_CURSOR, x, y) = 0xFFA00000u | uint32_t(x << 8 | y);
    pixel(SURF_CURSOR, 0, 0) = CURSOR_COLORKEY;  // left transparent
    original = snapshot(SURF_BACK);
    setFrame(0, 0, 0, 0, 6, 5, 2, 3, 100, 0);
    setFrame(1, 0, 8, 0, 6, 5, 0, 0, 100, 0);
    Cursor.CursorWanted = 1;
  }
  void setFrame(int32_t n, int32_t f, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t hx, int32_t hy,
                int32_t duration, int32_t skip) {
    const int32_t row[8] = {duration, skip, sx, sy, w, h, hx, hy};
    std::memcpy(Cursor.CursorFrameTable[n][f], row, sizeof row);
  }
  // A message window's wait icon as a page wait leaves it.
  static void waitIcon(int32_t window, int32_t x, int32_t y, int32_t state) {
    MsgWindow& w = ::Text.MsgWindowTable[window];
    w.waitIconShown = 1;
    w.waitIconX = x;
    w.waitIconY = y;
    w.waitIconState = state;
  }
  void pointerAt(int32_t x, int32_t y) {
    Input.MousePos[0] = x;
    Input.MousePos[1] = y;
  }
  int frame(uint32_t flags = 0) {
    Compositor.DirtyRectCount = 0;
    return DRWdrawCursors(flags);
  }
  std::vector<uint32_t> original;
};

TEST_F(SoftCursor, MovingPointerPutsTheExactPixelsBack) {
  pointerAt(10, 10);
  EXPECT_EQ(frame(), 1);
  // Drawn at the hot spot: (8, 7) to (14, 12), the keyed corner left as it was.
  EXPECT_EQ(pixel(SURF_BACK, 8, 7), original[7 * kBackW + 8]);
  EXPECT_EQ(pixel(SURF_BACK, 9, 7), pixel(SURF_CURSOR, 1, 0));
  EXPECT_EQ(pixel(SURF_BACK, 13, 11), pixel(SURF_CURSOR, 5, 4));
  EXPECT_EQ(pixel(SURF_BACK, 14, 11), original[11 * kBackW + 14]);
  ASSERT_EQ(Compositor.DirtyRectCount, 1);
  EXPECT_TRUE(sameRect(Compositor.DirtyRectList[0], Rect{8, 7, 14, 12}));

  pointerAt(40, 30);
  EXPECT_EQ(frame(), 1);
  ASSERT_EQ(Compositor.DirtyRectCount, 2);  // the old place put back, the new one drawn
  EXPECT_TRUE(sameRect(Compositor.DirtyRectList[0], Rect{8, 7, 14, 12}));
  EXPECT_TRUE(sameRect(Compositor.DirtyRectList[1], Rect{38, 27, 44, 32}));
  for (int32_t y = 7; y < 12; ++y)
    for (int32_t x = 8; x < 14; ++x) EXPECT_EQ(pixel(SURF_BACK, x, y), original[y * kBackW + x]) << x << "," << y;

  // Switched off: this frame's put-back erases it and the next frame redraws every cell.
  Cursor.CursorWanted = 0;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(snapshot(SURF_BACK), original);
  EXPECT_EQ(Frame.FullRedrawRequest, 1);
  EXPECT_EQ(SoftCursors.SoftCursorShown, 0);
}

TEST_F(SoftCursor, CursorOverTheEdgesIsPutBackExactly) {
  for (auto [x, y] : {std::pair{0, 0}, std::pair{kBackW - 1, kBackH - 1}, std::pair{-3, 20}}) {
    pointerAt(x, y);
    frame();
  }
  Cursor.CursorWanted = 0;
  frame();
  EXPECT_EQ(snapshot(SURF_BACK), original);
}

TEST_F(SoftCursor, AfterFreshDrawingTheOldPixelsAreNotPutBack) {
  pointerAt(10, 10);
  frame();
  // The layer redrew the frame: a fill stands for it.
  for (int32_t y = 0; y < kBackH; ++y)
    for (int32_t x = 0; x < kBackW; ++x) pixel(SURF_BACK, x, y) = 0xFF123456u;
  pointerAt(30, 30);
  EXPECT_EQ(frame(1), 1);
  EXPECT_EQ(pixel(SURF_BACK, 10, 10), 0xFF123456u);
  ASSERT_EQ(Compositor.DirtyRectCount, 1);
  Cursor.CursorWanted = 0;
  frame();
  for (int32_t y = 0; y < kBackH; ++y)
    for (int32_t x = 0; x < kBackW; ++x) ASSERT_EQ(pixel(SURF_BACK, x, y), 0xFF123456u) << x << "," << y;
}

TEST_F(SoftCursor, AnimationSteppedByFrameTicks) {
  // Durations 4, 4, 4 and skips 0, 0, -3 cycle 0, 1, 2, 0 ...
  for (int32_t f = 0; f < 3; ++f) setFrame(0, f, f * 2, 0, 2, 2, 0, 0, 4, f == 2 ? -3 : 0);
  std::vector<int32_t> frames;
  for (int i = 0; i < 13; ++i) {
    frame();
    frames.push_back(SoftCursors.Anim[0].frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0}));
  EXPECT_EQ(SoftCursors.ImageRect[0].left, 0);
  Frame.FrameTicks = 9;  // two frames at once
  frame();
  EXPECT_EQ(SoftCursors.Anim[0].frame, 2);
  EXPECT_EQ(SoftCursors.ImageRect[0].left, 4);
}

TEST_F(SoftCursor, FramesWithoutDurationNeverHang) {
  struct Case {
    const char* what;
    int32_t duration, skip;
  };
  const Case cases[] = {{"zero table", 0, 0}, {"zero to itself", 0, -1}, {"negative", -5, 3},
                        {"far skip", 0, 1000}, {"far back", 0, -1000}};
  for (const Case& c : cases) {
    SoftCursors.reset();
    for (int32_t f = 0; f < CURSOR_FRAMES; ++f) setFrame(0, f, 0, 0, 6, 5, 0, 0, c.duration, c.skip);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(frame(), 1) << c.what;
      EXPECT_GE(SoftCursors.Anim[0].frame, 0) << c.what;
      EXPECT_LT(SoftCursors.Anim[0].frame, CURSOR_FRAMES) << c.what;
    }
  }
}

TEST_F(SoftCursor, HidingWordsAndTheWaitIcon) {
  Cursor.CursorOfState[2] = 1;  // wait state 1 shows cursor 1
  waitIcon(3, 50, 40, 1);
  waitIcon(5, 20, 20, 0);
  pointerAt(10, 10);
  EXPECT_EQ(frame(), 1);
  ASSERT_EQ(Compositor.DirtyRectCount, 2);  // the first waiting window's icon, then the pointer
  EXPECT_TRUE(sameRect(Compositor.DirtyRectList[0], Rect{50, 40, 56, 45}));
  EXPECT_TRUE(sameRect(Compositor.DirtyRectList[1], Rect{8, 7, 14, 12}));

  struct Case {
    const char* what;
    uint32_t hide;
    int32_t msgHide, forced;
    int expectedRects;  // drawn this frame
  };
  const Case cases[] = {
      {"pointer hidden", 0x01, 0, 0, 1}, {"icon hidden", 0x100, 0, 0, 1},   {"both hidden", 0x101, 0, 0, 0},
      {"windows hidden", 0, 1, 0, 0},    {"forced pointer", 0x101, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Engine.CursorHideFlag = c.hide;
    Engine.MsgHideState = c.msgHide;
    Cursor.CursorForced = c.forced;
    frame();
    int drawn = 0;
    for (const SoftCursorSave& s : SoftCursors.Saves) drawn += s.saveSurface != 0;
    EXPECT_EQ(drawn, c.expectedRects) << c.what;
  }
  // The first window with the flag is hidden by byte 1: no later window is tried.
  Engine.CursorHideFlag = 0x100;
  Engine.MsgHideState = 0;
  Cursor.CursorForced = 0;
  Cursor.CursorWanted = 0;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(snapshot(SURF_BACK), original);
}

TEST_F(SoftCursor, PageWaitShowsTheWaitIconUntilThePageTurns) {
  TESTstartScripts();
  Cursor.reset();
  Cursor.CursorWanted = 0;  // the wait icon alone
  ImageWriter w;
  // Cursor 2 is the wait icon of state 0: the 6x5 image at (8, 0), hot spot (1, 1).
  w.label("start")
      .stmt("CurCtrl", {Int(0), Int(259), Int(2), Int(0), Int(8), Int(0), Int(6), Int(5), Int(1), Int(1), Int(100),
                        Int(0)})
      .stmt("CurCtrl", {Int(0), Int(515), Int(1), Int(2)})
      .stmt("TSet", {Int(10), Int(0), Int(0), Int(0), Int(0), Int(0), Int(0), Int(0)})
      .stmt("{", {Int(10)})
      .stmt("\\WaitPos(", {Int(0), Int(30), Int(20)})
      .stmt("\\p", {})
      .stmt("}", {})
      .stmt("Wait", {Int(100000)});
  TESTaddScript("page", w.build());
  ASSERT_TRUE(TESTstartMain("page.gks"));
  SCRrunFrame();
  ASSERT_EQ(frame(), 1);
  ASSERT_EQ(Compositor.DirtyRectCount, 1);
  EXPECT_TRUE(sameRect(Compositor.DirtyRectList[0], Rect{29, 19, 35, 24}));
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(pixel(SURF_BACK, 29 + x, 19 + y), pixel(SURF_CURSOR, 8 + x, y));

  SCRrunFrame();  // no key: the page still waits
  EXPECT_EQ(frame(), 1);
  Input.BtnRepeatSlow = MsgKeys.MsgKeyMasks[MSGKEY_ADVANCE];
  SCRrunFrame();
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(snapshot(SURF_BACK), original);
}

TEST_F(SoftCursor, WindowsCursorLeavesOnlyTheWaitIcon) {
  INPloadCursor("_arrow_");
  ASSERT_NE(Cursor.CursorHandle, 0);
  waitIcon(0, 30, 30, 0);
  pointerAt(10, 10);
  EXPECT_EQ(frame(), 1);
  EXPECT_NE(SoftCursors.Saves[0].saveSurface, 0);  // cursor 0 is the wait icon's here
  EXPECT_EQ(Compositor.DirtyRectCount, 1);
  EXPECT_TRUE(sameRect(Compositor.DirtyRectList[0], Rect{28, 27, 34, 32}));
  INPloadCursor(nullptr);
}

TEST_F(SoftCursor, NothingWhileSuspendedOrWithoutTheSheets) {
  pointerAt(10, 10);
  Display.CompositorSuspended = 1;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(snapshot(SURF_BACK), original);
  Display.CompositorSuspended = 0;
  DXGLfreeSurf(SURF_CURSOR_UNDER);
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(snapshot(SURF_BACK), original);
  // A state naming no cursor of the table draws nothing.
  ASSERT_TRUE(DXGLcreateSurf(SURF_CURSOR_UNDER, 16, 8, 0));
  Cursor.CursorOfState[0] = 9;
  EXPECT_EQ(frame(), 0);
}

}  // namespace
