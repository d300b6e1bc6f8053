// Cell creation and sprite-property commands, run from compiled scripts.
#include "script/register_file.h"
#include "render/cell_commands.h"
#include "render_fixture.h"

namespace {

using namespace rtest;

// Runs cell commands and reads their effect back from the cell record that SCRcell returns. Most
// tests compile statements into a script image and run it with runStatements, while show groups,
// clip rectangles and the erase from inside a cell's own thread go through direct C++ calls.
// Besides the stored values, the tests follow the changed field, which some commands raise and
// others leave alone. Where a command may hold the thread, a RegSet placed after it shows whether
// the script went on. Cells, surfaces and the clip table are shared by the whole program, so each
// test starts from resetRender.
class CellCommands : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
};

TEST_F(CellCommands, MakeGivesAHiddenCellWithTheCommandsDefaults) {
  ImageWriter w = script();
  // The long form gives every operand in order: cell 6, surface 3, source corner (1, 2), size 30 x
  // 40, position (7, 8, 9), priority 4. Cell 5 gets only its surface and so shows the defaults.
  w.stmt("CMake", {Int(5), Int(10)}).stmt("CMake", {Int(6), Int(3), Int(1), Int(2), Int(30), Int(40), Int(7), Int(8), Int(9), Int(4)});
  w.stmt("CMake", {Int(1500), Int(3)});  // the main thread is no sprite
  runStatements(w);
  const Cell* c = SCRcell(5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->source, 10);
  // This test makes no surface 10, so there is no size to take the width from and it stays 0.
  EXPECT_EQ(c->srcW, 0);
  EXPECT_EQ(c->visible, 0);
  EXPECT_EQ(c->changed, 0);
  EXPECT_EQ(c->alpha, 256);
  EXPECT_EQ(c->blend, 0);
  EXPECT_EQ(c->target, SURF_BACK);
  const Cell* d = SCRcell(6);
  EXPECT_EQ(d->srcX, 1);
  EXPECT_EQ(d->srcH, 40);
  EXPECT_EQ(d->x, 7);
  EXPECT_EQ(d->z, 9);
  EXPECT_EQ(d->priority, 4);
  // A pc other than 0 shows that CMake left the running script's own cell alone instead of setting
  // it up afresh.
  EXPECT_NE(SCRcell(CELL_MAIN_SCRIPT)->pc, 0);
}

// Each case runs one command on a new visible cell: surface 10 of 16 x 16, position (10, 20), flag
// cleared. Storing what the cell already holds leaves the flag at 0, as CSurf 10 and CMove by (0,
// 0) do. ChangeZ, CCKey and CGroup store their values without raising it, and CUpdate raises it
// with no other operand than the cell.
TEST_F(CellCommands, PropertiesAndTheirChangeFlags) {
  struct Case {
    const char* command;
    std::vector<ImageOperand> operands;
    int changed;
    // A plain function pointer, so the lambdas can't capture: a check sees the cell it is given
    // and global state such as REGget.
    bool (*check)(const Cell&);
  };
  // Worked values: CTone 300 is past 255, so it turns to white with 511 - 300 = 211. CReduct 3, 2
  // is the fraction 1.5, but 32768 alone is 16.16 fixed point, 0.5. CSrc with width 0 takes the
  // whole 16 x 16 surface and ignores the height 5 beside it. INT32_MIN leaves a field as it was.
  // CPosM 0x20 adds, so y is 20 + 7 = 27. CDrawMode with 255 writes the flags to the register
  // named by its second operand.
  const Case cases[] = {
      {"CShow", {Int(1), Int(2)}, 1, [](const Cell& c) { return c.visible == 2; }},
      {"CShow", {Int(1), Int(1)}, 0, [](const Cell& c) { return c.visible == 1; }},
      {"CShow", {Int(1), Int(0)}, 1, [](const Cell& c) { return c.visible == 0; }},
      {"ChangeZ", {Int(1), Int(9)}, 0, [](const Cell& c) { return c.z == 9; }},
      {"CUpdate", {Int(1)}, 1, [](const Cell&) { return true; }},
      {"CTone", {Int(1), Int(300)}, 1, [](const Cell& c) { return c.tone == 211 && c.toneColour == 0x00FFFFFFu; }},
      {"CTone", {Int(1), Int(100)}, 1, [](const Cell& c) { return c.tone == 100 && c.toneColour == 0u; }},
      {"CAlphaM", {Int(1), Int(128), Int(2)}, 1, [](const Cell& c) { return c.alpha == 128 && c.blend == 2; }},
      {"CAlphaM", {Int(1), Int(128), Int(4)}, 1, [](const Cell& c) { return c.alpha == 256 && c.blend == 0; }},
      {"CAlpha", {Int(1), Int(90)}, 1, [](const Cell& c) { return c.alpha == 90 && c.blend == 1; }},
      {"CToneC", {Int(1), Int(0x102030), Int(40)}, 1,
       [](const Cell& c) { return c.tone == 40 && c.toneColour == 0x102030u; }},
      {"CCKey", {Int(1), Int(0xFF00FF00)}, 0, [](const Cell& c) { return c.colourKey == 0xFF00FF00u; }},
      {"CSurf", {Int(1), Int(10)}, 0, [](const Cell& c) { return c.source == 10; }},
      {"CSurf", {Int(1), Int(11)}, 1, [](const Cell& c) { return c.source == 11; }},
      {"CDrawSurf", {Int(1), Int(30)}, 1, [](const Cell& c) { return c.target == 30; }},
      {"CGroup", {Int(1), Int(6), Int(3)}, 0, [](const Cell& c) { return c.groupBits == 6u && c.dependMask == 3u; }},
      {"CSrc", {Int(1), Int(0), Int(0), Int(0), Int(5)}, 0, [](const Cell& c) { return c.srcW == 16 && c.srcH == 16; }},
      {"CSrc", {Int(1), Int(2), Int(0), Int(0), Int(5)}, 1, [](const Cell& c) { return c.srcX == 2 && c.srcW == 16; }},
      {"CSrc", {Int(1), Int(0), Int(0), Int(8), Int(4)}, 1, [](const Cell& c) { return c.srcW == 8 && c.srcH == 4; }},
      {"CSrcC", {Int(1), Int(INT32_MIN), Int(3), Int(INT32_MIN), Int(INT32_MIN), Int(4), Int(INT32_MIN)}, 1,
       [](const Cell& c) { return c.srcX == 0 && c.srcY == 3 && c.srcW == 16 && c.originX == 4; }},
      {"CReduct", {Int(1), Int(3), Int(2)}, 1, [](const Cell& c) { return c.scaleX == 1.5f && c.scaleZ == 1.5f; }},
      {"CReduct", {Int(1), Int(32768)}, 1, [](const Cell& c) { return c.scaleY == 0.5f; }},
      {"CReductXY", {Int(1), Int(65536), Int(-32768)}, 1,
       [](const Cell& c) { return c.scaleX == 1.0f && c.scaleY == -0.5f && c.scaleZ == 1.0f; }},
      {"CMove", {Int(1), Int(0), Int(0)}, 0, [](const Cell& c) { return c.x == 10; }},
      {"CMove", {Int(1), Int(-3), Int(4)}, 1, [](const Cell& c) { return c.x == 7 && c.y == 24; }},
      {"CPos", {Int(1), Int(10), Int(20)}, 0, [](const Cell& c) { return c.x == 10; }},
      {"CPos", {Int(1), Int(10), Int(20), Int(0), Int(3)}, 1, [](const Cell& c) { return c.priority == 3; }},
      {"CPos", {Int(1), Int(10), Int(20), Int(0), Int(0), Int(1), Int(4)}, 1,
       [](const Cell& c) { return c.posScale == 0.25f; }},
      {"CPosZ", {Int(1), Int(10), Int(20), Int(5)}, 1, [](const Cell& c) { return c.z == 5; }},
      {"CPosM", {Int(1), Int(0x11), Int(5)}, 1, [](const Cell& c) { return c.x == 10 && c.y == 20; }},
      {"CPosM", {Int(1), Int(0x20), Int(0), Int(7)}, 1, [](const Cell& c) { return c.x == 10 && c.y == 27; }},
      {"CDrawMode", {Int(1), Int(2), Int(2)}, 1, [](const Cell& c) { return c.drawFlags == 0x10001u; }},
      {"CDrawMode", {Int(1), Int(40), Int(255)}, 1, [](const Cell&) { return REGget(40) == 0x10003; }},
      {"CRedraw", {Int(1)}, 0, [](const Cell&) { return true; }},
  };
  for (const Case& k : cases) {
    // Without a reset for each case, a value left by the one before could make a command look like
    // a change, or hide one.
    resetRender();
    solid(10, 16, 16, 0);
    Cell* c = shown(1, 10, 16, 16, 10, 20);
    // shown() leaves the flag raised, so it has to be cleared before the command can be seen to
    // raise it.
    c->changed = 0;
    ImageWriter w2 = script();
    // Operands of any count: built through the initializer list of one statement.
    switch (k.operands.size()) {
      // The length of a braced list is fixed at compile time, hence one branch for each count from
      // 1 to 7. A case with eight operands would match no branch and run an empty script, so it
      // needs a branch of its own.
      case 1: w2.stmt(k.command, {k.operands[0]}); break;
      case 2: w2.stmt(k.command, {k.operands[0], k.operands[1]}); break;
      case 3: w2.stmt(k.command, {k.operands[0], k.operands[1], k.operands[2]}); break;
      case 4: w2.stmt(k.command, {k.operands[0], k.operands[1], k.operands[2], k.operands[3]}); break;
      case 5: w2.stmt(k.command, {k.operands[0], k.operands[1], k.operands[2], k.operands[3], k.operands[4]}); break;
      case 6:
        w2.stmt(k.command, {k.operands[0], k.operands[1], k.operands[2], k.operands[3], k.operands[4], k.operands[5]});
        break;
      case 7:
        w2.stmt(k.command, {k.operands[0], k.operands[1], k.operands[2], k.operands[3], k.operands[4], k.operands[5],
                            k.operands[6]});
        break;
    }
    runStatements(w2);
    // Looked up again, so that a cell lost during the run stops at the assertion instead of being
    // read through the old pointer.
    c = SCRcell(1);
    ASSERT_NE(c, nullptr) << k.command;
    EXPECT_EQ(c->changed, k.changed) << k.command;
    EXPECT_TRUE(k.check(*c)) << k.command;
  }
}

TEST_F(CellCommands, ShowGroupHidesThenPopsBack) {
  solid(10, 4, 4, 0);
  shown(1, 10, 4, 4, 0, 0)->groupBits = 4;
  shown(2, 10, 4, 4, 0, 0)->groupBits = 1;
  Cell* hidden = shown(3, 10, 4, 4, 0, 0);
  hidden->groupBits = 4;
  hidden->visible = 0;
  // Selector 0 matches groupBits, 1 matches dependMask and 2 takes all cells. The third argument
  // is the new visibility, or -1 to pop the saved one, and the last asks for the old value to be
  // pushed first.
  CELshowGroup(0, 4, 0, 1);
  EXPECT_EQ(SCRcell(1)->visible, 0);
  EXPECT_EQ(SCRcell(2)->visible, 1);
  // A cell that was already hidden is pushed too, so the pop below returns it to hidden and not to
  // shown.
  EXPECT_EQ(SCRcell(3)->showDepth, 1);
  CELshowGroup(0, 4, -1, 0);
  EXPECT_EQ(SCRcell(1)->visible, 1);
  EXPECT_EQ(SCRcell(3)->visible, 0);
  EXPECT_EQ(SCRcell(1)->showDepth, 0);
  // A fourth push is ignored; the dependency selection and the all-cells selection.
  for (int i = 0; i < 4; ++i) CELshowGroup(2, 0, 1, 1);
  EXPECT_EQ(SCRcell(2)->showDepth, 3);
  SCRcell(2)->dependMask = 8;
  SCRcell(1)->dependMask = 1;
  SCRcell(3)->dependMask = 1;
  CELshowGroup(1, 8, 0, 0);
  EXPECT_EQ(SCRcell(2)->visible, 0);
  EXPECT_EQ(SCRcell(1)->visible, 1);
}

TEST_F(CellCommands, SourceWithAWaitHoldsTheThreadForItsFrames) {
  solid(10, 16, 16, 0);
  shown(1, 10, 16, 16, 0, 0);
  ImageWriter w = script();
  // The second operand is the number of frames to hold. The new source shows at once, while RegSet
  // has to wait until the hold is over.
  w.stmt("CSrcA", {Int(1), Int(3), Int(4), Int(0), Int(8), Int(8)}).stmt("RegSet", {Int(50), Int(1)});
  runStatements(w);
  EXPECT_EQ(SCRcell(1)->srcX, 4);
  EXPECT_EQ(REGget(50), 0);
  SCRrunFrame();
  SCRrunFrame();
  EXPECT_EQ(REGget(50), 0);
  SCRrunFrame();
  EXPECT_EQ(REGget(50), 1);  // held for three frames after the change
  // frames 0 changes without holding.
  resetRender();
  solid(10, 16, 16, 0);
  shown(1, 10, 16, 16, 0, 0);
  ImageWriter v = script();
  v.stmt("CSrcAC", {Int(1), Int(0), Int(2), Int(INT32_MIN), Int(INT32_MIN), Int(INT32_MIN), Int(1), Int(1)})
      .stmt("RegSet", {Int(50), Int(1)});
  runStatements(v);
  EXPECT_EQ(SCRcell(1)->srcX, 2);
  EXPECT_EQ(SCRcell(1)->originX, 1);
  EXPECT_EQ(REGget(50), 1);
}

TEST_F(CellCommands, EraseFreesCellsAndEndsAThreadThatLostItsCell) {
  solid(10, 4, 4, 0);
  for (int n : {1, 2, 7}) shown(n, 10, 4, 4, 0, 0);
  ImageWriter w = script();
  w.stmt("CErase", {Int(2)});
  runStatements(w);
  EXPECT_EQ(SCRcell(2), nullptr);
  EXPECT_NE(SCRcell(1), nullptr);
  // From a thread running in cell 7, every cell goes and the thread ends.
  Interp.CurThreadId = 7;
  // Thread id and cell are set by hand because the command is called directly, without the
  // interpreter stepping a thread.
  Interp.CurThreadCell = SCRcell(7);
  // Cleared first, so that the end flag checked below can only come from this erase.
  Interp.StepFlags = 0;
  // -1 selects every cell, yet the main script's cell must outlive it.
  for (int v : {-1}) {
    SCRevalPush(Instruction{0, 0, OPND_INT, v});
    // The command gets its operand through this cursor, which starts at 0 and spans one entry.
    ArgCursor cur{0, 1};
    EvalStack.count = 0;
    CELcmdErase(&cur);
  }
  EXPECT_EQ(SCRcell(1), nullptr);
  EXPECT_EQ(SCRcell(7), nullptr);
  EXPECT_NE(SCRcell(CELL_MAIN_SCRIPT), nullptr);
  EXPECT_TRUE(Interp.StepFlags & STEP_THREAD_END);
}

TEST_F(CellCommands, CommandsOnMissingCellsDoNothing) {
  ImageWriter w = script();
  w.stmt("CShow", {Int(44), Int(1)}).stmt("CPosZ", {Int(44), Int(1), Int(2), Int(3)}).stmt("CMove", {Int(44), Int(1), Int(1)});
  // Two frames are asked for on a cell that doesn't exist. If they held the thread, register 51
  // would still be 0 after the run.
  w.stmt("CSrcA", {Int(44), Int(2), Int(0), Int(0), Int(1), Int(1)}).stmt("RegSet", {Int(51), Int(1)});
  runStatements(w);
  EXPECT_EQ(SCRcell(44), nullptr);
  EXPECT_EQ(REGget(51), 1);
}

TEST_F(CellCommands, ClipRectanglesAreSharedAndTheTableFillsUp) {
  solid(10, 4, 4, 0);
  shown(1, 10, 4, 4, 0, 0);
  shown(2, 10, 4, 4, 0, 0);
  // The full screen rectangle is already entry 0, so it is shared and the count stays 1.
  EXPECT_EQ(CELsetClipRect(1, Rect{0, 0, 800, 600}), 0);
  EXPECT_EQ(ClipRects.ClipRectCount, 1);
  EXPECT_EQ(CELsetClipRect(1, Rect{1, 1, 5, 5}), 1);
  EXPECT_EQ(CELsetClipRect(2, Rect{1, 1, 5, 5}), 1);
  EXPECT_EQ(SCRcell(2)->clipIndex, 1);
  EXPECT_EQ(SCRcell(2)->changed, 1);  // from shown(); the clip does not flag
  // Cell -1 adds a rectangle without giving it to a cell. Indices 2 to 15 fill the sixteen
  // entries.
  for (int i = 2; i < 16; ++i) EXPECT_EQ(CELsetClipRect(-1, Rect{i, 0, 10, 10}), i);
  // With the table full a new rectangle gets -1, and the cell keeps the index it had.
  EXPECT_EQ(CELsetClipRect(2, Rect{99, 0, 100, 10}), -1);
  EXPECT_EQ(SCRcell(2)->clipIndex, 1);
}

}  // namespace
