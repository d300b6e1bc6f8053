// The backlog window's controls over frames of input: the page navigation by keys, buttons and
// the position bar, the close and voice requests, the button patterns, and the state word.
#include <gtest/gtest.h>

#include "gamestate/backlog.h"
#include "gamestate/global_data.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "script/cells.h"
#include "script/input_state.h"
#include "script/register_file.h"
#include "support/script_image.h"
#include "text/characters.h"
#include "text/msg_window.h"

namespace {

constexpr uint32_t kDecide = 1u << 4, kCancel = 1u << 5, kUp = 1u << 2, kDown = 1u << 3;
constexpr int32_t kState = 300;

struct FrameInput {
  int32_t x = 0, y = 0;
  uint32_t pressed = 0, held = 0, repeat = 0;
};

class BacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTstartScripts();
    // Surface 121: pattern 0 the position bar (700, 100) 20 x 400, 1 the range bar at x 730;
    // pattern n from 2 on is a 10 x 10 square at x = n, so a cell's srcX names its pattern.
    ASSERT_TRUE(DXGLcreateSurf(BACKLOG_BAR_SURFACE, 200, 10, 0));
    static PatternRect pats[71];
    pats[0] = PatternRect{700, 100, 20, 400, 0, 0};
    pats[1] = PatternRect{730, 100, 20, 400, 0, 0};
    for (int32_t n = 2; n < 70; ++n) pats[n] = PatternRect{n, 0, 10, 10, 0, 0};
    pats[70] = PatternRect{};
    DXGLsetPatterns(BACKLOG_BAR_SURFACE, pats, 1);
    for (const BacklogElement& e : Backlog.Elements) {
      Cell* c = SCRallocCell(e.cell);
      c->source = BACKLOG_BAR_SURFACE;
      c->visible = 1;
    }
    place(134, 600, 50);  // close
    place(127, 600, 100);  // previous
    place(130, 600, 150);  // next
    place(133, 600, 200);  // voice
    REGset(REG_HIST_COUNT, 10);
    REGset(REG_HIST_CURRENT, 0);
    REGset(REG_HIST_FIRST, 0);
    REGset(REG_HIST_LAST, 3);
    REGset(REG_HIST_VOICE_SLOT, -1);
    op(0);
  }
  static void place(int32_t cell, int32_t x, int32_t y) {
    SCRcell(cell)->x = x;
    SCRcell(cell)->y = y;
  }
  static void op(int32_t o) { REGset(kState, int32_t(HISTcontrol(o, uint32_t(REGget(kState))))); }
  // One frame; the request bits it gave.
  static uint32_t frame(const FrameInput& in) {
    Input.MousePos[0] = in.x;
    Input.MousePos[1] = in.y;
    Input.BtnPressed = in.pressed;
    Input.BtnHeld = in.held;
    Input.BtnRepeat = in.repeat;
    op(64);
    return uint32_t(REGget(kState)) & 0xFFFF0000u;
  }
  static int32_t pattern(int32_t cell) { return SCRcell(cell)->srcX; }
};

TEST_F(BacklogTest, SetUpPlacesTheIndicatorsAndShowsFirstPatterns) {
  EXPECT_EQ(uint32_t(REGget(kState)), 0x80000001u);
  const Cell* position = SCRcell(125);
  EXPECT_EQ(position->x, 700);
  EXPECT_EQ(position->y, 100);
  EXPECT_EQ(position->srcW, 20);
  EXPECT_EQ(position->srcH, 40);
  const Cell* range = SCRcell(126);
  EXPECT_EQ(range->x, 730);
  EXPECT_EQ(range->y, 100);
  EXPECT_EQ(range->srcH, 160);
  EXPECT_EQ(pattern(134), 20);
  EXPECT_EQ(pattern(127), 30);
  EXPECT_EQ(pattern(123), 60);  // element 10, a static part
  EXPECT_EQ(pattern(121), 0);   // not controlled
}

TEST_F(BacklogTest, KeysButtonsAndTheBarMoveThroughThePages) {
  EXPECT_EQ(frame({}), 0u);
  EXPECT_EQ(pattern(127), 30);  // entry 0: previous disabled, up does nothing
  EXPECT_EQ(pattern(130), 36);
  EXPECT_EQ(pattern(134), 21);
  EXPECT_EQ(frame({0, 0, 0, 0, kUp}), 0u);
  EXPECT_EQ(REGget(REG_HIST_CURRENT), 0);
  EXPECT_EQ(frame({0, 0, 0, 0, kDown}), BACKLOG_REQ_ENTRY);
  EXPECT_EQ(REGget(REG_HIST_CURRENT), 1);
  EXPECT_EQ(frame({}), 0u);  // the request bit lasts one call; the indicator follows
  EXPECT_EQ(SCRcell(125)->y, 140);
  EXPECT_EQ(pattern(127), 31);
  // The previous button under the pointer with decide repeating; the voice stays silent.
  EXPECT_EQ(frame({605, 105, kDecide, 0, kDecide}), BACKLOG_REQ_ENTRY);
  EXPECT_EQ(REGget(REG_HIST_CURRENT), 0);
  EXPECT_EQ(pattern(127), 32);
  // Held decide dragged along the bar: entry 6 at y 350, then entry 7 at y 385.
  EXPECT_EQ(frame({710, 350, kDecide, kDecide}), BACKLOG_REQ_ENTRY);
  EXPECT_EQ(REGget(REG_HIST_CURRENT), 6);
  EXPECT_EQ(frame({710, 355, 0, kDecide}), 0u);
  EXPECT_EQ(frame({710, 385, 0, kDecide}), BACKLOG_REQ_ENTRY);
  EXPECT_EQ(REGget(REG_HIST_CURRENT), 7);
  EXPECT_EQ(frame({710, 499, 0, kDecide}), BACKLOG_REQ_ENTRY);
  EXPECT_EQ(REGget(REG_HIST_CURRENT), 9);
  // The last entry: next disabled, down does nothing.
  EXPECT_EQ(frame({0, 0, 0, 0, kDown}), 0u);
  EXPECT_EQ(pattern(130), 35);
  // The range indicator follows its registers.
  REGset(REG_HIST_FIRST, 5);
  REGset(REG_HIST_LAST, 9);
  frame({});
  EXPECT_EQ(SCRcell(126)->y, 300);
  EXPECT_EQ(SCRcell(126)->srcH, 200);
}

TEST_F(BacklogTest, CloseAndVoiceRequests) {
  EXPECT_EQ(frame({300, 300, kDecide}), 0u);  // decide off the close button, and no voice
  EXPECT_EQ(pattern(133), 25);
  EXPECT_EQ(frame({300, 300, kCancel}), BACKLOG_REQ_CLOSE);
  EXPECT_EQ(frame({605, 55, kDecide}), BACKLOG_REQ_CLOSE);
  EXPECT_EQ(pattern(134), 22);
  // A voice whose character's flag is set: the button is enabled, a click away from the
  // controls replays it, a click on the next button moves instead.
  Characters.CharacterVoiceFlags[3] = 40;
  SAVsetGlobalFlag(40);
  REGset(REG_HIST_VOICE_SLOT, 1);
  REGset(REG_HIST_VOICE_CHARACTER, 3);
  EXPECT_EQ(frame({300, 300}), 0u);
  EXPECT_EQ(pattern(133), 26);
  EXPECT_EQ(frame({300, 300, kDecide}), BACKLOG_REQ_VOICE);
  EXPECT_EQ(frame({605, 155, kDecide, 0, kDecide}), BACKLOG_REQ_ENTRY);
  EXPECT_EQ(frame({605, 205}), 0u);
  EXPECT_EQ(pattern(133), 27);
  // A voice slot past the four voice channels is no voice.
  REGset(REG_HIST_VOICE_SLOT, 4);
  EXPECT_EQ(frame({300, 300, kDecide}), 0u);
  EXPECT_EQ(pattern(133), 25);
}

TEST_F(BacklogTest, WithNoEntriesTheIndicatorsStayAndTheBarAsksForEntryZero) {
  REGset(REG_HIST_COUNT, 0);
  REGset(REG_HIST_CURRENT, 3);
  EXPECT_EQ(frame({710, 300, 0, kDecide}), BACKLOG_REQ_ENTRY);
  EXPECT_EQ(REGget(REG_HIST_CURRENT), 0);
  EXPECT_EQ(SCRcell(125)->y, 100);
  EXPECT_EQ(SCRcell(125)->srcH, 40);
}

struct StateCase {
  int32_t op;
  uint32_t before, after;
};

TEST(BacklogStateWord, EachOpKeepsTheLowHalfAndSetsItsBits) {
  const StateCase cases[] = {
      {16, 0x12340001u, 0x80000003u}, {32, 0x00010003u, 0x80000001u}, {48, 0x00000003u, 0x80000002u},
      {128, 0xFFFF0005u, 0x00000005u}, {7, 0x40000007u, 0x00000007u}, {64, 0x80010003u, 0x00000003u}};
  for (const StateCase& c : cases) EXPECT_EQ(HISTcontrol(c.op, c.before), c.after) << c.op;
}

TEST(BacklogStateWord, ShowAndHideTheControlledCells) {
  TESTstartScripts();
  SCRallocCell(134)->visible = 0;
  SCRallocCell(120)->visible = 0;
  HISTcontrol(16, 0);
  EXPECT_EQ(SCRcell(134)->visible, 1);
  EXPECT_EQ(SCRcell(120)->visible, 0);
  HISTcontrol(32, 0);
  EXPECT_EQ(SCRcell(134)->visible, 0);
}

}  // namespace
