// Operators and built-in functions: the run functions of the unary and binary operators, the
// assignment and the "%" functions, run at run time and by the compiler's constant folding.
#include "script/operators.h"

#include <cmath>
#include <cstring>

#include "host/divide.h"
#include "script/register_file.h"
#include "script/command_api.h"
#include "script/math.h"
#include "script/input_state.h"

namespace {

// Computes the script's operators and "%" functions, each leaving one integer result. unaryOp and
// binaryOp read the operands and hand back the result, so an operator built on them supplies only
// its integer kernel. Kernels that could overflow work in unsigned through u and s and wrap at 32
// bits, since signed overflow is undefined in C++. The mouse and pad functions read Input, and the
// random ones advance the generators in math.cpp.
constexpr int32_t kMouseLeftKey = 272, kMouseRightKey = 273;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
int32_t s(uint32_t v) { return static_cast<int32_t>(v); }

// A double converted as the x87 conversion does: out of range or NaN gives the integer
// indefinite value.
int32_t truncDouble(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

template <typename F>
void unaryOp(ArgCursor* cursor, F f) {
  int32_t a = 0;
  SCRreadArgs(cursor, a);
  SCRresultInt(cursor, f(a));
}

// Out of line, so the plain case saves no registers for it.
template <typename F>
[[gnu::noinline]] void binaryOpRead(ArgCursor* cursor, F f) {
  int32_t a = 0, b = 0;
  SCRreadArgs(cursor, a, b);
  SCRresultInt(cursor, f(a, b));
}

template <typename F>
void binaryOp(ArgCursor* cursor, F f) {
  if (Instruction* args = SCRtwoArgs(cursor)) {
    int32_t x = 0, y = 0;
    // The short path needs both operands to be plain integers; otherwise binaryOpRead takes the
    // general way through the cursor. Either way f runs once.
    if (SCRplainInt(args[0], x) && SCRplainInt(args[1], y)) return SCRtwoArgsResult(cursor, args, f(x, y));
  }
  binaryOpRead(cursor, f);
}

[[gnu::noinline]] void assignRead(ArgCursor* cursor) {
  // The target is read as a whole entry because its type and number are needed, not its value; the
  // source is read as an integer.
  Instruction target{0, 0, OPND_INT, 0};
  int32_t v = 0;
  SCRreadArgs(cursor, target, v);
  float f = static_cast<float>(v);
  int32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  switch (target.type) {
    case OPND_REG:
      REGset(target.value, v);
      break;
    case OPND_REG_FLOAT:
      // Float targets hold the bit pattern of the converted value: 3 is stored as 0x40400000.
      REGset(target.value, bits);
      break;
    case OPND_LOCAL:
      SCRsetLocal(target.value, v);
      break;
    case OPND_LOCAL_FLOAT:
      SCRsetLocal(target.value, bits);
      break;
    default:
      break;
  }
  // The result is the integer itself, even for a float target or when the target is no reference
  // and nothing was stored.
  SCRresultInt(cursor, v);
}

}  // namespace

void SCRopPlus(ArgCursor* c) { unaryOp(c, [](int32_t a) { return a; }); }
void SCRopNot(ArgCursor* c) { unaryOp(c, [](int32_t a) { return ~a; }); }
void SCRopLogicalNot(ArgCursor* c) { unaryOp(c, [](int32_t a) { return a == 0 ? 1 : 0; }); }
void SCRopNegate(ArgCursor* c) { unaryOp(c, [](int32_t a) { return s(0u - u(a)); }); }
void SCRopMul(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return s(u(a) * u(b)); }); }
void SCRopDiv(ArgCursor* c) { binaryOp(c, HOSTdivide); }
void SCRopMod(ArgCursor* c) { binaryOp(c, HOSTremainder); }
void SCRopAdd(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return s(u(a) + u(b)); }); }
void SCRopSub(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return s(u(a) - u(b)); }); }
// Only the low five bits of the count are used, so 33 shifts by 1; C++ leaves shifts by 32 or more
// undefined.
void SCRopShl(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t n) { return s(u(a) << (n & 31)); }); }
// The sign is kept: -8 shifted by 1 gives -4, where SCRfnBitShr gives 2147483644.
void SCRopShr(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t n) { return a >> (n & 31); }); }
void SCRopLessEqual(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a <= b ? 1 : 0; }); }
void SCRopLess(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a < b ? 1 : 0; }); }
void SCRopGreaterEqual(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a >= b ? 1 : 0; }); }
void SCRopGreater(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a > b ? 1 : 0; }); }
void SCRopEqual(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a == b ? 1 : 0; }); }
void SCRopNotEqual(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a != b ? 1 : 0; }); }
void SCRopAnd(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a & b; }); }
void SCRopXor(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a ^ b; }); }
void SCRopOr(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a | b; }); }
// Both operands are already evaluated here, so the right one is not skipped when the left is 0.
void SCRopLogicalAnd(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a && b ? 1 : 0; }); }
void SCRopLogicalOr(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a || b ? 1 : 0; }); }

void SCRopAssign(ArgCursor* cursor) {
  if (Instruction* args = SCRtwoArgs(cursor)) {
    int32_t v = 0;
    const Instruction t = args[0];
    // The unsigned comparison rejects negative numbers too, and must stay ahead of the direct
    // write to RegisterFile. Other targets go to assignRead.
    if (t.type == OPND_REG && static_cast<uint32_t>(t.value) < static_cast<uint32_t>(REG_COUNT) &&
        SCRplainInt(args[1], v)) {
      Registers.RegisterFile[t.value] = v;
      return SCRtwoArgsResult(cursor, args, v);
    }
  }
  assignRead(cursor);
}

void SCRfnMouseX(ArgCursor* c) { SCRresultInt(c, Input.Mouse.clientX); }
void SCRfnMouseY(ArgCursor* c) { SCRresultInt(c, Input.Mouse.clientY); }
void SCRfnMouseBL(ArgCursor* c) { SCRresultInt(c, Input.KeyHeld[kMouseLeftKey]); }
void SCRfnMouseBR(ArgCursor* c) { SCRresultInt(c, Input.KeyHeld[kMouseRightKey]); }
void SCRfnRandom(ArgCursor* c) { unaryOp(c, [](int32_t n) { return s(MTHrandom(u(n))); }); }
void SCRfnRandom2(ArgCursor* c) { unaryOp(c, [](int32_t n) { return s(MTHmtRandom(u(n))); }); }

void SCRfnAinBox(ArgCursor* cursor) {
  int32_t x = 0, y = 0, w = 0, h = 0;
  SCRreadArgs(cursor, x, y, w, h);
  const int64_t mx = Input.Mouse.clientX, my = Input.Mouse.clientY;
  // The right and bottom edges are summed as the 32-bit machine sums them.
  const int64_t right = s(u(x) + u(w)), bottom = s(u(y) + u(h));
  // Left and top edges count as inside, right and bottom do not: x = 10 and w = 5 cover 10 to 14.
  SCRresultInt(cursor, x <= mx && mx < right && y <= my && my < bottom ? 1 : 0);
}

void SCRfnFileFlag(ArgCursor* c) { SCRresultInt(c, 0); }
void SCRfnPadAll(ArgCursor* c) { SCRresultInt(c, s(Input.BtnHeld)); }
void SCRfnBitMask(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t b) { return a & ~b; }); }
void SCRfnSinMul(ArgCursor* c) {
  // Dividing rather than shifting cuts results toward zero: angle 0x2000 has sine 46340, which
  // gives 70 for m = 100 and -70 for m = -100.
  binaryOp(c, [](int32_t angle, int32_t m) { return s(u(MTHsin16(angle)) * u(m)) / 65536; });
}
void SCRfnCosMul(ArgCursor* c) {
  binaryOp(c, [](int32_t angle, int32_t m) { return s(u(MTHcos16(angle)) * u(m)) / 65536; });
}

int32_t SCRangleOf(int32_t x, int32_t y) {
  // The last factor is slightly below 1/pi, so exact angles land just under: (-1, 0) gives 32767
  // and (0, 1) gives 16383. Results are signed, unlike the 0 to 0xFFFF of MTHangleDist.
  return truncDouble(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 32768.0 * 0.31830987732601135);
}
int32_t SCRdistanceOf(int32_t x, int32_t y) {
  const double dx = x, dy = y;
  // Squaring in double avoids integer overflow; (3, 4) gives 5, and a distance of 2147483648 or
  // more gives INT32_MIN.
  return truncDouble(std::sqrt(dx * dx + dy * dy));
}
// A negative v makes sqrt return NaN, which truncDouble turns into INT32_MIN.
int32_t SCRsqrtOf(int32_t v) { return truncDouble(std::sqrt(static_cast<double>(v))); }

void SCRfnAng(ArgCursor* c) { binaryOp(c, SCRangleOf); }
void SCRfnDist(ArgCursor* c) { binaryOp(c, SCRdistanceOf); }
void SCRfnSqrt(ArgCursor* c) { unaryOp(c, SCRsqrtOf); }
void SCRfnBitShr(ArgCursor* c) { binaryOp(c, [](int32_t a, int32_t n) { return s(u(a) >> (n & 31)); }); }
