// The operators, the assignment, If2 and Jump the step loop runs itself: the same results, the
// same budget and the same jumps as their run functions give.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "script/compiler.h"
#include "script/interpreter.h"
#include "script/register_file.h"
#include "script/slots.h"
#include "support/script_image.h"

namespace {

class InlineSteps : public ::testing::Test {
 protected:
  void SetUp() override { TESTstartScripts(); }
};

std::vector<uint8_t> compiled(const std::string& text) {
  std::vector<CompileError> errors;
  std::vector<uint8_t> image = SCRcompileSource(text.data(), text.size(), &errors);
  EXPECT_TRUE(errors.empty()) << SCRerrorLine(errors[0]);
  return image;
}

// Registers 1 to 4 hold INT_MAX, INT_MIN, -5 and 3; each statement stores into 80 + its index.
TEST_F(InlineSteps, OperatorsOnRegistersAndNumbers) {
  struct Case {
    const char* expression;
    int32_t expected;
  };
  const Case cases[] = {
      {"@1 + 1", INT_MIN}, {"@2 - 1", INT_MAX},  {"@3 < @4", 1},        {"@4 < @3", 0},      {"@4 < @4", 0},
      {"@4 > @4", 0},      {"@4 <= @4", 1},      {"@4 <= @3", 0},       {"@3 > @4", 0},      {"@4 > @3", 1},
      {"@3 >= @4", 0},     {"@3 >= @3", 1},      {"@4 == 3", 1},        {"@4 == @3", 0},     {"@3 != -5", 0},
      {"@3 != @4", 1},     {"@3 - @4 * 2", -11}, {"(@3 < @4) + @4", 4}, {"@3 + @4 + @4", 1},
  };
  std::string source;
  for (size_t i = 0; i < std::size(cases); ++i)
    source += "@" + std::to_string(80 + i) + " = " + cases[i].expression + "\n";
  TESTaddScript("ops", compiled(source));
  ASSERT_TRUE(TESTstartMain("ops.gks"));
  REGset(1, INT_MAX);
  REGset(2, INT_MIN);
  REGset(3, -5);
  REGset(4, 3);
  SCRrunFrame();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(REGget(static_cast<int32_t>(80 + i)), cases[i].expected) << cases[i].expression;
  EXPECT_EQ(EvalStack.count, 0);
}

// The counting loop runs its passes in one frame, leaves by the EndIf, and every jump leaves
// the cell naming its script.
TEST_F(InlineSteps, AnIf2JumpLoopCountsAndNamesTheScript) {
  TESTaddScript("count", compiled(":top\nIf2 @100 < 5\n@100 = @100 + 1\nJump \"top\"\nEndIf\n@101 = @100\n"));
  ASSERT_TRUE(TESTstartMain("count.gks"));
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  const int32_t slot = main->scriptSlot;
  std::strcpy(main->scriptName, "elsewhere");
  main->scriptSlot = slot;
  SCRrunFrame();
  EXPECT_EQ(REGget(100), 5);
  EXPECT_EQ(REGget(101), 5);
  main = SCRcell(CELL_MAIN_SCRIPT);
  EXPECT_STREQ(main->scriptName, "count");
  EXPECT_EQ(main->scriptSlot, slot);
}

// Each command taken inline uses up one step of the budget, as each statement end does.
TEST_F(InlineSteps, InlineCommandsTakeTheirStepOfTheBudget) {
  TESTaddScript("budget", compiled("@80 = @80 + 1\n@81 = @80 + 2\n"));
  ASSERT_TRUE(TESTstartMain("budget.gks"));
  // +, =, the end, +, =, the end.
  const int32_t expectedPcs[] = {4, 5, 6, 10, 11, 12};
  Interp.StepBudget = 1;
  int32_t pc = SCRcellPc(*SCRcell(CELL_MAIN_SCRIPT));
  for (int32_t expected : expectedPcs) {
    uint32_t flags = 0;
    pc = SCRstep(pc, &flags);
    EXPECT_EQ(flags, STEP_YIELD);
    EXPECT_EQ(pc, expected);
  }
  EXPECT_EQ(REGget(80), 1);
  EXPECT_EQ(REGget(81), 3);
  EXPECT_EQ(EvalStack.count, 0);
}

}  // namespace
