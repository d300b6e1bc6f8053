// The script commands that text runs: the message output, the text codes, the message windows and fonts.
#include "text/commands.h"

#include <iterator>

#include "script/command_table.h"
#include "text/font_ctrl.h"
#include "text/formatted.h"
#include "text/text_boxes.h"
#include "text/message_output.h"
#include "text/msg_commands.h"
#include "text/msg_window.h"
#include "text/text_codes.h"

namespace {

// Pairs each script name with the function that runs it and hands the whole table over in one
// registration call. A name must be spelt as scripts write it: text codes begin with one
// backslash, doubled here only for C++, so "\\n" is a backslash and an n, not a newline. Where a
// code takes its operands in brackets, the opening bracket is part of the name. Several names may
// share a function, as \eh and \e do, and the codes bound to TXTcodeNoEffect are accepted but
// change nothing in the window.
const CommandBinding kCommands[] = {
    {"MsgOut", TXTcmdMsgOut},
    {"{", TXTcmdBlockOpen},
    {"}", TXTcmdBlockClose},
    {"\\Shadow(", TXTcodeShadow},
    {"\\ShadowR(", TXTcodeShadowR},
    {"\\FontCol(", TXTcodeFontCol},
    {"\\R(", TXTcodeR},
    {"\\RA(", TXTcodeRA},
    {"\\FaceInit(", TXTcodeFaceInit},
    {"\\FaceConv(", TXTcodeFaceConv},
    {"\\Face(", TXTcodeFace},
    {"\\Name(", TXTcodeName},
    {"\\NameR(", TXTcodeNameR},
    {"\\NameGet(", TXTcodeNameGet},
    {"\\Voice(", TXTcodeVoice},
    {"\\Efc(", TXTcodeNoEffect},
    {"\\EfcR(", TXTcodeNoEffect},
    {"\\Col(", TXTcodeCol},
    {"\\ColS(", TXTcodeColS},
    {"\\ColF(", TXTcodeColF},
    {"\\DifTbl(", TXTcodeNoEffect},
    {"\\DifCur(", TXTcodeNoEffect},
    {"\\FaceMode(", TXTcodeFaceMode},
    {"\\PageKind(", TXTcodePageKind},
    {"\\WaitPos(", TXTcodeWaitPos},
    {"\\msr", TXTcodeMsr},
    {"\\ms", TXTcodeMs},
    {"\\mdr", TXTcodeMdr},
    {"\\md", TXTcodeMd},
    {"\\mr", TXTcodeMr},
    {"\\m", TXTcodeM},
    {"\\$", TXTcodeDollar},
    {"\\xp", TXTcodeXp},
    {"\\xi", TXTcodeXi},
    {"\\x", TXTcodeX},
    {"\\n", TXTcodeN},
    {"\\p", TXTcodeP},
    {"\\eh", TXTcodeE},
    {"\\e", TXTcodeE},
    {"\\ea", TXTcodeEa},
    {"\\w", TXTcodeW},
    {"\\r", TXTcodeRr},
    {"\\vw", TXTcodeVw},
    {"\\va", TXTcodeVa},
    {"\\v", TXTcodeV},
    {"\\tk", TXTcodeTk},
    {"\\t", TXTcodeT},
    {"SPrintf", TXTcmdSPrintf},
    {"IMMCtrl", TXTcmdIMMCtrl},
    {"FontCtrl", TXTcmdFontCtrl},
    {"TSet", TXTcmdTSet},
    {"MsgKeySet", TXTcmdMsgKeySet},
    {"MsgKeySts", TXTcmdMsgKeySts},
    {"MsgCSet", TXTcmdMsgCSet},
    {"MsgCReset", TXTcmdMsgCReset},
    {"MsgHideGet", TXTcmdMsgHideGet},
    {"MsgHideSet", TXTcmdMsgHideSet},
    {"MsgHideUpd", TXTcmdMsgHideUpd},
    {"MsgHideReset", TXTcmdMsgHideReset},
    {"CurHideGet", TXTcmdCurHideGet},
    {"CurHideSet", TXTcmdCurHideSet},
    {"MsgSmooth", TXTcmdMsgSmooth},
    {"MsgRect", TXTcmdMsgRect},
    {"MsgFace", TXTcmdMsgFace},
    {"MsgVoice", TXTcmdMsgVoice},
};

}  // namespace

// std::size takes the count from the array, so a new row needs no other change here. The table is
// static and stays valid after this call returns.
void TXTregisterCommands() { SCRregisterCommands(kCommands, std::size(kCommands)); }
