// Math and random: the two random generators, fixed-point trigonometry, vector angle and
// length, and the path normaliser of script-given file names.
#include "script/math.h"

#include <cmath>
#include <ctime>

#include "host/clock.h"

// Supplies random numbers from two independent generators, integer trigonometry from tables, and a
// separator rewrite for paths. MTHrandom keeps its whole state in RandState, while the MTHmt
// functions share mt, mtOut and mtIndex, so draws from one do not disturb the other. Both tables
// are filled on first use, and an entry that is nonzero once built serves as the mark. Angles have
// 16 bits to a full turn, so 0x4000 is a right angle.
MathState Math;

namespace {

int32_t CosTable[COS_TABLE_SIZE];
int32_t AngleDistTable[ANGLE_DIST_SIDE * ANGLE_DIST_SIDE][2];

uint32_t temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

const int32_t (*angleDistTable())[2] {
  // Entry (256, 256) lies at 45 degrees and becomes 8192 when built, so 0 there means the table is
  // still empty.
  if (AngleDistTable[256 * ANGLE_DIST_SIDE + 256][0] == 0) {
    for (int32_t x = 0; x < ANGLE_DIST_SIDE; ++x)
      for (int32_t y = 0; y < ANGLE_DIST_SIDE; ++y) {
        int32_t* e = AngleDistTable[x * ANGLE_DIST_SIDE + y];
        e[0] = static_cast<int32_t>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 10430.37806021874 + 0.5);
        e[1] = static_cast<int32_t>(std::sqrt(static_cast<double>(x * x + y * y)) * 256.0 + 0.5);
      }
  }
  return AngleDistTable;
}

}  // namespace

const int32_t* MTHcosTable() {
  if (CosTable[0] == 0) {
    const double a = static_cast<double>(static_cast<float>(1.57079632679489661923));
    const double b = 1.0 / 4096.0;
    for (int32_t i = 0; i < COS_TABLE_SIZE; ++i)
      CosTable[i] = static_cast<int32_t>(std::cos(static_cast<double>(i) * a * b) * 65536.0);
  }
  return CosTable;
}

uint32_t MTHtimeSeed() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  const uint16_t year = static_cast<uint16_t>(t.tm_year + 1900), month = static_cast<uint16_t>(t.tm_mon + 1);
  const uint16_t day = static_cast<uint16_t>(t.tm_mday), weekday = static_cast<uint16_t>(t.tm_wday);
  const uint16_t hour = static_cast<uint16_t>(t.tm_hour), minute = static_cast<uint16_t>(t.tm_min);
  const uint16_t second = static_cast<uint16_t>(t.tm_sec);
  return static_cast<uint32_t>(year) + static_cast<uint32_t>(month) * day + HOSTnowMs() +
         static_cast<uint32_t>(hour) * weekday - static_cast<uint32_t>(second) * minute;
}

void MTHseedRandom() { Math.RandState = MTHtimeSeed(); }

uint32_t MTHrandom(uint32_t n) {
  const uint32_t x = Math.RandState * 1103515245u + 12345u;
  // The tempered value becomes the next state, and the step is taken even for n = 0.
  Math.RandState = temper(x);
  if (n == 0) return 0;
  if (n <= 0x10000u) return (Math.RandState >> 16) % n;
  // The high half must be saved before the inner call, which replaces RandState; a bound above
  // 0x10000 thus uses two steps.
  const uint32_t high = Math.RandState & 0xFFFF0000u;
  const uint32_t r = MTHrandom(0x10000u);
  return (high + r) % n;
}

void MTHmtInit(uint32_t seed) {
  Math.mt[0] = seed;
  for (uint32_t i = 1; i < MT_SIZE; ++i) Math.mt[i] = 1812433253u * (Math.mt[i - 1] ^ (Math.mt[i - 1] >> 30)) + i;
  // An index at the end makes the next MTHmtNext build a fresh block.
  Math.mtIndex = MT_SIZE;
}

void MTHmtSeed(uint32_t seed) { MTHmtInit(seed); }

void MTHmtSeedTime() { MTHmtSeed(MTHtimeSeed()); }

uint32_t MTHmtNext() {
  if (Math.mtIndex >= MT_SIZE) {
    if (Math.mtIndex > MT_SIZE) MTHmtInit(5489u);
    uint32_t* mt = Math.mt;
    // The words are replaced in place, so the rising order matters: from i = 227 on, (i + 397) %
    // 624 points at words already renewed in this pass.
    for (uint32_t i = 0; i < MT_SIZE; ++i) {
      const uint32_t y = (mt[i] & 0x80000000u) | (mt[(i + 1) % MT_SIZE] & 0x7FFFFFFFu);
      mt[i] = mt[(i + 397) % MT_SIZE] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    for (uint32_t i = 0; i < MT_SIZE; ++i) Math.mtOut[i] = temper(mt[i]);
    Math.mtIndex = 0;
  }
  return Math.mtOut[Math.mtIndex++];
}

uint32_t MTHmtRandom(uint32_t n) {
  const uint32_t v = MTHmtNext();
  return n == 0 ? 0 : v % n;
}

int32_t MTHcos16(int32_t angle) {
  const int32_t* t = MTHcosTable();
  const uint32_t a = static_cast<uint32_t>(angle) & 0xFFFFu;
  if (a < 0x4000u) return t[a >> 2];
  // The second quarter mirrors the table and flips the sign: 0x6000 reads -t[4096 - 2048]. The low
  // two bits of the angle are dropped.
  if (a < 0x8000u) return -t[4096 - ((a - 0x4000u) >> 2)];
  if (a < 0xC000u) return -t[(a - 0x8000u) >> 2];
  return t[4096 - ((a - 0xC000u) >> 2)];
}

int32_t MTHsin16(int32_t angle) {
  return MTHcos16(static_cast<int32_t>(static_cast<uint32_t>(angle) - 0x4000u));
}

void MTHangleDist(int32_t* outAngle, int32_t* outLength, int32_t x, int32_t y) {
  const auto table = angleDistTable();
  const bool negX = x < 0, negY = y < 0;
  const uint32_t ax = negX ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  const uint32_t ay = negY ? 0u - static_cast<uint32_t>(y) : static_cast<uint32_t>(y);
  // Both sides are halved until they are below 256, so that the X + 1 and Y + 1 neighbours still
  // lie inside the 257-wide table.
  uint32_t s = 0;
  while ((ax >> s) >= 256u || (ay >> s) >= 256u) ++s;
  uint32_t angle = 0, length = 0;
  if (s == 0) {
    angle = static_cast<uint32_t>(table[ax * ANGLE_DIST_SIDE + ay][0]);
    length = static_cast<uint32_t>(table[ax * ANGLE_DIST_SIDE + ay][1]);
  } else {
    const uint32_t S = 1u << s, fx = ax & (S - 1), fy = ay & (S - 1), X = ax >> s, Y = ay >> s;
    auto at = [&](uint32_t i, uint32_t j, int k) {
      const uint32_t v = static_cast<uint32_t>(table[i * ANGLE_DIST_SIDE + j][k]);
      return k == 1 ? v << s : v;
    };
    auto blend = [&](int k) {
      // Weights the four surrounding entries by the bits shifted out. For (512, 0), s is 2 and X
      // is 128: the length entry 32768 shifted left by 2 gives 131072, which is 512 * 256.
      const uint32_t top = at(X + 1, Y, k) * fx + at(X, Y, k) * (S - fx);
      const uint32_t bottom = at(X + 1, Y + 1, k) * fx + at(X, Y + 1, k) * (S - fx);
      return (top * (S - fy) + bottom * fy) / S / S;
    };
    angle = blend(0);
    length = blend(1);
  }
  // The table covers the first quadrant only, so signs are applied last: (-1, -1) goes from 0x2000
  // to 0x6000 and then to 0xA000.
  if (negX) angle = (0x8000u - angle) & 0xFFFFu;
  if (negY) angle = (0u - angle) & 0xFFFFu;
  if (outAngle) *outAngle = static_cast<int32_t>(angle);
  if (outLength) *outLength = static_cast<int32_t>(length);
}

void SCRnormalizePath(char* name) {
  if (!name) return;
  for (char* p = name; *p; ++p)
    if (*p == ':' || *p == '/') *p = '\\';
}
