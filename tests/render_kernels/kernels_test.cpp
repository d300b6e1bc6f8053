// The plain, scaled, fill and halving kernels on small hand-made surfaces.
#include <gtest/gtest.h>

#include <vector>

#include "kernel_path_test.h"
#include "render/kernels/kernels.h"
#include "test_surfaces.h"

namespace {

using KernelsTest = KernelPathTest;

// Source pixel value that names its own position.
uint32_t tag(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y << 8) | uint32_t(x); }

TestSurface& taggedSource(int32_t slot, int32_t w, int32_t h) {
  TestSurface& s = makeSurface(slot, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.at(x, y) = tag(x, y);
  return s;
}

BlitRequest request(int32_t dst, Rect dstRect, int32_t src, Rect srcRect) {
  BlitRequest rq;
  rq.dstSurface = dst;
  rq.dstRect = dstRect;
  rq.srcSurface = src;
  rq.srcRect = srcRect;
  return rq;
}

TEST_P(KernelsTest, PlainClipShiftsSourceAndDestinationTogether) {
  taggedSource(1, 20, 20);
  TestSurface& d = makeSurface(2, 40, 40);
  const Rect srcBounds{0, 0, 20, 20}, clip{0, 0, 40, 40};
  BlitRequest rq = request(2, {10, 10, 0, 0}, 1, {-5, -3, 10, 10});
  rq.srcBounds = &srcBounds;
  rq.dstClip = &clip;
  EXPECT_EQ(BLTdrawPlain(rq), 1);
  // 5 columns and 3 rows fewer, starting 5 and 3 pixels further on
  EXPECT_EQ(d.at(15, 13), tag(0, 0));
  EXPECT_EQ(d.at(24, 19), tag(9, 6));
  EXPECT_EQ(d.at(14, 13), 0u);
  EXPECT_EQ(d.at(15, 12), 0u);
  EXPECT_EQ(d.at(25, 19), 0u);
  EXPECT_EQ(d.at(24, 22), tag(9, 9));
  EXPECT_EQ(d.at(24, 23), 0u);

  // destination clip on the right and bottom: the source is cut by the same amounts
  const Rect small{0, 0, 33, 32};
  rq = request(2, {30, 30, 0, 0}, 1, {0, 0, 10, 10});
  rq.dstClip = &small;
  d.pixels.assign(d.pixels.size(), 0);
  EXPECT_EQ(BLTdrawPlain(rq), 1);
  EXPECT_EQ(d.at(32, 31), tag(2, 1));
  EXPECT_EQ(d.at(33, 31), 0u);
  EXPECT_EQ(d.at(32, 32), 0u);
}

TEST_P(KernelsTest, PlainSizeComesFromTheSourceRectangle) {
  taggedSource(1, 20, 20);
  TestSurface& d = makeSurface(2, 200, 200);
  BlitRequest rq = request(2, {5, 5, 105, 105}, 1, {0, 0, 10, 10});
  EXPECT_EQ(BLTdrawPlain(rq), 1);
  EXPECT_EQ(d.at(14, 14), tag(9, 9));
  EXPECT_EQ(d.at(15, 14), 0u);
  EXPECT_EQ(d.at(14, 15), 0u);
}

TEST_P(KernelsTest, PlainSlotsAreCheckedAfterClipping) {
  makeSurface(2, 10, 10);
  const Rect bounds{0, 0, 10, 10};
  BlitRequest rq = request(2, {0, 0, 0, 0}, 5, {20, 20, 25, 25});
  rq.srcBounds = &bounds;
  EXPECT_EQ(BLTdrawPlain(rq), 1);  // clipped to nothing: slot 5 is never looked at
  rq.srcRect = {0, 0, 4, 4};
  EXPECT_EQ(BLTdrawPlain(rq), 0);
  rq.srcRect = {4, 0, 0, 4};  // mirrored: nothing to draw
  EXPECT_EQ(BLTdrawPlain(rq), 1);
  taggedSource(1, 4, 4);
  rq = request(6, {0, 0, 0, 0}, 1, {0, 0, 4, 4});
  EXPECT_EQ(BLTdrawPlain(rq), 0);
}

TEST_P(KernelsTest, PlainWithoutBoundsStaysInsideTheSurfaces) {
  taggedSource(1, 8, 8);
  TestSurface& d = makeSurface(2, 8, 8, 0, 3);
  BlitRequest rq = request(2, {4, 4, 0, 0}, 1, {-2, -2, 8, 8});
  EXPECT_EQ(BLTdrawPlain(rq), 1);
  EXPECT_EQ(d.at(6, 6), tag(0, 0));
  EXPECT_EQ(d.at(7, 7), tag(1, 1));
  EXPECT_EQ(d.pixels[size_t(7) * 11 + 8], 0u);  // the padding past the row is untouched
}

TEST_P(KernelsTest, PlainSourceOverByOwnAlpha) {
  TestSurface& s = makeSurface(1, 2, 1);
  s.at(0, 0) = bgra(10, 20, 30, 0);
  s.at(1, 0) = bgra(10, 20, 30, 255);
  TestSurface& d = makeSurface(2, 2, 1, bgra(1, 2, 3, 4));
  cell.drawFlags = 0x10001;
  EXPECT_EQ(BLTdrawPlain(request(2, {0, 0, 0, 0}, 1, {0, 0, 2, 1})), 1);
  EXPECT_EQ(d.at(0, 0), bgra(1, 2, 3, 4));
  EXPECT_EQ(d.at(1, 0), bgra(10, 20, 30, 255));
}

TEST_P(KernelsTest, PlainForwardCopyWithinOneSurface) {
  TestSurface& s = taggedSource(1, 12, 12);
  // one row down: the first source row repeats into every row of the overlap
  EXPECT_EQ(BLTdrawPlain(request(1, {0, 1, 0, 0}, 1, {0, 0, 12, 11})), 1);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(s.at(x, y), tag(x, 0)) << x << "," << y;
  // one column right: the first column repeats along each row
  taggedSource(1, 12, 12);
  EXPECT_EQ(BLTdrawPlain(request(1, {1, 0, 0, 0}, 1, {0, 0, 11, 12})), 1);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(gSurfaces[1].at(x, y), tag(0, y)) << x << "," << y;
  // up and left it is a plain move
  taggedSource(1, 12, 12);
  EXPECT_EQ(BLTdrawPlain(request(1, {0, 0, 0, 0}, 1, {2, 3, 12, 12})), 1);
  EXPECT_EQ(gSurfaces[1].at(0, 0), tag(2, 3));
  EXPECT_EQ(gSurfaces[1].at(9, 8), tag(11, 11));
}

// Columns sampled by a 1-row scaled draw of source columns [from, to) onto n columns.
std::vector<int32_t> sampledColumns(int32_t from, int32_t to, int32_t n) {
  taggedSource(1, 32, 4);
  TestSurface& d = makeSurface(2, 64, 4);
  const Rect clip{0, 0, 64, 4};
  BlitRequest rq = request(2, {0, 0, n, 1}, 1, {from, 0, to, 1});
  rq.dstClip = &clip;
  EXPECT_EQ(BLTdrawScaled(rq), 1);
  std::vector<int32_t> out;
  for (int32_t x = 0; x < n; ++x) out.push_back(int32_t(d.at(x, 0) & 0xFF));
  return out;
}

TEST_P(KernelsTest, ScaledSamplingSequences) {
  using V = std::vector<int32_t>;
  EXPECT_EQ(sampledColumns(0, 10, 20), (V{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}));
  EXPECT_EQ(sampledColumns(0, 20, 10), (V{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
  EXPECT_EQ(sampledColumns(0, 3, 7), (V{0, 0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(sampledColumns(0, 7, 3), (V{0, 2, 4}));
  EXPECT_EQ(sampledColumns(9, -1, 5), (V{9, 7, 5, 3, 1}));
  EXPECT_EQ(sampledColumns(4, 4, 3), (V{4, 4, 4}));
  EXPECT_EQ(sampledColumns(2, -1, 7), (V{2, 2, 2, 1, 1, 0, 0}));
  EXPECT_EQ(sampledColumns(19, -1, 10), (V{19, 17, 15, 13, 11, 9, 7, 5, 3, 1}));
}

TEST_P(KernelsTest, ScaledRowsAndClipKeepTheirSamples) {
  taggedSource(1, 8, 8);
  TestSurface& d = makeSurface(2, 32, 32);
  const Rect full{0, 0, 32, 32};
  BlitRequest rq = request(2, {-3, -2, 13, 14}, 1, {0, 0, 8, 8});  // 2x, partly off the top left
  rq.dstClip = &full;
  EXPECT_EQ(BLTdrawScaled(rq), 1);
  for (int32_t y = 0; y < 14; ++y)
    for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(d.at(x, y), tag((x + 3) / 2, (y + 2) / 2)) << x << "," << y;
  EXPECT_EQ(d.at(13, 0), 0u);
  // a clip inside the surface: only its pixels change, with the same samples
  d.pixels.assign(d.pixels.size(), 0);
  const Rect clip{4, 5, 9, 7};
  rq.dstClip = &clip;
  EXPECT_EQ(BLTdrawScaled(rq), 1);
  EXPECT_EQ(d.at(4, 5), tag(3, 3));
  EXPECT_EQ(d.at(8, 6), tag(5, 4));
  EXPECT_EQ(d.at(3, 5), 0u);
  EXPECT_EQ(d.at(9, 6), 0u);
  EXPECT_EQ(d.at(4, 7), 0u);
}

TEST_P(KernelsTest, ScaledEmptyAndMissing) {
  const Rect clip{0, 0, 10, 10};
  BlitRequest rq = request(6, {0, 0, 0, 5}, 7, {0, 0, 4, 4});
  rq.dstClip = &clip;
  EXPECT_EQ(BLTdrawScaled(rq), 1);
  rq.dstRect = {0, 0, 5, 5};
  EXPECT_EQ(BLTdrawScaled(rq), 0);
}

TEST_P(KernelsTest, ScaledSamplesOutsideTheSourceLeavePixels) {
  taggedSource(1, 4, 4);
  TestSurface& d = makeSurface(2, 16, 16, 0x11111111u);
  const Rect clip{0, 0, 16, 16};
  BlitRequest rq = request(2, {0, 0, 8, 8}, 1, {-2, -2, 6, 6});  // 1:1 over a window larger than the source
  rq.dstClip = &clip;
  EXPECT_EQ(BLTdrawScaled(rq), 1);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      ASSERT_EQ(d.at(x, y), inside ? tag(x - 2, y - 2) : 0x11111111u) << x << "," << y;
    }
  // an extent too large to step draws only what stays inside, and reads nothing outside
  rq.srcRect = {0, 0, 700000, 4};
  EXPECT_EQ(BLTdrawScaled(rq), 1);
  EXPECT_EQ(d.at(0, 0), tag(0, 0));
}

TEST_P(KernelsTest, FillExamples) {
  struct Case {
    int32_t blend, alpha, tone;
    uint32_t colour, want;
  };
  const uint32_t dst = bgra(100, 200, 50, 255);
  const Case cases[] = {
      {BLEND_OPAQUE, 255, 255, bgra(0, 0, 255, 128), bgra(50, 100, 152, 191)},
      {BLEND_ALPHA, 128, 255, bgra(10, 20, 30, 255), bgra(55, 110, 40, 254)},
      {BLEND_ADD, 255, 255, bgra(10, 20, 30, 255), bgra(110, 220, 80, 255)},
      {BLEND_SUB, 255, 255, bgra(10, 20, 60, 255), bgra(90, 180, 0, 0)},
      {BLEND_OPAQUE, 255, 255, bgra(1, 2, 3, 0), dst},
      {BLEND_OPAQUE, 255, 255, bgra(1, 2, 3, 255), bgra(1, 2, 3, 255)},
      {BLEND_ADD, 255, 255, 0, dst},
      {BLEND_SUB, 255, 255, 0, dst},
      // tone 0 toward black: black at the colour's opacity, its alpha byte not toned
      {BLEND_OPAQUE, 255, 0, bgra(200, 200, 200, 128), bgra(50, 100, 25, 191)},
  };
  for (const Case& c : cases) {
    TestSurface& d = makeSurface(2, 9, 3, dst);
    cell = DrawCellView{0x10001, c.tone, c.alpha, c.blend};
    int32_t params[18] = {int32_t(c.colour)};
    BlitRequest rq = request(2, {0, 0, 0, 0}, 5, {3, 3, 12, 6});
    rq.effectParams = params;
    rq.colourKey = c.colour;  // the key does not apply to a fill
    EXPECT_EQ(BLTfillColour(rq), 1);
    for (uint32_t p : d.pixels) ASSERT_EQ(p, c.want) << c.blend << " " << std::hex << c.colour;
  }
}

TEST_P(KernelsTest, FillClipsAndChecksItsSlotAfterwards) {
  TestSurface& d = makeSurface(2, 10, 10);
  int32_t params[18] = {int32_t(bgra(9, 9, 9, 255))};
  const Rect clip{0, 0, 4, 4};
  BlitRequest rq = request(2, {2, 2, 0, 0}, 0, {0, 0, 5, 5});
  rq.dstClip = &clip;
  rq.effectParams = params;
  EXPECT_EQ(BLTfillColour(rq), 1);
  EXPECT_EQ(d.at(3, 3), bgra(9, 9, 9, 255));
  EXPECT_EQ(d.at(4, 3), 0u);
  EXPECT_EQ(d.at(1, 2), 0u);
  rq.dstSurface = 6;
  EXPECT_EQ(BLTfillColour(rq), 0);
  rq.dstRect = {10, 10, 0, 0};
  EXPECT_EQ(BLTfillColour(rq), 1);
  rq.srcRect = {5, 0, 0, 5};  // mirrored
  EXPECT_EQ(BLTfillColour(rq), 1);
}

TEST_P(KernelsTest, HalvedAveragesBlocks) {
  const uint32_t key = bgra(255, 0, 255, 255);
  TestSurface& s = makeSurface(1, 4, 4, bgra(255, 0, 255, 0));
  s.at(1, 1) = s.at(3, 0) = bgra(255, 0, 255, 255);
  s.at(0, 0) = s.at(1, 0) = s.at(0, 1) = s.at(1, 1) = bgra(255, 255, 255, 255);
  TestSurface& d = makeSurface(2, 4, 4, bgra(1, 2, 3, 4));
  BlitRequest rq = request(2, {1, 1, 0, 0}, 1, {0, 0, 4, 4});
  rq.colourKey = key;
  EXPECT_EQ(BLTdrawHalved(rq), 1);
  EXPECT_EQ(d.at(1, 1), bgra(255, 255, 255, 255));
  EXPECT_EQ(d.at(2, 1), bgra(1, 2, 3, 4));
  EXPECT_EQ(d.at(1, 2), bgra(1, 2, 3, 4));
  EXPECT_EQ(d.at(2, 2), bgra(1, 2, 3, 4));

  // one white pixel, three keyed, over zeros: (255 + 3 x 0) >> 2
  makeSurface(1, 2, 2, key).at(0, 0) = bgra(255, 255, 255, 0);
  TestSurface& z = makeSurface(2, 1, 1, 0);
  rq = request(2, {0, 0, 0, 0}, 1, {0, 0, 2, 2});
  rq.colourKey = key;
  EXPECT_EQ(BLTdrawHalved(rq), 1);
  EXPECT_EQ(z.at(0, 0), bgra(63, 63, 63, 63));

  // no key: the alpha channel sums 4 x 255
  TestSurface& t = makeSurface(1, 2, 2, 0);
  t.at(0, 0) = t.at(1, 0) = bgra(48, 32, 16, 0);
  makeSurface(2, 1, 1, bgra(9, 9, 9, 9));
  rq = request(2, {0, 0, 0, 0}, 1, {0, 0, 2, 2});
  EXPECT_EQ(BLTdrawHalved(rq), 1);
  EXPECT_EQ(gSurfaces[2].at(0, 0), bgra(24, 16, 8, 255));
}

TEST_P(KernelsTest, HalvedDropsTheOddColumnAndNeverReadsPastTheSource) {
  TestSurface& s = makeSurface(1, 6, 2, bgra(4, 4, 4, 4));
  s.at(4, 0) = s.at(4, 1) = bgra(200, 200, 200, 200);
  TestSurface& d = makeSurface(2, 4, 1, 0);
  EXPECT_EQ(BLTdrawHalved(request(2, {0, 0, 0, 0}, 1, {0, 0, 5, 2})), 1);
  EXPECT_EQ(d.at(0, 0), bgra(4, 4, 4, 255));
  EXPECT_EQ(d.at(1, 0), bgra(4, 4, 4, 255));
  EXPECT_EQ(d.at(2, 0), 0u);  // the fifth column is never read

  // source sticking out on both sides: only whole blocks inside it are drawn, in register
  TestSurface& w = taggedSource(1, 6, 6);
  for (uint32_t& p : w.pixels) p = (p & 0x00FFFFFFu) | 0xFF000000u;
  TestSurface& o = makeSurface(2, 8, 8, 0x77777777u);
  const Rect bounds{0, 0, 6, 6};
  BlitRequest rq = request(2, {0, 0, 0, 0}, 1, {-3, -3, 9, 9});
  rq.srcBounds = &bounds;
  EXPECT_EQ(BLTdrawHalved(rq), 1);
  // block i covers columns -3 + 2i, -2 + 2i: blocks 2 and 3 (columns 1..4) lie inside
  EXPECT_EQ(o.at(1, 2), 0x77777777u);
  EXPECT_EQ(o.at(2, 2), 0xFF000000u | uint32_t(((1 + 2 + 1 + 2) / 4)) | (uint32_t((1 + 1 + 2 + 2) / 4) << 8));
  EXPECT_EQ(o.at(4, 2), 0x77777777u);
  EXPECT_EQ(o.at(3, 4), 0x77777777u);
  // and without bounds the surface itself bounds it
  o.pixels.assign(o.pixels.size(), 0x77777777u);
  rq.srcBounds = nullptr;
  EXPECT_EQ(BLTdrawHalved(rq), 1);
  EXPECT_EQ(o.at(1, 2), 0x77777777u);
  EXPECT_NE(o.at(3, 3), 0x77777777u);
}

TEST_P(KernelsTest, HalvedUnderTextScaleLockDrawsTheQuarterPlain) {
  taggedSource(1, 8, 8);
  TestSurface& d = makeSurface(2, 8, 8, 0);
  Kernels.TextScaleLock = 1;
  cell = DrawCellView{0x10003, 255, 128, BLEND_ALPHA};
  EXPECT_EQ(BLTdrawHalved(request(2, {1, 1, 0, 0}, 1, {0, 0, 8, 8})), 1);
  EXPECT_EQ(d.at(1, 1), BLTscaleByFactor(tag(0, 0), 128));
  EXPECT_EQ(d.at(4, 4), BLTscaleByFactor(tag(3, 3), 128));
  EXPECT_EQ(d.at(5, 5), 0u);
}

TEST_P(KernelsTest, TableCallThroughActivePointer) {
  taggedSource(1, 4, 4);
  TestSurface& d = makeSurface(2, 4, 4);
  const Rect clip{0, 0, 4, 4};
  BlitRequest rq = request(2, {0, 0, 4, 4}, 1, {0, 0, 4, 4});
  rq.dstClip = &clip;
  // an effect mode without a kernel of its own draws plain
  EXPECT_EQ(Kernels.ActiveKernelTable[BLTkernelIndex(5, 2.0f, 2.0f, BLEND_OPAQUE, 255, 255, COLORKEY_NONE)](rq), 1);
  EXPECT_EQ(d.at(3, 3), tag(3, 3));
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelsTest, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
