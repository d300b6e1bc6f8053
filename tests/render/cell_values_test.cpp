// Clip rectangles, overlay kinds, copies of sprite fields and work values.
#include <cstddef>

#include "render_fixture.h"
#include "script/command_api.h"
#include "script/register_file.h"
#include "support/diag_capture.h"

namespace {

using namespace rtest;

// Checks the cell commands that store values: clip rectangles, overlays, field copies, work values
// and message scaling. Each test allocates cells, runs a short script of commands and compares the
// cells, registers and thread locals afterwards. A refused command must leave the earlier value in
// place, so several tests first store a valid value and then try bad ones. SetUp clears the global
// tables, on which the expected indices and counts depend.
class CellValues : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
};

TEST_F(CellValues, ClipRectanglesAreSharedAndASeventeenthIsRefused) {
  for (int n = 0; n < 3; ++n) SCRallocCell(n);
  ImageWriter w = script();
  w.stmt("CClip", {Int(0), Int(0), Int(0), Int(800), Int(600)});
  w.stmt("CClip", {Int(1), Int(10), Int(20), Int(30), Int(40)});
  // The same four numbers as for cell 1, so both cells share index 1 and only two entries are
  // used.
  w.stmt("CClip", {Int(2), Int(10), Int(20), Int(30), Int(40)});
  runStatements(w);
  EXPECT_EQ(SCRcell(0)->clipIndex, 0);
  EXPECT_EQ(SCRcell(1)->clipIndex, 1);
  EXPECT_EQ(SCRcell(2)->clipIndex, 1);
  EXPECT_EQ(ClipRects.ClipRectCount, 2);
  EXPECT_EQ(SCRcell(1)->changed, 0);
  ImageWriter fill = script();
  // Fourteen new rectangles join the two present and fill all 16 entries. Cell 0 takes a new entry
  // each time and ends at index 15.
  for (int i = 0; i < 14; ++i) fill.stmt("CClip", {Int(0), Int(i), Int(0), Int(100), Int(100)});
  // With the table full this rectangle gets no entry, and cell 1 keeps index 1.
  fill.stmt("CClip", {Int(1), Int(99), Int(0), Int(100), Int(100)});
  TESTrunMain(fill);
  EXPECT_EQ(ClipRects.ClipRectCount, 16);
  EXPECT_EQ(SCRcell(0)->clipIndex, 15);
  EXPECT_EQ(SCRcell(1)->clipIndex, 1);
}

TEST_F(CellValues, OverlayKindsAndAFollowedCellInsideTheTable) {
  DiagCapture diag;
  SCRallocCell(1);
  ImageWriter w = script();
  // Cell 7 is not allocated: the followed number only has to lie within the table.
  w.stmt("COvl", {Int(1), Int(2), Int(7)});
  runStatements(w);
  EXPECT_EQ(SCRcell(1)->overlay, OVL_LINKED);
  EXPECT_EQ(SCRcell(1)->follow, 7);
  ImageWriter refused = script();
  // Two followed cells outside the table and one unknown kind. None of them changes the cell, and
  // two of the three leave a diagnostic line.
  refused.stmt("COvl", {Int(1), Int(2), Int(1500)}).stmt("COvl", {Int(1), Int(2), Int(-3)}).stmt("COvl", {Int(1), Int(9), Int(0)});
  TESTrunMain(refused);
  EXPECT_EQ(SCRcell(1)->overlay, OVL_LINKED);
  EXPECT_EQ(SCRcell(1)->follow, 7);
  EXPECT_EQ(diag.lines.size(), 2u);
  ImageWriter kinds = script();
  kinds.stmt("COvl", {Int(1), Int(1), Int(0)});
  TESTrunMain(kinds);
  EXPECT_EQ(SCRcell(1)->overlay, OVL_OVERLAY);
  // Kind 1 does not store its third operand, so the followed cell stays 7 instead of becoming 0.
  EXPECT_EQ(SCRcell(1)->follow, 7);
  ImageWriter none = script();
  none.stmt("COvl", {Int(1), Int(0), Int(0)});
  TESTrunMain(none);
  EXPECT_EQ(SCRcell(1)->overlay, OVL_NONE);
}

TEST_F(CellValues, CopiesTakeTheSpriteFieldsAndLeaveTheRest) {
  Cell* s = SCRallocCell(1);
  Cell* d = SCRallocCell(2);
  auto* sb = reinterpret_cast<uint8_t*>(s);
  auto* db = reinterpret_cast<uint8_t*>(d);
  for (size_t i = 0; i < sizeof(Cell); ++i) {
    // Since 7 is odd, the pattern gives 256 different values before it repeats, so a field copied
    // to a wrong offset shows up.
    sb[i] = uint8_t(i * 7 + 1);
    db[i] = uint8_t(0xA5);
  }
  ImageWriter w = script();
  // The copy into registers from 4990 runs past the last one. Registers 4990 to 4999 take the
  // first ten words, ending with the word at offset 36, and the rest are dropped.
  w.stmt("CCopy", {Int(2), Int(1)}).stmt("CCopyReg", {Int(100), Int(1)}).stmt("CCopyReg", {Int(4990), Int(1)});
  // Cell 44 does not exist, so the earlier copy in cell 2 must survive.
  w.stmt("CCopy", {Int(2), Int(44)});
  runStatements(w);
  for (size_t i = 0; i < sizeof(Cell); ++i) {
    const bool copied = i < 92 || (i >= 112 && i < 156);
    ASSERT_EQ(db[i], copied ? sb[i] : uint8_t(0xA5)) << "byte " << i;
  }
  // Offsets 0 to 91, then 112 to 155, one word a register.
  auto word = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, sb + offset, 4);
    return v;
  };
  EXPECT_EQ(REGget(100), word(0));
  EXPECT_EQ(REGget(122), word(88));
  // The first 92 bytes fill 23 registers, 100 to 122. The second block's 11 words follow without a
  // gap and end at 133, so 134 stays 0.
  EXPECT_EQ(REGget(123), word(112));
  EXPECT_EQ(REGget(133), word(152));
  EXPECT_EQ(REGget(134), 0);
  EXPECT_EQ(REGget(4999), word(36));
}

TEST_F(CellValues, WorkValuesFollowTheOneValueOp) {
  struct Case {
    int32_t initial, value, op, expected;
  };
  // Ops 1 to 4 are or, and-not, and, exclusive or; 16 to 18 add, subtract and multiply with
  // wraparound. Op 19 is the signed quotient, 20 the signed remainder and 35 the unsigned
  // quotient: -8 read as 4294967288, divided by 2, gives 2147483644. A zero divisor leaves the
  // value alone.
  const Case cases[] = {
      {7, 5, 0, 5},
      {0x0F, 0xF0, 1, 0xFF},
      {0xFF, 0x0F, 2, 0xF0},
      {0xFF, 0x0F, 3, 0x0F},
      {0xFF, 0x0F, 4, 0xF0},
      {INT32_MAX, 1, 16, INT32_MIN},
      {INT32_MIN, 1, 17, INT32_MAX},
      {0x10000, 0x10000, 18, 0},
      {-3, 4, 34, -12},
      {-8, 2, 19, -4},
      {-7, 2, 20, -1},
      {-8, 2, 35, 2147483644},
      {-8, 0, 19, -8},
      {-8, 0, 20, -8},
      {-8, 0, 35, -8},
      {INT32_MIN, -1, 19, INT32_MIN},
      {41, 3, 255, 41},
      {41, 3, -2, 41},
      {41, 3, 5, 41},
  };
  ImageWriter w = script();
  int32_t i = 0;
  for (const Case& c : cases) {
    // Each case has its own thread local, so one script can run them all and a failure in one does
    // not disturb the next.
    Interp.ThreadLocals[CELL_MAIN_SCRIPT][i] = c.initial;
    w.stmt("CLWrk", {Int(-1), Int(i), Int(c.value), Int(c.op)});
    ++i;
  }
  Interp.ThreadLocals[9][63] = 11;
  w.stmt("CLWrk", {Int(9), Int(63), Int(30), Int(255)});
  w.stmt("CLWrk", {Int(9), Int(64), Int(1), Int(0)});
  w.stmt("CLWrk", {Int(1501), Int(0), Int(1), Int(0)});
  // Work values of cells: -1 is the running thread's.
  SCRallocCell(4);
  // -1 names the main script's cell here: 5 is stored, then its remainder by 3 leaves 2.
  w.stmt("CWrk", {Int(-1), Int(0), Int(5), Int(0)}).stmt("CWrk", {Int(-1), Int(0), Int(3), Int(20)});
  w.stmt("CWrk", {Int(4), Int(1), Int(9), Int(0)}).stmt("CWrk", {Int(4), Int(1), Int(40), Int(255)});
  // A register of -1, a work index of 4 and the missing cell 5 below must all leave the checked
  // values as they are.
  w.stmt("CWrk", {Int(4), Int(1), Int(-1), Int(255)}).stmt("CWrk", {Int(4), Int(4), Int(1), Int(0)});
  w.stmt("CWrk", {Int(5), Int(0), Int(1), Int(0)});
  runStatements(w);
  i = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Interp.ThreadLocals[CELL_MAIN_SCRIPT][i], c.expected) << "op " << c.op << " value " << c.value;
    ++i;
  }
  EXPECT_EQ(REGget(3), 41);  // the ops that change nothing store into register value
  EXPECT_EQ(REGget(30), 11);
  EXPECT_EQ(SCRcell(CELL_MAIN_SCRIPT)->work[0], 2);
  EXPECT_EQ(SCRcell(4)->work[1], 9);
  EXPECT_EQ(REGget(40), 9);
  EXPECT_EQ(SCRcell(4)->work[0], 0);
}

TEST_F(CellValues, AdjMsgDoublesTheSourceAroundAPoint) {
  for (int lock : {0, 1}) {
    resetRender();
    Kernels.TextScaleLock = lock;
    Cell* c = SCRallocCell(3);
    c->srcX = 110;
    c->srcY = 60;
    c->srcW = 40;
    c->srcH = 20;
    ImageWriter w = script();
    w.stmt("CAdjMsg", {Int(3), Int(100), Int(50)});
    runStatements(w);
    c = SCRcell(3);
    // The distance from the point (100, 50) is doubled: 110 is 10 away and moves to 120, 60 moves
    // to 70. With the lock set the position stays, but width and height still double.
    EXPECT_EQ(c->srcX, lock ? 110 : 120);
    EXPECT_EQ(c->srcY, lock ? 60 : 70);
    EXPECT_EQ(c->srcW, 80);
    EXPECT_EQ(c->srcH, 40);
    EXPECT_EQ(c->changed, 0);
  }
}

}  // namespace
