// Script GUI windows: the directional focus order, the pointer glide, virtual input channels,
// action records on buttons, hit tests that stop later ones, holds, lock counters, picture
// frames and the window operations' results.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "gamestate/cell_menu.h"
#include "gamestate/gui.h"
#include "platform/display/surface.h"
#include "script/cells.h"
#include "script/input_state.h"
#include "script/register_file.h"
#include "support/script_image.h"

namespace {

constexpr uint32_t kDecide = 1u << 4;
constexpr uint32_t kUsable = GUI_DEFINED | GUI_ACTIVE | GUI_LOOKS_ON;

std::vector<std::pair<int32_t, int32_t>> Warps;

int32_t op(int32_t window, int32_t o, std::vector<int32_t> p = {}) {
  p.resize(GUI_PARAMS + 2);
  char texts[2][GUI_TEXT_BYTES] = {};
  return GUIwindowOp(window, o, p.data(), texts);
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTstartScripts();
    Warps.clear();
    MENUsetMousePosHook = [](int32_t x, int32_t y) { Warps.push_back({x, y}); };
  }
  void TearDown() override { MENUsetMousePosHook = nullptr; }
  // Control i of window w on cell `cell` at x, 20 x 10.
  static int32_t* control(int32_t w, int32_t i, uint32_t flags, int32_t cell, int32_t x, int32_t y = 0,
                          int32_t type = 2) {
    op(w, 4096, {i, type, int32_t(flags), cell});
    if (cell >= 0) {
      Cell* c = SCRallocCell(cell);
      c->x = x;
      c->y = y;
      c->srcW = 20;
      c->srcH = 10;
    }
    return GUIcontrol(w, i);
  }
  static void focus(int32_t* c, int32_t group, int32_t column, int32_t row) {
    c[GC_GROUP] = group;
    c[GC_COLUMN] = column;
    c[GC_ROW] = row;
  }
};

struct FocusCase {
  int32_t acting;
  uint32_t focus;
  std::vector<int32_t> winners;  // the controls the pointer goes to, in order
};

class GuiFocus : public GuiTest, public ::testing::WithParamInterface<FocusCase> {};

// Controls 0-3 in group 1 (columns 0, 1, 2 in row 0, column 0 in row 1), 4 and 5 in group 2,
// 6 and 7 in group 5; 8 of type 99 and 9 inactive are never chosen. Control i's cell centre
// is at x = 100 i + 10.
TEST_P(GuiFocus, ChoosesTheNearestControlInTheDirection) {
  const int32_t layout[10][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 0, 1}, {2, 0, 0},
                                 {2, 1, 0}, {5, 0, 0}, {5, 3, 0}, {1, 1, 1}, {1, 3, 0}};
  op(0, 0, {0, int32_t(kUsable)});
  for (int32_t i = 0; i < 10; ++i) {
    const uint32_t flags = kUsable | (i == 9 ? uint32_t(GUI_INACTIVE) : 0u);
    focus(control(0, i, flags, 200 + i, 100 * i, 0, i == 8 ? 99 : 2), layout[i][0], layout[i][1], layout[i][2]);
  }
  const FocusCase& f = GetParam();
  const int32_t args[1] = {int32_t(f.focus)};
  EXPECT_EQ(GUIcontrolAction(0, f.acting, 0xFF, args, nullptr), 1);
  std::vector<std::pair<int32_t, int32_t>> want;
  for (int32_t w : f.winners) want.push_back({100 * w + 10, 5});
  EXPECT_EQ(Warps, want);
}

INSTANTIATE_TEST_SUITE_P(Table, GuiFocus,
                         ::testing::Values(FocusCase{0, 0x01, {1}},          // column: next to the right
                                           FocusCase{2, 0x01, {}},           // rightmost, no wrap
                                           FocusCase{2, 0x21, {0}},          // wraps to the leftmost (0 before 3)
                                           FocusCase{2, 0x11, {1}},          // reverse: nearest to the left
                                           FocusCase{0, 0x11, {}},           // nothing to the left
                                           FocusCase{0, 0x02, {3}},          // row: the next row down
                                           FocusCase{0, 0x08, {4}},          // best of group 2 against group 5
                                           FocusCase{6, 0x08, {}},           // no group above 5
                                           FocusCase{6, 0x28, {0}},          // wrapped, group 1's best
                                           FocusCase{4, 0x06, {5}},          // group and column over all groups
                                           FocusCase{0, 0x0201, {1, 3}},     // one move per byte
                                           FocusCase{0, 0x0100, {1, 1}},     // a low byte of 0 is mode 0
                                           FocusCase{0, 0x09, {}},           // modes above 8 choose nothing
                                           FocusCase{0, 0x00, {}}));

TEST_F(GuiTest, FocusOnAControlWithoutACellLeavesThePointer) {
  op(0, 0, {0, int32_t(kUsable)});
  focus(control(0, 0, kUsable, 200, 0), 1, 0, 0);
  focus(control(0, 1, kUsable, 201, 100), 1, 1, 0);
  SCRfreeCell(201);
  const int32_t args[1] = {0x01};
  GUIcontrolAction(0, 0, 0xFF, args, nullptr);
  EXPECT_TRUE(Warps.empty());
}

TEST_F(GuiTest, StepActionsKeepTheirBounds) {
  int32_t* c = control(0, 0, kUsable, 200, 0);
  c[GC_HIT] = 3;
  const int32_t zero[1] = {0};
  int32_t taken = 0;
  EXPECT_EQ(GUIcontrolAction(0, 0, 0x11, zero, &taken), 1);
  EXPECT_EQ(c[GC_HIT], 2);
  EXPECT_EQ(c[GC_STATE], int32_t(GUIS_HIT_STEPPED));
  EXPECT_EQ(taken, 1);
  c[GC_HIT] = 0;
  c[GC_STATE] = 0;
  GUIcontrolAction(0, 0, 0x11, zero, nullptr);
  EXPECT_EQ(c[GC_HIT], 0);
  EXPECT_EQ(c[GC_STATE], 0);
  const int32_t nine[1] = {9};
  GUIcontrolAction(0, 0, 0x44, nine, nullptr);
  EXPECT_EQ(c[GC_VALUES + 3], 1);
  EXPECT_EQ(c[GC_STATE], int32_t(GUIS_VALUE_STEPPED));
  REGset(300, 9);
  const int32_t regArgs[2] = {300, 9};
  EXPECT_EQ(GUIcontrolAction(0, 0, 0xF2, regArgs, &taken), 1);
  EXPECT_EQ(REGget(300), 9);
  EXPECT_EQ(taken, 3);
  const int32_t farArgs[2] = {5000, 1};
  EXPECT_EQ(GUIcontrolAction(0, 0, 0xF3, farArgs, nullptr), 1);  // past the file: nothing
  EXPECT_EQ(GUIcontrolAction(0, 0, 0x77, zero, nullptr), 0);
  EXPECT_EQ(GUIcontrolAction(0, 64, 1, zero, nullptr), 0);
}

TEST_F(GuiTest, LinearGlideReachesOnTheTenthTickAndFinishesOnTheEleventh) {
  Input.MousePos[0] = 0;
  Input.MousePos[1] = 0;
  op(0, 8192, {1, 0});
  op(0, 8208, {1, 100, 50, 10});
  for (int32_t t = 1; t <= 10; ++t) {
    GUIupdate();
    EXPECT_EQ(Input.MousePos[0], 10 * t);
    EXPECT_EQ(Input.MousePos[1], 5 * t);
    EXPECT_EQ(op(0, 8210), 0) << t;
  }
  GUIupdate();
  EXPECT_EQ(op(0, 8210), 1);
  EXPECT_EQ(op(0, 8209, {0}), 0x10001);
  EXPECT_NE(uint32_t(Input.KeyboardPointer) & 0x80000000u, 0u);
  // The GUI mode holds the pointer at the glide's place.
  Input.MousePos[0] = 300;
  GUIupdate();
  EXPECT_EQ(Input.MousePos[0], 100);
  EXPECT_EQ(Warps.back(), std::make_pair(100, 50));
  op(0, 8192, {0, 0});
  GUIupdate();
  EXPECT_EQ(uint32_t(Input.KeyboardPointer) & 0x80000000u, 0u);
}

TEST_F(GuiTest, VirtualChannelsInjectOnOddSteps) {
  op(0, 8192, {0, 1});
  op(0, 8224, {0, int32_t(kDecide), 2, 5, 2});
  op(0, 8224, {1, 0x20, 3, 5, 2, 1});
  op(0, 8224, {12, 0x1C, 2, 5, 2});
  op(0, 8224, {10, 400, 2, 5, 2});  // past the key tables: ignored
  std::vector<uint32_t> pressed, released;
  for (int32_t t = 1; t <= 9; ++t) {
    GUIupdate();
    pressed.push_back(GuiInput.KeyBaseline.Buttons[0]);
    released.push_back(GuiInput.KeyBaseline.Buttons[1]);
    if (t == 5) {
      EXPECT_EQ(GuiInput.KeyBaseline.KeyHeld[0x1C], 0x80);
    }
  }
  EXPECT_EQ(pressed, (std::vector<uint32_t>{0, 0, 0, 0, kDecide, kDecide, 0, 0, 0}));
  EXPECT_EQ(released, (std::vector<uint32_t>{0, 0, 0, 0, 0x20, 0x20, 0, 0x20, 0x20}));
  EXPECT_EQ(op(0, 8225, {2, 0, 1}), 2);
  EXPECT_NE(uint32_t(op(0, 8225, {0})) & 0x1u << 16, 0u);
  EXPECT_EQ(GuiInput.KeyBaseline.KeyPressed[400 % 256], 0);
}

class GuiHitTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Surface 20: 20 x 10 opaque pixels of 0xFF112233.
    ASSERT_TRUE(DXGLcreateSurf(20, 20, 10, 0));
    uint32_t* px = reinterpret_cast<uint32_t*>(DXGLlockSurf(20, 1));
    for (int32_t i = 0; i < 200; ++i) px[i] = 0xFF112233u;
    DXGLlockSurf(20, 0);
    op(1, 0, {0, int32_t(kUsable)});
  }
  static void onSurface(int32_t cell) {
    Cell* c = SCRcell(cell);
    c->source = 20;
    c->scaleX = c->scaleY = c->posScale = 1.0f;
  }
  static void at(int32_t x, int32_t y, uint32_t pressed = 0) {
    Input.MousePos[0] = x;
    Input.MousePos[1] = y;
    Input.BtnPressed = pressed;
  }
};

TEST_F(GuiHitTest, ActionRecordsFireOnTheirButtonAndHover) {
  int32_t* any = control(1, 0, kUsable | GUIC_BLUE, 210, 100, 100);
  int32_t* hovered = control(1, 1, kUsable, 211, 100, 100);
  onSurface(210);
  onSurface(211);
  any[GC_ACTIONS + 4 * 4] = 0x1000001;
  hovered[GC_ACTIONS + 4 * 4] = 0x1010001;
  at(5, 5, kDecide);
  GUIupdate();
  EXPECT_EQ(any[GC_STATE] & int32_t(GUIS_OK), int32_t(GUIS_OK));
  EXPECT_EQ(hovered[GC_STATE] & int32_t(GUIS_OK), 0);
  EXPECT_EQ(any[GC_HIT + 3], 0);
  at(105, 105, kDecide);
  GUIupdate();
  EXPECT_EQ(hovered[GC_STATE] & int32_t(GUIS_OK), int32_t(GUIS_OK));
  EXPECT_EQ(any[GC_HIT + 3], 0x112233);
  EXPECT_EQ(any[GC_HIT], 0x33);
  EXPECT_EQ(any[GC_HIT + 1], -1);
  EXPECT_NE(any[GC_STATE] & int32_t(GUI_HOVERED), 0);
  // The OK of this frame is gone in the next.
  at(105, 105);
  GUIupdate();
  EXPECT_EQ(hovered[GC_STATE] & int32_t(GUIS_OK), 0);
  EXPECT_EQ(hovered[GC_PREV_HIT + 3], 0x112233);
}

TEST_F(GuiHitTest, AStoppingHitLeavesLaterControlsUntested) {
  int32_t* first = control(1, 0, kUsable | GUIC_STOP_HITS, 210, 100, 100);
  int32_t* second = control(1, 1, kUsable, 211, 100, 100);
  onSurface(210);
  onSurface(211);
  at(105, 105);
  GUIupdate();
  EXPECT_EQ(first[GC_HIT + 3], 0x112233);
  EXPECT_EQ(second[GC_HIT + 3], 0);
  first[GC_FLAGS] &= ~int32_t(GUIC_STOP_HITS);
  GUIupdate();
  EXPECT_EQ(second[GC_HIT + 3], 0x112233);
}

TEST_F(GuiTest, AHeldWindowKeepsItsCellsShownUntilTheRelease) {
  op(2, 0, {0, int32_t(kUsable), 220});
  SCRallocCell(220)->visible = 1;
  control(2, 0, kUsable, 221, 0, 0, 204);
  SCRcell(221)->visible = 1;
  GUIwindow(2)[GW_FLAGS] |= int32_t(GUIW_HOLD);
  GUIupdate();
  EXPECT_EQ(SCRcell(220)->visible, -1);
  EXPECT_EQ(SCRcell(221)->visible, -1);
  EXPECT_EQ(op(2, 19, {-1, 1}), 0);  // not released
  SCRcell(221)->visible = 0;  // a script hides it meanwhile
  GUIupdate();
  EXPECT_EQ(SCRcell(221)->visible, -1);
  GUIwindow(2)[GW_FLAGS] |= int32_t(GUIW_RELEASE);
  GUIupdate();
  EXPECT_EQ(SCRcell(220)->visible, 1);
  EXPECT_EQ(SCRcell(221)->visible, 0);
  EXPECT_EQ(op(2, 19, {1, 1}), 1);
}

TEST_F(GuiTest, LockCountersSkipWindowsByTheirWords) {
  const int32_t kinds[4] = {5, 6, 5, 7};
  for (int32_t w = 0; w < 4; ++w) op(w, 0, {kinds[w], int32_t(kUsable)});
  op(0, 24, {1, 1, 5, 241});
  std::vector<int32_t> locks;
  for (int32_t w = 0; w < 4; ++w) locks.push_back((GUIwindow(w)[GW_FLAGS] >> 8) & 0xF);
  EXPECT_EQ(locks, (std::vector<int32_t>{0, 1, 0, 1}));
  for (int32_t i = 0; i < 20; ++i) op(0, 24, {1, 1, 0, 99});  // no window passes: up to 15
  EXPECT_EQ((GUIwindow(0)[GW_FLAGS] >> 8) & 0xF, 15);
  op(0, 24, {0, 1, 5});
  EXPECT_EQ((GUIwindow(0)[GW_FLAGS] >> 8) & 0xF, 14);
  EXPECT_EQ((GUIwindow(1)[GW_FLAGS] >> 8) & 0xF, 15);
  op(0, 24, {-1, 1, 0x7FFFFFFF});
  for (int32_t w = 0; w < 4; ++w) EXPECT_EQ((GUIwindow(w)[GW_FLAGS] >> 8) & 0xF, 0) << w;
}

TEST_F(GuiTest, WindowOperationResults) {
  EXPECT_EQ(op(64, 16, {1, 2, 0}), 0);
  EXPECT_EQ(op(2, 7), 2);
  EXPECT_EQ(op(3, 18, {81, 0, 1, 0xF1}), 0);
  GUIwindow(3)[GW_STATE] = 4;
  EXPECT_EQ(op(3, 18, {81, 0, 1, 0xF1}), 1);
  EXPECT_EQ(op(3, 18, {81, 0, 0, 0xF1}), 0);  // op 0: the operand itself is tested
  EXPECT_EQ(op(3, 16, {1, 7, 16}), 7);
  EXPECT_EQ(op(3, 16, {GUI_WINDOW_WORDS, 7, 16}), 0);  // past the record
  EXPECT_EQ(op(3, 4112, {70, 1, 5, 0}), 0);            // control past 63
  EXPECT_EQ(op(3, 4112, {1, GUI_CONTROL_WORDS, 5, 0}), 0);
  op(3, 4113, {1, 490, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  EXPECT_EQ(GUIcontrol(3, 1)[498], 9);  // the words past 498 are not written
  EXPECT_EQ(op(3, 65535), 3);
  EXPECT_EQ(GUIwindow(3)[GW_STATE], 0);
}

TEST_F(GuiTest, PictureFramesAnimateByLook) {
  op(0, 0, {0, int32_t(kUsable)});
  int32_t* c = control(0, 0, kUsable, 230, 0);
  // Look 2 (press level 1, not hovered): frame 0 shows for 2 ticks, then frame 1 hides for
  // one; each tick shows the frame its step arrived at.
  int32_t* look = c + GC_FRAMES + 4 * 8 * 2;
  look[0] = -103, look[2] = 2, look[3] = 0;
  look[4] = -104, look[6] = 1, look[7] = -2;
  SCRcell(230)->visible = 0;
  std::vector<int32_t> shown;
  for (int32_t t = 0; t < 5; ++t) {
    GUIupdate();
    shown.push_back(SCRcell(230)->visible);
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 0, 1, 1, 0}));
  // A frame 0 of duration 0 stands still.
  look[2] = 0;
  c[GC_FRAME_INDEX] = 0;
  for (int32_t t = 0; t < 3; ++t) GUIupdate();
  EXPECT_EQ(c[GC_FRAME_INDEX], 0);
  EXPECT_EQ(SCRcell(230)->visible, 1);
}

}  // namespace

namespace {

TEST_F(GuiTest, HandlersAndTextsStayInsideTheirFields) {
  op(0, 0, {0, int32_t(kUsable)});
  char texts[2][GUI_TEXT_BYTES] = {};
  std::memset(texts[0], 'a', 100);
  int32_t p[GUI_PARAMS + 2] = {};
  GUIwindowOp(0, 1, p, texts);
  const char* a = reinterpret_cast<const char*>(GUIwindow(0) + GW_TEXT_A);
  EXPECT_EQ(std::strlen(a), 31u);
  EXPECT_EQ(GUIwindow(0)[GW_TEXT_B], 0);
  p[0] = 8;  // no handler 8: nothing is written
  GUIwindowOp(0, 3, p, texts);
  for (int32_t w = GW_HANDLER_NAMES; w < GUI_CONTROL_BASE; ++w) ASSERT_EQ(GUIwindow(0)[w], 0) << w;
  p[0] = 7;
  GUIwindowOp(0, 3, p, texts);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(GUIwindow(0) + GW_HANDLER_LABELS + 16 * 7)), 63u);
  EXPECT_EQ(GUIcontrol(0, 0)[GC_NUMBER], 0);  // the label's field ends before control 0
  // A run request for a handler number of 8 or more stays pending.
  GUIwindow(0)[GW_FLAGS] |= int32_t(GUIW_RUN_HANDLER | 0x80000);
  GUIupdate();
  EXPECT_NE(GUIwindow(0)[GW_FLAGS] & int32_t(GUIW_RUN_HANDLER), 0);
}

TEST_F(GuiTest, LinksOutsideTheWindowNameTheControlItself) {
  op(0, 0, {0, int32_t(kUsable)});
  int32_t* c = control(0, 0, kUsable | GUIC_FROM_LINK | GUIC_HOVER_LINK | GUIC_LINK_FRAME, 200, 0);
  c[GC_LINK] = 64;
  c[GC_FRAMES + 4 * 16] = -103;  // look 2, frame 0
  SCRcell(200)->visible = 0;
  GUIupdate();
  EXPECT_EQ(SCRcell(200)->visible, 1);
  const int32_t none[1] = {0};
  EXPECT_EQ(GUIcontrolAction(0, 0, 1, none, nullptr), 1);
  c[GC_LINK] = -5;
  EXPECT_EQ(GUIcontrolAction(0, 0, 2, none, nullptr), 1);
  EXPECT_EQ(c[GC_STATE] & 0x3, 0x3);
}

}  // namespace
