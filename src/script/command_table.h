// The command table: every operator, function, text code and command of the script language.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/instruction.h"

enum : int32_t { COMMAND_COUNT = 398, SPECIAL_TOKEN_COUNT = 21 };
inline constexpr uint32_t kCommandTableSignature = 0x0AEE018E;

enum : uint32_t {
  CMD_SPECIAL = 0x1,
  CMD_EMIT = 0x100,
  CMD_NOFOLD = 0x10000,
  CMD_GROUP = 0x20000,
  CMD_RIGHT_ASSOC = 0x1000000,
  CMD_NO_ARGS = 0x2000000,
};

// The compiler's states; a row names those in which its token may stand.
enum : uint32_t {
  PS_STATEMENT = 0x1,
  PS_AFTER_OPERAND = 0x100,
  PS_OPERAND = 0x1000,
  PS_TEXT_START = 0x10000,
  PS_TEXT = 0x100000,
  PS_CODE_AFTER_OPERAND = 0x1000000,
  PS_CODE_OPERAND = 0x10000000,
};

// Precedences below every operator's (1 to 15), each with its own rule in the compiler.
enum : int32_t {
  PREC_SEPARATOR = -996,  // ",": pops the operators above the group it stands in
  PREC_OPEN = -997,       // groups, functions, commands: an incoming one pops nothing
  PREC_CLOSE = -998,      // ")" and "]": pop up to the nearest opening row, that one included
  PREC_END = -999,        // statement ends: pop everything and close the statement
};

enum : int32_t {
  TOK_MSGOUT = 0,
  TOK_BLOCK_OPEN = 1,
  TOK_BLOCK_CLOSE = 2,
  TOK_END = 3,
  TOK_LPAREN = 4,
  TOK_LBRACKET = 5,
  TOK_RPAREN = 6,
  TOK_RBRACKET = 7,
  TOK_CODE_END = 8,
  TOK_COMMA = 9,
  TOK_LOCAL_REF = 10,
  TOK_REG_REF = 11,
  TOK_IF2 = 12,
  TOK_ELSE = 13,
  TOK_ENDIF = 14,
  TOK_SWITCH = 15,
  TOK_CASE = 16,
  TOK_ENDSWITCH = 17,
  TOK_CONTINUE = 18,
  TOK_BREAK = 19,
  TOK_IPAGESTART = 20,
};

using RunFunction = void (*)(ArgCursor* cursor);
using CompileFunction = const char* (*)(int32_t index, const char* source);

// A row's run function is not part of it: see SCRcommandRun.
struct CommandDef {
  const char* name;
  CompileFunction compile;
  uint32_t flags;
  int32_t special;
  uint32_t contexts;
  int32_t precedence;
  int32_t leftArgs;
  int32_t minArgs;
  int32_t maxArgs;
  int32_t results;
};

// 398 rows and the null end record.
extern const CommandDef (&CommandTable)[COMMAND_COUNT + 1];

// A run function that a layer above the script core binds to the row of that name.
struct CommandBinding {
  const char* name;
  RunFunction run;
};
// Binds each run function to its row. A name not in the table, a null run function, or a row
// already bound (by the core, which binds its own rows itself, or by an earlier call) aborts
// with a message naming the command.
void SCRregisterCommands(const CommandBinding* rows, size_t count);
// Row index's run function: the core's own or a registered one; SCRrunNotBuilt on a row that
// nothing registered; null on rows that never run and outside the table.
RunFunction SCRcommandRun(int32_t index);
// The bound run functions by row, COMMAND_COUNT of them, for the step loop.
const RunFunction* SCRcommandRuns();
// Drops every registered run function, leaving the core's own; for tests that register again.
void SCRclearCommandRegistrations();

// h = h * 137 + signed byte over each name and the 32 bytes of fields flags..results;
// count + ((h mod 4014) << 16).
uint32_t SCRtableSignature(const CommandDef* table, int32_t count);
// The most operands the compiler admits for row index: the row's maxArgs, except for a row
// whose run function reads more than its stored count (which the signature fixes) says.
int32_t SCRadmittedMaxArgs(int32_t index);
// Row index by special-token id, built from the table on first use; -1 for an unused id.
int32_t SCRspecialToken(int32_t id);
// First row whose name is exactly name; -1 when none.
int32_t SCRfindCommand(const char* name);
// 0 for a row whose run function nothing registered.
int SCRcommandBuilt(int32_t index);

// The empty run function of the commands that do nothing at run time.
void SCRrunNothing(ArgCursor* cursor);
// Stand-in run function of rows not built yet: consumes the operands and pushes as many zero
// results as the row declares.
void SCRrunNotBuilt(ArgCursor* cursor);
// The script core's debug print: one line of the diagnostic sink, in Shift-JIS.
void SCRdebugLog(int32_t level, int32_t flags, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Compile functions (the compiler binds them).
const char* SCRemitCommand(int32_t index, const char* source);
const char* SCRcompileBlock(int32_t index, const char* source);
