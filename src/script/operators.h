// Operators and built-in functions: the run functions of the unary and binary operators, the
// assignment and the "%" functions, run at run time and by the compiler's constant folding.
#pragma once

#include "script/instruction.h"

void SCRopPlus(ArgCursor* cursor);
void SCRopNot(ArgCursor* cursor);
void SCRopLogicalNot(ArgCursor* cursor);
void SCRopNegate(ArgCursor* cursor);
void SCRopMul(ArgCursor* cursor);
// Division by zero yields 0 and leaves the remainder 0; -2147483648 / -1 wraps to
// -2147483648 with remainder 0.
void SCRopDiv(ArgCursor* cursor);
void SCRopMod(ArgCursor* cursor);
void SCRopAdd(ArgCursor* cursor);
void SCRopSub(ArgCursor* cursor);
void SCRopShl(ArgCursor* cursor);
void SCRopShr(ArgCursor* cursor);
void SCRopLessEqual(ArgCursor* cursor);
void SCRopLess(ArgCursor* cursor);
void SCRopGreaterEqual(ArgCursor* cursor);
void SCRopGreater(ArgCursor* cursor);
void SCRopEqual(ArgCursor* cursor);
void SCRopNotEqual(ArgCursor* cursor);
void SCRopAnd(ArgCursor* cursor);
void SCRopXor(ArgCursor* cursor);
void SCRopOr(ArgCursor* cursor);
void SCRopLogicalAnd(ArgCursor* cursor);
void SCRopLogicalOr(ArgCursor* cursor);
void SCRopAssign(ArgCursor* cursor);
void SCRfnMouseX(ArgCursor* cursor);
void SCRfnMouseY(ArgCursor* cursor);
void SCRfnMouseBL(ArgCursor* cursor);
void SCRfnMouseBR(ArgCursor* cursor);
void SCRfnRandom(ArgCursor* cursor);
void SCRfnRandom2(ArgCursor* cursor);
void SCRfnAinBox(ArgCursor* cursor);
void SCRfnFileFlag(ArgCursor* cursor);
void SCRfnPadAll(ArgCursor* cursor);
void SCRfnBitMask(ArgCursor* cursor);
void SCRfnSinMul(ArgCursor* cursor);
void SCRfnCosMul(ArgCursor* cursor);
void SCRfnAng(ArgCursor* cursor);
void SCRfnDist(ArgCursor* cursor);
void SCRfnSqrt(ArgCursor* cursor);
void SCRfnBitShr(ArgCursor* cursor);

// The floating-point kernels of %Ang(, %Dist( and %Sqrt(, in double precision.
int32_t SCRangleOf(int32_t x, int32_t y);
int32_t SCRdistanceOf(int32_t x, int32_t y);
int32_t SCRsqrtOf(int32_t v);
