// The command table: every operator, function, text code and command of the script language.
#include "script/command_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/diag.h"
#include "script/flow.h"
#include "script/flow_blocks.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/operators.h"

namespace {

// A row as written here: what every layer reads, and the run function the core binds itself
// (SCRrunNotBuilt where a layer above registers one, null where the row never runs).
struct Row {
  // The place of a row in kRows is its command number. The static description and the run function
  // are written together, then split below into two arrays with the same index.
  CommandDef def;
  // Kept outside the description because layers above may replace it at start-up, while
  // CommandTable stays constant.
  RunFunction run;
};

// Places where a value is expected, in a plain expression or inside a text code. Together with the
// next mask this separates rows that share a spelling: "-" as a sign is row 13, admitted here, and
// "-" as subtraction is row 20, admitted after a value.
constexpr uint32_t kOperandContexts = PS_OPERAND | PS_CODE_OPERAND;
constexpr uint32_t kAfterOperandContexts = PS_AFTER_OPERAND | PS_CODE_AFTER_OPERAND;
constexpr uint32_t kAnyOperandContexts = kOperandContexts | kAfterOperandContexts;
// Used to give ";" a second meaning: row 8 ends a text code in these contexts, while row 3 covers
// statements and plain expressions.
constexpr uint32_t kCodeContexts = PS_CODE_OPERAND | PS_CODE_AFTER_OPERAND;
constexpr uint32_t kTextContexts = PS_TEXT_START | PS_TEXT;
// "@" and "@@" may also begin a statement: an assignment to a register or a local.
constexpr uint32_t kReferenceContexts = kOperandContexts | PS_STATEMENT;

// Emitted and run only at run time: commands, text codes, functions of run-time state.
constexpr uint32_t kUnfolded = CMD_EMIT | CMD_NOFOLD;
constexpr uint32_t kSpecialUnfolded = CMD_SPECIAL | kUnfolded;
// Without CMD_NOFOLD, so brackets and indexing do not keep a constant expression from being folded
// by the compiler.
constexpr uint32_t kSpecialEmit = CMD_SPECIAL | CMD_EMIT;
// Shared by the prefix operators, "=" and the comparisons of rows 23 to 28. The arithmetic and
// bitwise rows use plain CMD_EMIT, so moving a row between the two groups changes how a chain of
// that operator is grouped.
constexpr uint32_t kRightAssoc = CMD_EMIT | CMD_RIGHT_ASSOC;
constexpr uint32_t kReference = kSpecialEmit | CMD_RIGHT_ASSOC;

// The numeric parameters share one type, so a swapped pair compiles without complaint: left, min,
// max and results must be given in that order. Leaving out run gives the placeholder, which a
// layer above may replace. An explicit nullptr, as in rows 6 to 9, marks a row that never runs,
// and a later registration for it is refused.
constexpr Row row(const char* name, uint32_t flags, int32_t special, uint32_t contexts, int32_t precedence,
                  int32_t left, int32_t min, int32_t max, int32_t results, RunFunction run = SCRrunNotBuilt) {
  const CommandDef def{name, SCRemitCommand, flags, special, contexts, precedence, left, min, max, results};
  return Row{def, run};
}
// Precedence 15 lies above the strongest binary operator at 12, so -a * b negates a first. No
// operand is taken from the left and exactly one from the right.
constexpr Row unary(const char* name, RunFunction run) {
  return row(name, kRightAssoc, -1, kOperandContexts, 15, 0, 1, 1, 1, run);
}
// One operand comes from the left and one from the right. The min and max of 1 count only the
// right-hand operand; the left one is counted in its own field. A higher number binds tighter: in
// a + b * c the multiplication at 12 goes before the addition at 11.
constexpr Row binary(const char* name, uint32_t flags, int32_t precedence, RunFunction run) {
  return row(name, flags, -1, kAfterOperandContexts, precedence, 1, 1, 1, 1, run);
}
// The opening bracket is part of the name, as in "%Random(", so a lookup has to include it.
// Functions without arguments are spelled without a bracket and add CMD_NO_ARGS. The argument
// count is exact, since min and max are the same, and one result is always promised.
constexpr Row function(const char* name, uint32_t flags, int32_t args, RunFunction run) {
  return row(name, flags, -1, kOperandContexts, PREC_OPEN, 0, args, args, 1, run);
}
// Admitted only in text and without a result, so a text code cannot stand in an expression. It
// takes no run function: every such row starts on the placeholder and waits for a layer above to
// register one.
constexpr Row textCode(const char* name, int32_t min, int32_t max) {
  return row(name, kUnfolded, -1, kTextContexts, PREC_OPEN, 0, min, max, 0);
}
// Takes the same parameters as textCode so that the rows line up; the flag, not the two zeros, is
// what sets these codes apart.
constexpr Row textCodeNoArgs(const char* name, int32_t min, int32_t max) {
  return row(name, kUnfolded | CMD_NO_ARGS, -1, kTextContexts, PREC_OPEN, 0, min, max, 0);
}
// Valid only where a statement begins, and leaves no value. The default marks a command that a
// layer above still has to supply. Passing SCRrunNothing is a different choice: the command is
// accepted, has no effect and counts as built, so nobody can register it later.
constexpr Row command(const char* name, int32_t min, int32_t max, RunFunction run = SCRrunNotBuilt) {
  return row(name, kUnfolded, -1, PS_STATEMENT, PREC_OPEN, 0, min, max, 0, run);
}
// The id lets SCRspecialToken find the row without knowing its place in the table. Other commands
// carry -1 there and cannot be found that way.
constexpr Row special(const char* name, int32_t min, int32_t max, int32_t id,
                      RunFunction run = SCRrunNotBuilt) {
  return row(name, kSpecialUnfolded, id, PS_STATEMENT, PREC_OPEN, 0, min, max, 0, run);
}
// The eight block commands compile through their own function.
constexpr Row block(const char* name, int32_t min, int32_t max, int32_t id, RunFunction run) {
  // Built as a special command first, so flags, contexts and result count stay the same for both
  // kinds; only the compile function is then exchanged.
  Row r = special(name, min, max, id, run);
  r.def.compile = SCRcompileBlock;
  return r;
}

// Order matters: the trailing numbers are the command numbers, and both derived arrays and the
// signature depend on them. Inserting a row renumbers every later one. Too many rows for
// COMMAND_COUNT fail to compile, but too few do compile and leave empty rows at the end, so the
// count has to be changed together with the list.
constexpr Row kRows[COMMAND_COUNT] = {
    row("MsgOut", kSpecialUnfolded, TOK_MSGOUT, 0, PREC_OPEN, 0, 1, 1, 0),  // 0
    row("{", kSpecialUnfolded, TOK_BLOCK_OPEN, PS_STATEMENT, PREC_OPEN, 0, 1, 1, 0),  // 1
    row("}", kSpecialUnfolded, TOK_BLOCK_CLOSE, kTextContexts | kCodeContexts, PREC_END, 0, 0, 0, 0),  // 2
    row(";", kSpecialUnfolded, TOK_END, PS_STATEMENT | PS_OPERAND | PS_AFTER_OPERAND, PREC_END, 0, 0, 0, 0,
        SCRrunEnd),  // 3
    row("(", kSpecialEmit | CMD_GROUP, TOK_LPAREN, kOperandContexts, PREC_OPEN, 0, 0, 999, 1,
        SCRrunGroup),  // 4
    row("[", kSpecialEmit, TOK_LBRACKET, kAfterOperandContexts, PREC_OPEN, 1, 1, 1, 1, SCRrunIndex),  // 5
    row(")", CMD_SPECIAL, TOK_RPAREN, kAnyOperandContexts, PREC_CLOSE, 0, 0, 0, 0, nullptr),  // 6
    row("]", CMD_SPECIAL, TOK_RBRACKET, kAfterOperandContexts, PREC_CLOSE, 0, 0, 0, 0, nullptr),  // 7
    row(";", CMD_SPECIAL, TOK_CODE_END, kCodeContexts, PREC_OPEN, 0, 0, 0, 0, nullptr),  // 8
    row(",", CMD_SPECIAL, TOK_COMMA, kAfterOperandContexts, PREC_SEPARATOR, 0, 1, 1, 1, nullptr),  // 9
    unary("+", SCRopPlus),  // 10
    unary("~", SCRopNot),  // 11
    unary("!", SCRopLogicalNot),  // 12
    unary("-", SCRopNegate),  // 13
    row("@@", kReference, TOK_LOCAL_REF, kReferenceContexts, 15, 0, 1, 1, 1, SCRrunLocalRef),  // 14
    row("@", kReference, TOK_REG_REF, kReferenceContexts, 15, 0, 1, 1, 1, SCRrunRegRef),  // 15
    binary("*", CMD_EMIT, 12, SCRopMul),  // 16
    binary("/", CMD_EMIT, 12, SCRopDiv),  // 17
    binary("%", CMD_EMIT, 12, SCRopMod),  // 18
    binary("+", CMD_EMIT, 11, SCRopAdd),  // 19
    binary("-", CMD_EMIT, 11, SCRopSub),  // 20
    binary("<<", CMD_EMIT, 10, SCRopShl),  // 21
    binary(">>", CMD_EMIT, 10, SCRopShr),  // 22
    binary("<=", kRightAssoc, 9, SCRopLessEqual),  // 23
    binary("<", kRightAssoc, 9, SCRopLess),  // 24
    binary(">=", kRightAssoc, 9, SCRopGreaterEqual),  // 25
    binary(">", kRightAssoc, 9, SCRopGreater),  // 26
    binary("==", kRightAssoc, 8, SCRopEqual),  // 27
    binary("!=", kRightAssoc, 8, SCRopNotEqual),  // 28
    binary("&", CMD_EMIT, 7, SCRopAnd),  // 29
    binary("^", CMD_EMIT, 6, SCRopXor),  // 30
    binary("|", CMD_EMIT, 5, SCRopOr),  // 31
    binary("&&", CMD_EMIT, 4, SCRopLogicalAnd),  // 32
    binary("||", CMD_EMIT, 3, SCRopLogicalOr),  // 33
    binary("=", kRightAssoc | CMD_NOFOLD, 1, SCRopAssign),  // 34
    function("%MouseX", kUnfolded | CMD_NO_ARGS, 0, SCRfnMouseX),  // 35
    function("%MouseY", kUnfolded | CMD_NO_ARGS, 0, SCRfnMouseY),  // 36
    function("%MouseBL", kUnfolded | CMD_NO_ARGS, 0, SCRfnMouseBL),  // 37
    function("%MouseBR", kUnfolded | CMD_NO_ARGS, 0, SCRfnMouseBR),  // 38
    function("%Random(", kUnfolded, 1, SCRfnRandom),  // 39
    function("%Random2(", kUnfolded, 1, SCRfnRandom2),  // 40
    function("%AINBOX(", kUnfolded, 4, SCRfnAinBox),  // 41
    function("%FileFlag", kUnfolded | CMD_NO_ARGS, 0, SCRfnFileFlag),  // 42
    function("%PADALL", kUnfolded | CMD_NO_ARGS, 0, SCRfnPadAll),  // 43
    function("%BitMask(", CMD_EMIT, 2, SCRfnBitMask),  // 44
    function("%SinMul(", CMD_EMIT, 2, SCRfnSinMul),  // 45
    function("%CosMul(", CMD_EMIT, 2, SCRfnCosMul),  // 46
    function("%Ang(", CMD_EMIT, 2, SCRfnAng),  // 47
    function("%Dist(", CMD_EMIT, 2, SCRfnDist),  // 48
    function("%Sqrt(", CMD_EMIT, 1, SCRfnSqrt),  // 49
    function("%BitSHL(", CMD_EMIT, 2, SCRopShl),  // 50
    function("%BitSHR(", CMD_EMIT, 2, SCRfnBitShr),  // 51
    textCode("\\Shadow(", 3, 3),  // 52
    textCode("\\ShadowR(", 3, 3),  // 53
    textCode("\\FontCol(", 8, 8),  // 54
    textCode("\\R(", 2, 2),  // 55
    textCode("\\RA(", 1, 1),  // 56
    textCode("\\FaceInit(", 34, 34),  // 57
    textCode("\\FaceConv(", 7, 7),  // 58
    textCode("\\Face(", 2, 2),  // 59
    textCode("\\Name(", 2, 2),  // 60
    textCode("\\NameR(", 2, 2),  // 61
    textCode("\\NameGet(", 4, 4),  // 62
    textCode("\\Voice(", 4, 4),  // 63
    textCode("\\Efc(", 1, 1),  // 64
    textCode("\\EfcR(", 1, 1),  // 65
    textCode("\\Col(", 1, 2),  // 66
    textCode("\\ColS(", 1, 4),  // 67
    textCode("\\ColF(", 1, 11),  // 68
    textCode("\\DifTbl(", 10, 10),  // 69
    textCode("\\DifCur(", 5, 5),  // 70
    textCode("\\FaceMode(", 2, 2),  // 71
    textCode("\\PageKind(", 1, 1),  // 72
    textCode("\\WaitPos(", 1, 3),  // 73
    textCode("\\msr", 0, 6),  // 74
    textCode("\\ms", 0, 6),  // 75
    textCode("\\mdr", 0, 6),  // 76
    textCode("\\md", 0, 6),  // 77
    textCode("\\mr", 0, 2),  // 78
    textCode("\\m", 0, 2),  // 79
    textCode("\\$", 1, 1),  // 80
    textCode("\\xp", 2, 2),  // 81
    textCode("\\xi", 2, 2),  // 82
    textCodeNoArgs("\\x", 0, 0),  // 83
    textCodeNoArgs("\\n", 0, 0),  // 84
    textCodeNoArgs("\\p", 0, 0),  // 85
    textCodeNoArgs("\\eh", 0, 0),  // 86
    textCodeNoArgs("\\e", 0, 0),  // 87
    textCodeNoArgs("\\ea", 0, 0),  // 88
    textCodeNoArgs("\\w", 0, 0),  // 89
    textCodeNoArgs("\\r", 0, 0),  // 90
    textCode("\\vw", 4, 4),  // 91
    textCode("\\va", 2, 2),  // 92
    textCode("\\v", 2, 2),  // 93
    textCode("\\tk", 1, 1),  // 94
    textCode("\\t", 1, 1),  // 95
    command("DebugS", 1, 3, SCRrunNothing),  // 96
    command("DebugW", 5, 5, SCRrunNothing),  // 97
    command("DebugV", 3, 3, SCRrunNothing),  // 98
    command("DebugPrintf", 2, 18, SCRrunNothing),  // 99
    command("Connect", 1, 1, SCRcmdConnect),  // 100
    command("Jump", 1, 1, SCRcmdJump),  // 101
    command("ExtJump", 2, 2, SCRcmdExtJump),  // 102
    command("ForceJump", 2, 15, SCRcmdForceJump),  // 103
    command("Call", 1, 1, SCRcmdCall),  // 104
    command("ExtCall", 2, 2, SCRcmdExtCall),  // 105
    command("Return", 0, 0, SCRcmdReturn),  // 106
    command("ClrRet", 0, 0, SCRcmdClrRet),  // 107
    command("GetLabel", 3, 3, SCRcmdGetLabel),  // 108
    command("GetExtLabel", 3, 3, SCRcmdGetExtLabel),  // 109
    command("CallSub", 1, 999, SCRcmdCallSub),  // 110
    command("ExtCallSub", 2, 999, SCRcmdExtCallSub),  // 111
    command("CallPop", 0, 4, SCRcmdCallPop),  // 112
    command("CallPush", 2, 2, SCRcmdCallPush),  // 113
    command("ReserveJump", 2, 4, SCRcmdReserveJump),  // 114
    command("Wait", 1, 1, SCRcmdWait),  // 115
    command("WaitR", 1, 1, SCRcmdWaitR),  // 116
    command("If", 2, 2, SCRcmdIf),  // 117
    command("On", 1, 999, SCRcmdOn),  // 118
    block("If2", 2, 2, TOK_IF2, SCRcmdIf2),  // 119
    block("Else", 1, 1, TOK_ELSE, SCRcmdElse),  // 120
    block("EndIf", 1, 1, TOK_ENDIF, SCRrunNothing),  // 121
    block("Switch", 2, 2, TOK_SWITCH, SCRcmdSwitch),  // 122
    block("Case", 2, 2, TOK_CASE, SCRcmdCase),  // 123
    block("EndSwitch", 1, 1, TOK_ENDSWITCH, SCRrunNothing),  // 124
    block("Continue", 1, 1, TOK_CONTINUE, SCRcmdContinue),  // 125
    block("Break", 1, 1, TOK_BREAK, SCRcmdBreak),  // 126
    command("Loop", 2, 2, SCRcmdLoop),  // 127
    command("SkipReset", 0, 0, SCRcmdSkipReset),  // 128
    command("FileExist", 4, 4, SCRcmdFileExist),  // 129
    command("SInit", 0, 0),  // 130
    command("SChk", 2, 3),  // 131
    command("SMake", 3, 4),  // 132
    command("LoadPic", 2, 3),  // 133
    command("SAsyncCtrl", 1, 999),  // 134
    command("SSize", 3, 3),  // 135
    command("LoadPicAdd", 4, 6),  // 136
    command("LoadPicAddA", 6, 7),  // 137
    command("SMode", 3, 3),  // 138
    command("SErase", 0, 1),  // 139
    command("SFillR", 6, 6),  // 140
    command("SCopy", 2, 2),  // 141
    command("SCopyR", 8, 8),  // 142
    command("SPrintf", 14, 999),  // 143
    command("CellTSet", 2, 2),  // 144
    command("CellTReset", 1, 1),  // 145
    command("CellI", 6, 6),  // 146
    command("MdlInit", 0, 0, SCRrunNothing),  // 147
    command("MdlChk", 2, 2, SCRrunNothing),  // 148
    command("MdlLoad", 2, 2, SCRrunNothing),  // 149
    command("MdlErase", 1, 1, SCRrunNothing),  // 150
    command("MdlMode", 2, 3, SCRrunNothing),  // 151
    command("TweenCtrl", 2, 999, SCRrunNothing),  // 152
    command("CInit", 0, 0),  // 153
    command("CChk", 2, 2),  // 154
    command("CAChk", 2, 2),  // 155
    command("CAnime", 2, 2),  // 156
    command("CExtAnime", 3, 3),  // 157
    command("CAStop", 0, 2),  // 158
    command("CMake", 1, 10),  // 159
    command("CMakeZ", 9, 9),  // 160
    command("ChangeZ", 2, 2),  // 161
    command("CUpdate", 1, 1),  // 162
    command("CShow", 2, 2),  // 163
    command("CShowGroup", 4, 4),  // 164
    command("CDrawMode", 1, 3),  // 165
    command("CStencil", 1, 4, SCRrunNothing),  // 166
    command("CPos", 1, 7),  // 167
    command("CPosZ", 4, 4),  // 168
    command("CPosM", 1, 8),  // 169
    command("CDrawSurf", 2, 2),  // 170
    command("CGroup", 3, 3),  // 171
    command("CSurf", 2, 2),  // 172
    command("CSrc", 5, 5),  // 173
    command("CReduct", 2, 3),  // 174
    command("CTone", 2, 2),  // 175
    command("CMove", 0, 1),  // 176
    command("CAlpha", 2, 2),  // 177
    command("CCKey", 2, 2),  // 178
    command("CRedraw", 1, 1),  // 179
    command("CErase", 0, 1),  // 180
    command("CReductXY", 1, 5),  // 181
    command("CReductR", 1, 8, SCRrunNothing),  // 182
    command("CRotate", 1, 8, SCRrunNothing),  // 183
    command("CSrcA", 6, 6),  // 184
    command("CToneC", 3, 3),  // 185
    command("CAlphaM", 3, 3),  // 186
    command("CSrcC", 7, 7),  // 187
    command("CSrcAC", 8, 8),  // 188
    command("CClip", 5, 5),  // 189
    command("CExtDraw", 2, 2),  // 190
    command("CExtPrm", 3, 4),  // 191
    command("COvl", 3, 3),  // 192
    command("CCell", 2, 3),  // 193
    command("CCellA", 3, 4),  // 194
    command("CCopy", 2, 2),  // 195
    command("CCopyReg", 2, 2),  // 196
    command("CWrk", 3, 4),  // 197
    command("CLWrk", 3, 4),  // 198
    command("CAdjMsg", 3, 3),  // 199
    command("Write", 2, 2),  // 200
    command("DispOff", 0, 0),  // 201
    command("ScreenPos", 2, 2),  // 202
    command("ScreenClip", 4, 4),  // 203
    command("MChkChr", 2, 2),  // 204
    command("RedrawWait", 0, 0),  // 205
    command("AxisMapCtrl", 2, 6),  // 206
    command("PrmMapCtrl", 2, 6),  // 207
    command("PalAlloc", 2, 2),  // 208
    command("PalLoad", 3, 3),  // 209
    command("PalFree", 1, 1),  // 210
    command("PalGet", 4, 4),  // 211
    command("PalSet", 5, 5),  // 212
    command("PalSetGroup", 7, 7),  // 213
    command("LTblAlloc", 2, 2),  // 214
    command("LTblLoad", 3, 3),  // 215
    command("LTblFree", 1, 1),  // 216
    command("LTblSet", 3, 3),  // 217
    command("LTblSet2", 5, 5),  // 218
    command("PDiv16Alloc", 3, 3),  // 219
    command("PDiv16Free", 1, 1),  // 220
    command("PDiv16Get", 5, 5),  // 221
    command("PDiv16Set", 8, 8),  // 222
    command("PDiv16Auto", 2, 14),  // 223
    command("RstExAlloc", 2, 3),  // 224
    command("RstExFree", 1, 1),  // 225
    command("RstExGet", 5, 5),  // 226
    command("RstExSet", 5, 5),  // 227
    command("RstExAuto", 2, 10),  // 228
    command("GLineAlloc", 2, 2, SCRrunNothing),  // 229
    command("GLineLoad", 3, 3, SCRrunNothing),  // 230
    command("GLineFree", 1, 1, SCRrunNothing),  // 231
    command("GLineGet", 3, 6, SCRrunNothing),  // 232
    command("GLineSet", 3, 6, SCRrunNothing),  // 233
    command("GLineSet2", 5, 7, SCRrunNothing),  // 234
    command("GLineAuto", 8, 8, SCRrunNothing),  // 235
    command("PDivAlloc", 3, 3, SCRrunNothing),  // 236
    command("PDivFree", 1, 1, SCRrunNothing),  // 237
    command("PDivGet", 5, 5, SCRrunNothing),  // 238
    command("PDivSet", 8, 8, SCRrunNothing),  // 239
    command("PDivAuto", 2, 14, SCRrunNothing),  // 240
    command("GFillAlloc", 7, 7, SCRrunNothing),  // 241
    command("GFillFree", 1, 1, SCRrunNothing),  // 242
    command("GFillGet", 4, 4, SCRrunNothing),  // 243
    command("GFillSet", 4, 4, SCRrunNothing),  // 244
    command("OvlCtrl", 1, 1),  // 245
    command("RedrawAll", 0, 0),  // 246
    command("ForceNoDraw", 1, 1),  // 247
    command("PartsBuilt", 11, 11),  // 248
    command("KeyJump", 3, 3),  // 249
    command("KeyStsGet", 2, 2),  // 250
    command("KeyStsSet", 3, 3),  // 251
    command("KeyMouse", 1, 1),  // 252
    command("KeyReset", 0, 0),  // 253
    command("Mouse", 1, 2),  // 254
    command("MPos", 2, 2),  // 255
    command("MClip", 4, 4),  // 256
    command("MouseReset", 0, 0),  // 257
    command("CurCtrl", 2, 999),  // 258
    command("FontCtrl", 2, 999),  // 259
    command("TSet", 8, 8),  // 260
    command("MsgKeySet", 6, 6),  // 261
    command("MsgKeySts", 2, 2),  // 262
    command("MsgCSet", 1, 2),  // 263
    command("MsgCReset", 1, 1),  // 264
    command("MsgHideGet", 1, 1),  // 265
    command("MsgHideSet", 1, 1),  // 266
    command("MsgHideUpd", 0, 0),  // 267
    command("MsgHideReset", 0, 0),  // 268
    command("CurHideGet", 1, 1),  // 269
    command("CurHideSet", 1, 1),  // 270
    command("MsgSmooth", 1, 1),  // 271
    command("MsgRect", 2, 6),  // 272
    command("MsgFace", 2, 4),  // 273
    command("MsgVoice", 2, 6),  // 274
    command("MsgReinit", 1, 1, SCRrunNothing),  // 275
    command("SndInit", 0, 0),  // 276
    command("Config", 5, 5),  // 277
    command("PcmPlay", 6, 6),  // 278
    command("PcmLoad", 2, 2),  // 279
    command("PcmLPlay", 6, 6),  // 280
    command("PcmStop", 1, 1),  // 281
    command("PcmVol", 4, 4),  // 282
    command("PcmGetPos", 2, 2),  // 283
    command("MLoad", 2, 4),  // 284
    command("MLPlay", 6, 6),  // 285
    command("MPlay", 6, 6),  // 286
    command("MStop", 1, 1),  // 287
    command("MVol", 4, 4),  // 288
    command("MGetPos", 2, 2),  // 289
    command("SeMVol", 2, 2),  // 290
    command("VoiceMVol", 2, 2),  // 291
    command("BgmMVol", 2, 2),  // 292
    command("MovieS", 2, 10),  // 293
    command("VoiceInit", 6, 6),  // 294
    command("VoiceChrSet", 15, 15),  // 295
    command("VoiceChrGet", 3, 3),  // 296
    command("SysVoice", 1, 6),  // 297
    command("ShellExit", 1, 1, SCRrunNothing),  // 298
    command("ExtGame", 7, 7, SCRrunNothing),  // 299
    command("GameEnd", 1, 1),  // 300
    command("MsgBox", 3, 3),  // 301
    command("WinMenu", 5, 9),  // 302
    command("CfgCtrl", 1, 999),  // 303
    command("ExCmdCtrl", 2, 999),  // 304
    command("SysReset", 0, 0, SCRrunNothing),  // 305
    command("RegSet", 1, 999),  // 306
    command("RegSetStr", 3, 3),  // 307
    command("RegSetNum", 7, 7),  // 308
    command("RegLoad", 3, 3),  // 309
    command("RegPrintf", 3, 19),  // 310
    command("RegCopy", 3, 3),  // 311
    command("RegFill", 3, 3),  // 312
    command("RegStrLen", 2, 2),  // 313
    command("RegStrCut", 6, 6),  // 314
    command("RegCalc", 3, 3),  // 315
    command("IFNameSet", 5, 5),  // 316
    command("IFileChk", 2, 2),  // 317
    command("ISaveGbl", 0, 0),  // 318
    command("IGblFlgGet", 2, 2),  // 319
    command("IGblFlgSet", 1, 2),  // 320
    command("IGblFlgMsk", 1, 1),  // 321
    command("IGblValGet", 3, 3),  // 322
    command("IGblValSet", 3, 3),  // 323
    command("ILoadGbl", 0, 0),  // 324
    command("ISave", 1, 1),  // 325
    command("ILoad", 1, 1),  // 326
    command("ILoadCall", 1, 3),  // 327
    command("ILoadReg", 4, 4),  // 328
    command("IHistReset", 0, 0),  // 329
    command("IHistCntGet", 1, 1),  // 330
    command("IHistGet", 3, 3),  // 331
    command("IPageInit", 0, 0),  // 332
    command("IPageReset", 0, 0),  // 333
    command("IMsgDisp", 2, 4),  // 334
    command("IFileSet", 2, 14),  // 335
    command("IFileNum", 2, 10),  // 336
    command("IFileVal", 3, 11),  // 337
    command("IFileStr", 4, 12),  // 338
    command("IFileReset", 1, 1),  // 339
    command("ISurfSet", 1, 1),  // 340
    command("ISSurfSet", 1, 1),  // 341
    command("ISurfReset", 1, 1),  // 342
    command("ISSurfReset", 1, 1),  // 343
    command("IChrSet", 1, 1),  // 344
    command("ISChrSet", 1, 1),  // 345
    command("IChrReset", 1, 1),  // 346
    command("ISChrReset", 1, 1),  // 347
    command("IHistRewind", 1, 1),  // 348
    command("IHistChk", 1, 1),  // 349
    special("IPageStart", 1, 2, TOK_IPAGESTART),  // 350
    command("IPageEnd", 1, 2),  // 351
    command("ISelStart", 2, 2),  // 352
    command("ISelEnd", 0, 0),  // 353
    command("ISelect", 2, 2),  // 354
    command("ISelSet", 1, 1),  // 355
    command("IGblSelSet", 3, 3),  // 356
    command("IGblSelDel", 1, 1),  // 357
    command("IGblPageMode", 1, 1),  // 358
    command("ISkipGet", 1, 1),  // 359
    command("ISkipSet", 2, 2),  // 360
    command("IMPlay", 6, 6),  // 361
    command("IMStop", 1, 1),  // 362
    command("IQSaveCtrl", 1, 3),  // 363
    command("IChgSaveReg", 2, 2),  // 364
    command("HistoryCtrl", 2, 5),  // 365
    command("MenuInit", 0, 0),  // 366
    command("SetMenu", 3, 3),  // 367
    command("Menu", 3, 3),  // 368
    command("MenuCSet", 1, 1),  // 369
    command("MenuCReset", 1, 1),  // 370
    command("MenuStsGet", 2, 2),  // 371
    command("MenuStsSet", 3, 3),  // 372
    command("SetMenuRect", 4, 4),  // 373
    command("SMenuInit", 0, 0),  // 374
    command("SetSMenu", 3, 3),  // 375
    command("SMenu", 3, 3),  // 376
    command("SMenuCSet", 1, 1),  // 377
    command("SMenuCReset", 1, 1),  // 378
    command("SMenuStsGet", 2, 2),  // 379
    command("SMenuStsSet", 3, 3),  // 380
    command("SEKWaitSet", 2, 6),  // 381
    command("ChipMode", 1, 1),  // 382
    command("ChipAlloc", 1, 7),  // 383
    command("ChipPrm", 4, 4),  // 384
    command("ChipDel", 1, 1),  // 385
    command("ChipUpdate", 1, 1),  // 386
    command("MWBTSet", 4, 4),  // 387
    command("MWBTUpdate", 6, 6),  // 388
    command("ScrSnap", 2, 4),  // 389
    command("ColFilter", 4, 16),  // 390
    command("GetAppInfo", 3, 3),  // 391
    command("SetAppInfo", 2, 2),  // 392
    command("MenuCtrl", 3, 999),  // 393
    command("IMMCtrl", 2, 999),  // 394
    command("EvtCtrl", 1, 999),  // 395
    command("FreeDBCtrl", 3, 999),  // 396
    command("SLGPrmCtrl", 1, 999),  // 397
};

struct Defs {
  // One entry more than there are commands, for the terminator.
  CommandDef rows[COMMAND_COUNT + 1];
};
// Worked out at compile time, so the table is ready before any start-up code of other files runs
// and can be read from there.
constexpr Defs kDefs = [] {
  Defs d{};
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) d.rows[i] = kRows[i].def;
  // The null name lets a reader walk the table without knowing its length. special is -1 because
  // SCRspecialToken accepts 0 as an id.
  d.rows[COMMAND_COUNT] = CommandDef{nullptr, nullptr, 0, -1, 0, PREC_OPEN, 0, 0, 0, 0};
  return d;
}();

struct Runs {
  // No terminator here: valid indexes end at COMMAND_COUNT - 1, one earlier than in the
  // description table.
  RunFunction rows[COMMAND_COUNT];
};
// Stays untouched as the starting image; Bound begins as a copy of it and
// SCRclearCommandRegistrations copies it again.
constexpr Runs kCoreRuns = [] {
  Runs r{};
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) r.rows[i] = kRows[i].run;
  return r;
}();
// What dispatch calls: the core's own rows from the start, so the compiler's folding needs no
// start-up; the other rows as the layers above register them.
constinit Runs Bound = kCoreRuns;

// A bad registration is a programming error, so the process ends at once with the command's name
// instead of running scripts with a wrong binding. Since it never returns, the checks in
// SCRregisterCommands can go on to use the index without a return of their own.
[[noreturn]] void refuse(const char* name, const char* why) {
  std::fprintf(stderr, "tarvose: command \"%s\" %s\n", name ? name : "(null)", why);
  std::abort();
}

}  // namespace

// A reference to the whole array, not a pointer, so its length including the terminator stays part
// of the type for the files that use it.
const CommandDef (&CommandTable)[COMMAND_COUNT + 1] = kDefs.rows;

// Called by each layer with its own list; the order of the layers does not matter, because each
// row is claimed by name and may be claimed once.
void SCRregisterCommands(const CommandBinding* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The first row with that spelling is taken, so a row whose name appears earlier in the table
    // cannot be reached from here: ";" means row 3, never row 8.
    const int32_t index = SCRfindCommand(rows[i].name);
    if (index < 0) refuse(rows[i].name, "is not in the command table");
    if (!rows[i].run) refuse(rows[i].name, "is registered without a run function");
    // Anything but the placeholder counts as taken. That includes rows the core bound itself,
    // those set to SCRrunNothing such as "MdlInit", and the null rows, so a layer cannot override
    // them. Running the same registration again stops here too, unless the registrations were
    // cleared in between.
    if (Bound.rows[index] != SCRrunNotBuilt) refuse(rows[i].name, "is bound twice");
    Bound.rows[index] = rows[i].run;
  }
}

// Null has two causes: an index outside the table, or one of the rows 6 to 9 that never run.
// Callers have to test before calling.
RunFunction SCRcommandRun(int32_t index) {
  if (index < 0 || index >= COMMAND_COUNT) return nullptr;
  return Bound.rows[index];
}

// For callers that index the array themselves, without the range check above. The address stays
// the same for the whole run, as registering and clearing both write in place, so the pointer may
// be kept while the entries change.
const RunFunction* SCRcommandRuns() { return Bound.rows; }

// Drops what the layers registered but keeps the core's own functions. After this the layers can
// register again without being refused.
void SCRclearCommandRegistrations() { Bound = kCoreRuns; }

// Condenses the table into one number that depends on the row count, the order of the rows, their
// names and their numeric fields, so that two tables can be compared cheaply. Different tables can
// still share a value.
uint32_t SCRtableSignature(const CommandDef* table, int32_t count) {
  uint32_t h = 0;
  // The byte is sign-extended before it is added, so 0x80 counts as minus 128 whether or not plain
  // char is signed on the platform. Arithmetic wraps at 32 bits. For "ab", h becomes 97 and then
  // 97 * 137 + 98 = 13387.
  auto feed = [&h](uint8_t b) { h = h * 137u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))); };
  for (int32_t i = 0; i < count; ++i) {
    const CommandDef& d = table[i];
    // The terminating NUL is not fed, and a null name adds nothing, so a terminator row may be
    // included in count.
    for (const char* p = d.name; p && *p; ++p) feed(static_cast<uint8_t>(*p));
    // The compile and run pointers are left out: their addresses differ from build to build, and
    // registering a command must not alter the signature. The order of the fields is part of the
    // result.
    const uint32_t fields[8] = {d.flags,
                                static_cast<uint32_t>(d.special),
                                d.contexts,
                                static_cast<uint32_t>(d.precedence),
                                static_cast<uint32_t>(d.leftArgs),
                                static_cast<uint32_t>(d.minArgs),
                                static_cast<uint32_t>(d.maxArgs),
                                static_cast<uint32_t>(d.results)};
    // Bytes are taken by shifting, lowest first, so the byte order of the machine has no
    // influence: 0x0102 feeds 2, 1, 0, 0.
    for (uint32_t f : fields)
      for (int shift = 0; shift < 32; shift += 8) feed(static_cast<uint8_t>(f >> shift));
  }
  // The count fills the low 16 bits and the remainder, at most 4013, sits above them. With 398
  // rows and a remainder of 1 the result is 65536 + 398 = 65934. The halves stay separate only
  // while count is below 65536.
  return static_cast<uint32_t>(count) + ((h % 4014u) << 16);
}

// Gives the operand limit to apply, which for one command is higher than the table says. The table
// keeps its own value of 1 there; editing it would change the signature, as maxArgs is fed into
// it.
int32_t SCRadmittedMaxArgs(int32_t index) {
  if (index < 0 || index >= COMMAND_COUNT) return 0;
  // CMove reads cell, dx and dy.
  static const int32_t move = SCRfindCommand("CMove");
  // The lookup by name is done once, on the first call with a valid index, and then kept, so later
  // calls cost one comparison.
  return index == move ? 3 : CommandTable[index].maxArgs;
}

// Reverse of the special field: from a token id to its row number. The map is filled on the first
// call and only read afterwards; C++ guarantees that this happens once even if threads arrive
// together.
int32_t SCRspecialToken(int32_t id) {
  static const auto map = [] {
    struct Map {
      int32_t rows[SPECIAL_TOKEN_COUNT];
    } m;
    // Ids that no row claims must answer -1, because 0 is a real row number.
    for (int32_t& r : m.rows) r = -1;
    for (int32_t i = 0; i < COMMAND_COUNT; ++i) {
      const int32_t s = CommandTable[i].special;
      // Skips ordinary rows, whose id is -1. Were two rows to claim one id, the later one would
      // win.
      if (s >= 0 && s < SPECIAL_TOKEN_COUNT) m.rows[s] = i;
    }
    return m;
  }();
  if (id < 0 || id >= SPECIAL_TOKEN_COUNT) return -1;
  return map.rows[id];
}

// Exact, case-sensitive search from the top. Where a spelling occurs twice the lower row is
// returned: "+" gives the prefix operator in row 10, not the addition in row 19. As it walks the
// table each time, callers that need a result often should keep it.
int32_t SCRfindCommand(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < COMMAND_COUNT; ++i)
    if (std::strcmp(CommandTable[i].name, name) == 0) return i;
  return -1;
}

// Answers 0 for an index outside the table and for rows still on the placeholder. Rows bound to
// SCRrunNothing answer 1, although they have no effect, and so do the null rows that never run.
int SCRcommandBuilt(int32_t index) {
  if (index < 0 || index >= COMMAND_COUNT) return 0;
  return Bound.rows[index] != SCRrunNotBuilt;
}

// Pushes nothing, so it suits only rows that promise no result; the table binds it to commands
// alone. It also leaves its operands unread.
void SCRrunNothing(ArgCursor*) {}

// Stands in for a command nobody registered, so that a script using it goes on with a balanced
// stack. The cursor does not say which command is running, so the row comes from
// Interp.CurCommand.
void SCRrunNotBuilt(ArgCursor* cursor) {
  const int32_t index = Interp.CurCommand;
  const int32_t results = index >= 0 && index < COMMAND_COUNT ? CommandTable[index].results : 0;
  // Operands lie from EvalStack.count upwards, where results are placed as well, so they are
  // finished with before anything is pushed.
  SCRskipRest(cursor);
  // An expression that uses an unregistered function therefore sees 0 instead of finding a value
  // missing.
  for (int32_t i = 0; i < results; ++i) SCRresultInt(cursor, 0);
}

// The two leading numbers are accepted and ignored. The remaining arguments have to match the
// format, as in printf; nothing here checks them.
void SCRdebugLog(int32_t, int32_t, const char* format, ...) {
  va_list args;
  va_start(args, format);
  DIAGreportSjisV("script", format, args);
  va_end(args);
}
