// Cell menus as state machines over frames of input: hover, press and release, the cancels,
// the keyboard moves, the hidden windows, poll mode; the stored table and its checks; and the
// message-window buttons' hit test and patterns.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamestate/cell_menu.h"
#include "gamestate/mwbt.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "render/cursor_state.h"
#include "script/cells.h"
#include "script/engine_flags.h"
#include "script/input_state.h"
#include "script/register_file.h"
#include "support/diag_capture.h"
#include "support/script_image.h"
#include "text/msg_commands.h"

namespace {

constexpr uint32_t kDecide = 1u << 4;

// Input of one frame: the pointer and the button words.
struct FrameInput {
  int32_t x, y;
  uint32_t pressed = 0, released = 0, repeat = 0;
};

class CellMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTstartScripts();
    // Items 0 to 3: cells 10 to 13, 100 x 20 each, one below the other from (50, 100).
    for (int32_t i = 0; i < 4; ++i) {
      Cell* c = SCRallocCell(10 + i);
      ASSERT_NE(c, nullptr);
      c->x = 50;
      c->y = 100 + 30 * i;
      c->srcW = 100;
      c->srcH = 20;
      c->originX = c->originY = 0;
      c->visible = 0;
      CellMenus.Menu.table.items[i] = MenuItem{10 + i, 1, MENU_DEFINED};
      CellMenus.SMenu.table.items[i] = MenuItem{10 + i, 1, MENU_DEFINED};
    }
  }
  MenuStep frame(const FrameInput& in, uint32_t flags = 0, bool full = true) {
    Input.MousePos[0] = in.x;
    Input.MousePos[1] = in.y;
    Input.BtnPressed = in.pressed;
    Input.BtnReleased = in.released;
    Input.BtnRepeat = in.repeat;
    return MENUstep(full ? CellMenus.Menu : CellMenus.SMenu, full, 4, flags);
  }
  // Runs the frames; the result of the frame that ended the wait, or 99 when none did.
  int32_t runFrames(const std::vector<FrameInput>& frames, uint32_t flags = 0, bool full = true) {
    for (const FrameInput& f : frames) {
      const MenuStep s = frame(f, flags, full);
      if (!s.waiting) return s.result;
    }
    return 99;
  }
  static int32_t itemY(int32_t i) { return 105 + 30 * i; }
};

TEST_F(CellMenuTest, PressAndReleaseDecideOrCancel) {
  const struct {
    const char* what;
    std::vector<FrameInput> frames;
    uint32_t flags;
    int32_t result;
  } cases[] = {
      {"press and release on item 2", {{60, itemY(2)}, {60, itemY(2), kDecide}, {60, itemY(2), 0, kDecide}}, 0, 2},
      {"press on 2, release on 3", {{60, itemY(2), kDecide}, {60, itemY(3), 0, kDecide}, {60, itemY(3)}}, 0, 99},
      {"the same with 0x40", {{60, itemY(2), kDecide}, {60, itemY(3), 0, kDecide}}, MENU_CANCEL_RELEASE, -1},
      {"press off the items, release on 1", {{5, 5, kDecide}, {60, itemY(1), 0, kDecide}}, 0, 99},
      {"0x40 needs a press seen in this wait", {{60, 5, 0, kDecide}}, MENU_CANCEL_RELEASE, 99},
      {"cancel button", {{60, itemY(0)}, {60, itemY(0), 0, 1u << 5}}, MENU_CANCEL_BUTTON, -1},
      {"the pointer leaves the rectangle", {{60, itemY(0)}, {700, 500}}, MENU_CANCEL_OUTSIDE, -1},
      {"bits 14 and 15 choose too", {{60, itemY(1), 1u << 14}, {60, itemY(1), 0, 1u << 15}}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CellMenus.Menu.started = 0;
    CellMenus.Menu.pressed = MENU_PRESSED_NONE;
    int32_t* r = CellMenus.Menu.table.cancelRect;
    r[0] = 0, r[1] = 0, r[2] = 400, r[3] = 400;
    EXPECT_EQ(runFrames(c.frames, c.flags), c.result);
  }
}

TEST_F(CellMenuTest, HoverShowsAndHidesTheHighlight) {
  Cell* c1 = SCRcell(11);
  frame({60, itemY(1)});
  EXPECT_EQ(c1->visible, 1);
  EXPECT_TRUE(CellMenus.Menu.table.items[1].status & MENU_POINTED);
  EXPECT_TRUE(CellMenus.Menu.table.items[1].status & MENU_SHOWN);
  frame({60, itemY(2)});
  EXPECT_EQ(c1->visible, 0);
  EXPECT_TRUE(CellMenus.Menu.table.items[1].status & MENU_HIDDEN);
  // Pinned: stays shown; no highlight: never shown but still decided.
  CellMenus.Menu.table.items[0].status |= MENU_PINNED;
  CellMenus.Menu.table.items[3].status |= MENU_NO_HIGHLIGHT;
  frame({60, itemY(3)});
  EXPECT_EQ(SCRcell(10)->visible, 1);
  EXPECT_EQ(SCRcell(13)->visible, 0);
  EXPECT_EQ(runFrames({{60, itemY(3), kDecide}, {60, itemY(3), 0, kDecide}}), 3);
  // A decide hides every active item's cell.
  EXPECT_EQ(SCRcell(10)->visible, 0);
}

TEST_F(CellMenuTest, NotChoosableHighlightsButIsSkippedAndNotDecided) {
  CellMenus.Menu.table.items[1].status |= MENU_NOT_CHOOSABLE;
  EXPECT_EQ(runFrames({{60, itemY(1), kDecide}, {60, itemY(1), 0, kDecide}}), 99);
  EXPECT_EQ(SCRcell(11)->visible, 1);
  // Down from item 0 skips item 1.
  frame({60, itemY(0)});
  frame({60, itemY(0), 0, 0, 1u << 1});
  EXPECT_EQ(Input.MousePos[0], 55);  // x + min(100, 20) / 4
  EXPECT_EQ(Input.MousePos[1], 165);
}

TEST_F(CellMenuTest, KeyboardMovesWrapAndStartFromNone) {
  const struct {
    int32_t fromY;
    uint32_t keys;
    int32_t toY;
  } cases[] = {
      {5, 1u << 1, 105},         // down with nothing hovered: item 0
      {5, 1u << 0, 195},         // up with nothing hovered: the last item
      {itemY(0), 1u << 2, 195},  // up from item 0 wraps
      {itemY(3), 1u << 31, 105},  // down from the last wraps
      {itemY(1), (1u << 0) | (1u << 1), 165},  // both: the forward target
  };
  for (const auto& c : cases) {
    frame({60, c.fromY, 0, 0, c.keys});
    EXPECT_EQ(Input.MousePos[1], c.toY + 0) << c.fromY << " " << c.keys;
  }
}

TEST_F(CellMenuTest, HiddenWindowsHoldTheMenu) {
  Cell* companion = SCRallocCell(40);
  companion->visible = 1;
  CellMenus.Menu.table.companions[0] = 40;
  CellMenus.Menu.table.companionCount = 1;
  frame({60, itemY(1)});
  MsgHide.MsgHideRequest = 1;
  EXPECT_TRUE(frame({60, itemY(1)}).waiting);
  EXPECT_EQ(Engine.MsgHideState, 1);
  EXPECT_EQ(companion->visible, 0);
  EXPECT_EQ(SCRcell(11)->visible, 0);
  // Clicks do nothing while hidden.
  EXPECT_EQ(runFrames({{60, itemY(1), kDecide}, {60, itemY(1), 0, kDecide}}), 99);
  MsgHide.MsgShowRequest = 1;
  frame({60, itemY(1)});
  EXPECT_EQ(Engine.MsgHideState, 0);
  EXPECT_EQ(companion->visible, 1);
  EXPECT_EQ(runFrames({{60, itemY(1), kDecide}, {60, itemY(1), 0, kDecide}}), 1);
}

TEST_F(CellMenuTest, PollAndTheMessageButtonRule) {
  EXPECT_EQ(runFrames({{60, itemY(2)}}, MENU_POLL), MENU_RESULT_NOTHING_YET);
  REGset(94, 1);
  EXPECT_EQ(runFrames({{60, itemY(2), kDecide}, {60, itemY(2), 0, kDecide}}), 99);
  // SMenu takes bit 4 regardless, and ignores poll.
  EXPECT_EQ(runFrames({{60, itemY(2), kDecide}, {60, itemY(2), 0, kDecide}}, 0, false), 2);
  EXPECT_TRUE(frame({60, itemY(2)}, MENU_POLL, false).waiting);
}

TEST_F(CellMenuTest, SMenuCancelsOnAnyIdleReleaseAndForcesTheCursor) {
  EXPECT_EQ(runFrames({{60, 5, 0, kDecide}}, MENU_CANCEL_RELEASE, false), -1);
  EXPECT_TRUE(frame({700, 500}, MENU_CANCEL_OUTSIDE, false).waiting);  // no SMenu rectangle
  ImageWriter w;
  w.stmt("SMenu", {Int(4), Int(300), Int(0)});
  Input.MousePos[0] = 700;
  TESTrunMain(w);
  EXPECT_EQ(Cursor.CursorForced, 1);
}

TEST_F(CellMenuTest, CommandsCheckItemsAndCompanions) {
  REGset(300, 5);
  REGset(302, 9);
  ImageWriter w;
  w.stmt("MenuInit").stmt("SetMenu", {Int(2), Int(12), Int(7)}).stmt("SetMenu", {Int(32), Int(1), Int(1)});
  for (int32_t c = 0; c < 18; ++c) w.stmt("MenuCSet", {Int(100 + c % 17)});
  w.stmt("MenuCReset", {Int(103)}).stmt("MenuStsSet", {Int(2), Int(0x8000000), Int(1)});
  w.stmt("MenuStsGet", {Int(2), Int(300)}).stmt("MenuStsGet", {Int(-1), Int(301)});
  w.stmt("SetMenuRect", {Int(10), Int(20), Int(30), Int(40)});
  // A count past the table and a register past the file: items 0 to 31 polled, nothing stored.
  w.stmt("Menu", {Int(40), Int(5000), Int(0x8000)}).stmt("Menu", {Int(-3), Int(302), Int(0x8000)});
  TESTrunMain(w);
  EXPECT_EQ(REGget(302), MENU_RESULT_NOTHING_YET);
  const CellMenuRecord& t = CellMenus.Menu.table;
  EXPECT_EQ(t.items[2].cell, 12);
  EXPECT_EQ(t.items[2].value, 7);
  EXPECT_EQ(t.items[0].status & MENU_DEFINED, 0u);  // MenuInit cleared it
  EXPECT_EQ(t.companionCount, 15);  // 16 kept, then one removed
  EXPECT_EQ(t.companions[3], 104);
  EXPECT_EQ(uint32_t(REGget(300)), MENU_DEFINED | MENU_PINNED);
  EXPECT_EQ(REGget(301), 0);
  EXPECT_EQ(t.cancelRect[2], 40);
  EXPECT_EQ(t.cancelRect[3], 60);
}

TEST_F(CellMenuTest, StoredTableRoundTripsAndIsChecked) {
  CellMenus.Menu.table.companions[0] = 40;
  CellMenus.Menu.table.companionCount = 1;
  CellMenus.Menu.table.cancelRect[3] = 77;
  uint8_t bytes[MENU_STORED_BYTES];
  MENUsaveRecord(bytes);
  EXPECT_EQ(bytes[4 * 2], 12);  // item 2's cell, little-endian
  EXPECT_EQ(bytes[256], 40);    // the companion list
  EXPECT_EQ(bytes[384], 1);     // its length
  CellMenus.reset();
  ASSERT_TRUE(MENUrestoreRecord(bytes));
  EXPECT_EQ(CellMenus.Menu.table.items[3].cell, 13);
  EXPECT_EQ(CellMenus.Menu.table.companions[0], 40);
  EXPECT_EQ(CellMenus.Menu.table.cancelRect[3], 77);
  DiagCapture diag;
  bytes[384] = 17;
  EXPECT_FALSE(MENUrestoreRecord(bytes));
  bytes[384] = 1;
  bytes[256] = 0xDD, bytes[257] = 0x05;  // the companion names cell 1501
  EXPECT_FALSE(MENUrestoreRecord(bytes));
  bytes[256] = 40, bytes[257] = 0;
  bytes[4 * 5] = 0xDD, bytes[4 * 5 + 1] = 0x05;  // item 5 names cell 1501
  EXPECT_FALSE(MENUcheckRecord(bytes));
  EXPECT_FALSE(MENUrestoreRecord(bytes));
  EXPECT_EQ(CellMenus.Menu.table.items[5].cell, 0);
  EXPECT_EQ(diag.lines.size(), 2u);  // each refusal is named once
}

// ---- message-window buttons

class MwbtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTstartScripts();
    // Surface 5: 5 x 1 hit picture; pixel k carries (k + 1) << 2 with alpha, pixel 3 clear,
    // pixel 4 a number past the 32 buttons.
    ASSERT_TRUE(DXGLcreateSurf(5, 5, 1, 0));
    uint8_t* p = DXGLlockSurf(5, 1);
    const uint32_t px[5] = {0xFF000004u, 0xFF000008u, 0xFF00000Cu, 0x0000000Cu, 0xFF0000A4u};
    std::memcpy(p, px, sizeof px);
    DXGLlockSurf(5, 0);
    Cell* hit = SCRallocCell(50);
    hit->source = 5;
    hit->x = 0, hit->y = 0, hit->srcW = 5, hit->srcH = 1;
    hit->scaleX = hit->scaleY = 1.0f;
    hit->drawFlags = 0;  // alpha 0 is clear
    // Surface 6: patterns 0 to 7 for one button, 10 x 10 each.
    ASSERT_TRUE(DXGLcreateSurf(6, 80, 10, 0));
    static PatternRect pats[9];
    for (int32_t i = 0; i < 8; ++i) pats[i] = PatternRect{10 * i, 0, 10, 10, 0, 0};
    pats[8] = PatternRect{};
    DXGLsetPatterns(6, pats, 1);
    for (int32_t b = 0; b < 3; ++b) {
      Cell* c = SCRallocCell(60 + b);
      c->source = 6;
      c->visible = 1;
      Mwbt.MwbtTable[b] = MwbtButton{60 + b, 0, 50};
    }
    REGset(REG_MWBT_PRESENT, 0x7);
  }
  void at(int32_t x) {
    Input.MousePos[0] = x;
    Input.MousePos[1] = 0;
  }
};

TEST_F(MwbtTest, SharedHitCellNamesTheButtonByItsPixel) {
  const uint32_t all[4] = {~0u, ~0u, ~0u, ~0u};
  const struct {
    int32_t x, result;
  } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 0}, {4, 0}, {9, 0}};
  for (const auto& c : cases) {
    at(c.x);
    MWBTupdate(3, all, 0);
    EXPECT_EQ(REGget(REG_MWBT_RESULT), c.result) << c.x;
  }
  EXPECT_EQ(REGget(REG_MWBT_PREVIOUS), 0);
}

TEST_F(MwbtTest, StatesPickPatternsAndMasksGateThePointer) {
  const uint32_t masks[4] = {0, 0x7, 0x0, 0x7};
  REGset(REG_MWBT_OFF, 0x1);     // button 0 off: state 0
  REGset(REG_MWBT_STATE2, 0x2);  // button 1 in state 2, missing from m2
  at(1);
  MWBTupdate(3, masks, 0);
  EXPECT_EQ(REGget(REG_MWBT_RESULT), 0);
  EXPECT_EQ(SCRcell(60)->srcX, 0);   // state 0, normal
  EXPECT_EQ(SCRcell(61)->srcX, 40);  // state 2, normal although pointed at
  at(2);
  MWBTupdate(3, masks, 0);
  EXPECT_EQ(REGget(REG_MWBT_RESULT), 4);
  EXPECT_EQ(SCRcell(62)->srcX, 30);  // state 1, pointed
  at(0);
  MWBTupdate(3, masks, 0);
  EXPECT_EQ(REGget(REG_MWBT_RESULT), 0);  // switched off: never reported
}

TEST_F(MwbtTest, SamePatternCausesNoRedraw) {
  const uint32_t all[4] = {~0u, ~0u, ~0u, ~0u};
  at(9);
  MWBTupdate(3, all, 0);
  SCRcell(61)->changed = 0;
  MWBTupdate(3, all, 0);
  EXPECT_EQ(SCRcell(61)->changed, 0);
  at(1);
  MWBTupdate(3, all, 0);
  EXPECT_EQ(SCRcell(61)->changed, 1);
}

}  // namespace
