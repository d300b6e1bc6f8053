// The step loop on statements decoded at load: a script loaded again in its slot runs its own
// statements, and the edges of a statement (a full stack, code that ends in operands) hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/command_table.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "script/register_file.h"
#include "script/slots.h"
#include "support/script_image.h"

namespace {

class StepDecode : public ::testing::Test {
 protected:
  void SetUp() override { TESTstartScripts(); }
};

std::vector<uint8_t> compiled(const char* text) {
  std::vector<CompileError> errors;
  std::vector<uint8_t> image = SCRcompileSource(text, std::strlen(text), &errors);
  EXPECT_TRUE(errors.empty()) << SCRerrorLine(errors[0]);
  return image;
}

// Runs the main thread from the start of the script in slot.
int runFromStart(int32_t slot) {
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  main->scriptSlot = slot;
  SCRsetCellPc(*main, 0);
  Interp.CurScriptSlot = slot;
  return SCRrunFrame();
}

// The second script's statements have other operand counts at the same places, so it only
// computes its sum when its own statements are decoded.
TEST_F(StepDecode, AScriptLoadedAgainInItsSlotRunsItsOwnStatements) {
  const char* const first = "@70 = 1\n@71 = 2\n";
  const char* const second = "@72 = @1 + @2 * @3\n@73 = 6\n";
  enum How { FreedAndLoaded, FixedSlotTakesAnother };
  for (How how : {FreedAndLoaded, FixedSlotTakesAnother}) {
    SCOPED_TRACE(how == FreedAndLoaded ? "freed and loaded again" : "a fixed slot takes another script");
    Registers.reset();
    REGset(1, 3);
    REGset(2, 4);
    REGset(3, 5);
    TESTaddScript("one", compiled(first));
    TESTaddScript("two", compiled(second));
    const int32_t slot = how == FreedAndLoaded ? SCRload(-1, "one.gks") : SCRload(5, "one.gks");
    ASSERT_NE(slot, 0);
    runFromStart(slot);
    ASSERT_EQ(REGget(70), 1);
    ASSERT_EQ(REGget(71), 2);
    if (how == FreedAndLoaded) {
      SCRfreeSlot(slot);
      TESTaddScript("one", compiled(second));
      ASSERT_EQ(SCRload(-1, "one.gks"), slot);
    } else {
      ASSERT_EQ(SCRload(5, "two.gks"), slot);
    }
    runFromStart(slot);
    EXPECT_EQ(REGget(72), 23);
    EXPECT_EQ(REGget(73), 6);
    EXPECT_EQ(EvalStack.count, 0);
    SCRfreeSlot(slot);
  }
}

// Pushes onto a full stack are dropped: the command reads the two operands that still fit.
TEST_F(StepDecode, OperandsPastAFullStackAreDropped) {
  ImageWriter w;
  w.label("s");
  for (int i = 0; i < EVAL_STACK_SIZE - 2; ++i) w.raw(Instruction{0, 0, OPND_INT, 9});
  for (int32_t v : {80, 5, 6, 7}) w.raw(Instruction{0, 0, OPND_INT, v});
  w.raw(Instruction{0, 2, static_cast<uint16_t>(SCRfindCommand("RegSet")), 0});
  w.raw(Instruction{0, 0, static_cast<uint16_t>(SCRspecialToken(TOK_END)), 0});
  w.stmt("RegSet", {Int(81), Int(1)});
  TESTaddScript("full", w.build());
  ASSERT_TRUE(TESTstartMain("full.gks"));
  EXPECT_EQ(SCRrunFrame(), 1);
  EXPECT_EQ(REGget(80), 5);
  EXPECT_EQ(REGget(81), 1);
  EXPECT_EQ(EvalStack.count, 0);
}

// Code that ends inside a statement ends the thread there: the main one ends the game, a cell's
// leaves the list.
TEST_F(StepDecode, CodeEndingInOperandsEndsTheThread) {
  ImageWriter w;
  w.label("s").stmt("RegSet", {Int(90), Int(1)});
  w.raw(Instruction{0, 0, OPND_INT, 91}).raw(Instruction{0, 0, OPND_INT, 2});
  TESTaddScript("cut", w.build());
  ASSERT_TRUE(TESTstartMain("cut.gks"));
  EXPECT_EQ(SCRrunFrame(), 1);
  EXPECT_EQ(REGget(90), 1);
  EXPECT_EQ(REGget(91), 0);

  REGset(90, 0);
  Cell* c = SCRallocCell(3);
  ASSERT_NE(c, nullptr);
  c->scriptSlot = SCRload(-1, "cut.gks");
  SCRsetCellPc(*c, 0);
  Interp.ThreadList[Interp.ThreadCount++] = 3;
  Interp.CurThreadId = 3;
  Interp.CurThreadCell = c;
  Interp.CurScriptSlot = c->scriptSlot;
  uint32_t flags = 0;
  EXPECT_EQ(SCRstep(0, &flags), -1);
  EXPECT_EQ(flags, STEP_THREAD_END);
  EXPECT_EQ(REGget(90), 1);
  EXPECT_EQ(Interp.ThreadCount, 0);
}

}  // namespace
