// The op codes of the read-modify-write commands (cell and thread work values, chip
// parameters, message records): one rule for all of them.
#pragma once
#include <cstdint>

#include "host/divide.h"
#include "script/register_file.h"

// 0 set, 1 or, 2 and-not, 3 and, 4 xor, 16 add, 17 subtract, 18 and 34 multiply, 19 signed
// divide, 20 signed remainder, 35 unsigned divide, all wrapping as 32-bit words do and dividing
// by the engine's one rule; any other op changes nothing and stores the target into register
// value when value is 0 or more.
inline void SCRvalueOp(int32_t op, int32_t& target, int32_t value) {
  const uint32_t t = uint32_t(target), v = uint32_t(value);
  switch (op) {
    case 0: target = value; return;
    case 1: target = int32_t(t | v); return;
    case 2: target = int32_t(t & ~v); return;
    case 3: target = int32_t(t & v); return;
    case 4: target = int32_t(t ^ v); return;
    case 16: target = int32_t(t + v); return;
    case 17: target = int32_t(t - v); return;
    case 18:
    case 34: target = int32_t(t * v); return;
    case 19: target = HOSTdivide(target, value); return;
    case 20: target = HOSTremainder(target, value); return;
    case 35: target = HOSTdivideUnsigned(target, value); return;
    default:
      if (value >= 0) REGset(value, target);
      return;
  }
}
