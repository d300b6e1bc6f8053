// Math and random: the two random generators, fixed-point trigonometry, vector angle and
// length, and the path normaliser of script-given file names.
#pragma once
#include <cstdint>

enum : int32_t { COS_TABLE_SIZE = 4097, MT_SIZE = 624, ANGLE_DIST_SIDE = 257 };

struct MathState {
  uint32_t RandState = 0;
  uint32_t mt[MT_SIZE] = {};
  uint32_t mtIndex = MT_SIZE + 1;  // never seeded
  uint32_t mtOut[MT_SIZE] = {};
  void reset() { *this = MathState{}; }
};
extern MathState Math;

// Built on first use; never changed afterwards.
const int32_t* MTHcosTable();

void MTHseedRandom();
// A value below n (unsigned), 0 for n = 0; advances RandState.
uint32_t MTHrandom(uint32_t n);
void MTHmtInit(uint32_t seed);
void MTHmtSeed(uint32_t seed);
void MTHmtSeedTime();
uint32_t MTHmtNext();
uint32_t MTHmtRandom(uint32_t n);
// 16.16 cosine and sine of a 16-bit angle (0x10000 = full turn).
int32_t MTHcos16(int32_t angle);
int32_t MTHsin16(int32_t angle);
// 16-bit angle of (x, y) and its length x 256; either output may be null.
void MTHangleDist(int32_t* outAngle, int32_t* outLength, int32_t x, int32_t y);
// Every ":" and "/" becomes "\", in place.
void SCRnormalizePath(char* name);
// The seed both generators take from the clock: date and time fields mixed with the ms clock.
uint32_t MTHtimeSeed();
