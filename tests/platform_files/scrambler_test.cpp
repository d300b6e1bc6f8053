// The scrambler: key modes, values worked out by hand, round trips and the damage pattern.
#include "tests/platform_files/fixture.h"

namespace {

class Scramble : public ::testing::Test {
 protected:
  void SetUp() override {
    SCMsetKeyMode(SCM_KEY_VALUE);
    SCMderiveKey(0x12345678);
    SCMsetTrailerKeyMode(SCM_KEY_VALUE);
    SCMderiveTrailerKey(0x9ABCDEF0);
  }
  bool defaults() const {
    const ScrambleConstants& c = SCMconstants();
    return c.HashInit == 0x811C9DC5 && c.Multiplier == 0x0019660D && c.Addend == 0x3C6EF35F && c.Step == 0x11 &&
           c.Shift == 7;
  }
};

TEST_F(Scramble, ModesAnswerAndIgnoreStrangers) {
  Scrambler.reset();
  EXPECT_EQ(SCMsetKeyMode(-1), 0);
  EXPECT_EQ(SCMsetTrailerKeyMode(-1), 1);
  EXPECT_EQ(SCMsetKeyMode(2), 2);
  EXPECT_EQ(SCMsetKeyMode(3), 2);
  EXPECT_EQ(SCMsetKeyMode(0), 0);
  SCMderiveKey(77);
  EXPECT_EQ(Scrambler.ScrambleKey, 77u);
  SCMderiveKeyText("ignored in mode 0");
  EXPECT_EQ(Scrambler.ScrambleKey, 77u);
  EXPECT_EQ(SCMengineKeyValue(), SCMconstants().Seed);
}

TEST_F(Scramble, ValuesWorkedOutByHand) {
  if (!defaults()) GTEST_SKIP() << "built with other scramble constants";
  // An empty payload: the two trailer words (length 0, trailer key) from the last to the first.
  // Word 1: (K ^ T) + (K + 4) = 0x9ABCDF04; the state becomes ((2K + 4) << 7) ^ ((K - T) >> 7)
  // and the addend K + 4 - 0x11; word 0: state + addend = 0x46ECEB5A.
  uint8_t buf[8] = {};
  uint32_t len = 0;
  ASSERT_EQ(SCMscramble(buf, &len), 1);
  EXPECT_EQ(len, 8u);
  const uint8_t expect[8] = {0x5A, 0xEB, 0xEC, 0x46, 0x04, 0xDF, 0xBC, 0x9A};
  EXPECT_EQ(std::memcmp(buf, expect, 8), 0);
  ASSERT_EQ(SCMunscramble(buf, &len), 1);
  EXPECT_EQ(len, 0u);
  // The text hash: "AB" and a byte taken as signed (0x82 = -126); only 12 bytes count.
  EXPECT_EQ(SCMhashText("AB\x82"), 0x4F52E7CCu);
  EXPECT_EQ(SCMhashText("abcdefghijklXYZ"), SCMhashText("abcdefghijkl"));
  EXPECT_EQ(SCMhashText(""), SCMconstants().HashInit);
}

TEST_F(Scramble, RoundTripsAndLengths) {
  for (uint32_t n : {0u, 1u, 3u, 20u, 100u, 1001u}) {
    Bytes plain(n);
    for (uint32_t i = 0; i < n; ++i) plain[i] = uint8_t(i * 31 + 5);
    Bytes buf = plain;
    buf.resize(((n + 3) & ~3u) + 8);
    uint32_t len = n;
    ASSERT_EQ(SCMscramble(buf.data(), &len), 1);
    EXPECT_EQ(len, ((n + 3) & ~3u) + 8) << n;
    if (n >= 4) {
      EXPECT_NE(std::memcmp(buf.data(), plain.data(), n), 0) << n;
    }
    ASSERT_EQ(SCMunscramble(buf.data(), &len), 1) << n;
    EXPECT_EQ(len, n);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), plain);
  }
}

TEST_F(Scramble, DamageRunsTowardTheFront) {
  Bytes buf(28, 0);
  for (int i = 0; i < 20; ++i) buf[size_t(i)] = uint8_t(i + 1);
  const Bytes plain(buf.begin(), buf.begin() + 20);
  uint32_t len = 20;
  SCMscramble(buf.data(), &len);
  // Stored word 2, its top bit: the state takes the word shifted right, so a change in the
  // low bits of a word can be absorbed; one in the high bits always carries forward.
  buf[11] ^= 0x80;
  ASSERT_EQ(SCMunscramble(buf.data(), &len), 1);  // the trailer is behind the damage
  for (int w = 0; w < 5; ++w) {
    const bool same = std::memcmp(buf.data() + 4 * w, plain.data() + 4 * w, 4) == 0;
    EXPECT_EQ(same, w > 2) << "word " << w;
  }
}

TEST_F(Scramble, WrongTrailersAndBadLengthsFail) {
  Bytes buf(28, 0x11);
  uint32_t len = 20;
  SCMscramble(buf.data(), &len);
  const Bytes scrambled = buf;
  SCMderiveKey(0x12345679);  // another key
  EXPECT_EQ(SCMunscramble(buf.data(), &len), 0);
  EXPECT_EQ(len, 28u);
  SCMderiveKey(0x12345678);
  buf = scrambled;
  buf[27] ^= 0x80;  // damage in the length word
  EXPECT_EQ(SCMunscramble(buf.data(), &len), 0);
  EXPECT_EQ(len, 28u);
  buf = scrambled;
  uint32_t odd = 27, tiny = 4;
  EXPECT_EQ(SCMunscramble(buf.data(), &odd), 0);
  EXPECT_EQ(SCMunscramble(buf.data(), &tiny), 0);
  EXPECT_EQ(buf, scrambled);  // nothing touched
}

TEST_F(Scramble, TimeKeysDiffer) {
  SCMsetTrailerKeyMode(SCM_KEY_TIME);
  SCMderiveTrailerKey(0);
  const uint32_t a = Scrambler.TrailerKey;
  EXPECT_NE(a, 0x9ABCDEF0u);
  SCMsetTrailerKeyMode(SCM_KEY_TEXT);
  SCMderiveTrailerKeyText("KZR_s01");
  EXPECT_EQ(Scrambler.TrailerKey, SCMhashText("KZR_s01"));
}

}  // namespace
