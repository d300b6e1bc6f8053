// Operators and built-in functions, over values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "script/register_file.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/math.h"
#include "script/operators.h"
#include "shell/input.h"
#include "support/script_image.h"

namespace {

// Runs row index over the operands as the step loop would and answers the result left at
// the base of the command's operands.
Instruction run(int32_t index, std::vector<Instruction> operands) {
  EvalStack.reset();
  for (const Instruction& ins : operands) SCRevalPush(ins);
  EvalStack.count -= static_cast<int32_t>(operands.size());
  ArgCursor cursor{0, static_cast<int8_t>(operands.size())};
  SCRcommandRun(index)(&cursor);
  return EvalStack.entries[EvalStack.count - 1];
}
Instruction I(int32_t v) { return Instruction{0, 0, OPND_INT, v}; }
Instruction R(int32_t n) { return Instruction{0, 0, OPND_REG, n}; }
Instruction L(int32_t n) { return Instruction{0, 0, OPND_LOCAL, n}; }
int32_t value(int32_t index, std::vector<Instruction> operands) { return run(index, std::move(operands)).value; }

class Operators : public ::testing::Test {
 protected:
  void SetUp() override { TESTstartScripts(); }
};

TEST_F(Operators, ArithmeticAndBitsByRow) {
  struct Case {
    int32_t row;
    std::vector<int32_t> args;
    int32_t expected;
  };
  const Case cases[] = {
      {10, {-5}, -5},
      {11, {0x0F}, -16},
      {12, {0}, 1},
      {12, {7}, 0},
      {13, {5}, -5},
      {13, {INT32_MIN}, INT32_MIN},
      {16, {0x10000, 0x10001}, 0x10000},  // low 32 bits of 0x100010000
      {17, {-7, 2}, -3},
      {18, {-7, 2}, -1},
      {18, {7, -2}, 1},
      {17, {INT32_MIN, -1}, INT32_MIN},
      {18, {INT32_MIN, -1}, 0},
      {17, {5, 0}, 5},  // a zero divisor gives the dividend
      {18, {5, 0}, 5},
      {17, {-5, 0}, -5},
      {19, {INT32_MAX, 1}, INT32_MIN},
      {20, {3, 5}, -2},
      {21, {1, 33}, 2},
      {22, {-8, 1}, -4},
      {22, {-1, 31}, -1},
      {23, {2, 2}, 1},
      {23, {3, 2}, 0},
      {24, {-1, 0}, 1},
      {25, {2, 2}, 1},
      {26, {2, 2}, 0},
      {27, {4, 4}, 1},
      {28, {4, 4}, 0},
      {29, {0xC, 0xA}, 0x8},
      {30, {0xC, 0xA}, 0x6},
      {31, {0xC, 0xA}, 0xE},
      {32, {2, 3}, 1},
      {32, {2, 0}, 0},
      {33, {0, 0}, 0},
      {33, {0, -9}, 1},
      {44, {0xFF, 0x0F}, 0xF0},
      {45, {0x4000, 100}, 100},
      {46, {0x8000, 3}, -3},
      {45, {0xC000, 7}, -7},
      {46, {0x4000, 99}, 0},  // cos of a quarter turn is 0
      {50, {1, 33}, 2},
      {51, {-8, 1}, 2147483644},
      {51, {-1, 32}, -1},  // counts modulo 32
  };
  for (const Case& c : cases) {
    std::vector<Instruction> ops;
    for (int32_t a : c.args) ops.push_back(I(a));
    EXPECT_EQ(value(c.row, ops), c.expected) << "row " << c.row << " " << CommandTable[c.row].name;
  }
}

TEST_F(Operators, FloatingPointFunctions) {
  struct Case {
    int32_t row, x, y, expected;
  };
  const Case cases[] = {
      {47, 0, 1, 16383},   // a quarter turn truncates one unit short
      {47, -1, 0, 32767},  // half a turn
      {47, 0, -1, -16383},
      {47, 1, 1, 8191},
      {47, 1, 0, 0},
      {47, 0, 0, 0},
      {48, 3, 4, 5},
      {48, 1, 1, 1},                     // 1.414... truncated
      {48, 65536, 65536, 92681},         // 92681.9 with no 32-bit overflow in the squares
      {48, INT32_MIN, 0, INT32_MIN},     // 2147483648 does not fit: the integer indefinite value
      {49, 16, 0, 4},
      {49, 15, 0, 3},
      {49, 2147395600, 0, 46340},
      {49, -1, 0, INT32_MIN},
  };
  for (const Case& c : cases) {
    std::vector<Instruction> ops{I(c.x)};
    if (c.row != 49) ops.push_back(I(c.y));
    EXPECT_EQ(value(c.row, ops), c.expected) << CommandTable[c.row].name << c.x << "," << c.y;
  }
}

TEST_F(Operators, AssignStoresThroughReferencesAndYieldsTheValue) {
  EXPECT_EQ(value(34, {R(5), I(3)}), 3);
  EXPECT_EQ(REGget(5), 3);
  EXPECT_EQ(value(34, {L(2), I(-4)}), -4);
  int32_t local = 0;
  ASSERT_TRUE(SCRgetLocal(2, &local));
  EXPECT_EQ(local, -4);
  // A float register view stores the float's bits.
  EXPECT_EQ(value(34, {Instruction{0, 0, OPND_REG_FLOAT, 6}, I(2)}), 2);
  EXPECT_EQ(static_cast<uint32_t>(REGget(6)), 0x40000000u);
  // Targets that are no variable, or lie outside the tables, store nothing and still yield v.
  EXPECT_EQ(value(34, {I(7), I(9)}), 9);
  EXPECT_EQ(REGget(7), 0);
  EXPECT_EQ(value(34, {R(5000), I(9)}), 9);
  EXPECT_EQ(value(34, {L(64), I(9)}), 9);
  // Indexing: register 10 indexed by 2 is register 12.
  const Instruction ref = run(15, {I(10)});
  const Instruction indexed = run(5, {I(ref.value), I(2)});
  EXPECT_EQ(value(34, {R(indexed.value), I(7)}), 7);
  EXPECT_EQ(REGget(12), 7);
}

TEST_F(Operators, InputFunctionsReadTheInputTables) {
  Input.Mouse.clientX = 120;
  Input.Mouse.clientY = 45;
  Input.KeyHeld[272] = 0x80;
  Input.BtnHeld = 0x5;
  EXPECT_EQ(value(35, {}), 120);
  EXPECT_EQ(value(36, {}), 45);
  EXPECT_EQ(value(37, {}), 0x80);
  EXPECT_EQ(value(38, {}), 0);
  EXPECT_EQ(value(43, {}), 5);
  EXPECT_EQ(value(42, {}), 0);
  EXPECT_EQ(value(41, {I(100), I(40), I(21), I(6)}), 1);
  EXPECT_EQ(value(41, {I(100), I(40), I(20), I(6)}), 0);  // x + w is exclusive
  EXPECT_EQ(value(41, {I(121), I(40), I(20), I(6)}), 0);
  EXPECT_EQ(value(41, {I(100), I(45), I(21), I(1)}), 1);
  EXPECT_EQ(value(41, {I(100), I(46), I(21), I(1)}), 0);
}

TEST_F(Operators, RandomFunctionsDrawFromTheirGenerators) {
  // Seed 0: x = 12345 = 0x3039; tempered: y = 0x3039 ^ (0x3039 >> 11) = 0x303F;
  // (0x303F << 7) & 0x9D2C5680 = 0x181F80 & 0x9D2C5680 = 0x81680, y = 0x826BF;
  // (y << 15) & 0xEFC60000 = 0x135F8000 & 0xEFC60000 = 0x3460000, y = 0x34E26BF;
  // y >> 18 = 0xD3, y = 0x34E266C; (y >> 16) % 10 = 0x34E % 10 = 846 % 10 = 6.
  Math.RandState = 0;
  EXPECT_EQ(value(39, {I(10)}), 6);
  EXPECT_EQ(Math.RandState, 0x34E266Cu);
  EXPECT_EQ(value(39, {I(0)}), 0);
  // The first unseeded Mersenne Twister output is 3499211612; mod 1000 = 612.
  EXPECT_EQ(value(40, {I(1000)}), 612);
  EXPECT_EQ(value(40, {I(0)}), 0);
}

TEST_F(Operators, RowsAreWired) {
  for (int32_t row = 10; row <= 51; ++row) EXPECT_TRUE(SCRcommandBuilt(row)) << row;
}

}  // namespace
