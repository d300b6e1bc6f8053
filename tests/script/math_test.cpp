// Math and random: generator sequences and fixed-point trigonometry against worked values.
#include <gtest/gtest.h>

#include <cstring>

#include "script/math.h"

namespace {

// From state 0: x = 12345 = 0x3039; tempered: 0x303F, 0x0826BF, 0x034E26BF, 0x034E266C,
// so the first draw below 1000 is 0x034E = 846.
TEST(Random, LinearGeneratorWithTempering) {
  const uint32_t expected[] = {846, 292, 443, 331};
  for (uint32_t e : expected) EXPECT_EQ(MTHrandom(1000), e);
  EXPECT_EQ(Math.RandState, 0xA55B412Du);
  Math.RandState = 0;
  EXPECT_EQ(MTHrandom(0), 0u);
  EXPECT_EQ(Math.RandState, 0x034E266Cu);  // a draw of 0 still advances
  // Above 0x10000 the high half of one draw is joined with a second draw.
  Math.RandState = 12345;
  EXPECT_EQ(MTHrandom(1000000007u), 596252943u);
  EXPECT_EQ(Math.RandState, 0xE316BD2Au);
}

TEST(Random, MersenneTwisterStandardOutputs) {
  EXPECT_EQ(MTHmtNext(), 3499211612u);  // unseeded: seed 5489
  EXPECT_EQ(MTHmtNext(), 581869302u);
  MTHmtSeed(1);
  EXPECT_EQ(MTHmtNext(), 1791095845u);
  EXPECT_EQ(MTHmtRandom(0), 0u);
  MTHmtSeed(5489);
  EXPECT_EQ(MTHmtRandom(1000), 3499211612u % 1000);
}

TEST(Trigonometry, CosineAndSineFromTheQuarterTable) {
  const int32_t* t = MTHcosTable();
  EXPECT_EQ(t[0], 65536);
  EXPECT_EQ(t[4096], 0);
  struct Case {
    int32_t angle, cos;
  };
  // trunc(cos(i x 1.5707963705062866 / 4096) x 65536) for the quarter index i.
  const Case cases[] = {{0, 65536},      {0x4000, 0},       {0x8000, -65536}, {0x10000, 65536},
                        {0x1000, 60547}, {0x2000, 46340},   {0x6000, -46340}, {0x2345, 42481},
                        {-0x3000, 25079}, {0x2003, 46340}};
  for (const Case& c : cases) EXPECT_EQ(MTHcos16(c.angle), c.cos) << c.angle;
  EXPECT_EQ(MTHsin16(0x4000), 65536);
  EXPECT_EQ(MTHsin16(0), 0);
  EXPECT_EQ(MTHsin16(0x5000), 60547);
}

TEST(Trigonometry, AngleAndLength) {
  struct Case {
    int32_t x, y, angle, length;
  };
  const Case cases[] = {
      {-1, 0, 0x8000, 256},  {0, 1, 0x4000, 256},  {3, 4, 9672, 1280},     {1, 1, 8192, 362},
      {-3, -4, 0x8000 + 9672, 1280},               {300, 0, 0, 76800},     {0, -600, 0xC000, 153600},
  };
  for (const Case& c : cases) {
    int32_t a = -1, l = -1;
    MTHangleDist(&a, &l, c.x, c.y);
    EXPECT_EQ(a, c.angle) << c.x << "," << c.y;
    EXPECT_EQ(l, c.length) << c.x << "," << c.y;
  }
  int32_t a = 0;
  MTHangleDist(&a, nullptr, 0, 2);
  EXPECT_EQ(a, 0x4000);
}

TEST(Paths, SlashesAndColonsBecomeBackslashes) {
  char name[] = "a/b:c.gks";
  SCRnormalizePath(name);
  EXPECT_STREQ(name, "a\\b\\c.gks");
}

}  // namespace
