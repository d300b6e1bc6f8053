// The blur kernel: extents, filtered rows and blends worked out by hand from the filter step
// acc = ((s x acc) >> 11) + (2048 - s) x v, clipping, the plain fallback, the packed path.
#include <gtest/gtest.h>

#include <vector>

#include "framed_surfaces.h"
#include "render/kernels/blur.h"

namespace {

using BlurTest = KernelPathTest;

BlitRequest blurRequest(int32_t left, int32_t top, Rect srcRect, const int32_t* params, const Rect* clip,
                        const Rect* srcBounds) {
  BlitRequest rq = rowsRequest(left, top, srcRect, params, clip, srcBounds);
  rq.dstRect.right = left + 1000;  // not read: the source rectangle gives the size
  return rq;
}

uint32_t grey(int32_t v, int32_t a = 255) { return bgra(v, v, v, a); }

TEST(BlurExtents, GrowSteeplyNearFullStrength) {
  const int32_t* e = BLTblurExtents();
  struct Step {
    int32_t from, value;
  };
  // where each value is first reached
  const Step steps[] = {{1673, 1}, {1851, 2}, {1967, 5}, {2007, 10}, {2028, 20}};
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(e[1024], 0);
  for (const Step& s : steps) {
    EXPECT_EQ(e[s.from], s.value) << s.from;
    EXPECT_LT(e[s.from - 1], s.value) << s.from;
  }
  EXPECT_EQ(e[1672], 0);
  EXPECT_EQ(e[2040], 51);
  EXPECT_EQ(e[2046], 207);
  EXPECT_EQ(e[2047], 415);
}

// One row of 8 pixels blurred opaquely without source alpha: the filtered values are copied.
TEST_P(BlurTest, RowsFilterAsWorkedOut) {
  struct Case {
    const char* what;
    int32_t p2, p3;
    std::vector<int32_t> row, want;
  };
  const std::vector<int32_t> halves{255, 255, 255, 255, 0, 0, 0, 0};
  const std::vector<int32_t> ramp{0, 40, 80, 120, 160, 200, 240, 250};
  const Case cases[] = {
      // each black column keeps half of the last: 127.5, 63.75, ...
      {"left to right at 1024", 1024, 0, halves, {255, 255, 255, 255, 127, 63, 31, 15}},
      {"right to left at 1024", 0, 1024, {0, 0, 0, 0, 255, 255, 255, 255}, {15, 31, 63, 127, 255, 255, 255, 255}},
      // extents 0: (fwd + bwd) >> 12, the backward pass 0 until column 3, then 261120, 391680, ...
      {"both at 1024 average the two smears", 1024, 1024, halves, {247, 239, 223, 191, 63, 31, 15, 7}},
      // extents 415 limited to 7: the forward pass reads the last pixel throughout, the backward the first
      {"both at 2047 on a narrow row", 2047, 2047, halves, {127, 127, 127, 127, 127, 127, 127, 127}},
      {"both at 2047 on a ramp", 2047, 2047, ramp, {124, 124, 124, 124, 125, 125, 125, 125}},
      // extents 2 and 10 (limited to 7)
      {"extents 2 and 7", 1851, 2007, ramp, {110, 117, 126, 137, 148, 159, 170, 179}},
      {"strengths past 2047 count as 2047", 5000, 9999, ramp, {124, 124, 124, 124, 125, 125, 125, 125}},
      {"a lone pass of strength 1 hardly smears", 1, -5, ramp, {0, 39, 79, 119, 159, 199, 239, 249}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Framed s = makeFramed(1, 8, 1);
    for (int32_t x = 0; x < 8; ++x) s.at(x, 0) = grey(c.row[size_t(x)], 200);
    const Framed d = makeFramed(2, 8, 1, 0x11111111u);
    const int32_t params[18] = {0, c.p2, c.p3};
    const Rect clip{0, 0, 8, 1};
    ASSERT_EQ(BLTdrawBlurred(blurRequest(0, 0, {0, 0, 8, 1}, params, &clip, nullptr)), 1);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(d.at(x, 0), grey(c.want[size_t(x)])) << x;
    EXPECT_TRUE(d.guardsIntact());
  }
}

TEST_P(BlurTest, BlendWeighsByTheFilteredAlphaAndTheCell) {
  // A single column keeps its colour whatever the strengths.
  struct Case {
    const char* what;
    DrawCellView cell;
    int32_t offset[4];
    uint32_t src, dst, want;
  };
  const Case cases[] = {
      {"opaque without source alpha: A becomes 255", DrawCellView{}, {0, 0, 0, 0}, bgra(10, 20, 30, 40),
       bgra(1, 2, 3, 4), bgra(10, 20, 30, 255)},
      // q = (255 x 256) >> 8 = 255: the whole picture added (the shared rule would give 254)
      {"added at full alpha", DrawCellView{0x10001, 255, 255, BLEND_ADD}, {0, 0, 0, 0}, bgra(100, 100, 100, 255),
       bgra(100, 50, 200, 9), bgra(200, 150, 255, 255)},
      // q = (128 x 101) >> 8 = 50, weight 25: 200 x 25 >> 7 = 39, subtracted
      {"subtracted by filtered and cell alpha", DrawCellView{0x10001, 255, 100, BLEND_SUB}, {0, 0, 0, 0},
       bgra(200, 200, 200, 128), bgra(100, 30, 255, 255), bgra(61, 0, 216, 230)},
      // q = 128 from the source alpha: weights 64 and 64
      {"opaque with source alpha mixes", DrawCellView{0x10001, 255, 255, BLEND_OPAQUE}, {0, 0, 0, 0},
       bgra(200, 0, 100, 128), bgra(100, 100, 100, 100), bgra(150, 50, 100, 114)},
      // tone 128 (weight 64): 255 -> 127 + 200 saturates to 255, 100 -> 50 - 200 to 0, A 255 + 0
      {"toned sums saturate", DrawCellView{0x10003, 128, 255, BLEND_OPAQUE}, {200, 0, -200, 0},
       bgra(255, 60, 100, 7), bgra(0, 0, 0, 0), bgra(255, 30, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int32_t params2 : {1024, 2047}) {
      makeFramed(1, 1, 1, c.src);
      const Framed d = makeFramed(2, 1, 1, c.dst);
      const int32_t params[18] = {0, params2, 700};
      const Rect clip{0, 0, 1, 1};
      BlitRequest rq = blurRequest(0, 0, {0, 0, 1, 1}, params, &clip, nullptr);
      for (int i = 0; i < 4; ++i) rq.toneOffset[i] = c.offset[i];
      DrawCellView view = c.cell;
      Kernels.CurrentDrawCell = &view;
      ASSERT_EQ(BLTdrawBlurred(rq), 1);
      EXPECT_EQ(d.at(0, 0), c.want);
    }
  }
}

TEST_P(BlurTest, WithoutStrengthItIsThePlainDrawWithNoKey) {
  const Rect srcBounds{0, 0, 41, 23}, clip{2, 3, 40, 30};
  const int32_t params[18] = {0, 0, -7};
  for (EffectBlend b : effectBlends()) {
    b.keyed = true;
    EffectBlend unkeyed = b;
    unkeyed.keyed = false;
    const BlitRequest rq = blurRequest(-3, 4, {1, 2, 38, 21}, params, &clip, &srcBounds);
    const uint64_t plain = drawAndHash(BLTdrawPlain, rq, unkeyed, noisePair(GetParam(), 5, b, 41, 23, 47, 31));
    const uint64_t blurred = drawAndHash(BLTdrawBlurred, rq, b, noisePair(GetParam(), 5, b, 41, 23, 47, 31));
    ASSERT_EQ(blurred, plain) << "blend " << b.blend << " tone " << b.tone << (b.srcAlpha ? " source-alpha" : "");
  }
}

TEST_P(BlurTest, ClippingMovesThePictureAndNeverReachesOutside) {
  // Drawn at 3 under a clip from 0 it is the draw at 0 moved by 3: rows filter from the
  // picture's own left edge.
  std::vector<uint32_t> at0, at3;
  for (int32_t left : {0, 3}) {
    resetSurfaces();
    Kernels.Path = GetParam();
    noiseFramed(makeFramed(1, 12, 3), 9);
    const Framed d = makeFramed(2, 20, 3, 0);
    const int32_t params[18] = {0, 1900, 1500};
    const Rect clip{0, 0, 20, 3};
    ASSERT_EQ(BLTdrawBlurred(blurRequest(left, 0, {0, 0, 12, 3}, params, &clip, nullptr)), 1);
    std::vector<uint32_t>& out = left ? at3 : at0;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = left; x < left + 12; ++x) out.push_back(d.at(x, y));
  }
  EXPECT_EQ(at0, at3);

  // Far rectangles, both surfaces one: the guards stay.
  resetSurfaces();
  const Framed s = makeFramed(1, 10, 6);
  noiseFramed(s, 3);
  const int32_t params[18] = {0, 2047, 2047};
  const Rect huge{-1000, -1000, 1000, 1000};
  for (const BlitRequest& shape : {blurRequest(-4, -2, {-8, -5, 30, 20}, params, &huge, nullptr),
                                   blurRequest(2, 1, {0, 0, 10, 6}, params, &huge, nullptr)}) {
    BlitRequest same = shape;
    same.dstSurface = 1;
    EXPECT_EQ(BLTdrawBlurred(same), 1);
  }
  EXPECT_TRUE(s.guardsIntact());
  EXPECT_TRUE(s.noGuardInside());
}

TEST_P(BlurTest, MissingSurfacesAndMirroredCells) {
  const int32_t params[18] = {0, 1000, 1000};
  const Rect clip{0, 0, 8, 8};
  EXPECT_EQ(BLTdrawBlurred(blurRequest(0, 0, {0, 0, 4, 4}, params, &clip, nullptr)), 0);
  noiseFramed(makeFramed(1, 4, 4), 1);
  EXPECT_EQ(BLTdrawBlurred(blurRequest(0, 0, {0, 0, 4, 4}, params, &clip, nullptr)), 0);
  const Framed d = makeFramed(2, 8, 8, 0x22222222u);
  // a backwards source rectangle leaves nothing
  EXPECT_EQ(BLTdrawBlurred(blurRequest(0, 0, {3, 0, -1, 4}, params, &clip, nullptr)), 1);
  EXPECT_EQ(BLTdrawBlurred(blurRequest(0, 0, {0, 3, 4, -1}, params, &clip, nullptr)), 1);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(d.at(x, y), 0x22222222u);
}

TEST_P(BlurTest, PackedPathMatchesThePlainLoop) {
  expectPathsMatch(GetParam(), 2323, 600, [](std::mt19937 rng, const EffectBlend& b, int32_t path, uint32_t seed) {
    const NoisePair noise = noisePair(path, seed, b, 41, 23, 47, 31);
    const int32_t params[18] = {0, randIn(rng, -100, 2200), randIn(rng, -100, 2200)};
    return randomRowsDraw(rng, BLTdrawBlurred, params, b, noise);
  });
}

INSTANTIATE_TEST_SUITE_P(Paths, BlurTest, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
