// The line-shift kernel: which rows are drawn and how each moves, by the keys and shifts of its
// raster lines, worked out by hand; clipping, the table's edges, the packed paths.
#include <gtest/gtest.h>

#include <vector>

#include "framed_surfaces.h"
#include "render/kernels/line_shift.h"
#include "render/kernels/raster_table.h"
#include "render/kernels/table_slots.h"

namespace {

constexpr uint32_t kUntouched = 0x01020304u;
constexpr int32_t kDstW = 48, kDstH = 24;
constexpr Rect kAll{0, 0, kDstW, kDstH};

class LineShift : public KernelPathTest {
 protected:
  void TearDown() override {
    TableSlots.reset();
    KernelPathTest::TearDown();
  }
  // Slot 4: lines of (shiftX, shiftY, key).
  static void lines(const std::vector<RasterLine>& v) {
    ASSERT_NE(TBLallocRaster(4, int32_t(v.size())), nullptr);
    for (size_t j = 0; j < v.size(); ++j) {
      TBLsetRasterField(4, int32_t(j), RASTER_SHIFT_X, v[j].shiftX);
      TBLsetRasterField(4, int32_t(j), RASTER_SHIFT_Y, v[j].shiftY);
      TBLsetRasterField(4, int32_t(j), RASTER_KEY, v[j].key);
    }
  }
};

constexpr auto shiftRequest = rowsRequest;

// Source (2, 1)-(12, 6) of a 16 x 8 picture: 10 columns, 5 rows, drawn at (20, 8).
struct ShiftCase {
  const char* name;
  int32_t params[6];  // slot 4, first line, draw range, shift range
  std::vector<RasterLine> table;
  int32_t top;
  Rect clip;
  int32_t dx[5];  // each source row's sideways move; -99: the row is not drawn
  int32_t sr[5];  // the source row it reads
};

const std::vector<RasterLine> kMixed = {{3, 0, 0}, {-2, 1, 1}, {5, -1, 2}, {1, 9, -1}, {-4, -9, 7}};

const ShiftCase kCases[] = {
    {"keys 0 outside the shift range draw unchanged", {4, 0, 0, 0, 1, 1}, {{7, 2, 0}, {7, 2, 0}, {7, 2, 0},
     {7, 2, 0}, {7, 2, 0}}, 8, kAll, {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}},
    {"keys 0 inside the shift range move", {4, 0, 0, 0, 0, 0}, {{7, 1, 0}, {-3, 0, 0}, {2, -1, 0}, {0, 1, 0},
     {1, 0, 0}}, 8, kAll, {7, -3, 2, 0, 1}, {0, 2, 4, 3, 5}},
    {"a reversed draw range draws nothing", {4, 0, 3, 2, 0, 9}, kMixed, 8, kAll, {-99, -99, -99, -99, -99},
     {0, 0, 0, 0, 0}},
    // shiftY 9 reaches above the bounds (rows 0..7): the top row repeats; key 7 is not drawn
    {"signed keys pick drawn and shifted rows", {4, 0, -5, 5, -1, 1}, kMixed, 8, kAll, {3, -2, 0, 1, -99},
     {1, 1, 3, 0, 0}},
    {"the first line parameter offsets the table", {4, 1, -5, 5, 0, 9}, {{9, 9, 9}, {1, 0, 0}, {2, 0, 0},
     {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, 8, kAll, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
    {"a top row from above the bounds repeats the top row", {4, 0, 0, 0, 0, 0}, {{0, 5, 0}, {0, 0, 0}, {0, 0, 0},
     {0, 0, 0}, {0, 0, 0}}, 8, kAll, {0, 0, 0, 0, 0}, {0, 2, 3, 4, 5}},
    // rows 0 and 1 lie above the clip: the row at the clip top still uses its own line
    {"rows above the clip use up their lines", {4, 0, 0, 9, 0, 9}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0},
     {5, 0, 0}}, 8, {0, 10, kDstW, kDstH}, {-99, -99, 3, 4, 5}, {1, 2, 3, 4, 5}},
    {"lines past the table are not drawn", {4, 2, -9, 9, -9, 9}, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 8,
     kAll, {1, 2, -99, -99, -99}, {1, 2, 0, 0, 0}},
    {"a negative first line draws only rows with lines", {4, -3, -9, 9, -9, 9}, {{6, 0, 0}, {7, 0, 0}}, 8, kAll,
     {-99, -99, -99, 6, 7}, {0, 0, 0, 4, 5}},
};

TEST_P(LineShift, RowsAreDrawnAndMovedByTheirLines) {
  const Rect srcBounds{0, 0, 16, 8}, srcRect{2, 1, 12, 6};
  for (const ShiftCase& c : kCases) {
    SCOPED_TRACE(c.name);
    taggedFramed(1, 16, 8);
    const Framed d = makeFramed(2, kDstW, kDstH, kUntouched);
    lines(c.table);
    ASSERT_EQ(BLTdrawLineShift(shiftRequest(20, c.top, srcRect, c.params, &c.clip, &srcBounds)), 1);
    for (int32_t y = 0; y < kDstH; ++y)
      for (int32_t x = 0; x < kDstW; ++x) {
        const int32_t k = y - c.top;
        uint32_t expect = kUntouched;
        if (k >= 0 && k < 5 && c.dx[k] != -99) {
          const int32_t i = x - 20 - c.dx[k];
          if (i >= 0 && i < 10) expect = texelTag(2 + i, c.sr[k]);
        }
        ASSERT_EQ(d.at(x, y), expect) << x << "," << y;
      }
    EXPECT_TRUE(d.guardsIntact());
  }
}

TEST_P(LineShift, ARowMovedPastTheClipLeftKeepsItsRightPart) {
  taggedFramed(1, 40, 2);
  const Framed d = makeFramed(2, 40, 2, kUntouched);
  lines({{-20, 0, 0}, {0, 0, 0}});
  const int32_t params[6] = {4, 0, 0, 0, 0, 0};
  const Rect clip{5, 0, 40, 2};
  ASSERT_EQ(BLTdrawLineShift(shiftRequest(5, 0, {0, 0, 30, 2}, params, &clip, nullptr)), 1);
  for (int32_t x = 0; x < 40; ++x) {
    EXPECT_EQ(d.at(x, 0), x >= 5 && x < 15 ? texelTag(x + 15, 0) : kUntouched) << x;
    EXPECT_EQ(d.at(x, 1), x >= 5 && x < 35 ? texelTag(x - 5, 1) : kUntouched) << x;
  }
}

TEST_P(LineShift, PixelsFollowTheSharedRule) {
  // A key that differs from a pixel only in its A byte lets the pixel through.
  const Framed s = makeFramed(1, 3, 1);
  s.at(0, 0) = bgra(10, 20, 30, 255);
  s.at(1, 0) = bgra(10, 20, 30, 254);
  s.at(2, 0) = bgra(200, 100, 50, 128);
  lines({{0, 0, 0}});
  const int32_t params[6] = {4, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    DrawCellView cell;
    uint32_t key;
    uint32_t want[3];
  };
  const uint32_t d0 = bgra(100, 100, 100, 100);
  const Case cases[] = {
      {"keyed", DrawCellView{}, bgra(10, 20, 30, 255), {d0, bgra(10, 20, 30, 254), bgra(200, 100, 50, 128)}},
      {"added with alpha 0 leaves the destination", DrawCellView{0x10001, 255, 0, BLEND_ADD}, COLORKEY_NONE,
       {d0, d0, d0}},
      {"alpha 255 without source alpha copies", DrawCellView{0x10003, 255, 255, BLEND_ALPHA}, COLORKEY_NONE,
       {bgra(10, 20, 30, 255), bgra(10, 20, 30, 254), bgra(200, 100, 50, 128)}},
      // k = 254: 7-bit weights 127 and 1, so 10 x 127 >> 7 = 9 and 100 x 1 >> 7 = 0;
      // k = 128 from the source alpha: (200 x 64 >> 7) + (100 x 64 >> 7) = 150, A 64 + 50
      {"opaque with source alpha weighs by it", DrawCellView{0x10001, 255, 255, BLEND_OPAQUE}, COLORKEY_NONE,
       {bgra(10, 20, 30, 255), bgra(9, 19, 29, 252), bgra(150, 100, 75, 114)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Framed d = makeFramed(2, 3, 1, d0);
    DrawCellView view = c.cell;
    Kernels.CurrentDrawCell = &view;
    BlitRequest rq = shiftRequest(0, 0, {0, 0, 3, 1}, params, &kAll, nullptr);
    rq.colourKey = c.key;
    ASSERT_EQ(BLTdrawLineShift(rq), 1);
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(d.at(x, 0), c.want[x]) << x;
  }
}

TEST_P(LineShift, EmptySlotsTablesAndMirroredCells) {
  const int32_t params[6] = {4, 0, 0, 0, 0, 0};
  EXPECT_EQ(BLTdrawLineShift(shiftRequest(0, 0, {0, 0, 4, 4}, params, &kAll, nullptr)), 0);
  taggedFramed(1, 4, 4);
  EXPECT_EQ(BLTdrawLineShift(shiftRequest(0, 0, {0, 0, 4, 4}, params, &kAll, nullptr)), 0);
  const Framed d = makeFramed(2, 8, 8, kUntouched);
  // no table in the slot: nothing drawn
  EXPECT_EQ(BLTdrawLineShift(shiftRequest(0, 0, {0, 0, 4, 4}, params, &kAll, nullptr)), 1);
  EXPECT_EQ(d.at(0, 0), kUntouched);
  lines({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  // mirrored either way: a backwards rectangle has no columns or no rows
  EXPECT_EQ(BLTdrawLineShift(shiftRequest(0, 0, {3, 0, -1, 4}, params, &kAll, nullptr)), 1);
  EXPECT_EQ(BLTdrawLineShift(shiftRequest(0, 0, {0, 3, 4, -1}, params, &kAll, nullptr)), 1);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(d.at(x, y), kUntouched);
  // far shifts and rectangles beyond the surfaces read and write nothing outside them
  lines({{-30000, 30000, 0}, {30000, -30000, 0}, {5, 5, 0}, {-5, -5, 0}});
  const Rect huge{-1000, -1000, 1000, 1000};
  EXPECT_EQ(BLTdrawLineShift(shiftRequest(-3, -1, {-5, -5, 9, 9}, params, &huge, nullptr)), 1);
  EXPECT_TRUE(d.noGuardInside());
  EXPECT_TRUE(d.guardsIntact());
}

TEST_P(LineShift, PackedPathsMatchThePlainLoop) {
  expectPathsMatch(GetParam(), 2207, 1000, [](std::mt19937 rng, const EffectBlend& b, int32_t path, uint32_t seed) {
    const NoisePair noise = noisePair(path, seed, b, 41, 23, 47, 31);
    const int32_t n = randIn(rng, 0, 40);
    TBLallocRaster(4, n);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t f = 0; f < 3; ++f) TBLsetRasterField(4, j, f, randIn(rng, -12, 12));
    int32_t params[6] = {4, randIn(rng, -4, 8), randIn(rng, -12, 4), randIn(rng, -4, 12), randIn(rng, -12, 4),
                         randIn(rng, -4, 12)};
    const uint64_t h = randomRowsDraw(rng, BLTdrawLineShift, params, b, noise);
    TableSlots.reset();
    return h;
  });
}

INSTANTIATE_TEST_SUITE_P(Paths, LineShift, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
