// Integer division on script values, one rule for every operator and op code that divides: a
// zero divisor gives the dividend back, for the quotient and the remainder alike; the one
// quotient that overflows, INT_MIN / -1, wraps to INT_MIN, and its remainder is 0.
#pragma once
#include <cstdint>

inline int32_t HOSTdivide(int32_t a, int32_t b) {
  if (b == 0) return a;
  if (b == -1) return int32_t(0u - uint32_t(a));
  return a / b;
}

inline int32_t HOSTremainder(int32_t a, int32_t b) {
  if (b == 0) return a;
  if (b == -1) return 0;
  return a % b;
}

// Both words taken as unsigned 32-bit numbers.
inline int32_t HOSTdivideUnsigned(int32_t a, int32_t b) {
  if (b == 0) return a;
  return int32_t(uint32_t(a) / uint32_t(b));
}
