// The op codes of the commands that change a stored word in place (a register, a cell's or a
// window's word, a chip field): 0 set, 1 or, 2 and-not, 3 and, 4 xor, 16 add, 17 subtract,
// 18 and 34 multiply, 19 signed divide, 20 signed remainder, 35 unsigned divide. Arithmetic
// wraps as 32-bit words do; division follows the one division rule.
#pragma once
#include <cstdint>

#include "host/divide.h"
#include "script/register_file.h"

// Applies op with operand v to t; false, t unchanged, for any other op (a read).
inline bool SCRvalueOp(int32_t op, int32_t& t, int32_t v) {
  const uint32_t ut = uint32_t(t), uv = uint32_t(v);
  switch (op) {
    case 0: t = v; return true;
    case 1: t = int32_t(ut | uv); return true;
    case 2: t = int32_t(ut & ~uv); return true;
    case 3: t = int32_t(ut & uv); return true;
    case 4: t = int32_t(ut ^ uv); return true;
    case 16: t = int32_t(ut + uv); return true;
    case 17: t = int32_t(ut - uv); return true;
    case 18:
    case 34: t = int32_t(ut * uv); return true;
    case 19: t = HOSTdivide(t, v); return true;
    case 20: t = HOSTremainder(t, v); return true;
    case 35: t = HOSTdivideUnsigned(t, v); return true;
    default: return false;
  }
}

// The same where any other op reads the word: it goes into register v when v is 0 or more.
inline void SCRvalueOpOrRead(int32_t op, int32_t& t, int32_t v) {
  if (!SCRvalueOp(op, t, v) && v >= 0) REGset(v, t);
}
