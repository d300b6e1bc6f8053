// Effect records: claiming, releasing, purging and the parameter operations.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "render/kernels/effect_records.h"

namespace {

// Exercises a table of effect records keyed by owning cell: a claim returns a handle counted from
// 1, which then serves for parameter edits, lookup and release. The fixture points the table's
// existence callback at gAlive, so a purge sees just the cells a test has marked as alive.
// Parameter checks store with operation 0 and read back with operation 255, which leaves the value
// as it is.
bool gAlive[1501];
bool aliveCell(int32_t cell) { return cell >= 0 && cell < 1501 && gAlive[cell]; }

class EffectRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(gAlive, 0, sizeof gAlive);
    EffectRecords.CellExists = aliveCell;
  }
};

TEST_F(EffectRecordsTest, ClaimTwiceGivesTheSameRecord) {
  const int32_t h = EFPacquire(12);
  EXPECT_EQ(h, 1);
  EFPparamOp(h, 3, 77, 0);
  EXPECT_EQ(EFPacquire(12), h);
  EXPECT_EQ(EFPparamOp(h, 3, 0, 255), 77);
  EXPECT_EQ(EFPacquire(13), 2);
}

TEST_F(EffectRecordsTest, ReleasedRecordIsHandedOutWithItsParameters) {
  const int32_t a = EFPacquire(5), b = EFPacquire(6);
  EFPparamOp(a, 18, -9, 0);
  EXPECT_EQ(EFPrelease(a), 0);
  EXPECT_EQ(EFPrelease(0), 0);
  EXPECT_EQ(EFPacquire(7), a);
  EXPECT_EQ(EFPparamOp(a, 18, 0, 255), -9);
  EXPECT_EQ(EFPrecord(b)->owner, 6);
  EXPECT_EQ(EFPrecord(a)->owner, 7);
}

TEST_F(EffectRecordsTest, TableFullGivesHandleZero) {
  for (int32_t c = 1; c <= 1501; ++c) ASSERT_EQ(EFPacquire(c), c);
  EXPECT_EQ(EFPacquire(1502), 0);
  EXPECT_EQ(EFPparamOp(0, 1, 5, 0), 0);
}

TEST_F(EffectRecordsTest, PurgeFreesRecordsOfMissingCells) {
  gAlive[3] = true;
  const int32_t kept = EFPacquire(3), gone = EFPacquire(4);
  EFPpurge();
  EXPECT_EQ(EFPrecord(kept)->owner, 3);
  EXPECT_EQ(EFPrecord(gone)->owner, 0);
}

TEST_F(EffectRecordsTest, CellZeroKeepsOneRecordOfItsOwn) {
  // A freed record also reads owner 0, as the purge test shows, so the owner field alone can't
  // tell a claim by cell 0 from a free record.
  const int32_t z = EFPacquire(0);
  EXPECT_EQ(z, 1);
  EXPECT_EQ(EFPacquire(0), z);
  EXPECT_EQ(EFPacquire(9), 2);  // not handed to another cell while cell 0 holds it
  EFPrelease(z);
  EXPECT_EQ(EFPacquire(10), 1);
}

TEST_F(EffectRecordsTest, ParameterOps) {
  const int32_t h = EFPacquire(1);
  struct Case {
    int32_t start, value, op, want;
  };
  // 65536 x 65536 is 2^32 and wraps to 0. Division truncates toward zero, so -7 / 2 gives -3 with
  // remainder -1. A zero divisor or an unknown operation such as 5 or 36 keeps the value.
  // INT32_MIN / -1 overflows in plain C++, hence the pinned results.
  const Case cases[] = {
      {5, 9, 0, 9},          {0x0F, 0xF0, 1, 0xFF},   {0xFF, 0x0F, 2, 0xF0},  {0xFF, 0x3C, 3, 0x3C},
      {0xFF, 0x0F, 4, 0xF0}, {INT32_MAX, 1, 16, INT32_MIN}, {INT32_MIN, 1, 17, INT32_MAX},
      {65536, 65536, 18, 0}, {-3, 7, 34, -21},        {-7, 2, 19, -3},        {-7, 2, 35, -3},
      {-7, 2, 20, -1},       {7, -2, 20, 1},          {42, 3, 255, 42},       {42, 3, 5, 42},
      {42, 3, 36, 42},       {42, 0, 19, 42},         {42, 0, 20, 42},        {INT32_MIN, -1, 19, INT32_MIN},
      {INT32_MIN, -1, 20, 0},  {42, 0, 35, 42},
  };
  for (const Case& c : cases) {
    EFPparamOp(h, 7, c.start, 0);
    EXPECT_EQ(EFPparamOp(h, 7, c.value, c.op), c.want) << c.start << " op " << c.op << " " << c.value;
    EXPECT_EQ(EFPrecord(h)->params[7], c.want);
  }
}

TEST_F(EffectRecordsTest, OutOfRangeHandlesAndIndicesTouchNothing) {
  const int32_t h = EFPacquire(1);
  // Index 18 is the last parameter, so 19 is the first one refused.
  EXPECT_EQ(EFPparamOp(h, 19, 5, 0), 0);
  EXPECT_EQ(EFPparamOp(h, -1, 5, 0), 0);
  EXPECT_EQ(EFPparamOp(1502, 0, 5, 0), 0);
  EXPECT_EQ(EFPparamOp(-4, 0, 5, 0), 0);
  EXPECT_EQ(EFPrelease(1502), 0);
  EXPECT_EQ(EFPrecord(2)->params[0], 0);
  EXPECT_EQ(EFPrecord(h)->owner, 1);
}

}  // namespace
