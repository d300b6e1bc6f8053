// The one division rule of script values.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/divide.h"

namespace {

// Quotients are cut toward zero, so -7 / 2 is -3 with remainder -1. A zero divisor yields the
// dividend from all three functions, and INT32_MIN / -1 wraps to INT32_MIN. The unsigned form
// rereads the bits: -1 over INT32_MIN is 0xFFFFFFFF / 0x80000000 = 1.
TEST(Divide, QuotientAndRemainderByTheOneRule) {
  struct Case {
    int32_t a, b, quotient, remainder, unsignedQuotient;
  };
  const Case cases[] = {
      {7, 2, 3, 1, 3},
      {-7, 2, -3, -1, int32_t(0xFFFFFFF9u / 2)},
      {7, -2, -3, 1, 0},
      {7, 0, 7, 7, 7},
      {-7, 0, -7, -7, -7},
      {0, 0, 0, 0, 0},
      {INT32_MIN, 0, INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MIN, -1, INT32_MIN, 0, 0},
      {INT32_MAX, -1, -INT32_MAX, 0, 0},
      {INT32_MIN, 1, INT32_MIN, 0, INT32_MIN},
      {INT32_MIN, 2, -0x40000000, 0, 0x40000000},
      {-1, INT32_MIN, 0, -1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HOSTdivide(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(HOSTremainder(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    EXPECT_EQ(HOSTdivideUnsigned(c.a, c.b), c.unsignedQuotient) << c.a << " /u " << c.b;
  }
}

}  // namespace
