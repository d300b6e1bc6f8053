// The shared blend arithmetic, the step splitter, the table and the selection rules, checked
// against values worked out by hand.
#include <gtest/gtest.h>

#include "render/kernels/blur.h"
#include "render/kernels/displace.h"
#include "render/kernels/kernels.h"
#include "render/kernels/line_effects.h"
#include "render/kernels/line_shift.h"
#include "render/kernels/mask_blit.h"
#include "render/kernels/mesh_warp.h"
#include "render/kernels/mosaic.h"
#include "render/kernels/number.h"
#include "render/kernels/palette.h"
#include "render/kernels/rotated_quad.h"
#include "render/kernels/wave.h"
#include "test_surfaces.h"

namespace {

// Pins the per-pixel arithmetic and the choice of kernel to exact integers, so a change in
// rounding, clamping or order shows up as a wrong value. The blend tests pass a cell's flags,
// tone, alpha and blend through BLTderiveState here and give the result to BLTblendPixel or
// BLTapplyTone. The later tests need no pixels: they check the fixed-point step, the kernel table,
// the index picked for a cell and the factors computed for it. Offsets are in B, G, R, A order,
// and without a key argument no pixel is keyed out.
BlitState stateOf(int32_t blend, int32_t alpha, int32_t tone, uint32_t drawFlags, std::array<int32_t, 4> offset = {},
                  uint32_t key = COLORKEY_NONE) {
  DrawCellView cell{drawFlags, tone, alpha, blend};
  return BLTderiveState(&cell, offset.data(), key);
}

// The two values differ only in bit 1: set, the source alpha is ignored; clear, it takes part in
// the blend. DerivedState checks both.
constexpr uint32_t kNoSrcAlpha = 0x10003;  // the default draw flags: source alpha unused
constexpr uint32_t kSrcAlpha = 0x10001;

// All the factors here fit a weight of (f + 1) >> 1, from 0 to 128. At 128 the product shifted by
// 7 gives the value back unchanged, so 255 is an exact copy while 254 already loses a little.
TEST(BlendArithmetic, ScaleByFactorUsesSevenBitWeights) {
  const uint32_t v = bgra(200, 100, 255, 1);
  EXPECT_EQ(BLTscaleByFactor(v, 0), 0u);
  EXPECT_EQ(BLTscaleByFactor(v, 255), v);
  // f 254: weight 127 -> 200*127>>7 = 198, 100*127>>7 = 99, 255*127>>7 = 253, 1*127>>7 = 0
  EXPECT_EQ(BLTscaleByFactor(v, 254), bgra(198, 99, 253, 0));
  // f 1 and f 2 both weigh 1: 200>>7 = 1, 100>>7 = 0, 255>>7 = 1
  EXPECT_EQ(BLTscaleByFactor(v, 1), bgra(1, 0, 1, 0));
  EXPECT_EQ(BLTscaleByFactor(v, 2), BLTscaleByFactor(v, 1));
  // f 128: weight 64, a halving
  EXPECT_EQ(BLTscaleByFactor(v, 128), bgra(100, 50, 127, 0));
}

// The nonzero cases follow (a * (b + 1) - 1) >> 8. Two full alphas give (255 * 256 - 1) >> 8 =
// 254, not 255, so combining them does not lead to an exact copy. For a = 0 the bare formula would
// shift -1 and stay negative, yet the result must be 0.
TEST(BlendArithmetic, CombineAlpha) {
  EXPECT_EQ(BLTcombineAlpha(255, 255), 254);
  EXPECT_EQ(BLTcombineAlpha(128, 255), 127);
  EXPECT_EQ(BLTcombineAlpha(255, 128), 128);
  EXPECT_EQ(BLTcombineAlpha(0, 255), 0);
  EXPECT_EQ(BLTcombineAlpha(1, 0), 0);   // (1*1 - 1) >> 8
  EXPECT_EQ(BLTcombineAlpha(1, 255), 0);  // (256 - 1) >> 8
}

// With source alpha in use even the opaque blend mixes: alpha 128 combined with 255 gives 127,
// leaving 128 for the destination, and both weigh 64. The fourth byte is blended like the colours,
// 128 * 64 >> 7 = 64 plus 255 * 64 >> 7 = 127, hence 191.
TEST(BlendArithmetic, WorkedBlendExamples) {
  // alpha 128 with the source alpha unused: half of each side
  EXPECT_EQ(BLTblendPixel(bgra(200, 100, 0, 255), 0, stateOf(BLEND_ALPHA, 128, 255, kNoSrcAlpha)),
            bgra(100, 50, 0, 127));
  // Each side is shifted down before the sum. Blue gives 100 + 25 = 125, where adding first would
  // give (201 + 51) * 64 >> 7 = 126.
  EXPECT_EQ(BLTblendPixel(bgra(201, 99, 3, 255), bgra(51, 7, 255, 9), stateOf(BLEND_ALPHA, 128, 255, kNoSrcAlpha)),
            bgra(100 + 25, 49 + 3, 1 + 127, 127 + 4));
  // opaque by the source's own alpha 128
  EXPECT_EQ(BLTblendPixel(bgra(255, 0, 0, 128), bgra(0, 0, 255, 255), stateOf(BLEND_OPAQUE, 255, 255, kSrcAlpha)),
            bgra(127, 0, 127, 191));
  // additive with source alpha: factor 254, weight 127, 255*127>>7 = 253 added per channel
  EXPECT_EQ(BLTblendPixel(bgra(255, 255, 255, 255), bgra(1, 2, 0, 0), stateOf(BLEND_ADD, 255, 255, kSrcAlpha)),
            bgra(254, 255, 253, 253));
  // subtractive with alpha 255 and no source alpha: clamped at 0, alpha byte lowered too
  EXPECT_EQ(BLTblendPixel(bgra(10, 200, 0, 5), bgra(50, 100, 7, 255), stateOf(BLEND_SUB, 255, 255, kNoSrcAlpha)),
            bgra(40, 0, 7, 250));
  // alpha 254: weights 127 and 1, not an exact copy
  EXPECT_EQ(BLTblendPixel(bgra(255, 0, 128, 255), bgra(255, 255, 255, 255), stateOf(BLEND_ALPHA, 254, 255, kNoSrcAlpha)),
            bgra(253 + 1, 0 + 1, 127 + 1, 254));
  // alpha 255 draws exactly like opaque
  EXPECT_EQ(BLTblendPixel(bgra(9, 8, 7, 6), bgra(1, 2, 3, 4), stateOf(BLEND_ALPHA, 255, 255, kNoSrcAlpha)),
            bgra(9, 8, 7, 6));
}

// Tone scales the three colours and leaves the fourth byte alone, but the offsets apply to all
// four, and each sum is clamped to 0 to 255. In the -1 and -20 case, tone 254 weighs 127: blue 0 -
// 1 stops at 0, red is (10 * 127 >> 7) + 5 = 14, and the fourth byte 10 - 20 stops at 0.
TEST(BlendArithmetic, ToneExamples) {
  const uint32_t s = bgra(200, 100, 50, 255);
  EXPECT_EQ(BLTapplyTone(s, stateOf(BLEND_OPAQUE, 255, 128, kNoSrcAlpha)), bgra(100, 50, 25, 255));
  EXPECT_EQ(BLTapplyTone(s, stateOf(BLEND_OPAQUE, 255, 128, kNoSrcAlpha, {127, 127, 127, 0})),
            bgra(227, 177, 152, 255));
  EXPECT_EQ(BLTapplyTone(s, stateOf(BLEND_OPAQUE, 255, 0, kNoSrcAlpha, {255, 255, 255, 0})),
            bgra(255, 255, 255, 255));
  // offsets count only their low 16 bits, as signed values: 0x1FFFF is -1
  EXPECT_EQ(BLTapplyTone(bgra(0, 10, 10, 10), stateOf(BLEND_OPAQUE, 255, 254, kNoSrcAlpha, {0x1FFFF, 0, 5, -20})),
            bgra(0, 9, 14, 0));
  // tone and blend together: tone 64 (t7 32) then alpha 128
  EXPECT_EQ(BLTblendPixel(bgra(200, 100, 40, 255), 0, stateOf(BLEND_ALPHA, 128, 64, kNoSrcAlpha)),
            bgra(25, 12, 5, 127));
}

TEST(BlendArithmetic, ColourKeyMatchesTheWholeValueBeforeTone) {
  // Tone 100 would change the pixel's colours, so the match below holds only if the key is
  // compared with the untoned source. All 32 bits count: a fourth byte of 254 instead of 255 is
  // enough to draw the pixel.
  const BlitState st = stateOf(BLEND_OPAQUE, 255, 100, kNoSrcAlpha, {}, bgra(1, 2, 3, 255));
  EXPECT_EQ(BLTblendPixel(bgra(1, 2, 3, 255), 77, st), 77u);
  EXPECT_NE(BLTblendPixel(bgra(1, 2, 3, 254), 77, st), 77u);
  // the no-key value never matches
  const BlitState none = stateOf(BLEND_OPAQUE, 255, 255, kNoSrcAlpha, {}, COLORKEY_NONE);
  // A pixel that happens to equal the no-key value must still be drawn, here copied over 77.
  EXPECT_EQ(BLTblendPixel(COLORKEY_NONE, 77, none), COLORKEY_NONE);
}

// Alpha and tone are clamped before the blend is settled, which is why alpha 300 turns BLEND_ALPHA
// into opaque just as 255 does. An unknown blend becomes opaque with its alpha raised to 255, so
// the 12 given with blend 7 is discarded. The tone weight t7 runs from 0 to 128: 1 gives 1, 200
// gives 100, 254 gives 127 and 255 gives 128.
TEST(BlendArithmetic, DerivedState) {
  struct Case {
    int32_t blend, alpha, tone;
    int32_t wantBlend, wantAlpha, wantTone, wantT7;
  };
  const Case cases[] = {
      {BLEND_ALPHA, 255, 255, BLEND_OPAQUE, 255, 255, 128}, {BLEND_ALPHA, 300, 255, BLEND_OPAQUE, 255, 255, 128},
      {BLEND_ALPHA, 254, 0, BLEND_ALPHA, 254, 0, 0},        {BLEND_ADD, 255, 1, BLEND_ADD, 255, 1, 1},
      {BLEND_SUB, -5, 300, BLEND_SUB, 0, 255, 128},         {7, 12, 200, BLEND_OPAQUE, 255, 200, 100},
      {-1, 12, 254, BLEND_OPAQUE, 255, 254, 127},
  };
  for (const Case& c : cases) {
    const BlitState st = stateOf(c.blend, c.alpha, c.tone, kSrcAlpha);
    EXPECT_EQ(st.blend, c.wantBlend) << c.blend << " " << c.alpha;
    EXPECT_EQ(st.alpha, c.wantAlpha) << c.blend << " " << c.alpha;
    EXPECT_EQ(st.tone, c.wantTone);
    EXPECT_EQ(st.t7, c.wantT7);
    EXPECT_TRUE(st.srcAlpha);
  }
  EXPECT_FALSE(stateOf(BLEND_OPAQUE, 255, 255, kNoSrcAlpha).srcAlpha);
}

TEST(FixedStep, WorkedExamples) {
  struct Case {
    int32_t a, b;
    std::array<int32_t, 4> want;
  };
  const Case cases[] = {
      {3, 2, {1, 1, 32768, 0}},          {-5, 3, {-1, -1, 43691, 0}},      {1, 3, {1, 0, 21846, 0}},
      {98304, 65536, {1, 1, 32768, 0}},  {-32768, 65536, {-1, 0, 32768, 0}}, {0, 5, {0, 0, 0, 0}},
      {7, 0, {0, 0, 0, 0}},              {7, -3, {0, 0, 0, 0}},            {28086, 65536, {1, 0, 28086, 0}},
      {-131072, 65536, {-1, -2, 0, 0}},
  };
  for (const Case& c : cases) {
    // Filled with 9 so that an element left unwritten fails the comparison, even where 0 is
    // wanted.
    std::array<int32_t, 4> out{9, 9, 9, 9};
    BLTfixedStep(out.data(), c.a, c.b);
    EXPECT_EQ(out, c.want) << c.a << "/" << c.b;
  }
}

TEST(KernelTable, EntriesAndActivePointer) {
  for (int i = 0; i < KERNEL_TABLE_SIZE; ++i) {
    // Expected for every index without a line of its own below, so giving another index its own
    // kernel means adding it here too.
    BlitKernel want = BLTdrawPlain;
    if (i >= 8 && i < 16) want = BLTdrawScaled;
    if (i == 32) want = BLTfillColour;
    if (i == 33) want = BLTdrawWave;
    if (i == 35) want = BLTdrawRotated;
    if (i == 38) want = BLTdrawLine;
    if (i == 39) want = BLTdrawPolyline;
    if (i == 47) want = BLTdrawInstances;
    if (i == 49) want = BLTdrawHalved;
    if (i == 51) want = BLTdrawPaletted;
    if (i == 52) want = BLTdrawMosaic;
    if (i == 53) want = BLTdrawMeshWarp;
    if (i == 34) want = BLTdrawMasked;
    if (i == 50) want = BLTdrawDisplaced;
    if (i == 66) want = BLTdrawMaskWindow;
    if (i == 67) want = BLTdrawMaskOffset;
    if (i == 54) want = BLTdrawLineShift;
    if (i == 61) want = BLTdrawNumber;
    if (i == 55) want = BLTdrawBlurred;
    EXPECT_EQ(KernelTable[i], want) << i;
  }
  Kernels.reset();
  EXPECT_EQ(Kernels.ActiveKernelTable, KernelTable);
  EXPECT_EQ(Kernels.CurrentDrawCell, nullptr);
  BLTinitKernels();
  EXPECT_EQ(Kernels.ActiveKernelTable, KernelTable);
}

// An effect's index is effect + 31 when that lies in the table, whatever the scale and blend: 1
// gives 32 and 48 gives 79. Otherwise, and for effect 0, flag bits are combined. A scale other
// than 1, including -1, sets KERNEL_SCALED. BLEND_ALPHA at alpha 255 counts as opaque only at
// scale 1; at scale 2 it still selects the blended, modulated kernel.
TEST(KernelTable, SelectionRule) {
  struct Case {
    int32_t effect;
    float sx, sy;
    int32_t blend, alpha, tone;
    uint32_t key;
    int32_t want;
  };
  const Case cases[] = {
      {0, 1, 1, BLEND_OPAQUE, 255, 255, COLORKEY_NONE, 0},
      {0, 1, 1, BLEND_OPAQUE, 255, 255, 0xFF00FF00, KERNEL_KEYED},
      {0, 1, 1, BLEND_ALPHA, 254, 255, COLORKEY_NONE, KERNEL_BLENDED | KERNEL_MODULATED},
      {0, 1, 1, BLEND_ALPHA, 255, 255, COLORKEY_NONE, 0},
      {0, 2, 1, BLEND_ALPHA, 255, 255, COLORKEY_NONE, KERNEL_SCALED | KERNEL_BLENDED | KERNEL_MODULATED},
      {0, 1, -1, BLEND_OPAQUE, 255, 255, COLORKEY_NONE, KERNEL_SCALED},
      {0, 1, 1, BLEND_ADD, 255, 255, COLORKEY_NONE, KERNEL_BLENDED | KERNEL_MODULATED},
      {0, 1, 1, BLEND_SUB, 10, 255, 1, KERNEL_BLENDED | KERNEL_MODULATED | KERNEL_KEYED},
      {0, 1, 1, BLEND_OPAQUE, 255, 128, COLORKEY_NONE, KERNEL_MODULATED},
      {0, 1, 1, 9, 100, 255, COLORKEY_NONE, 0},
      {1, 2, 2, BLEND_ADD, 1, 0, 1, 32},
      {18, 1, 1, BLEND_OPAQUE, 255, 255, COLORKEY_NONE, 49},
      {48, 1, 1, BLEND_OPAQUE, 255, 255, COLORKEY_NONE, 79},
      {-31, 1, 1, BLEND_OPAQUE, 255, 255, COLORKEY_NONE, 0},
      // no entry: drawn by the plain rule
      {49, 1, 1, BLEND_OPAQUE, 255, 255, COLORKEY_NONE, 0},
      {1000, 2, 1, BLEND_ALPHA, 100, 255, COLORKEY_NONE, KERNEL_SCALED | KERNEL_BLENDED | KERNEL_MODULATED},
      {-32, 1, 1, BLEND_OPAQUE, 255, 255, 5, KERNEL_KEYED},
      {INT32_MIN, 1, 1, BLEND_OPAQUE, 255, 255, COLORKEY_NONE, 0},
  };
  for (const Case& c : cases) {
    const int32_t got = BLTkernelIndex(c.effect, c.sx, c.sy, c.blend, c.alpha, c.tone, c.key);
    EXPECT_EQ(got, c.want) << "effect " << c.effect;
    // The index picks a KernelTable entry, so even INT32_MIN and 1000 must end inside the table.
    EXPECT_GE(got, 0);
    EXPECT_LT(got, KERNEL_TABLE_SIZE);
  }
}

TEST(KernelTable, CellFactors) {
  using A4 = std::array<int32_t, 4>;
  auto arr = [](const int32_t* v) { return A4{v[0], v[1], v[2], v[3]}; };
  BlitCellFactors f = BLTcellFactors(BLEND_ALPHA, 100, 255, 0, false);
  EXPECT_EQ(arr(f.srcFactors), (A4{100, 100, 100, 100}));
  EXPECT_EQ(arr(f.dstFactors), (A4{155, 155, 155, 155}));
  f = BLTcellFactors(BLEND_ALPHA, 255, 255, 0, false);
  // BLEND_ALPHA at 255 sets the fourth source factor apart: it is 0 when the last argument is
  // false and 255 when it is true.
  EXPECT_EQ(arr(f.srcFactors), (A4{255, 255, 255, 0}));
  f = BLTcellFactors(BLEND_ALPHA, 255, 255, 0, true);
  EXPECT_EQ(arr(f.srcFactors), (A4{255, 255, 255, 255}));
  EXPECT_EQ(arr(f.dstFactors), (A4{0, 0, 0, 0}));
  // subtractive with tone 128 toward (B, G, R) = (255, 100, 1): -200*128/255 = -100 (toward 0)
  f = BLTcellFactors(BLEND_SUB, 200, 128, bgra(255, 100, 1, 77), false);
  // Tone scales the colour factors but not the fourth, which keeps the full -200. The division
  // must truncate, since -200 * 128 / 255 = -100.39 would become -101 if rounded down.
  EXPECT_EQ(arr(f.srcFactors), (A4{-100, -100, -100, -200}));
  EXPECT_EQ(arr(f.dstFactors), (A4{255, 255, 255, 255}));
  // Each offset is the colour times (255 - 128) / 255, truncated: 100 * 127 / 255 = 49. The
  // colour's fourth byte, 77, adds nothing.
  EXPECT_EQ(arr(f.toneOffset), (A4{127, 49, 0, 0}));
}

}  // namespace
