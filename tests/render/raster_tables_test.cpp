// Raster tables: the commands and the line generator, against values worked out by hand from the
// generator's formulas, and the checks on slots, lines, registers and ranges.
#include <vector>

#include "render/kernels/raster_table.h"
#include "render/kernels/table_slots.h"
#include "render/raster_tables.h"
#include "render_fixture.h"
#include "script/command_table.h"
#include "script/math.h"
#include "script/register_file.h"
#include "support/diag_capture.h"

namespace {

using namespace rtest;

class RasterTables : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
  void TearDown() override { TableSlots.reset(); }
  static std::vector<int32_t> column(int32_t slot, int32_t field, int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t j = from; j < to; ++j) v.push_back(TBLrasterField(slot, j, field));
    return v;
  }
  static void run(ImageWriter& w) { TESTrunMain(w); }
  // One statement of integer operands, as many as the case has.
  static void stmt(ImageWriter& w, const char* command, const std::vector<int32_t>& operands) {
    for (int32_t v : operands) w.raw(Instruction{0, 0, OPND_INT, v});
    w.raw(Instruction{0, int8_t(operands.size()), uint16_t(SCRfindCommand(command)), 0});
    w.raw(Instruction{0, 0, 3, 0});
  }
  static void table(int32_t slot, int32_t lines) { ASSERT_NE(TBLallocRaster(slot, lines), nullptr); }
};

// The random generator as its rule reads: an LCG step, then the MT tempering; the result is the
// high half mod n for n up to 65536.
struct RandomByHand {
  uint32_t x;
  uint32_t next(uint32_t n) {
    x = x * 1103515245u + 12345u;
    uint32_t y = x;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    x = y;
    return n == 0 ? 0 : (y >> 16) % n;
  }
};

TEST_F(RasterTables, AllocKeepsAnEqualTableOnlyWhenAskedTo) {
  ImageWriter w;
  w.stmt("RstExAlloc", {Int(0), Int(600)});
  run(w);
  ASSERT_EQ(TBLslot(0)->byteSize, 3600u);
  TBLsetRasterField(0, 5, RASTER_KEY, 9);

  ImageWriter keep;
  keep.stmt("RstExAlloc", {Int(0), Int(600), Int(0)});
  run(keep);
  EXPECT_EQ(TBLrasterField(0, 5, RASTER_KEY), 9);

  ImageWriter again;
  again.stmt("RstExAlloc", {Int(0), Int(600)});
  run(again);
  EXPECT_EQ(TBLrasterField(0, 5, RASTER_KEY), 0);

  TBLsetRasterField(0, 5, RASTER_KEY, 9);
  ImageWriter bigger;
  bigger.stmt("RstExAlloc", {Int(0), Int(601), Int(0)});
  run(bigger);
  EXPECT_EQ(TBLslot(0)->byteSize, 3606u);
  EXPECT_EQ(TBLrasterField(0, 5, RASTER_KEY), 0);
}

TEST_F(RasterTables, LinesGoThroughRegistersAsSixteenBitFields) {
  table(0, 8);
  TBLsetRasterField(0, 3, RASTER_SHIFT_X, -5);
  TBLsetRasterField(0, 3, RASTER_SHIFT_Y, 6);
  TBLsetRasterField(0, 3, RASTER_KEY, -7);
  REGset(9, 111);
  REGset(11, 222);
  REGset(20, 70000);
  REGset(21, -1);
  REGset(22, 32768);
  ImageWriter w;
  w.stmt("RstExGet", {Int(0), Int(3), Int(-1), Int(10), Int(-1)});
  w.stmt("RstExSet", {Int(0), Int(4), Int(20), Int(21), Int(22)});
  w.stmt("RstExGet", {Int(0), Int(4), Int(30), Int(31), Int(32)});
  run(w);
  EXPECT_EQ(REGget(9), 111);
  EXPECT_EQ(REGget(10), 6);
  EXPECT_EQ(REGget(11), 222);
  EXPECT_EQ(REGget(30), 4464);  // 70000 keeps its low 16 bits
  EXPECT_EQ(REGget(31), -1);
  EXPECT_EQ(REGget(32), -32768);  // read back sign-extended
  const uint8_t* line4 = TBLslot(0)->block + 4 * RASTER_LINE_BYTES;
  EXPECT_EQ(std::vector<uint8_t>(line4, line4 + 6), (std::vector<uint8_t>{0x70, 0x11, 0xFF, 0xFF, 0x00, 0x80}));
}

TEST_F(RasterTables, GeneratorModesAddTheirPatterns) {
  struct Case {
    const char* what;
    std::vector<int32_t> operands;  // modes, from, to, a, b, c, ...
    int32_t field;
    std::vector<int32_t> added;     // to lines 0..3
  };
  const Case cases[] = {
      {"a ramp from 0 to 8", {16, 0, 4, 0, 8}, RASTER_SHIFT_X, {0, 2, 4, 6}},
      {"a ramp from 8 down to 0", {16, 0, 4, 8, 0}, RASTER_SHIFT_X, {8, 6, 4, 2}},
      {"a sine in quarter turns on shiftY", {0x2200, 0, 4, 100, 0, 0x4000}, RASTER_SHIFT_Y, {0, 100, 0, -100}},
      {"a triangle in quarter turns", {33, 0, 4, 64, 0, 0x4000}, RASTER_SHIFT_X, {0, 64, 0, -64}},
      {"a square in quarter turns", {32, 0, 4, 64, 0, 0x4000}, RASTER_SHIFT_X, {64, 64, -64, -64}},
      {"a square from phase 0x8000 in half turns", {32, 0, 4, 3, 0x18000, 0x8000}, RASTER_SHIFT_X, {-3, 3, -3, 3}},
      // phases 0x2000, 0x8000, 0xE000 (w = -0x2000) and 0x14000 wrapped to 0x4000:
      // 100 x w / 0x4000 = 50, 0, -50, 100
      {"a triangle from an eighth", {33, 0, 4, 100, 0x2000, 0x6000}, RASTER_SHIFT_X, {50, 0, -50, 100}},
      {"omitted amplitude and steps read 0", {32, 0, 4}, RASTER_SHIFT_X, {0, 0, 0, 0}},
      {"an omitted phase step holds the phase", {32, 0, 4, 5}, RASTER_SHIFT_X, {5, 5, 5, 5}},
      {"a key ramp over lines 1 to 2 only", {0x100000, 1, 3, 4, 8}, RASTER_KEY, {0, 4, 6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetRender();
    table(0, 4);
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t f = 0; f < 3; ++f) TBLsetRasterField(0, j, f, 1000 * (f + 1));
    std::vector<int32_t> ops{0};
    ops.insert(ops.end(), c.operands.begin(), c.operands.end());
    ImageWriter w;
    stmt(w, "RstExAuto", ops);
    run(w);
    for (int32_t f = 0; f < 3; ++f) {
      std::vector<int32_t> want(4, 1000 * (f + 1));
      if (f == c.field)
        for (int32_t j = 0; j < 4; ++j) want[size_t(j)] += c.added[size_t(j)];
      EXPECT_EQ(column(0, f, 0, 4), want) << "field " << f;
    }
  }
}

TEST_F(RasterTables, ScaleClearAndEmptyRanges) {
  table(0, 10);
  const int32_t before[4] = {-3, 7, -32768, 1};
  for (int32_t j = 0; j < 4; ++j) TBLsetRasterField(0, j, RASTER_SHIFT_X, before[j]);
  for (int32_t j = 0; j < 10; ++j) {
    TBLsetRasterField(0, j, RASTER_SHIFT_Y, 5);
    TBLsetRasterField(0, j, RASTER_KEY, 6);
  }
  ImageWriter w;
  w.stmt("RstExAuto", {Int(0), Int(50), Int(0), Int(4), Int(32768)});        // halves toward zero
  w.stmt("RstExAuto", {Int(0), Int(0xFF0000), Int(0), Int(10)});             // clears the keys only
  w.stmt("RstExAuto", {Int(0), Int(16), Int(3), Int(3), Int(100), Int(200)});  // from = to: nothing
  run(w);
  EXPECT_EQ(column(0, RASTER_SHIFT_X, 0, 4), (std::vector<int32_t>{-1, 3, -16384, 0}));
  EXPECT_EQ(column(0, RASTER_SHIFT_Y, 0, 10), std::vector<int32_t>(10, 5));
  EXPECT_EQ(column(0, RASTER_KEY, 0, 10), std::vector<int32_t>(10, 0));
}

TEST_F(RasterTables, RandomModesDrawInTheirOrder) {
  table(0, 16);
  for (int32_t j = 0; j < 16; ++j) TBLsetRasterField(0, j, RASTER_SHIFT_Y, j);
  Math.RandState = 12345;
  RandomByHand r{12345};
  // Jitter of 3 on shiftX: each line draws from 0..6 and takes 3 away.
  std::vector<int32_t> jitter, shuffled(16);
  for (int32_t j = 0; j < 16; ++j) jitter.push_back(int32_t(r.next(7)) - 3);
  // Then a shuffle of shiftY: each line swaps with a line drawn from the range.
  for (int32_t j = 0; j < 16; ++j) shuffled[size_t(j)] = j;
  for (int32_t j = 0; j < 16; ++j) std::swap(shuffled[size_t(j)], shuffled[size_t(r.next(16))]);
  ASSERT_TRUE(TBLautoRaster(0, RST_JITTER | (RST_SHUFFLE << 8), 0, 16, 3, 0, 0, 0, 0, 0));
  EXPECT_EQ(column(0, RASTER_SHIFT_X, 0, 16), jitter);
  EXPECT_EQ(column(0, RASTER_SHIFT_Y, 0, 16), shuffled);
  EXPECT_EQ(Math.RandState, r.x);
}

TEST_F(RasterTables, BandsAreWholeSinePeriods) {
  table(0, 32);
  Math.RandState = 777;
  RandomByHand r{777};
  // Two bands on the key, amplitudes 10..29 and widths 6..11, over lines 4..27.
  std::vector<int32_t> want(32, 0);
  for (int32_t n = 0; n < 2; ++n) {
    const int32_t centre = 4 + int32_t(r.next(24));
    const int32_t amplitude = 10 + int32_t(r.next(20));
    const int32_t width = 6 + int32_t(r.next(6));
    const int32_t half = width / 2;
    for (int32_t j = centre - half; j < centre + half; ++j) {
      if (j >= 28) break;
      if (j < 4) continue;
      want[size_t(j)] += MTHsin16(((j - centre + half) << 16) / width) * amplitude / 65536;
    }
  }
  ASSERT_TRUE(TBLautoRaster(0, RST_BANDS << 16, 4, 28, 10, 30, 6, 12, 2, 0));
  EXPECT_EQ(column(0, RASTER_KEY, 0, 32), want);
  // A band of width 5 on a range of one line: the line sits 2 of 5 into the period, and
  // sin(26214) = cos(9830) = CosTable[2457] = 38533, so 100 x 38533 / 65536 = 58.
  table(1, 16);
  ASSERT_TRUE(TBLautoRaster(1, RST_BANDS, 8, 9, 100, 100, 5, 5, 1, 0));
  EXPECT_EQ(column(1, RASTER_SHIFT_X, 6, 11), (std::vector<int32_t>{0, 0, 58, 0, 0}));
}

TEST_F(RasterTables, BandsOfNoWidthAndWrappingSumsAreHarmless) {
  table(0, 8);
  for (int32_t j = 0; j < 8; ++j) TBLsetRasterField(0, j, RASTER_KEY, 3);
  Math.RandState = 99;
  // Widths 0 and -4 (c = d, so no random width is added): a band of no lines divides by nothing.
  ASSERT_TRUE(TBLautoRaster(0, RST_BANDS << 16, 0, 8, 50, 50, 0, 0, 5, 0));
  ASSERT_TRUE(TBLautoRaster(0, RST_BANDS << 16, 0, 8, 50, 50, -4, -4, 5, 0));
  EXPECT_EQ(column(0, RASTER_KEY, 0, 8), std::vector<int32_t>(8, 3));
  // A ramp whose sum passes 32 bits wraps as 32-bit arithmetic does: 3 x 0x40000001 is
  // 0xC0000003, -1073741821 signed, / 3 = -357913940, whose low 16 bits are 0xAAAC (-21844);
  // worked exactly the line would keep 0x40000001's low bits, 1.
  ASSERT_TRUE(TBLautoRaster(0, RST_RAMP, 0, 3, 0x40000001, 0x40000001, 0, 0, 0, 0));
  EXPECT_EQ(column(0, RASTER_SHIFT_X, 0, 4), (std::vector<int32_t>{-21844, -21844, -21844, 0}));
}

TEST_F(RasterTables, ChecksRefuseWhatLiesOutside) {
  table(0, 4);
  TBLsetRasterField(0, 3, RASTER_KEY, 42);
  REGset(7, 5);
  struct Case {
    const char* what;
    const char* command;
    std::vector<int32_t> operands;
  };
  const Case cases[] = {
      {"a slot past 31", "RstExAlloc", {32, 10}},
      {"a negative line count", "RstExAlloc", {1, -1}},
      {"more lines than a table may hold", "RstExAlloc", {1, RASTER_MAX_LINES + 1}},
      {"a line past the table", "RstExGet", {0, 4, 7, 7, 7}},
      {"a negative line", "RstExSet", {0, -1, 7, 7, 7}},
      {"a slot without a table", "RstExGet", {5, 0, 7, 7, 7}},
      {"a register past the file", "RstExGet", {0, 3, 7, 7, 5000}},
      {"a negative register to read from", "RstExSet", {0, 3, 7, -1, 7}},
      {"a range past the table", "RstExAuto", {0, 255 << 16, 0, 5}},
      {"a range before the table", "RstExAuto", {0, 255 << 16, -1, 2}},
      {"too many bands", "RstExAuto", {0, 49 << 16, 0, 4, 1, 2, 3, 4, 1 << 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiagCapture diag;
    ImageWriter w;
    stmt(w, c.command, c.operands);
    run(w);
    EXPECT_EQ(diag.lines.size(), 1u);
    EXPECT_EQ(TBLslot(0)->byteSize, 24u);
    EXPECT_EQ(TBLrasterField(0, 3, RASTER_KEY), 42);
    EXPECT_EQ(TBLslot(1)->block, nullptr);
    EXPECT_EQ(REGget(7), 5);
  }
}

}  // namespace
