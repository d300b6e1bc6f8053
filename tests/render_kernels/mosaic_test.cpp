// The mosaic effect on small surfaces, block grids and sample lists worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "render/kernels/mosaic.h"
#include "support/diag_capture.h"
#include "test_surfaces.h"

namespace {

constexpr uint32_t U = 0xEEEEEEEE;  // a destination pixel no block wrote
constexpr uint32_t K = 0x00FF00FF;  // the mask's colour key

uint32_t tag(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y << 8) | uint32_t(x); }

std::vector<uint32_t> draws;  // the sample count of every random pick
bool pickLast = false;
uint32_t recordPick(uint32_t n) {
  draws.push_back(n);
  return pickLast ? n - 1 : 0;
}

class Mosaic : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSurfaces();
    previous = BLTengineRandom;
    BLTengineRandom = recordPick;
    draws.clear();
    pickLast = false;
    Kernels.CurrentDrawCell = &cell;
  }
  void TearDown() override {
    Kernels.CurrentDrawCell = nullptr;
    BLTengineRandom = previous;
  }
  // Sample surface 1 of tagged pixels, destination 2 of U with one column of padding.
  void surfaces(int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    TestSurface& s = makeSurface(1, sw, sh);
    for (int32_t y = 0; y < sh; ++y)
      for (int32_t x = 0; x < sw; ++x) s.at(x, y) = tag(x, y);
    makeSurface(2, dw, dh, U, 1);
    clip = Rect{0, 0, dw, dh};
  }
  // Blocks of bw x bh at phase 0, a one-pixel window at the block corner, steps 1.
  BlitRequest request(int32_t bw, int32_t bh) {
    param(3, bw);
    param(4, bh);
    param(9, 1);
    param(10, 1);
    param(11, 1);
    param(12, 1);
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.dstClip = &clip;
    rq.srcSurface = -1;
    rq.effectParam0 = 1;
    rq.effectParams = params;
    rq.colourKey = K;
    return rq;
  }
  void param(int k, int32_t v) { params[k - 1] = v; }
  void place(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH) {
    cell.x = x;
    cell.y = y;
    cell.srcX = srcX;
    cell.srcY = srcY;
    cell.srcW = srcW;
    cell.srcH = srcH;
  }
  uint32_t out(int32_t x, int32_t y) { return gSurfaces[2].at(x, y); }
  void expectPaddingUntouched() {
    TestSurface& d = gSurfaces[2];
    for (int32_t y = 0; y < d.height; ++y) EXPECT_EQ(d.at(d.width, y), U) << y;
  }
  DrawCellView cell{};
  Rect clip{};
  int32_t params[18] = {};
  BlitRandom previous = nullptr;
};

TEST_F(Mosaic, BlocksAreCentredOnTheirCornersWithOneMoreColumnAndRow) {
  // Blocks of 2 over a 4x4 source: corners 0, 2, 4 and 6 on each axis, each block drawn from
  // corner - 1; the corner's pixel is the sample, clamped into the source rectangle.
  surfaces(8, 8, 8, 8);
  place(0, 0, 0, 0, 4, 4);
  EXPECT_EQ(BLTdrawMosaic(request(2, 2)), 1);
  const int32_t sampleAt[8] = {0, 2, 2, 3, 3, 3, 3, -1};
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const bool covered = sampleAt[x] >= 0 && sampleAt[y] >= 0;
      EXPECT_EQ(out(x, y), covered ? tag(sampleAt[x], sampleAt[y]) : U) << x << "," << y;
    }
  EXPECT_EQ(draws, std::vector<uint32_t>(16, 1u));
  expectPaddingUntouched();
}

TEST_F(Mosaic, GridPhaseAndCellPlacement) {
  struct Case {
    const char* what;
    int32_t phase, bw, x, srcX;
    int32_t row[10];  // sampled column per destination pixel, -1 untouched
  };
  const Case cases[] = {
      // (4 - 1) rem 3 = 0, so the corners lie at 1, 4, 7 and 10 (sampled at the edge, 7)
      {"phase 4, blocks of 3", 4, 3, 0, 0, {1, 1, 1, 4, 4, 4, 7, 7, 7, 7}},
      // (-4 - 1) rem 3 = -2, plus 1: corners at -1, 2, 5, 8 and 11
      {"a negative phase keeps the dividend's sign", -4, 3, 0, 0, {0, 2, 2, 2, 5, 5, 5, 7, 7, 7}},
      {"phase 0, blocks of 4: corners at 0, 4, 8", 0, 4, 0, 0, {0, 0, 4, 4, 4, 4, 7, 7, 7, 7}},
      // (3 - 2) rem 4 = 1, minus 2: corners at -1, 3, 7, 11
      {"phase 3, blocks of 4", 3, 4, 0, 0, {0, 3, 3, 3, 3, 7, 7, 7, 7, 7}},
      // corners 1, 5, 9 and 13 in source terms, drawn from corner + 3 - 2 - 1; samples stop at 8
      {"cell at 3 showing from 1", 0, 4, 3, 1, {-1, 1, 1, 1, 1, 5, 5, 5, 5, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    surfaces(10, 1, 10, 1);
    place(c.x, 0, c.srcX, 0, 8, 1);
    param(1, c.phase);
    BLTdrawMosaic(request(c.bw, 1));
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(out(x, 0), c.row[x] < 0 ? U : tag(c.row[x], 0)) << x;
    expectPaddingUntouched();
  }
}

TEST_F(Mosaic, TheMaskAndTheModeOfCornersOutsideTheCell) {
  // Corners 0 and 2 lie inside the 4-wide source, 4 and 6 beyond it; the mask keys out corner
  // 0 and, read at its edge, corners 4 and 6.
  struct Case {
    const char* what;
    int32_t maskSlot, outsideMode;
    uint32_t row[8];
  };
  const uint32_t t0 = tag(0, 0), t2 = tag(2, 0), t3 = tag(3, 0);
  const Case cases[] = {
      {"outside corners always drawn", 3, 1, {U, t2, t2, t3, t3, t3, t3, U}},
      {"outside corners never drawn", 3, 0, {U, t2, t2, U, U, U, U, U}},
      {"outside corners drawn unless keyed", 3, -1, {U, t2, t2, U, U, U, U, U}},
      {"no mask: every block", -1, 0, {t0, t2, t2, t3, t3, t3, t3, U}},
      {"an empty mask slot is no mask", 5, 0, {t0, t2, t2, t3, t3, t3, t3, U}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    surfaces(4, 1, 8, 1);
    TestSurface& mask = makeSurface(3, 4, 1);
    mask.at(0, 0) = K;
    mask.at(3, 0) = K;
    place(0, 0, 0, 0, 4, 1);
    param(5, c.outsideMode);
    BlitRequest rq = request(2, 1);
    rq.srcSurface = c.maskSlot;
    BLTdrawMosaic(rq);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(out(x, 0), c.row[x]) << x;
  }
}

TEST_F(Mosaic, SampleWindowsStepsIgnoredValuesAndThePick) {
  struct Case {
    const char* what;
    int32_t left, top, width, height, stepX, stepY;
    uint32_t ignored;
    uint32_t count, first, last;  // of the first block, corner (0, 0); count 0: not drawn
  };
  const Case cases[] = {
      {"2x2 without the ignored pixel", 0, 0, 2, 2, 1, 1, tag(1, 0), 3, tag(0, 0), tag(1, 1)},
      {"rows above the source read its top row", -1, -3, 4, 2, 2, 1, 0, 4, tag(0, 0), tag(1, 0)},
      {"steps of 2", 1, 1, 3, 3, 2, 2, 0, 4, tag(1, 1), tag(3, 3)},
      // row by row: the 256th sample is column 15 of row 12
      {"at most 256 samples", 0, 0, 20, 20, 1, 1, 0, 256, tag(0, 0), tag(15, 12)},
      // row 0 alone: 32 columns, then 224 copies of its last pixel
      {"a window that never ends is cut at 256", 0, 0, INT32_MAX, INT32_MAX, 1, 1, 0, 256, tag(0, 0), tag(31, 0)},
      {"a window of no width", 0, 0, 0, 4, 1, 1, 0, 0, 0, 0},
      {"only the ignored pixel", 0, 0, 1, 1, 1, 1, tag(0, 0), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool last : {false, true}) {
      surfaces(32, 32, 8, 8);
      place(0, 0, 0, 0, 32, 32);
      clip = Rect{0, 0, 1, 1};  // only the block at corner (0, 0) reaches the clip
      BlitRequest rq = request(2, 2);
      param(6, int32_t(c.ignored));
      param(7, c.left);
      param(8, c.top);
      param(9, c.width);
      param(10, c.height);
      param(11, c.stepX);
      param(12, c.stepY);
      draws.clear();
      pickLast = last;
      BLTdrawMosaic(rq);
      if (c.count == 0) {
        EXPECT_TRUE(draws.empty());
        EXPECT_EQ(out(0, 0), U);
      } else {
        EXPECT_EQ(draws, std::vector<uint32_t>{c.count});
        EXPECT_EQ(out(0, 0), last ? c.last : c.first);
      }
      EXPECT_EQ(out(1, 0), U);
    }
  }
}

TEST_F(Mosaic, SamplingTheDestinationSeesBlocksFilledEarlier) {
  // Each block samples one pixel left of its own corner, which the block before it filled.
  surfaces(8, 2, 8, 2);
  TestSurface& d = gSurfaces[2];
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 8; ++x) d.at(x, y) = tag(x, y);
  place(1, 0, 0, 0, 4, 2);
  BlitRequest rq = request(2, 2);
  rq.effectParam0 = 2;
  param(7, -2);
  BLTdrawMosaic(rq);
  for (int32_t x = 0; x < 8; ++x) {
    EXPECT_EQ(out(x, 0), tag(0, 0)) << x;
    EXPECT_EQ(out(x, 1), tag(0, 1)) << x;  // the row below the clip is read at its edge
  }
}

TEST_F(Mosaic, RefusedParametersDrawNothing) {
  struct Case {
    const char* what;
    int32_t bw, bh, stepX, stepY, sampleSlot;
    bool reported;
  };
  const Case cases[] = {
      {"blocks 0 wide", 0, 2, 1, 1, 1, true},
      {"blocks of negative height", 2, -1, 1, 1, 1, true},
      {"a step of 0", 2, 2, 0, 1, 1, true},
      {"a negative step", 2, 2, 1, -2, 1, true},
      {"an empty sample slot", 2, 2, 1, 1, 6, true},
      {"a sample slot that does not exist", 2, 2, 1, 1, -7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    surfaces(4, 4, 4, 4);
    place(0, 0, 0, 0, 4, 4);
    BlitRequest rq = request(c.bw, c.bh);
    param(11, c.stepX);
    param(12, c.stepY);
    rq.effectParam0 = c.sampleSlot;
    draws.clear();
    DiagCapture diag;
    EXPECT_EQ(BLTdrawMosaic(rq), 1);
    EXPECT_EQ(diag.lines.size(), c.reported ? 1u : 0u);
    EXPECT_TRUE(draws.empty());
    for (uint32_t p : gSurfaces[2].pixels) EXPECT_EQ(p, U);
  }
  // Without the cell being drawn there is nothing to place.
  Kernels.CurrentDrawCell = nullptr;
  EXPECT_EQ(BLTdrawMosaic(request(2, 2)), 1);
  EXPECT_TRUE(draws.empty());
}

TEST_F(Mosaic, FarReachingCellsStayInsideTheClipAndEnd) {
  struct Case {
    const char* what;
    int32_t x, y, srcX, srcY, srcW, srcH;
    size_t picks;
  };
  const Case cases[] = {
      {"a source of 2^31 - 1 square: only the 64 blocks on the clip", 0, 0, 0, 0, INT32_MAX, INT32_MAX, 64},
      {"placed far right", INT32_MAX, 0, 0, 0, 4, 4, 0},
      {"showing from far left, past the sample surface", 0, 0, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0},
      {"a negative source size", 0, 0, 0, 0, -5, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    surfaces(8, 8, 8, 8);
    place(c.x, c.y, c.srcX, c.srcY, c.srcW, c.srcH);
    BlitRequest rq = request(1, 1);
    rq.dstClip = nullptr;  // the destination itself bounds the fill
    draws.clear();
    BLTdrawMosaic(rq);
    EXPECT_EQ(draws.size(), c.picks);
    expectPaddingUntouched();
  }
}

}  // namespace
