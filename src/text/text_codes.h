// Run functions of the backslash text codes written inside message blocks.
#pragma once
#include <cstdint>

struct ArgCursor;

// Colour, shadow, font and ruby.
void TXTcodeShadow(ArgCursor* cursor);
void TXTcodeShadowR(ArgCursor* cursor);
void TXTcodeFontCol(ArgCursor* cursor);
void TXTcodeCol(ArgCursor* cursor);
void TXTcodeColS(ArgCursor* cursor);
void TXTcodeColF(ArgCursor* cursor);
void TXTcodeMs(ArgCursor* cursor);
void TXTcodeMsr(ArgCursor* cursor);
void TXTcodeMd(ArgCursor* cursor);
void TXTcodeMdr(ArgCursor* cursor);
void TXTcodeM(ArgCursor* cursor);
void TXTcodeMr(ArgCursor* cursor);
void TXTcodeR(ArgCursor* cursor);
void TXTcodeRA(ArgCursor* cursor);
void TXTcodeNoEffect(ArgCursor* cursor);
// Draws base text with ruby text above it in the current window (also for \NameR().
void TXTdrawRuby(const char* base, const char* ruby);

// Face, name and voice.
void TXTcodeFaceInit(ArgCursor* cursor);
void TXTcodeFaceConv(ArgCursor* cursor);
void TXTcodeFaceMode(ArgCursor* cursor);
void TXTcodeFace(ArgCursor* cursor);
void TXTcodeName(ArgCursor* cursor);
void TXTcodeNameR(ArgCursor* cursor);
void TXTcodeNameGet(ArgCursor* cursor);
void TXTcodeVoice(ArgCursor* cursor);
// The speaker: the first ShownFace number when it is not 0, else the second.
int32_t TXTspeaker();

// Layout and positioning.
void TXTcodePageKind(ArgCursor* cursor);
void TXTcodeWaitPos(ArgCursor* cursor);
void TXTcodeXp(ArgCursor* cursor);
void TXTcodeXi(ArgCursor* cursor);
void TXTcodeX(ArgCursor* cursor);
void TXTcodeV(ArgCursor* cursor);
void TXTcodeVa(ArgCursor* cursor);
void TXTcodeVw(ArgCursor* cursor);
void TXTcodeDollar(ArgCursor* cursor);
// Collapses empty text rectangles to the cursor, as a cursor move does.
void TXTresetEmptyRects();

// Lines, pages and waits.
void TXTcodeN(ArgCursor* cursor);
void TXTcodeE(ArgCursor* cursor);
void TXTcodeEa(ArgCursor* cursor);
void TXTcodeP(ArgCursor* cursor);
void TXTcodeW(ArgCursor* cursor);
void TXTcodeRr(ArgCursor* cursor);
void TXTcodeT(ArgCursor* cursor);
void TXTcodeTk(ArgCursor* cursor);
