// The sine raster wave kernel: row shifts and source rows worked out by hand from the sine
// table's values, clamping, clipping, rectangles beyond their surfaces, the packed paths.
#include <gtest/gtest.h>

#include <vector>

#include "framed_surfaces.h"
#include "render/kernels/kernels.h"
#include "render/kernels/wave.h"

namespace {

// Runs BLTdrawWave on three kernel paths and checks it against results obtained in other ways. A
// table of hand-worked shifts is compared pixel by pixel, a wave of zero amplitude is compared
// with BLTdrawPlain, and seeded random draws are compared across the paths. Further tests use
// rectangles larger than their surfaces and slots without a surface. The source goes in slot 1 and
// the destination in slot 2, and both must be set up before a call can draw.
constexpr uint32_t kUntouched = 0x01020304u;
constexpr int32_t kDstW = 64, kDstH = 48;

using WaveTest = KernelPathTest;

constexpr auto waveRequest = rowsRequest;

// Source (3, 2)-(11, 9) of a 16 x 12 picture, 7 rows. Sine values: 16384 -> 65536,
// 49152 -> -65536, 0 and 32768 -> 0, 8192 -> 46340, 40960 -> -46340.
struct WaveCase {
  const char* name;
  // Angles count 65536 to a turn. Row k takes the sine at phase + k * step, and its offset is
  // amplitude * sine >> 16.
  int32_t params[6];  // amplitude, phase, step across; the same down
  int32_t left, top;
  Rect clip;
  int32_t xo[7];  // each row's sideways shift
  // The downward offset is subtracted from the row's own position, and the result is clamped to
  // the source bounds, rows 0 to 11, not to the rectangle's rows 2 to 8. In the vertical wave, row
  // 1 reads 3 - 1 = 2 and row 3 reads 5 + 1 = 6.
  int32_t sr[7];  // each row's source row
  bool keyed;
};

constexpr Rect kAll{0, 0, kDstW, kDstH};

// Amplitude 3 at sine 46340 gives 139020 >> 16 = 2, but at -46340 it gives -3. Amplitude 65541 is
// 65536 + 5, so its product with 65536 loses the 2^32 part and leaves a shift of 5.
const WaveCase kCases[] = {
    {"still", {0, 1234, 999, 0, 4321, 777}, 20, 10, kAll, {0, 0, 0, 0, 0, 0, 0}, {2, 3, 4, 5, 6, 7, 8}, false},
    {"a quarter turn shifts right by the amplitude", {10, 16384, 0, 0, 0, 0}, 20, 10, kAll,
     {10, 10, 10, 10, 10, 10, 10}, {2, 3, 4, 5, 6, 7, 8}, false},
    {"three quarters shift left", {10, 49152, 0, 0, 0, 0}, 20, 10, kAll, {-10, -10, -10, -10, -10, -10, -10},
     {2, 3, 4, 5, 6, 7, 8}, false},
    {"phase 0 does not shift", {10, 0, 0, 0, 0, 0}, 20, 10, kAll, {0, 0, 0, 0, 0, 0, 0}, {2, 3, 4, 5, 6, 7, 8}, false},
    {"a quarter turn per row", {10, 0, 16384, 0, 0, 0}, 20, 10, kAll, {0, 10, 0, -10, 0, 10, 0},
     {2, 3, 4, 5, 6, 7, 8}, false},
    {"shifts round toward minus infinity", {3, 8192, 32768, 0, 0, 0}, 20, 10, kAll, {2, -3, 2, -3, 2, -3, 2},
     {2, 3, 4, 5, 6, 7, 8}, false},
    {"the product wraps at 32 bits", {65541, 16384, 0, 0, 0, 0}, 20, 10, kAll, {5, 5, 5, 5, 5, 5, 5},
     {2, 3, 4, 5, 6, 7, 8}, false},
    {"rows from above the source repeat its first row", {0, 0, 0, 100, 16384, 0}, 20, 10, kAll,
     {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, false},
    {"rows from below the source repeat its last row", {0, 0, 0, 100, 49152, 0}, 20, 10, kAll,
     {0, 0, 0, 0, 0, 0, 0}, {11, 11, 11, 11, 11, 11, 11}, false},
    {"a vertical wave", {0, 0, 0, 1, 0, 16384}, 20, 10, kAll, {0, 0, 0, 0, 0, 0, 0}, {2, 2, 4, 6, 6, 6, 8}, false},
    {"rows above the clip advance the phase", {10, 0, 16384, 1, 0, 16384}, 20, 5, {0, 7, kDstW, kDstH},
     {0, 10, 0, -10, 0, 10, 0}, {2, 2, 4, 6, 6, 6, 8}, false},
    {"columns left of the clip are passed over", {10, 49152, 0, 0, 0, 0}, 4, 10, {0, 0, 58, kDstH},
     {-10, -10, -10, -10, -10, -10, -10}, {2, 3, 4, 5, 6, 7, 8}, false},
    {"keyed pixels stay wherever they move", {10, 0, 16384, 0, 0, 0}, 20, 10, kAll, {0, 10, 0, -10, 0, 10, 0},
     {2, 3, 4, 5, 6, 7, 8}, true},
};

TEST_P(WaveTest, RowsShiftAndReadAsWorkedOut) {
  const Rect srcBounds{0, 0, 16, 12}, srcRect{3, 2, 11, 9};
  // Texel (5, 4) is column 2 of row 2 in the source rectangle. The keyed case does not shift that
  // row, so the gap is expected at (22, 12).
  const uint32_t key = texelTag(5, 4);
  for (const WaveCase& wc : kCases) {
    SCOPED_TRACE(wc.name);
    taggedFramed(1, 16, 12);
    const Framed d = makeFramed(2, kDstW, kDstH, kUntouched);
    BlitRequest rq = waveRequest(wc.left, wc.top, srcRect, wc.params, &wc.clip, &srcBounds);
    if (wc.keyed) rq.colourKey = key;
    ASSERT_EQ(BLTdrawWave(rq), 1);
    const Rect& c = wc.clip;
    for (int32_t y = 0; y < kDstH; ++y)
      for (int32_t x = 0; x < kDstW; ++x) {
        uint32_t want = kUntouched;
        // Undoing the row's shift turns x back into a source column. Outside the seven rows i is
        // -1, which keeps k from indexing either array out of range.
        const int32_t k = y - wc.top, i = k >= 0 && k < 7 ? x - wc.left - wc.xo[k] : -1;
        if (i >= 0 && i < 8 && x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
          want = texelTag(3 + i, wc.sr[k]);
          if (wc.keyed && want == key) want = kUntouched;
        }
        ASSERT_EQ(d.at(x, y), want) << x << "," << y;
      }
    EXPECT_TRUE(d.guardsIntact());
  }
}

TEST_P(WaveTest, WithoutAmplitudeItIsThePlainDraw) {
  const Rect srcBounds{0, 0, 30, 20}, clip{2, 3, 40, 30};
  const int32_t params[6] = {0, 5000, 300, 0, 9000, 77};
  for (const EffectBlend& b : effectBlends()) {
    std::vector<uint32_t> pictures[2];
    // Both passes rebuild the surfaces from the same noise seeds, so the kernel called is the only
    // difference between the two pictures.
    for (int kernel = 0; kernel < 2; ++kernel) {
      resetSurfaces();
      Kernels.Path = GetParam();
      const Framed s = makeFramed(1, 30, 20);
      noiseFramed(s, 5);
      if (b.keyed) sprinkleKey(s, s.at(2, 2));
      noiseFramed(makeFramed(2, 44, 32), 6);
      DrawCellView view = b.cell();
      const DrawCellScope drawing(view);
      // The left edge -3 lies 5 columns before the clip's 2, so both kernels must skip the same
      // source columns.
      BlitRequest rq = waveRequest(-3, 4, {1, 2, 28, 19}, params, &clip, &srcBounds);
      rq.colourKey = b.keyed ? s.at(2, 2) : COLORKEY_NONE;
      rq.toneOffset[0] = 40;
      rq.toneOffset[3] = -20;
      EXPECT_EQ(kernel ? BLTdrawWave(rq) : BLTdrawPlain(rq), 1);
      pictures[kernel] = gSurfaces[2].pixels;
    }
    ASSERT_EQ(pictures[1], pictures[0]) << "blend " << b.blend << " tone " << b.tone << (b.srcAlpha ? " source-alpha" : "")
                                        << (b.keyed ? " keyed" : "");
  }
}

TEST_P(WaveTest, SourceBeyondItsSurfaceIsNeverRead) {
  taggedFramed(1, 16, 12);
  const Framed d = makeFramed(2, kDstW, kDstH, kUntouched);
  const int32_t still[6] = {};
  // no source bounds: the script's rectangle (-4, -3)-(20, 15) bounds the rows itself
  ASSERT_EQ(BLTdrawWave(waveRequest(10, 10, {-4, -3, 20, 15}, still, &kAll, nullptr)), 1);
  for (int32_t y = 0; y < kDstH; ++y)
    for (int32_t x = 0; x < kDstW; ++x) {
      // Texel (0, 0) lands at (14, 13). Without source bounds, rows outside the surface stay
      // undrawn instead of repeating the edge row.
      const int32_t u = x - 10 - 4, v = y - 10 - 3;
      const bool drawn = u >= 0 && u < 16 && v >= 0 && v < 12;
      ASSERT_EQ(d.at(x, y), drawn ? texelTag(u, v) : kUntouched) << x << "," << y;
    }
  // The rectangle and the clip reach past both surfaces here. No pixel is predicted; only the
  // guard checks below count.
  const int32_t waves[6] = {25, 3000, 7000, 9, 100, 9000};
  const Rect huge{-1000, -1000, 1000, 1000};
  ASSERT_EQ(BLTdrawWave(waveRequest(-20, -20, {-30, -25, 60, 50}, waves, &huge, nullptr)), 1);
  EXPECT_TRUE(d.noGuardInside());
  EXPECT_TRUE(d.guardsIntact());
}

TEST_P(WaveTest, EmptySlotsDrawNothing) {
  const int32_t still[6] = {};
  // Neither surface exists yet. They are added one at a time, so the order of these calls matters.
  EXPECT_EQ(BLTdrawWave(waveRequest(0, 0, {0, 0, 4, 4}, still, &kAll, nullptr)), 0);
  taggedFramed(1, 4, 4);
  EXPECT_EQ(BLTdrawWave(waveRequest(0, 0, {0, 0, 4, 4}, still, &kAll, nullptr)), 0);
  const Framed d = makeFramed(2, 8, 8, kUntouched);
  EXPECT_EQ(BLTdrawWave(waveRequest(0, 0, {0, 0, 4, 4}, still, &kAll, nullptr)), 1);
  EXPECT_EQ(d.at(3, 3), texelTag(3, 3));
  // a destination area wholly outside the clip is still a drawn call
  EXPECT_EQ(BLTdrawWave(waveRequest(100, 100, {0, 0, 4, 4}, still, &kAll, nullptr)), 1);
}

// ---- the packed paths against the plain loop, over seeded random waves -----------------------

TEST_P(WaveTest, PackedPathsMatchThePlainLoop) {
  // The generator comes in by value, so drawing from it does not advance the caller's copy.
  expectPathsMatch(GetParam(), 1912, 1000, [](std::mt19937 rng, const EffectBlend& b, int32_t path, uint32_t seed) {
    const NoisePair noise = noisePair(path, seed, b, 41, 23, 47, 31);
    int32_t params[6];
    for (int i = 0; i < 6; i += 3) {
      params[i] = randIn(rng, -40, 40);
      // This range exceeds a full turn of 65536 in both directions, so negative and wrapping
      // angles can occur.
      params[i + 1] = randIn(rng, -100000, 100000);
      params[i + 2] = randIn(rng, -9000, 9000);
    }
    return randomRowsDraw(rng, BLTdrawWave, params, b, noise);
  });
}

INSTANTIATE_TEST_SUITE_P(Paths, WaveTest, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
