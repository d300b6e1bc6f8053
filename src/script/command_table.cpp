// The command table: every operator, function, text code and command of the script language.
#include "script/command_table.h"

#include <cstring>

#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "gamestate/page_index.h"
#include "gamestate/registers.h"
#include "gamestate/restore_lists.h"
#include "host/diag.h"
#include "render/cell_commands.h"
#include "render/surface_commands.h"
#include "script/flow.h"
#include "script/flow_blocks.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/operators.h"
#include "shell/input_commands.h"
#include "sound/sound_commands.h"
#include "text/font_ctrl.h"
#include "text/formatted.h"
#include "text/message_output.h"
#include "text/msg_commands.h"
#include "text/msg_window.h"
#include "text/text_codes.h"

namespace {

constexpr uint32_t kTextFlags = CMD_EMIT | CMD_NOFOLD;
constexpr uint32_t kTextContexts = PS_TEXT_START | PS_TEXT;

constexpr CommandDef row(const char* name, uint32_t flags, int32_t special, uint32_t contexts, int32_t precedence,
                         int32_t left, int32_t min, int32_t max, int32_t results, RunFunction run) {
  return CommandDef{name, SCRemitCommand, run, flags, special, contexts, precedence, left, min, max, results};
}
constexpr CommandDef unary(const char* name, RunFunction run) {
  return row(name, 0x1000100, -1, 0x10001000, 15, 0, 1, 1, 1, run);
}
constexpr CommandDef binary(const char* name, uint32_t flags, int32_t precedence, RunFunction run) {
  return row(name, flags, -1, 0x1000100, precedence, 1, 1, 1, 1, run);
}
constexpr CommandDef function(const char* name, uint32_t flags, int32_t args, RunFunction run) {
  return row(name, flags, -1, 0x10001000, -997, 0, args, args, 1, run);
}
constexpr CommandDef textCode(const char* name, int32_t min, int32_t max, RunFunction run = SCRrunNotBuilt) {
  return row(name, kTextFlags, -1, kTextContexts, -997, 0, min, max, 0, run);
}
constexpr CommandDef textCodeNoArgs(const char* name, int32_t min, int32_t max, RunFunction run = SCRrunNotBuilt) {
  return row(name, kTextFlags | CMD_NO_ARGS, -1, kTextContexts, -997, 0, min, max, 0, run);
}
constexpr CommandDef command(const char* name, int32_t min, int32_t max, RunFunction run) {
  return row(name, CMD_EMIT | CMD_NOFOLD, -1, PS_STATEMENT, -997, 0, min, max, 0, run);
}
constexpr CommandDef special(const char* name, int32_t min, int32_t max, int32_t id, RunFunction run) {
  return row(name, CMD_SPECIAL | CMD_EMIT | CMD_NOFOLD, id, PS_STATEMENT, -997, 0, min, max, 0, run);
}
// The eight block commands compile through their own function.
constexpr CommandDef block(const char* name, int32_t min, int32_t max, int32_t id, RunFunction run) {
  CommandDef d = special(name, min, max, id, run);
  d.compile = SCRcompileBlock;
  return d;
}

}  // namespace

const CommandDef CommandTable[COMMAND_COUNT + 1] = {
    row("MsgOut", 0x10101, 0, 0, -997, 0, 1, 1, 0, TXTcmdMsgOut),  // 0
    row("{", 0x10101, 1, 0x1, -997, 0, 1, 1, 0, TXTcmdBlockOpen),  // 1
    row("}", 0x10101, 2, 0x11110000, -999, 0, 0, 0, 0, TXTcmdBlockClose),  // 2
    row(";", 0x10101, 3, 0x1101, -999, 0, 0, 0, 0, SCRrunEnd),  // 3
    row("(", 0x20101, 4, 0x10001000, -997, 0, 0, 999, 1, SCRrunGroup),  // 4
    row("[", 0x101, 5, 0x1000100, -997, 1, 1, 1, 1, SCRrunIndex),  // 5
    row(")", 0x1, 6, 0x11001100, -998, 0, 0, 0, 0, nullptr),  // 6
    row("]", 0x1, 7, 0x1000100, -998, 0, 0, 0, 0, nullptr),  // 7
    row(";", 0x1, 8, 0x11000000, -997, 0, 0, 0, 0, nullptr),  // 8
    row(",", 0x1, 9, 0x1000100, -996, 0, 1, 1, 1, nullptr),  // 9
    unary("+", SCRopPlus),  // 10
    unary("~", SCRopNot),  // 11
    unary("!", SCRopLogicalNot),  // 12
    unary("-", SCRopNegate),  // 13
    row("@@", 0x1000101, 10, 0x10001001, 15, 0, 1, 1, 1, SCRrunLocalRef),  // 14
    row("@", 0x1000101, 11, 0x10001001, 15, 0, 1, 1, 1, SCRrunRegRef),  // 15
    binary("*", 0x100, 12, SCRopMul),  // 16
    binary("/", 0x100, 12, SCRopDiv),  // 17
    binary("%", 0x100, 12, SCRopMod),  // 18
    binary("+", 0x100, 11, SCRopAdd),  // 19
    binary("-", 0x100, 11, SCRopSub),  // 20
    binary("<<", 0x100, 10, SCRopShl),  // 21
    binary(">>", 0x100, 10, SCRopShr),  // 22
    binary("<=", 0x1000100, 9, SCRopLessEqual),  // 23
    binary("<", 0x1000100, 9, SCRopLess),  // 24
    binary(">=", 0x1000100, 9, SCRopGreaterEqual),  // 25
    binary(">", 0x1000100, 9, SCRopGreater),  // 26
    binary("==", 0x1000100, 8, SCRopEqual),  // 27
    binary("!=", 0x1000100, 8, SCRopNotEqual),  // 28
    binary("&", 0x100, 7, SCRopAnd),  // 29
    binary("^", 0x100, 6, SCRopXor),  // 30
    binary("|", 0x100, 5, SCRopOr),  // 31
    binary("&&", 0x100, 4, SCRopLogicalAnd),  // 32
    binary("||", 0x100, 3, SCRopLogicalOr),  // 33
    binary("=", 0x1010100, 1, SCRopAssign),  // 34
    function("%MouseX", 0x2010100, 0, SCRfnMouseX),  // 35
    function("%MouseY", 0x2010100, 0, SCRfnMouseY),  // 36
    function("%MouseBL", 0x2010100, 0, SCRfnMouseBL),  // 37
    function("%MouseBR", 0x2010100, 0, SCRfnMouseBR),  // 38
    function("%Random(", 0x10100, 1, SCRfnRandom),  // 39
    function("%Random2(", 0x10100, 1, SCRfnRandom2),  // 40
    function("%AINBOX(", 0x10100, 4, SCRfnAinBox),  // 41
    function("%FileFlag", 0x2010100, 0, SCRfnFileFlag),  // 42
    function("%PADALL", 0x2010100, 0, SCRfnPadAll),  // 43
    function("%BitMask(", 0x100, 2, SCRfnBitMask),  // 44
    function("%SinMul(", 0x100, 2, SCRfnSinMul),  // 45
    function("%CosMul(", 0x100, 2, SCRfnCosMul),  // 46
    function("%Ang(", 0x100, 2, SCRfnAng),  // 47
    function("%Dist(", 0x100, 2, SCRfnDist),  // 48
    function("%Sqrt(", 0x100, 1, SCRfnSqrt),  // 49
    function("%BitSHL(", 0x100, 2, SCRopShl),  // 50
    function("%BitSHR(", 0x100, 2, SCRfnBitShr),  // 51
    textCode("\\Shadow(", 3, 3, TXTcodeShadow),  // 52
    textCode("\\ShadowR(", 3, 3, TXTcodeShadowR),  // 53
    textCode("\\FontCol(", 8, 8, TXTcodeFontCol),  // 54
    textCode("\\R(", 2, 2, TXTcodeR),  // 55
    textCode("\\RA(", 1, 1, TXTcodeRA),  // 56
    textCode("\\FaceInit(", 34, 34, TXTcodeFaceInit),  // 57
    textCode("\\FaceConv(", 7, 7, TXTcodeFaceConv),  // 58
    textCode("\\Face(", 2, 2, TXTcodeFace),  // 59
    textCode("\\Name(", 2, 2, TXTcodeName),  // 60
    textCode("\\NameR(", 2, 2, TXTcodeNameR),  // 61
    textCode("\\NameGet(", 4, 4, TXTcodeNameGet),  // 62
    textCode("\\Voice(", 4, 4, TXTcodeVoice),  // 63
    textCode("\\Efc(", 1, 1, TXTcodeNoEffect),  // 64
    textCode("\\EfcR(", 1, 1, TXTcodeNoEffect),  // 65
    textCode("\\Col(", 1, 2, TXTcodeCol),  // 66
    textCode("\\ColS(", 1, 4, TXTcodeColS),  // 67
    textCode("\\ColF(", 1, 11, TXTcodeColF),  // 68
    textCode("\\DifTbl(", 10, 10, TXTcodeNoEffect),  // 69
    textCode("\\DifCur(", 5, 5, TXTcodeNoEffect),  // 70
    textCode("\\FaceMode(", 2, 2, TXTcodeFaceMode),  // 71
    textCode("\\PageKind(", 1, 1, TXTcodePageKind),  // 72
    textCode("\\WaitPos(", 1, 3, TXTcodeWaitPos),  // 73
    textCode("\\msr", 0, 6, TXTcodeMsr),  // 74
    textCode("\\ms", 0, 6, TXTcodeMs),  // 75
    textCode("\\mdr", 0, 6, TXTcodeMdr),  // 76
    textCode("\\md", 0, 6, TXTcodeMd),  // 77
    textCode("\\mr", 0, 2, TXTcodeMr),  // 78
    textCode("\\m", 0, 2, TXTcodeM),  // 79
    textCode("\\$", 1, 1, TXTcodeDollar),  // 80
    textCode("\\xp", 2, 2, TXTcodeXp),  // 81
    textCode("\\xi", 2, 2, TXTcodeXi),  // 82
    textCodeNoArgs("\\x", 0, 0, TXTcodeX),  // 83
    textCodeNoArgs("\\n", 0, 0, TXTcodeN),  // 84
    textCodeNoArgs("\\p", 0, 0, TXTcodeP),  // 85
    textCodeNoArgs("\\eh", 0, 0, TXTcodeE),  // 86
    textCodeNoArgs("\\e", 0, 0, TXTcodeE),  // 87
    textCodeNoArgs("\\ea", 0, 0, TXTcodeEa),  // 88
    textCodeNoArgs("\\w", 0, 0, TXTcodeW),  // 89
    textCodeNoArgs("\\r", 0, 0, TXTcodeRr),  // 90
    textCode("\\vw", 4, 4, TXTcodeVw),  // 91
    textCode("\\va", 2, 2, TXTcodeVa),  // 92
    textCode("\\v", 2, 2, TXTcodeV),  // 93
    textCode("\\tk", 1, 1, TXTcodeTk),  // 94
    textCode("\\t", 1, 1, TXTcodeT),  // 95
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
    block("If2", 2, 2, 12, SCRcmdIf2),  // 119
    block("Else", 1, 1, 13, SCRcmdElse),  // 120
    block("EndIf", 1, 1, 14, SCRrunNothing),  // 121
    block("Switch", 2, 2, 15, SCRcmdSwitch),  // 122
    block("Case", 2, 2, 16, SCRcmdCase),  // 123
    block("EndSwitch", 1, 1, 17, SCRrunNothing),  // 124
    block("Continue", 1, 1, 18, SCRcmdContinue),  // 125
    block("Break", 1, 1, 19, SCRcmdBreak),  // 126
    command("Loop", 2, 2, SCRcmdLoop),  // 127
    command("SkipReset", 0, 0, SCRcmdSkipReset),  // 128
    command("FileExist", 4, 4, SCRcmdFileExist),  // 129
    command("SInit", 0, 0, SURcmdInit),  // 130
    command("SChk", 2, 3, SURcmdChk),  // 131
    command("SMake", 3, 4, SURcmdMake),  // 132
    command("LoadPic", 2, 3, SURcmdLoadPic),  // 133
    command("SAsyncCtrl", 1, 999, SURcmdAsyncCtrl),  // 134
    command("SSize", 3, 3, SURcmdSize),  // 135
    command("LoadPicAdd", 4, 6, SURcmdLoadPicAdd),  // 136
    command("LoadPicAddA", 6, 7, SURcmdLoadPicAddA),  // 137
    command("SMode", 3, 3, SURcmdMode),  // 138
    command("SErase", 0, 1, SURcmdErase),  // 139
    command("SFillR", 6, 6, SURcmdFillR),  // 140
    command("SCopy", 2, 2, SURcmdCopy),  // 141
    command("SCopyR", 8, 8, SURcmdCopyR),  // 142
    command("SPrintf", 14, 999, TXTcmdSPrintf),  // 143
    command("CellTSet", 2, 2, SCRrunNotBuilt),  // 144
    command("CellTReset", 1, 1, SCRrunNotBuilt),  // 145
    command("CellI", 6, 6, SCRrunNotBuilt),  // 146
    command("MdlInit", 0, 0, SCRrunNothing),  // 147
    command("MdlChk", 2, 2, SCRrunNothing),  // 148
    command("MdlLoad", 2, 2, SCRrunNothing),  // 149
    command("MdlErase", 1, 1, SCRrunNothing),  // 150
    command("MdlMode", 2, 3, SCRrunNothing),  // 151
    command("TweenCtrl", 2, 999, SCRrunNothing),  // 152
    command("CInit", 0, 0, SCRrunNotBuilt),  // 153
    command("CChk", 2, 2, SCRrunNotBuilt),  // 154
    command("CAChk", 2, 2, SCRrunNotBuilt),  // 155
    command("CAnime", 2, 2, SCRrunNotBuilt),  // 156
    command("CExtAnime", 3, 3, SCRrunNotBuilt),  // 157
    command("CAStop", 0, 2, SCRrunNotBuilt),  // 158
    command("CMake", 1, 10, CELcmdMake),  // 159
    command("CMakeZ", 9, 9, CELcmdMakeZ),  // 160
    command("ChangeZ", 2, 2, CELcmdChangeZ),  // 161
    command("CUpdate", 1, 1, CELcmdUpdate),  // 162
    command("CShow", 2, 2, CELcmdShow),  // 163
    command("CShowGroup", 4, 4, CELcmdShowGroup),  // 164
    command("CDrawMode", 1, 3, CELcmdDrawMode),  // 165
    command("CStencil", 1, 4, SCRrunNothing),  // 166
    command("CPos", 1, 7, CELcmdPos),  // 167
    command("CPosZ", 4, 4, CELcmdPosZ),  // 168
    command("CPosM", 1, 8, CELcmdPosM),  // 169
    command("CDrawSurf", 2, 2, CELcmdDrawSurf),  // 170
    command("CGroup", 3, 3, CELcmdGroup),  // 171
    command("CSurf", 2, 2, CELcmdSurf),  // 172
    command("CSrc", 5, 5, CELcmdSrc),  // 173
    command("CReduct", 2, 3, CELcmdReduct),  // 174
    command("CTone", 2, 2, CELcmdTone),  // 175
    command("CMove", 0, 1, CELcmdMove),  // 176
    command("CAlpha", 2, 2, CELcmdAlpha),  // 177
    command("CCKey", 2, 2, CELcmdCKey),  // 178
    command("CRedraw", 1, 1, CELcmdRedraw),  // 179
    command("CErase", 0, 1, CELcmdErase),  // 180
    command("CReductXY", 1, 5, CELcmdReductXY),  // 181
    command("CReductR", 1, 8, SCRrunNothing),  // 182
    command("CRotate", 1, 8, SCRrunNothing),  // 183
    command("CSrcA", 6, 6, CELcmdSrcA),  // 184
    command("CToneC", 3, 3, CELcmdToneC),  // 185
    command("CAlphaM", 3, 3, CELcmdAlphaM),  // 186
    command("CSrcC", 7, 7, CELcmdSrcC),  // 187
    command("CSrcAC", 8, 8, CELcmdSrcAC),  // 188
    command("CClip", 5, 5, SCRrunNotBuilt),  // 189
    command("CExtDraw", 2, 2, SCRrunNotBuilt),  // 190
    command("CExtPrm", 3, 4, SCRrunNotBuilt),  // 191
    command("COvl", 3, 3, SCRrunNotBuilt),  // 192
    command("CCell", 2, 3, SCRrunNotBuilt),  // 193
    command("CCellA", 3, 4, SCRrunNotBuilt),  // 194
    command("CCopy", 2, 2, SCRrunNotBuilt),  // 195
    command("CCopyReg", 2, 2, SCRrunNotBuilt),  // 196
    command("CWrk", 3, 4, SCRrunNotBuilt),  // 197
    command("CLWrk", 3, 4, SCRrunNotBuilt),  // 198
    command("CAdjMsg", 3, 3, SCRrunNotBuilt),  // 199
    command("Write", 2, 2, SCRrunNotBuilt),  // 200
    command("DispOff", 0, 0, SCRrunNotBuilt),  // 201
    command("ScreenPos", 2, 2, SCRrunNotBuilt),  // 202
    command("ScreenClip", 4, 4, SCRrunNotBuilt),  // 203
    command("MChkChr", 2, 2, SCRrunNotBuilt),  // 204
    command("RedrawWait", 0, 0, SCRrunNotBuilt),  // 205
    command("AxisMapCtrl", 2, 6, SCRrunNotBuilt),  // 206
    command("PrmMapCtrl", 2, 6, SCRrunNotBuilt),  // 207
    command("PalAlloc", 2, 2, SCRrunNotBuilt),  // 208
    command("PalLoad", 3, 3, SCRrunNotBuilt),  // 209
    command("PalFree", 1, 1, SCRrunNotBuilt),  // 210
    command("PalGet", 4, 4, SCRrunNotBuilt),  // 211
    command("PalSet", 5, 5, SCRrunNotBuilt),  // 212
    command("PalSetGroup", 7, 7, SCRrunNotBuilt),  // 213
    command("LTblAlloc", 2, 2, SCRrunNotBuilt),  // 214
    command("LTblLoad", 3, 3, SCRrunNotBuilt),  // 215
    command("LTblFree", 1, 1, SCRrunNotBuilt),  // 216
    command("LTblSet", 3, 3, SCRrunNotBuilt),  // 217
    command("LTblSet2", 5, 5, SCRrunNotBuilt),  // 218
    command("PDiv16Alloc", 3, 3, SCRrunNotBuilt),  // 219
    command("PDiv16Free", 1, 1, SCRrunNotBuilt),  // 220
    command("PDiv16Get", 5, 5, SCRrunNotBuilt),  // 221
    command("PDiv16Set", 8, 8, SCRrunNotBuilt),  // 222
    command("PDiv16Auto", 2, 14, SCRrunNotBuilt),  // 223
    command("RstExAlloc", 2, 3, SCRrunNotBuilt),  // 224
    command("RstExFree", 1, 1, SCRrunNotBuilt),  // 225
    command("RstExGet", 5, 5, SCRrunNotBuilt),  // 226
    command("RstExSet", 5, 5, SCRrunNotBuilt),  // 227
    command("RstExAuto", 2, 10, SCRrunNotBuilt),  // 228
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
    command("OvlCtrl", 1, 1, SCRrunNotBuilt),  // 245
    command("RedrawAll", 0, 0, SCRrunNotBuilt),  // 246
    command("ForceNoDraw", 1, 1, SCRrunNotBuilt),  // 247
    command("PartsBuilt", 11, 11, SCRrunNotBuilt),  // 248
    command("KeyJump", 3, 3, INPcmdKeyJump),  // 249
    command("KeyStsGet", 2, 2, INPcmdKeyStsGet),  // 250
    command("KeyStsSet", 3, 3, INPcmdKeyStsSet),  // 251
    command("KeyMouse", 1, 1, INPcmdKeyMouse),  // 252
    command("KeyReset", 0, 0, INPcmdKeyReset),  // 253
    command("Mouse", 1, 2, INPcmdMouse),  // 254
    command("MPos", 2, 2, INPcmdMPos),  // 255
    command("MClip", 4, 4, INPcmdMClip),  // 256
    command("MouseReset", 0, 0, INPcmdMouseReset),  // 257
    command("CurCtrl", 2, 999, INPcmdCurCtrl),  // 258
    command("FontCtrl", 2, 999, TXTcmdFontCtrl),  // 259
    command("TSet", 8, 8, TXTcmdTSet),  // 260
    command("MsgKeySet", 6, 6, TXTcmdMsgKeySet),  // 261
    command("MsgKeySts", 2, 2, TXTcmdMsgKeySts),  // 262
    command("MsgCSet", 1, 2, TXTcmdMsgCSet),  // 263
    command("MsgCReset", 1, 1, TXTcmdMsgCReset),  // 264
    command("MsgHideGet", 1, 1, TXTcmdMsgHideGet),  // 265
    command("MsgHideSet", 1, 1, TXTcmdMsgHideSet),  // 266
    command("MsgHideUpd", 0, 0, TXTcmdMsgHideUpd),  // 267
    command("MsgHideReset", 0, 0, TXTcmdMsgHideReset),  // 268
    command("CurHideGet", 1, 1, TXTcmdCurHideGet),  // 269
    command("CurHideSet", 1, 1, TXTcmdCurHideSet),  // 270
    command("MsgSmooth", 1, 1, TXTcmdMsgSmooth),  // 271
    command("MsgRect", 2, 6, TXTcmdMsgRect),  // 272
    command("MsgFace", 2, 4, TXTcmdMsgFace),  // 273
    command("MsgVoice", 2, 6, TXTcmdMsgVoice),  // 274
    command("MsgReinit", 1, 1, SCRrunNothing),  // 275
    command("SndInit", 0, 0, SNDrunSndInit),  // 276
    command("Config", 5, 5, SNDrunConfig),  // 277
    command("PcmPlay", 6, 6, SNDrunPcmPlay),  // 278
    command("PcmLoad", 2, 2, SNDrunPcmLoad),  // 279
    command("PcmLPlay", 6, 6, SNDrunPcmLPlay),  // 280
    command("PcmStop", 1, 1, SNDrunPcmStop),  // 281
    command("PcmVol", 4, 4, SNDrunPcmVol),  // 282
    command("PcmGetPos", 2, 2, SNDrunPcmGetPos),  // 283
    command("MLoad", 2, 4, SNDrunMLoad),  // 284
    command("MLPlay", 6, 6, SNDrunMLPlay),  // 285
    command("MPlay", 6, 6, SNDrunMPlay),  // 286
    command("MStop", 1, 1, SNDrunMStop),  // 287
    command("MVol", 4, 4, SNDrunMVol),  // 288
    command("MGetPos", 2, 2, SNDrunMGetPos),  // 289
    command("SeMVol", 2, 2, SNDrunSeMVol),  // 290
    command("VoiceMVol", 2, 2, SNDrunVoiceMVol),  // 291
    command("BgmMVol", 2, 2, SNDrunBgmMVol),  // 292
    command("MovieS", 2, 10, SCRrunNotBuilt),  // 293
    command("VoiceInit", 6, 6, SCRrunNotBuilt),  // 294
    command("VoiceChrSet", 15, 15, SCRrunNotBuilt),  // 295
    command("VoiceChrGet", 3, 3, SCRrunNotBuilt),  // 296
    command("SysVoice", 1, 6, SCRrunNotBuilt),  // 297
    command("ShellExit", 1, 1, SCRrunNothing),  // 298
    command("ExtGame", 7, 7, SCRrunNothing),  // 299
    command("GameEnd", 1, 1, SCRrunNotBuilt),  // 300
    command("MsgBox", 3, 3, SCRrunNotBuilt),  // 301
    command("WinMenu", 5, 9, SCRrunNotBuilt),  // 302
    command("CfgCtrl", 1, 999, SCRrunNotBuilt),  // 303
    command("ExCmdCtrl", 2, 999, SCRrunNotBuilt),  // 304
    command("SysReset", 0, 0, SCRrunNothing),  // 305
    command("RegSet", 1, 999, REGcmdRegSet),  // 306
    command("RegSetStr", 3, 3, REGcmdRegSetStr),  // 307
    command("RegSetNum", 7, 7, REGcmdRegSetNum),  // 308
    command("RegLoad", 3, 3, REGcmdRegLoad),  // 309
    command("RegPrintf", 3, 19, REGcmdRegPrintf),  // 310
    command("RegCopy", 3, 3, REGcmdRegCopy),  // 311
    command("RegFill", 3, 3, REGcmdRegFill),  // 312
    command("RegStrLen", 2, 2, REGcmdRegStrLen),  // 313
    command("RegStrCut", 6, 6, REGcmdRegStrCut),  // 314
    command("RegCalc", 3, 3, REGcmdRegCalc),  // 315
    command("IFNameSet", 5, 5, SAVrunFNameSet),  // 316
    command("IFileChk", 2, 2, SCRrunNotBuilt),  // 317
    command("ISaveGbl", 0, 0, SAVrunSaveGbl),  // 318
    command("IGblFlgGet", 2, 2, SAVrunGblFlgGet),  // 319
    command("IGblFlgSet", 1, 2, SAVrunGblFlgSet),  // 320
    command("IGblFlgMsk", 1, 1, SAVrunGblFlgMsk),  // 321
    command("IGblValGet", 3, 3, SAVrunGblValGet),  // 322
    command("IGblValSet", 3, 3, SAVrunGblValSet),  // 323
    command("ILoadGbl", 0, 0, SAVrunLoadGbl),  // 324
    command("ISave", 1, 1, SCRrunNotBuilt),  // 325
    command("ILoad", 1, 1, SCRrunNotBuilt),  // 326
    command("ILoadCall", 1, 3, SCRrunNotBuilt),  // 327
    command("ILoadReg", 4, 4, SCRrunNotBuilt),  // 328
    command("IHistReset", 0, 0, SCRrunNotBuilt),  // 329
    command("IHistCntGet", 1, 1, SCRrunNotBuilt),  // 330
    command("IHistGet", 3, 3, SCRrunNotBuilt),  // 331
    command("IPageInit", 0, 0, PAGErunPageInit),  // 332
    command("IPageReset", 0, 0, PAGErunPageReset),  // 333
    command("IMsgDisp", 2, 4, SCRrunNotBuilt),  // 334
    command("IFileSet", 2, 14, FREGrunFileSet),  // 335
    command("IFileNum", 2, 10, FREGrunFileNum),  // 336
    command("IFileVal", 3, 11, FREGrunFileVal),  // 337
    command("IFileStr", 4, 12, FREGrunFileStr),  // 338
    command("IFileReset", 1, 1, FREGrunFileReset),  // 339
    command("ISurfSet", 1, 1, RSTrunSurfSet),  // 340
    command("ISSurfSet", 1, 1, RSTrunSSurfSet),  // 341
    command("ISurfReset", 1, 1, RSTrunSurfReset),  // 342
    command("ISSurfReset", 1, 1, RSTrunSSurfReset),  // 343
    command("IChrSet", 1, 1, RSTrunChrSet),  // 344
    command("ISChrSet", 1, 1, RSTrunSChrSet),  // 345
    command("IChrReset", 1, 1, RSTrunChrReset),  // 346
    command("ISChrReset", 1, 1, RSTrunSChrReset),  // 347
    command("IHistRewind", 1, 1, SCRrunNotBuilt),  // 348
    command("IHistChk", 1, 1, SCRrunNotBuilt),  // 349
    special("IPageStart", 1, 2, 20, SCRrunNotBuilt),  // 350
    command("IPageEnd", 1, 2, SCRrunNotBuilt),  // 351
    command("ISelStart", 2, 2, SCRrunNotBuilt),  // 352
    command("ISelEnd", 0, 0, SCRrunNotBuilt),  // 353
    command("ISelect", 2, 2, SCRrunNotBuilt),  // 354
    command("ISelSet", 1, 1, SCRrunNotBuilt),  // 355
    command("IGblSelSet", 3, 3, SCRrunNotBuilt),  // 356
    command("IGblSelDel", 1, 1, SCRrunNotBuilt),  // 357
    command("IGblPageMode", 1, 1, SCRrunNotBuilt),  // 358
    command("ISkipGet", 1, 1, SCRrunNotBuilt),  // 359
    command("ISkipSet", 2, 2, SCRrunNotBuilt),  // 360
    command("IMPlay", 6, 6, SCRrunNotBuilt),  // 361
    command("IMStop", 1, 1, SCRrunNotBuilt),  // 362
    command("IQSaveCtrl", 1, 3, SCRrunNotBuilt),  // 363
    command("IChgSaveReg", 2, 2, SCRrunNotBuilt),  // 364
    command("HistoryCtrl", 2, 5, SCRrunNotBuilt),  // 365
    command("MenuInit", 0, 0, SCRrunNotBuilt),  // 366
    command("SetMenu", 3, 3, SCRrunNotBuilt),  // 367
    command("Menu", 3, 3, SCRrunNotBuilt),  // 368
    command("MenuCSet", 1, 1, SCRrunNotBuilt),  // 369
    command("MenuCReset", 1, 1, SCRrunNotBuilt),  // 370
    command("MenuStsGet", 2, 2, SCRrunNotBuilt),  // 371
    command("MenuStsSet", 3, 3, SCRrunNotBuilt),  // 372
    command("SetMenuRect", 4, 4, SCRrunNotBuilt),  // 373
    command("SMenuInit", 0, 0, SCRrunNotBuilt),  // 374
    command("SetSMenu", 3, 3, SCRrunNotBuilt),  // 375
    command("SMenu", 3, 3, SCRrunNotBuilt),  // 376
    command("SMenuCSet", 1, 1, SCRrunNotBuilt),  // 377
    command("SMenuCReset", 1, 1, SCRrunNotBuilt),  // 378
    command("SMenuStsGet", 2, 2, SCRrunNotBuilt),  // 379
    command("SMenuStsSet", 3, 3, SCRrunNotBuilt),  // 380
    command("SEKWaitSet", 2, 6, SCRrunNotBuilt),  // 381
    command("ChipMode", 1, 1, SCRrunNotBuilt),  // 382
    command("ChipAlloc", 1, 7, SCRrunNotBuilt),  // 383
    command("ChipPrm", 4, 4, SCRrunNotBuilt),  // 384
    command("ChipDel", 1, 1, SCRrunNotBuilt),  // 385
    command("ChipUpdate", 1, 1, SCRrunNotBuilt),  // 386
    command("MWBTSet", 4, 4, SCRrunNotBuilt),  // 387
    command("MWBTUpdate", 6, 6, SCRrunNotBuilt),  // 388
    command("ScrSnap", 2, 4, SCRrunNotBuilt),  // 389
    command("ColFilter", 4, 16, SCRrunNotBuilt),  // 390
    command("GetAppInfo", 3, 3, SCRrunNotBuilt),  // 391
    command("SetAppInfo", 2, 2, SCRrunNotBuilt),  // 392
    command("MenuCtrl", 3, 999, SCRrunNotBuilt),  // 393
    command("IMMCtrl", 2, 999, SCRrunNotBuilt),  // 394
    command("EvtCtrl", 1, 999, SCRrunNotBuilt),  // 395
    command("FreeDBCtrl", 3, 999, SCRrunNotBuilt),  // 396
    command("SLGPrmCtrl", 1, 999, SCRrunNotBuilt),  // 397
    CommandDef{nullptr, nullptr, nullptr, 0, -1, 0, -997, 0, 0, 0, 0},
};

uint32_t SCRtableSignature(const CommandDef* table, int32_t count) {
  uint32_t h = 0;
  auto feed = [&h](uint8_t b) { h = h * 137u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))); };
  for (int32_t i = 0; i < count; ++i) {
    const CommandDef& d = table[i];
    for (const char* p = d.name; p && *p; ++p) feed(static_cast<uint8_t>(*p));
    const uint32_t fields[8] = {d.flags,
                                static_cast<uint32_t>(d.special),
                                d.contexts,
                                static_cast<uint32_t>(d.precedence),
                                static_cast<uint32_t>(d.leftArgs),
                                static_cast<uint32_t>(d.minArgs),
                                static_cast<uint32_t>(d.maxArgs),
                                static_cast<uint32_t>(d.results)};
    for (uint32_t f : fields)
      for (int shift = 0; shift < 32; shift += 8) feed(static_cast<uint8_t>(f >> shift));
  }
  return static_cast<uint32_t>(count) + ((h % 4014u) << 16);
}

int32_t SCRspecialToken(int32_t id) {
  static const auto map = [] {
    struct Map {
      int32_t rows[SPECIAL_TOKEN_COUNT];
    } m;
    for (int32_t& r : m.rows) r = -1;
    for (int32_t i = 0; i < COMMAND_COUNT; ++i) {
      const int32_t s = CommandTable[i].special;
      if (s >= 0 && s < SPECIAL_TOKEN_COUNT) m.rows[s] = i;
    }
    return m;
  }();
  if (id < 0 || id >= SPECIAL_TOKEN_COUNT) return -1;
  return map.rows[id];
}

int32_t SCRfindCommand(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < COMMAND_COUNT; ++i)
    if (std::strcmp(CommandTable[i].name, name) == 0) return i;
  return -1;
}

int SCRcommandBuilt(int32_t index) {
  if (index < 0 || index >= COMMAND_COUNT) return 0;
  return CommandTable[index].run != SCRrunNotBuilt;
}

void SCRrunNothing(ArgCursor*) {}

void SCRrunNotBuilt(ArgCursor* cursor) {
  const int32_t index = Interp.CurCommand;
  const int32_t results = index >= 0 && index < COMMAND_COUNT ? CommandTable[index].results : 0;
  SCRskipRest(cursor);
  for (int32_t i = 0; i < results; ++i) SCRresultInt(cursor, 0);
}

void SCRdebugLog(int32_t, int32_t, const char* format, ...) {
  va_list args;
  va_start(args, format);
  DIAGreportSjisV("script", format, args);
  va_end(args);
}
