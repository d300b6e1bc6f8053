// The three mask-alpha kernels on every path, every blend combination and assorted weights
// against a pixel-by-pixel reference written here from the rules, over seeded noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/kernels/mask_blit.h"
#include "blend_cases.h"
#include "test_surfaces.h"

namespace {

// Checks the three mask kernels against a plain pixel-by-pixel model of the same rules. runCase
// builds seeded surfaces and one request, draws it through either refDraw or a kernel, and returns
// a hash of the target's pixels; the test demands that the two hashes agree. Both runs must start
// from identical noise, keyed pixels and parameters, so each one rebuilds the shared gSurfaces
// slots. Bytes are numbered from the low end, 0 to 3 for B, G, R and A, and the model relies on
// that order.
int ch(uint32_t v, int c) { return int((v >> (8 * c)) & 0xFF); }
// Keeps the low 16 bits and reads them as signed, so a product wraps instead of saturating: 256 x
// 128 = 32768 becomes -32768.
int lowSigned16(int64_t v) { return int(int16_t(uint16_t(uint64_t(v) & 0xFFFF))); }

int refMaskValue(uint32_t px, const int32_t* p) {
  const int terms[4] = {lowSigned16(int64_t(ch(px, 0)) * lowSigned16(p[0])),
                        lowSigned16(int64_t(ch(px, 1)) * lowSigned16(p[1])),
                        lowSigned16(int64_t(ch(px, 2)) * lowSigned16(p[2])), lowSigned16(p[3])};
  // The sum is clamped after every term, so the order of the terms matters. Weights 120, 120, -253
  // on bytes 255, 255, 129 give 30600 + 30600, held at 32767, and then 32767 - 32637 = 130; a
  // single clamp at the end would give 255.
  int sum = terms[0];
  for (int i = 1; i < 4; ++i) sum = std::clamp(sum + terms[i], -32768, 32767);
  return std::clamp(sum, 0, 255);
}

// Weighs v by f in 7 bits. 0 and 255 are exact; between them the weight (f + 1) >> 1 runs from 1
// to 127, so 200 at f = 254 gives 200 x 127 >> 7 = 198.
int scaleRef(int v, int f) {
  if (f == 0) return 0;
  if (f == 255) return v;
  return (v * ((f + 1) >> 1)) >> 7;
}

uint32_t refMasked(uint32_t s, uint32_t d, int m, const BlitState& st) {
  // The key is compared with the raw source pixel, before toning could change it.
  if (st.keyed && s == st.colourKey) return d;
  int sc[4];
  for (int c = 0; c < 4; ++c) sc[c] = ch(s, c);
  if (st.tone < 255) {
    for (int c = 0; c < 3; ++c) sc[c] = std::clamp(((sc[c] * st.t7) >> 7) + st.offset[c], 0, 255);
    sc[3] = std::clamp(sc[3] + st.offset[3], 0, 255);
  }
  // The max keeps a zero product at 0, since -1 >> 8 would stay -1. Full values lose one at each
  // step: A 255 and m 255 give a = 254, and cell alpha 255 then gives k = 253.
  const int a = st.srcAlpha ? std::max(sc[3] * m - 1, 0) >> 8 : m;
  const int k = std::max(a * (st.alpha + 1) - 1, 0) >> 8;
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const int dc = ch(d, c);
    // For k from 1 to 254 the two 7-bit weights add up to 128, and k = 0 returns the destination
    // unchanged. Adding and subtracting leave the destination unscaled and need the clamp below.
    int v = scaleRef(sc[c], k) + scaleRef(dc, 255 - k);
    if (st.blend == BLEND_ADD) v = dc + scaleRef(sc[c], k);
    if (st.blend == BLEND_SUB) v = dc - scaleRef(sc[c], k);
    out |= uint32_t(std::clamp(v, 0, 255)) << (8 * c);
  }
  return out;
}

enum Kind { MASKED, WINDOW, OFFSET };

// A null rectangle sets no limit; otherwise right and bottom are exclusive.
bool inside(const Rect* r, int64_t x, int64_t y) {
  return !r || (x >= r->left && x < r->right && y >= r->top && y < r->bottom);
}
bool onSurface(const TestSurface& s, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

// Walks the uncut rectangle from the top left and skips pixels that fall outside. The order
// matters when source and destination are one surface, because later pixels may read what earlier
// ones wrote.
void refDraw(Kind kind, const BlitRequest& rq, TestSurface& dst, TestSurface& src, TestSurface& mask,
             const BlitState& st) {
  const Rect& S = rq.srcRect;
  const int32_t* p = rq.effectParams;
  for (int64_t j = 0; j < int64_t(S.bottom) - S.top; ++j)
    for (int64_t i = 0; i < int64_t(S.right) - S.left; ++i) {
      const int64_t sx = S.left + i, sy = S.top + j, dx = rq.dstRect.left + i, dy = rq.dstRect.top + j;
      // i and j count from the uncut corner, so clipping does not change which mask pixel goes
      // with a source pixel.
      const int64_t mx = kind == OFFSET ? p[4] + i : sx, my = kind == OFFSET ? p[5] + j : sy;
      if (!inside(rq.srcBounds, sx, sy) || !inside(rq.dstClip, dx, dy)) continue;
      if (!onSurface(src, sx, sy) || !onSurface(dst, dx, dy) || !onSurface(mask, mx, my)) continue;
      const int m = refMaskValue(mask.at(int32_t(mx), int32_t(my)), p);
      uint32_t& d = dst.at(int32_t(dx), int32_t(dy));
      const uint32_t s = src.at(int32_t(sx), int32_t(sy));
      // For WINDOW, m is not a weight: it only decides whether the pixel is blended at all.
      if (kind != WINDOW) d = refMasked(s, d, m, st);
      else if ((m >= p[4] && m < p[5]) || m >= p[6]) d = BLTblendPixel(s, d, st);
    }
}

constexpr int32_t kW = 61, kH = 37;

enum Layout { APART, SOURCE_IS_DESTINATION, MASK_IS_DESTINATION };

struct Shape {
  const char* name;
  Kind kind;
  Layout layout;
  Rect dstRect, srcRect;
  // Switches the source bounds and the clip on together; when false, clip is not used.
  bool bounds;
  Rect clip;
  int32_t p5, p6;
  int32_t maskW, maskH;
};

// The down-right shape reads rows that the previous row's draw has changed, so it pins the
// top-to-bottom order. In the last shape the mask is read one row below the row being drawn,
// before that row is overwritten.
const Shape kShapes[] = {
    {"whole", MASKED, APART, {0, 0, 0, 0}, {0, 0, kW, kH}, false, {}, 0, 0, kW, kH},
    {"clipped", MASKED, APART, {-7, 5, 0, 0}, {3, -4, 50, 30}, true, {2, 3, 55, 33}, 0, 0, kW, kH},
    {"narrow", MASKED, APART, {11, 2, 0, 0}, {5, 5, 8, 30}, false, {}, 0, 0, kW, kH},
    {"small mask", MASKED, APART, {1, 1, 0, 0}, {0, 0, kW, kH}, false, {}, 0, 0, 29, 17},
    {"window", WINDOW, APART, {0, 0, 0, 0}, {0, 0, kW, kH}, false, {}, 0, 0, kW, kH},
    {"window clipped", WINDOW, APART, {-7, 5, 0, 0}, {3, -4, 50, 30}, true, {2, 3, 55, 33}, 0, 0, kW, kH},
    {"offset", OFFSET, APART, {4, 2, 0, 0}, {20, 9, 58, 35}, true, {0, 0, kW, kH}, 3, 1, 35, 30},
    {"offset, clipped by the mask", OFFSET, APART, {-3, 2, 0, 0}, {2, 3, 60, 36}, true, {0, 0, kW, kH}, 7, 5, 40,
     25},
    {"source is the destination, up-left", MASKED, SOURCE_IS_DESTINATION, {0, 0, 0, 0}, {3, 2, kW, kH}, false, {},
     0, 0, kW, kH},
    {"source is the destination, down-right", WINDOW, SOURCE_IS_DESTINATION, {2, 1, 0, 0}, {0, 0, kW, kH}, false,
     {}, 0, 0, kW, kH},
    {"mask is the destination", OFFSET, MASK_IS_DESTINATION, {1, 0, 0, 0}, {0, 0, kW, kH}, false, {}, 0, 1, kW,
     kH},
};

// Weights 1 to 4, then the window (5 to 7) for the window shapes.
const int32_t kWeights[][7] = {
    {1, 0, 0, 0, 64, 128, 200},           {-1, 0, 0, 255, 0, 0, 0},
    {1, 1, 1, 0, -5, 300, 256},           {300, -200, 77, -1000, 100, 50, 10},
    {0x12345, -70000, 129, 40, 0, 256, 256}, {-128, -128, 128, 200, 72, 73, 256},
};

uint64_t runCase(const Shape& sh, const BlendCase& bc, const int32_t* weights, int32_t path, bool reference) {
  resetSurfaces();
  Kernels.Path = path;
  TestSurface& src = makeSurface(1, kW, kH, 0, 3);
  fillNoise(src, 1234);
  TestSurface& dst = makeSurface(2, kW, kH, 0, 5);
  fillNoise(dst, 99);
  TestSurface& mask = makeSurface(3, sh.maskW, sh.maskH, 0, 2);
  fillNoise(mask, 4321);
  const uint32_t key = src.at(7, 9);
  // Noise would hardly ever repeat a 32-bit value, so every fifth pixel is set to the key,
  // starting at column 0, 3, 1, 4, 2 in turn.
  if (bc.keyed)
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = (y * 3) % 5; x < kW; x += 5) src.at(x, y) = key;

  DrawCellView cell{bc.srcAlpha ? 0x10001u : 0x10003u, bc.tone, bc.alpha, bc.blend};
  const BlitCellFactors f = BLTcellFactors(bc.blend, bc.alpha, bc.tone, bgra(255, 40, 170, 9), false);
  const Rect srcBounds{0, 0, kW, kH};
  int32_t params[18] = {};
  std::copy(weights, weights + 7, params);
  // For this kind, entries 4 and 5 are the mask offset instead of the window bounds.
  if (sh.kind == OFFSET) {
    params[4] = sh.p5;
    params[5] = sh.p6;
  }
  BlitRequest rq;
  rq.dstSurface = sh.layout == SOURCE_IS_DESTINATION ? 1 : 2;
  rq.dstRect = sh.dstRect;
  rq.dstClip = sh.bounds ? &sh.clip : nullptr;
  rq.srcSurface = 1;
  rq.srcRect = sh.srcRect;
  rq.srcBounds = sh.bounds ? &srcBounds : nullptr;
  rq.effectParam0 = sh.layout == MASK_IS_DESTINATION ? 2 : 3;
  rq.effectParams = params;
  for (int i = 0; i < 4; ++i) rq.toneOffset[i] = f.toneOffset[i];
  rq.colourKey = bc.keyed ? key : COLORKEY_NONE;

  // Looked up by slot, because the target is src itself when the source is the destination.
  TestSurface& target = gSurfaces[rq.dstSurface];
  if (reference) {
    const BlitState st = BLTderiveState(&cell, rq.toneOffset, rq.colourKey);
    refDraw(sh.kind, rq, target, src, gSurfaces[rq.effectParam0], st);
  } else {
    const DrawCellScope drawing(cell);
    const BlitKernel kernel = sh.kind == MASKED ? BLTdrawMasked : (sh.kind == WINDOW ? BLTdrawMaskWindow : BLTdrawMaskOffset);
    EXPECT_EQ(kernel(rq), 1);
  }
  // The hash takes in the row padding, so a stray write there shows as well.
  return hashPixels(target.pixels);
}

class MaskNoise : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    if (GetParam() == BLT_PATH_AVX2 && BLTbestPath() != BLT_PATH_AVX2) GTEST_SKIP() << "no AVX2 here";
  }
};

TEST_P(MaskNoise, EveryCombinationMatchesTheReference) {
  for (const Shape& sh : kShapes)
    for (const BlendCase& bc : blendCases())
      for (const auto& w : kWeights) {
        const uint64_t want = runCase(sh, bc, w, BLT_PATH_SCALAR, true);
        ASSERT_EQ(runCase(sh, bc, w, GetParam(), false), want)
            << sh.name << " blend " << bc.blend << " alpha " << bc.alpha << " tone " << bc.tone
            << (bc.srcAlpha ? " source-alpha" : "") << (bc.keyed ? " keyed" : "") << " weights " << w[0] << ", "
            << w[1] << ", " << w[2] << ", " << w[3];
      }
}

INSTANTIATE_TEST_SUITE_P(Paths, MaskNoise, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
