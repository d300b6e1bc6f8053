// The scaled kernel's packed path against its plain stepping loop over seeded noise, on draws
// wider than one pass of columns, for every scale class and blend state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "blend_cases.h"
#include "render/kernels/kernels.h"
#include "test_surfaces.h"

namespace {

// Checks BLTdrawScaled on surfaces of noise in two ways: opaque draws against sample positions
// recomputed here in integers, and each blend case on a packed path against the scalar path by
// hash. drawCase does the drawing for both. It refills the two surfaces from fixed seeds before it
// draws, so two calls with the same shape and blend start from identical pixels and differ only in
// the path.
constexpr int32_t kSrcW = 1300, kSrcH = 16, kDstW = 2600, kDstH = 20;

struct Shape {
  const char* name;
  Rect dstRect, srcRect, clip;
};

const Shape kShapes[] = {
    {"twice", {0, 0, 2600, 20}, {0, 0, 1300, 10}, {0, 0, kDstW, kDstH}},
    {"one and a half", {3, 1, 1503, 19}, {5, 2, 1005, 14}, {0, 0, kDstW, kDstH}},
    {"odd ratio up", {0, 0, 2311, 17}, {7, 1, 1000, 12}, {0, 0, kDstW, kDstH}},
    {"odd ratio down", {1, 2, 1022, 13}, {0, 0, 1300, 16}, {0, 0, kDstW, kDstH}},
    {"mirrored both", {2, 0, 2202, 20}, {1299, 15, -1, -1}, {0, 0, kDstW, kDstH}},
    {"mirrored columns", {0, 0, 1777, 13}, {1200, 0, 100, 16}, {0, 0, kDstW, kDstH}},
    {"zero column step", {0, 0, 1500, 20}, {40, 3, 40, 9}, {0, 0, kDstW, kDstH}},
    {"zero row step", {0, 0, 2500, 20}, {0, 5, 1300, 5}, {0, 0, kDstW, kDstH}},
    {"off the left and top", {-701, -9, 2300, 20}, {0, 0, 1300, 16}, {0, 0, kDstW, kDstH}},
    {"clipped left and top", {0, 0, 2600, 20}, {3, 1, 1297, 15}, {1029, 7, 2590, 18}},
    {"mirrored and clipped", {0, 0, 2600, 20}, {1299, 15, 0, 0}, {1100, 3, 2599, 17}},
    {"window beyond the source", {0, 0, 2600, 20}, {-50, -3, 1350, 19}, {0, 0, kDstW, kDstH}},
};

void fillSurfaces() {
  resetSurfaces();
  fillNoise(makeSurface(1, kSrcW, kSrcH, 0, 3), 4321);
  fillNoise(makeSurface(2, kDstW, kDstH, 0, 1), 77);
}

uint64_t drawCase(const Shape& sh, const BlendCase& bc, int32_t path) {
  fillSurfaces();
  // Has to follow fillSurfaces, which resets Kernels.
  Kernels.Path = path;
  const uint32_t key = gSurfaces[1].at(7, 9);
  // Gives every third pixel the key's colour, shifted by one column from row to row, so keyed and
  // drawn pixels mix within any short run of columns.
  if (bc.keyed)
    for (int32_t y = 0; y < kSrcH; ++y)
      for (int32_t x = y % 3; x < kSrcW; x += 3) gSurfaces[1].at(x, y) = key;
  DrawCellView cell{bc.srcAlpha ? 0x10001u : 0x10003u, bc.tone, bc.alpha, bc.blend};
  const BlitCellFactors f = BLTcellFactors(bc.blend, bc.alpha, bc.tone, bgra(255, 40, 170, 9), true);
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.dstRect = sh.dstRect;
  rq.dstClip = &sh.clip;
  rq.srcSurface = 1;
  rq.srcRect = sh.srcRect;
  for (int i = 0; i < 4; ++i) rq.toneOffset[i] = f.toneOffset[i];
  rq.colourKey = bc.keyed ? key : COLORKEY_NONE;
  const DrawCellScope drawing(cell);
  EXPECT_EQ(BLTdrawScaled(rq), 1);
  // The buffer is hashed with its padding, so a write past the end of a row changes the result
  // too.
  return hashPixels(gSurfaces[2].pixels);
}

// Sample k of an axis: from + sign x floor(k x |step| / 65536), step = (to - from) x 65536 / extent.
int64_t sampleAt(int32_t from, int32_t to, int32_t extent, int64_t k) {
  const int64_t step = (int64_t(to) - from) * 65536 / extent;
  // The magnitude is shifted and the sign applied afterwards, because shifting a negative product
  // would round down. From 1200 to 100 over 1777 columns the step is -40568: sample 1 stays at
  // 1200 and sample 2 is 1199, where a plain shift would already give 1199 at sample 1.
  return from + (step < 0 ? -((k * -step) >> 16) : (k * step) >> 16);
}

class ScaledNoise : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    if (GetParam() == BLT_PATH_AVX2 && BLTbestPath() != BLT_PATH_AVX2) GTEST_SKIP() << "no AVX2 here";
  }
};

TEST_P(ScaledNoise, OpaqueCopiesShowTheSteppedSamples) {
  for (const Shape& sh : kShapes) {
    fillSurfaces();
    // drawCase refills both surfaces from the same seeds, so this copy is also the destination as
    // it stood just before the draw.
    TestSurface before = gSurfaces[2];
    drawCase(sh, BlendCase{BLEND_OPAQUE, 255, 255, false, false}, GetParam());
    const Rect& D = sh.dstRect;
    const Rect& S = sh.srcRect;
    for (int32_t y = 0; y < kDstH; ++y)
      for (int32_t x = 0; x < kDstW; ++x) {
        uint32_t want = before.at(x, y);
        const bool drawn = x >= D.left && x < D.right && y >= D.top && y < D.bottom && x >= sh.clip.left &&
                           x < sh.clip.right && y >= sh.clip.top && y < sh.clip.bottom;
        if (drawn) {
          // Counted from the rectangle's own left edge, not from the clip or the surface. With
          // that edge at -701, column 0 is sample 701; at a step of 28389 it shows source column
          // 303.
          const int64_t sx = sampleAt(S.left, S.right, D.right - D.left, x - D.left);
          const int64_t sy = sampleAt(S.top, S.bottom, D.bottom - D.top, y - D.top);
          if (sx >= 0 && sx < kSrcW && sy >= 0 && sy < kSrcH) want = gSurfaces[1].at(int32_t(sx), int32_t(sy));
        }
        ASSERT_EQ(gSurfaces[2].at(x, y), want) << sh.name << " at " << x << "," << y;
      }
  }
}

TEST_P(ScaledNoise, EveryBlendMatchesTheSteppingLoop) {
  if (GetParam() == BLT_PATH_SCALAR) GTEST_SKIP() << "the stepping loop itself";
  for (const Shape& sh : kShapes)
    for (const BlendCase& bc : blendCases()) {
      const uint64_t want = drawCase(sh, bc, BLT_PATH_SCALAR);
      ASSERT_EQ(drawCase(sh, bc, GetParam()), want)
          << sh.name << " blend " << bc.blend << " alpha " << bc.alpha << " tone " << bc.tone
          << (bc.srcAlpha ? " source-alpha" : "") << (bc.keyed ? " keyed" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ScaledNoise, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
