// The page end's decision table (skip, auto, the advance latch, hiding, wait 0), the wait
// icon's place, the choice records and the skip and auto commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "game_folder.h"
#include "gamestate/choices.h"
#include "gamestate/page_end.h"
#include "gamestate/history.h"
#include "gamestate/page_state.h"
#include "script/cells.h"
#include "script/engine_flags.h"
#include "script/frame_state.h"
#include "script/input_state.h"
#include "script/interpreter.h"
#include "support/script_image.h"
#include "text/msg_commands.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"
#include "text/page_read.h"

namespace {

// Opens a page as the page start does: the current entry, appended to the history.
void openPage(int32_t page) {
  PageWords.CurPageEntry = page;
  // Recording a choice does nothing while the history is empty, so making the page current is not
  // enough.
  HSTappendPage(uint32_t(page), 0);
}

constexpr uint32_t kAdvance = 0x10;  // the decide button, in the default advance mask

// Sets up a page that is ready to end: page 7 is open and a message window with a live cell
// belongs to it. Each call of frame() is one pass through the page end, and window and engine
// state carry over between calls.
class PageFlow : public GameFolder {
 protected:
  void SetUp() override {
    GameFolder::SetUp();
    TESTstartScripts();
    // The page end is given the id 20, not the table index 1. Entry 0 stays free for the test of
    // the fallback window.
    MsgWindow& w = ::Text.MsgWindowTable[1];
    w.id = 20;
    ASSERT_NE(SCRallocCell(20), nullptr);
    openPage(7);
  }
  // One frame of IPageEnd for window 20 with the decide button held (or not): the step flags.
  uint32_t frame(bool held, int32_t wait = 1) {
    Input.BtnRepeatSlow = held ? kAdvance : 0;
    Input.BtnHeld = Input.BtnRepeatSlow;
    // Cleared so that the returned bits come from this call alone.
    Interp.StepFlags = 0;
    PGEpageEnd(20, wait);
    return Interp.StepFlags;
  }
  MsgWindow& win() { return ::Text.MsgWindowTable[1]; }
};

TEST_F(PageFlow, SkipEndsThePageInTheSameFrame) {
  Engine.EngineFlags = ENG_SKIP_ACTIVE | ENG_SKIP_MODE;
  // Shown beforehand, so the 0 below proves that the page end hides it.
  win().waitIconShown = 1;
  EXPECT_EQ(frame(false), uint32_t(STEP_YIELD));
  EXPECT_EQ(Frame.BreakTickLoop, 1);
  EXPECT_EQ(win().waitIconShown, 0);
  EXPECT_EQ(SAVisPageRead(7), 1);
  EXPECT_EQ(PageWords.CurPageEntry, -1);
}

TEST_F(PageFlow, HeldAdvanceKeyMustBeReleasedFirst) {
  // These rows are consecutive frames of one page, so their order matters. The key held in the
  // first frame sets the latch, and a frame without the key clears it. Only then does a press
  // count, which is why row five yields while rows one and two wait.
  const struct {
    bool held;
    uint32_t flags;
    int32_t latch, icon;
  } frames[] = {
      {true, STEP_WAIT, 1, 1},   // held through the page's end: latched
      {true, STEP_WAIT, 1, 1},
      {false, STEP_WAIT, 0, 1},  // released
      {false, STEP_WAIT, 0, 1},
      {true, STEP_YIELD, 0, 0},  // a new press ends the page
  };
  int n = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(frame(f.held), f.flags);
    EXPECT_EQ(win().waitKeyState, f.latch);
    EXPECT_EQ(win().waitIconShown, f.icon);
  }
  EXPECT_EQ(PageWords.CurPageEntry, -1);
}

TEST_F(PageFlow, MessageButtonUnderThePointerTakesTheDecidePress) {
  REGset(REG_MWBT_POINTED, 4);
  // A frame without the key comes first, so the latch cannot be what blocks the next press.
  EXPECT_EQ(frame(false), uint32_t(STEP_WAIT));
  EXPECT_EQ(frame(true), uint32_t(STEP_WAIT));
  REGset(REG_MWBT_POINTED, 0);
  // The button is still down from the blocked frame. The page ends without a release in between,
  // so a press taken by the message button must not set the latch.
  EXPECT_EQ(frame(true), uint32_t(STEP_YIELD));
}

TEST_F(PageFlow, AutoWaitsForReadAndUnreadPages) {
  ::Text.AutoWaits[0] = 48;
  ::Text.AutoWaits[1] = 32;
  // The waits fit a step of 16 per frame: an unread page uses 48 and ends in frame 3, a read page
  // uses 32 and ends in frame 2.
  const struct {
    int32_t read, frames;
  } cases[] = {{0, 3}, {1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    // The previous case closed its page, so each case opens one again and restarts the elapsed
    // time.
    openPage(8);
    PageReadFlag = c.read;
    PageWords.AutoWaitElapsed = 0;
    Engine.EngineFlags = ENG_AUTO_MODE | ENG_AUTO_ACTIVE;
    // Starts at 1 because the last frame is checked after the loop, where it must yield instead of
    // wait.
    for (int32_t i = 1; i < c.frames; ++i) {
      EXPECT_EQ(frame(false), uint32_t(STEP_WAIT)) << i;
      EXPECT_EQ(win().waitIconShown, 1);
    }
    EXPECT_EQ(frame(false), uint32_t(STEP_YIELD));
    EXPECT_EQ(win().waitIconShown, 0);
  }
}

TEST_F(PageFlow, AutoCancelKeyStopsAutoMode) {
  Engine.EngineFlags = ENG_AUTO_MODE | ENG_AUTO_ACTIVE;
  ::Text.AutoWaits[0] = 1000;
  // Set directly because frame() would overwrite BtnHeld. The long auto wait of 1000 keeps the
  // page from ending by itself in this frame.
  Input.BtnHeld = 0x2000;  // in the auto-cancel mask
  Interp.StepFlags = 0;
  PGEpageEnd(20, 1);
  EXPECT_EQ(Interp.StepFlags, uint32_t(STEP_WAIT));
  EXPECT_EQ(Engine.EngineFlags & (ENG_AUTO_MODE | ENG_AUTO_ACTIVE), 0u);
  EXPECT_EQ(win().waitIconShown, 0);
}

TEST_F(PageFlow, WaitZeroMarksReadAndLeavesTheStepFlags) {
  win().waitIconShown = 1;
  // A result of 0 means neither STEP_WAIT nor STEP_YIELD was added, even with the decide button
  // down. The page is still closed in full, as the next checks show.
  EXPECT_EQ(frame(true, 0), 0u);
  EXPECT_EQ(SAVisPageRead(7), 1);
  EXPECT_EQ(win().waitIconShown, 0);
  EXPECT_EQ(PageWords.CurPageEntry, -1);
}

TEST_F(PageFlow, HideThenShowRequestsWaitAFrameEach) {
  Cell* c = SCRallocCell(30);
  ASSERT_NE(c, nullptr);
  c->visible = 1;
  MsgHide.MsgHideList[0][0] = 30;
  MsgHide.MsgHideList[0][1] = 2;
  MsgHide.MsgHideCount = 1;
  MsgHide.MsgHideRequest = 1;
  EXPECT_EQ(frame(false), uint32_t(STEP_WAIT));
  EXPECT_EQ(c->visible, 0);
  EXPECT_EQ(Engine.MsgHideState, 1);
  EXPECT_EQ(frame(true), uint32_t(STEP_WAIT));  // hidden: keys do nothing
  MsgHide.MsgShowRequest = 1;
  EXPECT_EQ(frame(false), uint32_t(STEP_WAIT));
  EXPECT_EQ(c->visible, 1);
  EXPECT_EQ(Engine.MsgHideState, 0);
  // An exempt window ignores the hiding.
  win().windowFlags = MSGWIN_NO_HIDE;
  MsgHide.MsgHideRequest = 1;
  EXPECT_EQ(frame(false), uint32_t(STEP_WAIT));
  EXPECT_EQ(c->visible, 1);
}

TEST_F(PageFlow, AnUnknownWindowUsesWindowZero) {
  ::Text.MsgWindowTable[0].id = 21;
  Interp.StepFlags = 0;
  // No table entry has the id 999. The page end must then select entry 0 and show the icon there,
  // rather than use window 20 in entry 1.
  PGEpageEnd(999, 1);
  EXPECT_EQ(::Text.CurMsgWindow, 0);
  EXPECT_EQ(::Text.MsgWindowTable[0].waitIconShown, 1);
}

TEST_F(PageFlow, WaitIconPlaceBits) {
  Cell* c = SCRcell(20);
  c->x = 100;
  c->y = 200;
  MsgWindow& w = win();
  w.cursorX = 40;
  w.cursorY = 60;
  w.waitOffsetX = 5;
  w.waitOffsetY = 7;
  // Page 7 is the open page, and its flags give the icon state checked at the end: 0x300 >> 8 = 3.
  PageIndex.PageFlags[7] = 0x300;
  // The low byte of place governs x and the next byte y. In each, 1 adds the offset, 2 drops the
  // cursor and 4 drops the cell. The divisor d applies to the cursor alone: for 0x0104 with d = 2,
  // x = 40 / 2 = 20 and y = 200 + 60 / 2 + 7 = 237.
  const struct {
    int32_t place, d, x, y;
  } cases[] = {
      {0x0000, 1, 140, 260},  // cursor and cell
      {0x0101, 1, 145, 267},  // with the offset
      {0x0602, 2, 100, 0},    // x: the cell only; y: nothing
      {0x0104, 2, 20, 237},   // x: the cursor halved; y: all three, cursor halved
  };
  for (const auto& k : cases) {
    w.waitPosMode = k.place;
    // The same window serves all the cases, so each call must work the place out anew and not add
    // to the last one.
    PGEplaceWaitIcon(w, k.d);
    EXPECT_EQ(w.waitIconX, k.x) << k.place;
    EXPECT_EQ(w.waitIconY, k.y) << k.place;
  }
  EXPECT_EQ(w.waitIconState, 3);
}

// ---- choices

class Choices : public PageFlow {
 protected:
  void SetUp() override {
    PageFlow::SetUp();
    GlobalData.GlobalSaveWritable = 1;
  }
  bool takeSaveWritten() {
    const std::string path = str() + "/KZR_gbl.dat";
    // Removing succeeds only if the file exists. One call therefore tells whether a save was
    // written since the last check and clears the way for the next.
    const bool written = std::remove(path.c_str()) == 0;
    return written;
  }
  // Builds a new image for each call. Records, flags and history set before the call are still in
  // place when the script runs.
  void run(const std::function<void(ImageWriter&)>& script, bool replay = false) {
    ImageWriter w;
    script(w);
    TESTrunMain(w, replay);
  }
};

TEST_F(Choices, FirstTakingWritesOnceAndScriptFlagsGo) {
  SELrecordChoice(2);
  // Choice n is bit n, so choice 2 gives 1 << 2 = 4.
  EXPECT_EQ(SELfindRecord(7)->Bits, 0x4u);
  EXPECT_EQ(History.Choices[0], 2);
  EXPECT_TRUE(takeSaveWritten());
  SELrecordChoice(2);
  // The bit was already set, so the record did not change and no file is written.
  EXPECT_FALSE(takeSaveWritten());
  // Taking the choice again drops these upper bits and leaves 4. That changes the record, so the
  // save is written once more.
  SELfindRecord(7)->Bits |= 0x30000;
  SELrecordChoice(2);
  EXPECT_EQ(SELfindRecord(7)->Bits, 0x4u);
  EXPECT_TRUE(takeSaveWritten());
}

TEST_F(Choices, ChoicesOutsideTheRecordAndAnEmptyHistory) {
  Engine.EngineFlags = ENG_SKIP_CANCEL;
  // A 32-bit word has no bit 40, and shifting that far is undefined in C++, so no record may be
  // made. The history still gets the choice, and the skip-cancel flag is still cleared.
  SELrecordChoice(40);
  EXPECT_EQ(SELfindRecord(7), nullptr);
  EXPECT_EQ(History.Choices[0], 40);
  EXPECT_EQ(Engine.EngineFlags, 0u);
  SELrecordChoice(31);
  EXPECT_EQ(SELfindRecord(7)->Bits, 0x80000000u);
  History.reset();
  // Set again so that its survival shows the call left even the flags alone.
  Engine.EngineFlags = ENG_SKIP_CANCEL;
  SELrecordChoice(1);  // no history: nothing at all
  EXPECT_EQ(Engine.EngineFlags, uint32_t(ENG_SKIP_CANCEL));
}

TEST_F(Choices, FullRecordsKeepNewPagesInTheHistoryOnly) {
  // Every slot gets a page number that is neither 0, which would mark it free, nor 7 or 9, which
  // would match the pages used below.
  for (int32_t i = 0; i < SAV_CHOICE_COUNT; ++i) GlobalData.ChoiceRecords[i] = {1000 + i, 1};
  SELrecordChoice(3);
  EXPECT_EQ(SELfindRecord(7), nullptr);
  EXPECT_EQ(History.Choices[0], 3);
  run([](ImageWriter& w) { w.stmt("IGblSelSet", {Int(9), Int(0), Int(5)}); });
  EXPECT_EQ(SELfindRecord(9), nullptr);
}

TEST_F(Choices, GblSelSetOpsFollowTheDivisionRule) {
  // With a value of 0, ops 19, 20 and 35 must leave the word at 12, since dividing by zero is
  // undefined.
  const struct {
    int32_t op, value;
    uint32_t bits;
  } cases[] = {{0, 12, 12}, {1, 3, 15}, {2, 4, 8}, {16, 2, 14}, {19, 0, 12}, {20, 0, 12}, {35, 0, 12}, {19, 5, 2}};
  for (const auto& c : cases) {
    // Restored for each case, because every expected result is worked out from 12.
    GlobalData.ChoiceRecords[0] = {9, 12};
    run([&](ImageWriter& w) { w.stmt("IGblSelSet", {Int(9), Int(c.op), Int(c.value)}); });
    EXPECT_EQ(SELfindRecord(9)->Bits, c.bits) << c.op;
  }
  GlobalData.ChoiceRecords[0] = {9, 12};
  run([](ImageWriter& w) {
    // For op 255 the third operand is a register that receives the bits. It has to run before the
    // delete below.
    w.stmt("IGblSelSet", {Int(9), Int(255), Int(400)});
    w.stmt("IGblSelSet", {Int(0), Int(0), Int(1)});      // page 0 marks free records
    w.stmt("IGblSelSet", {Int(40000), Int(0), Int(1)});  // past the pages
    w.stmt("IGblSelDel", {Int(9)});
  });
  EXPECT_EQ(REGget(400), 12);
  EXPECT_EQ(SELfindRecord(9), nullptr);
  EXPECT_EQ(SELfindRecord(40000), nullptr);
  // Slot 1 is still free, so neither page 0 nor page 40000 was given a record.
  EXPECT_EQ(GlobalData.ChoiceRecords[1].Page, 0);
}

TEST_F(Choices, SelStartPicksTheTakenOrFlaggedColours) {
  // Taken is bit 1 and flagged is bit 1 + 16 = 17, which together make 0x20002.
  GlobalData.ChoiceRecords[0] = {7, 0x20002};  // choice 1 taken and flagged
  const struct {
    int32_t choice, table;
  } cases[] = {{1, COLOR_TABLE_FLAGGED_CHOICE}, {0, COLOR_TABLE_NORMAL}, {40, COLOR_TABLE_NORMAL}};
  for (const auto& c : cases) {
    ::Text.TextColorTable = COLOR_TABLE_NORMAL;
    run([&](ImageWriter& w) { w.stmt("ISelStart", {Int(c.choice), Int(0)}); });
    EXPECT_EQ(::Text.TextColorTable, c.table) << c.choice;
  }
  // With the flag bit gone, the same choice gets the taken colours. When both bits are set, the
  // flag wins.
  GlobalData.ChoiceRecords[0] = {7, 0x2};
  run([](ImageWriter& w) { w.stmt("ISelStart", {Int(1), Int(0)}); });
  EXPECT_EQ(::Text.TextColorTable, COLOR_TABLE_TAKEN_CHOICE);
  run([](ImageWriter& w) { w.stmt("ISelEnd"); });
  EXPECT_EQ(::Text.TextColorTable, COLOR_TABLE_AFTER_PAGE);
}

TEST_F(Choices, ReplayColoursTheLinesNotTaken) {
  History.Choices[0] = 2;
  History.Cursor = 0;
  ::Text.TextColorTable = COLOR_TABLE_REPLAY;
  run([](ImageWriter& w) { w.stmt("ISelStart", {Int(2), Int(0)}); }, true);
  EXPECT_EQ(::Text.TextColorTable, COLOR_TABLE_REPLAY);
  run([](ImageWriter& w) { w.stmt("ISelStart", {Int(1), Int(0)}); }, true);
  EXPECT_EQ(::Text.TextColorTable, COLOR_TABLE_OTHER_CHOICE);
}

TEST_F(Choices, SkipAndAutoCommands) {
  // 0x10000 addresses skip and 0x20000 auto. Mode 1 turns skip on and mode 2 turns it off, while
  // mode 0 turns on an auto mode that was off. ENG_KEY_HELD is set after all three, and the last
  // case also loses the replay and stop-at-choice flags.
  const struct {
    uint32_t before;
    int32_t flags, mode;
    uint32_t after;
  } cases[] = {
      {0, 0x10000, 1, ENG_SKIP_MODE | ENG_SKIP_ACTIVE | ENG_KEY_HELD},
      {ENG_SKIP_MODE | ENG_SKIP_ACTIVE | ENG_KEY_HELD, 0x10000, 2, ENG_KEY_HELD},
      {ENG_REPLAY | ENG_STOP_AT_CHOICE, 0x20000, 0, ENG_AUTO_MODE | ENG_AUTO_ACTIVE | ENG_KEY_HELD},
  };
  for (const auto& c : cases) {
    Engine.EngineFlags = c.before;
    run([&](ImageWriter& w) { w.stmt("ISkipSet", {Int(c.flags), Int(c.mode)}).stmt("ISkipGet", {Int(70)}); });
    EXPECT_EQ(Engine.EngineFlags, c.after) << c.flags << "," << c.mode;
    EXPECT_EQ(uint32_t(REGget(70)), c.after);
  }
  // A selection ends both skip and auto but must keep the stop-at-choice setting.
  Engine.EngineFlags = ENG_STOP_AT_CHOICE | ENG_SKIP_MODE | ENG_SKIP_ACTIVE | ENG_AUTO_MODE;
  run([](ImageWriter& w) { w.stmt("ISelect", {Int(0), Int(0)}); });
  EXPECT_EQ(Engine.EngineFlags, uint32_t(ENG_STOP_AT_CHOICE));
  run([](ImageWriter& w) { w.stmt("IGblPageMode", {Int(0x20000)}); });
  EXPECT_EQ(PageWords.PageModeFlags, 0x20000u);
}

}  // namespace
