// The command table: its signature, known rows and the stand-in of rows not built yet.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine.h"
#include "script/command_table.h"
#include "script/interpreter.h"

namespace {

// Checks the command table against fixed values: its signature, rows at known indices, the token
// lookup and the functions bound to rows. Compiled code stores a row's index as the instruction
// type, so moving a row changes the meaning of existing images. Several tests write to state
// shared by the process, namely EvalStack, Interp and the registrations.
TEST(CommandTable, SignatureOverAllRowsIsTheImageSignature) {
  EXPECT_EQ(SCRtableSignature(CommandTable, COMMAND_COUNT), 0x0AEE018Eu);
  // The array holds a closing row past COMMAND_COUNT, which the signature's count leaves out.
  EXPECT_EQ(CommandTable[COMMAND_COUNT].name, nullptr);
  EXPECT_EQ(CommandTable[COMMAND_COUNT].precedence, -997);
  EXPECT_EQ(CommandTable[COMMAND_COUNT].special, -1);
}

TEST(CommandTable, SignatureHashesNamesAndFieldsAsSignedBytes) {
  // One row "A" with fields 1, -1 and six zeros: h = 65, then 32 field bytes.
  const CommandDef one[1] = {{"A", nullptr, 1, -1, 0, 0, 0, 0, 0, 0}};
  uint32_t h = 65;
  const int8_t bytes[32] = {1, 0, 0, 0, -1, -1, -1, -1};
  // Widening with the sign makes a 0xFF byte add -1 modulo 2^32 rather than 255.
  for (int8_t b : bytes) h = h * 137u + static_cast<uint32_t>(static_cast<int32_t>(b));
  // The low 16 bits hold the row count and the high 16 bits the hash modulo 4014. The full table's
  // 0x0AEE018E thus ends in 0x018E = 398 rows.
  EXPECT_EQ(SCRtableSignature(one, 1), 1u + ((h % 4014u) << 16));
}

TEST(CommandTable, AnyChangedFieldChangesTheSignature) {
  static CommandDef copy[COMMAND_COUNT];
  std::memcpy(copy, CommandTable, sizeof copy);
  // This proves something only while row 300 has a maxArgs other than 2.
  copy[300].maxArgs = 2;
  EXPECT_NE(SCRtableSignature(copy, COMMAND_COUNT), kCommandTableSignature);
}

struct KnownRow {
  int32_t index;
  const char* name;
  int32_t min, max;
};

TEST(CommandTable, KnownRowsSitAtTheirIndices) {
  const KnownRow rows[] = {
      {0, "MsgOut", 1, 1},       {15, "@", 1, 1},          {31, "|", 1, 1},         {33, "||", 1, 1},
      {52, "\\Shadow(", 3, 3},   {84, "\\n", 0, 0},        {95, "\\t", 1, 1},       {96, "DebugS", 1, 3},
      {101, "Jump", 1, 1},       {110, "CallSub", 1, 999}, {119, "If2", 2, 2},      {133, "LoadPic", 2, 3},
      {176, "CMove", 0, 1},      {306, "RegSet", 1, 999},  {315, "RegCalc", 3, 3},  {350, "IPageStart", 1, 2},
      {397, "SLGPrmCtrl", 1, 999},
  };
  for (const KnownRow& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(CommandTable[r.index].name, r.name);
    EXPECT_EQ(CommandTable[r.index].minArgs, r.min);
    EXPECT_EQ(CommandTable[r.index].maxArgs, r.max);
  }
  EXPECT_EQ(SCRfindCommand("RegSet"), 306);
  EXPECT_EQ(SCRfindCommand("nope"), -1);
}

TEST(CommandTable, SpecialTokensMapToTheirRows) {
  EXPECT_EQ(SCRspecialToken(TOK_END), 3);
  EXPECT_EQ(SCRspecialToken(TOK_CODE_END), 8);
  EXPECT_EQ(SCRspecialToken(TOK_REG_REF), 15);
  EXPECT_EQ(SCRspecialToken(TOK_IF2), 119);
  EXPECT_EQ(SCRspecialToken(TOK_BREAK), 126);
  EXPECT_EQ(SCRspecialToken(TOK_IPAGESTART), 350);
  EXPECT_EQ(CommandTable[86].flags, CMD_EMIT | CMD_NOFOLD | CMD_NO_ARGS);
  EXPECT_EQ(CommandTable[91].flags, CMD_EMIT | CMD_NOFOLD);
}

TEST(CommandTable, TheThirtyFiveNoOpsAreBuilt) {
  int nothing = 0;
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) nothing += SCRcommandRun(i) == SCRrunNothing;
  EXPECT_EQ(nothing, 35);
  EXPECT_TRUE(SCRcommandBuilt(SCRfindCommand("SysReset")));
  EXPECT_TRUE(SCRcommandBuilt(SCRfindCommand("Call")));
  EXPECT_TRUE(SCRcommandBuilt(SCRfindCommand("LoadPic")));
  // A row no layer registered is not built.
  SCRclearCommandRegistrations();
  EXPECT_FALSE(SCRcommandBuilt(SCRfindCommand("LoadPic")));
  EXPECT_TRUE(SCRcommandBuilt(SCRfindCommand("Call")));
  // Later tests in the same process need the full set again. Without the clear above, binding the
  // rows a second time would abort.
  ENGregisterCommands();
}

TEST(CommandTable, StandInConsumesOperandsAndPushesDeclaredResults) {
  for (int32_t v : {7, 8, 9}) SCRevalPush(Instruction{0, 0, OPND_INT, v});
  // Lowering the count leaves the pushed entries in the array, where a cursor can still reach
  // them.
  EvalStack.count = 1;  // two operands above the base
  ArgCursor c{0, 2};
  Interp.CurCommand = 39;  // %Random( declares one result
  SCRrunNotBuilt(&c);
  EXPECT_EQ(c.next, 2);
  ASSERT_EQ(EvalStack.count, 2);
  EXPECT_EQ(EvalStack.entries[1].type, OPND_INT);
  EXPECT_EQ(EvalStack.entries[1].value, 0);
  Interp.CurCommand = 133;  // LoadPic: no result
  EvalStack.count = 1;
  ArgCursor d{0, 2};
  SCRrunNotBuilt(&d);
  EXPECT_EQ(EvalStack.count, 1);
}

}  // namespace
