// The mask-alpha kernels: hand-worked pixels on every path, the mask value's arithmetic, the
// window, the offset, the guards, and every row loop against a reference written from the
// rules over seeded noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/kernels/mask_blit.h"
#include "test_surfaces.h"

namespace {

// Pins the mask kernels down with results worked out by hand. Most tests fill slots 1, 2 and 3
// with source, destination and mask, build a request with maskRequest, put a cell in force through
// DrawCellScope and compare the destination pixels afterwards. drawOne packs that sequence into
// one call for single-colour surfaces. The parameters are shared by all three kernels: entries 0
// to 3 turn a mask pixel into its value m, and the later ones hold either the window and threshold
// or the mask offset.
constexpr uint32_t kSource = 0xFF3264C8u;  // (B, G, R, A) = (200, 100, 50, 255)
constexpr int32_t kW = 11;                 // two SSE2 blocks, one AVX2 block and a tail

// Source slot 1 onto slot 2 under the mask in slot 3.
BlitRequest maskRequest(Rect srcRect, const int32_t* params) {
  // The request keeps the pointer and not a copy, so the caller's array must outlive the kernel
  // call. Rectangle, clip and bounds that are not set here stay at their defaults.
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.srcRect = srcRect;
  rq.effectParam0 = 3;
  rq.effectParams = params;
  return rq;
}

// Runs each test once per loop path. The surfaces are reset and the path is chosen before the body
// starts, and a machine without AVX2 skips that path.
class MaskTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    resetSurfaces();
    Kernels.Path = GetParam();
    if (GetParam() == BLT_PATH_AVX2 && BLTbestPath() != BLT_PATH_AVX2) GTEST_SKIP() << "no AVX2 here";
  }
  // Draws a kW x 2 source of one pixel over a destination of one pixel under a mask of one
  // pixel, and answers the destination pixel, checking that all of them came out alike.
  uint32_t drawOne(BlitKernel kernel, const DrawCellView& cell, uint32_t src, uint32_t dst, uint32_t mask,
                   const std::vector<int32_t>& params, uint32_t key = COLORKEY_NONE) {
    makeSurface(1, kW, 2, src);
    TestSurface& d = makeSurface(2, kW, 2, dst);
    makeSurface(3, kW, 2, mask);
    // Entries the caller leaves out are 0, which means offset (0, 0) for the offset kernel.
    int32_t p[18] = {};
    std::copy(params.begin(), params.end(), p);
    BlitRequest rq = maskRequest({0, 0, kW, 2}, p);
    rq.colourKey = key;
    DrawCellView c = cell;
    const DrawCellScope drawing(c);
    EXPECT_EQ(kernel(rq), 1);
    // Pixels drawn in blocks and pixels drawn in the tail must agree, so that the first one can
    // stand for all.
    for (uint32_t v : d.pixels) EXPECT_EQ(v, d.pixels[0]);
    return d.pixels[0];
  }
};

// The fields are flags, tone, alpha and blend. Flags 0x10003 leave the source pixel's own alpha
// out of the weight, and 0x10001 bring it in; tone 255 and alpha 255 change nothing by themselves.
const DrawCellView kOpaque{0x10003, 255, 255, BLEND_OPAQUE};
const DrawCellView kOpaqueSourceAlpha{0x10001, 255, 255, BLEND_OPAQUE};
const DrawCellView kAdd{0x10003, 255, 255, BLEND_ADD};
const DrawCellView kSub{0x10003, 255, 255, BLEND_SUB};

// With weights {1, 0, 0, 0} such a mask pixel has the value m = b.
uint32_t blue(int b) { return bgra(b, 0, 0, 0); }

TEST_P(MaskTest, WorkedPixels) {
  struct Case {
    const char* what;
    const DrawCellView& cell;
    uint32_t src, dst;
    int maskBlue;
    uint32_t want;
  };
  // For m 255, k = (255 x 256 - 1) >> 8 = 254, so the source weight is 127 and 200 becomes 200 x
  // 127 >> 7 = 198. Even white over white loses one: 253 + 1 = 254. For m 1, k is 255 >> 8 = 0 and
  // nothing changes; for m 2, k is 1, the weights are 1 and 127, and G becomes 0 + (20 x 127 >> 7)
  // = 19.
  const Case cases[] = {
      {"m 255 over black", kOpaque, kSource, 0, 255, bgra(198, 99, 49, 253)},
      {"m 255, white over white", kOpaque, 0xFFFFFFFFu, 0xFFFFFFFFu, 255, bgra(254, 254, 254, 254)},
      {"m 128", kOpaque, kSource, 0, 128, bgra(100, 50, 25, 127)},
      {"m 0", kOpaque, kSource, bgra(10, 20, 30, 40), 0, bgra(10, 20, 30, 40)},
      {"m 1", kOpaque, kSource, bgra(10, 20, 30, 40), 1, bgra(10, 20, 30, 40)},
      {"m 2", kOpaque, kSource, bgra(10, 20, 30, 40), 2, bgra(10, 19, 29, 40)},
      {"add", kAdd, kSource, bgra(100, 100, 100, 100), 255, bgra(255, 199, 149, 255)},
      {"subtract", kSub, kSource, bgra(100, 100, 100, 100), 255, bgra(0, 1, 51, 0)},
      // c = 254, k = 253, weight 127 as for k = 254
      {"source alpha 255, m 255", kOpaqueSourceAlpha, kSource, 0, 255, bgra(198, 99, 49, 253)},
      // c = (128 x 255 - 1) >> 8 = 127, k = 126: weights 63 and 65
      {"source alpha 128, m 255", kOpaqueSourceAlpha, bgra(200, 100, 50, 128), bgra(0, 0, 0, 200), 255,
       bgra(98, 49, 24, 164)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawOne(BLTdrawMasked, c.cell, c.src, c.dst, blue(c.maskBlue), {1, 0, 0, 0}), c.want) << c.what;
    // The offset is (0, 0) here, so this kernel must give the same pixels as the one above.
    EXPECT_EQ(drawOne(BLTdrawMaskOffset, c.cell, c.src, c.dst, blue(c.maskBlue), {1, 0, 0, 0}), c.want) << c.what;
  }
}

TEST_P(MaskTest, CellAlphaAndToneFoldIn) {
  // alpha 128: k = (255 x 129 - 1) >> 8 = 128, weights 64 and 64
  const DrawCellView half{0x10003, 255, 128, BLEND_ALPHA};
  EXPECT_EQ(drawOne(BLTdrawMasked, half, kSource, bgra(100, 100, 100, 100), blue(255), {1, 0, 0, 0}),
            bgra(150, 100, 75, 177));
  // tone 127 halves B, G, R (multiplier 64) before the blend; alpha stays
  const DrawCellView toned{0x10003, 127, 255, BLEND_OPAQUE};
  // B goes 200, then 200 x 64 >> 7 = 100, then 100 x 127 >> 7 = 99.
  EXPECT_EQ(drawOne(BLTdrawMasked, toned, kSource, 0, blue(255), {1, 0, 0, 0}), bgra(99, 49, 24, 253));
}

TEST_P(MaskTest, ColourKeyComparesAllFourBytes) {
  EXPECT_EQ(drawOne(BLTdrawMasked, kOpaque, kSource, bgra(1, 2, 3, 4), blue(255), {1, 0, 0, 0}, kSource),
            bgra(1, 2, 3, 4));
  // This key differs from the pixel in the A byte alone, so the pixel is drawn.
  EXPECT_EQ(drawOne(BLTdrawMasked, kOpaque, kSource, 0, blue(255), {1, 0, 0, 0}, kSource & 0x00FFFFFFu),
            bgra(198, 99, 49, 253));
}

// The window [v, v + 1) passes exactly the pixels whose mask value is v.
TEST_P(MaskTest, MaskValueArithmetic) {
  struct Case {
    const char* what;
    int32_t w1, w2, w3, bias;
    uint32_t mask;
    int32_t m;
  };
  // Products wrap at 16 bits, while the running sum saturates. In the row that saturates at
  // -32768, -32640 - 32640 is held at -32768, then + 32640 gives -128 and the bias 200 gives 72.
  const Case cases[] = {
      {"blue byte", 1, 0, 0, 0, bgra(77, 200, 9, 3), 77},
      {"inverted blue", -1, 0, 0, 255, bgra(77, 200, 9, 3), 178},
      {"sum reaches 255", 1, 1, 1, 0, bgra(100, 100, 55, 0), 255},
      {"sum just under", 1, 1, 1, 0, bgra(100, 100, 54, 0), 254},
      {"product 32768 wraps to -32768", 256, 0, 0, 0, bgra(128, 0, 0, 0), 0},
      {"product 32512", 256, 0, 0, 0, bgra(127, 0, 0, 0), 255},
      {"blue + green saturates at 32767 before red", 120, 120, -253, 0, bgra(255, 255, 129, 0), 130},
      {"saturates at -32768 before red and bias", -128, -128, 128, 200, bgra(255, 255, 255, 0), 72},
      {"bias alone", 0, 0, 0, 200, bgra(255, 255, 255, 255), 200},
      {"alpha byte is not read", 1, 1, 1, 0, bgra(10, 20, 30, 255), 60},
      {"only the low 16 bits of a weight", 0x10001, 0, 0, 0, bgra(77, 0, 0, 0), 77},
      {"only the low 16 bits of the bias", 0, 0, 0, int32_t(0xFFFF00C8u), bgra(0, 0, 0, 0), 200},
  };
  const uint32_t dst = bgra(1, 2, 3, 4);
  for (const Case& c : cases) {
    // Three draws fix m from both sides. The first window holds m alone and must draw. The second
    // starts at m + 1, so drawing would mean a larger value. The third passes everything in reach
    // except m, through a window ending at m and a threshold of m + 1. Threshold 256 is out of
    // reach, as m ends at 255.
    const std::vector<int32_t> at{c.w1, c.w2, c.w3, c.bias, c.m, c.m + 1, 256};
    const std::vector<int32_t> below{c.w1, c.w2, c.w3, c.bias, c.m + 1, 1000, 256};
    const std::vector<int32_t> above{c.w1, c.w2, c.w3, c.bias, -1000, c.m, c.m + 1};
    // A pixel that passes is blended without m as a weight, so an opaque draw copies the source
    // exactly.
    EXPECT_EQ(drawOne(BLTdrawMaskWindow, kOpaque, kSource, dst, c.mask, at), kSource) << c.what;
    EXPECT_EQ(drawOne(BLTdrawMaskWindow, kOpaque, kSource, dst, c.mask, below), dst) << c.what;
    EXPECT_EQ(drawOne(BLTdrawMaskWindow, kOpaque, kSource, dst, c.mask, above), dst) << c.what;
  }
}

TEST_P(MaskTest, WindowBoundsAndThreshold) {
  // mask blue = column, 0 to 255
  TestSurface& src = makeSurface(1, 256, 3);
  fillNoise(src, 5, 1, 254);
  TestSurface& mask = makeSurface(3, 256, 3);
  // Green and red vary too, but their weights are 0, so m is the column number.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 256; ++x) mask.at(x, y) = bgra(x, 255 - x, 9, 0);
  const uint32_t dst = bgra(5, 6, 7, 8);
  const DrawCellView alpha{0x10001, 200, 90, BLEND_ALPHA};
  // Starts from a fresh destination each time and returns a copy, which the next draw cannot
  // change.
  auto draw = [&](int32_t lo, int32_t hi, int32_t threshold) {
    makeSurface(2, 256, 3, dst);
    int32_t p[18] = {1, 0, 0, 0, lo, hi, threshold};
    const BlitRequest rq = maskRequest({0, 0, 256, 3}, p);
    DrawCellView c = alpha;
    const DrawCellScope drawing(c);
    EXPECT_EQ(BLTdrawMaskWindow(rq), 1);
    return gSurfaces[2];
  };
  // Has to match the cell and the default tone offset of the request, since the expected pixels
  // are blended with it.
  const BlitState st = BLTderiveState(&alpha, BlitRequest{}.toneOffset, COLORKEY_NONE);
  struct Case {
    int32_t lo, hi, threshold;
    int32_t drawnFrom, drawnTo;  // mask values drawn, as plain
  };
  // drawnTo is inclusive, so 0 to -1 means nothing is drawn. Equal or reversed bounds make an
  // empty window and leave the threshold to decide: {300, -3, 200} draws 200 to 255, and a
  // threshold of 0 or less draws every value.
  const Case cases[] = {{0, 0, 256, 0, -1}, {0, 0, 0, 0, 255}, {0, 0, -5, 0, 255}, {64, 128, 256, 64, 127},
                        {300, -3, 200, 200, 255}};
  for (const Case& c : cases) {
    TestSurface out = draw(c.lo, c.hi, c.threshold);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 256; ++x) {
        const bool drawn = x >= c.drawnFrom && x <= c.drawnTo;
        ASSERT_EQ(out.at(x, y), drawn ? BLTblendPixel(src.at(x, y), dst, st) : dst)
            << "window " << c.lo << ".." << c.hi << " threshold " << c.threshold << " at " << x;
      }
  }
}

TEST_P(MaskTest, OffsetPairsTheMaskWithTheSourceRectangle) {
  // a 12x3 mask whose column 5 and on reach 255 only where x + y is even
  TestSurface& mask = makeSurface(3, 12, 3);
  // On a checkerboard, a mask shifted by one column or one row flips every pixel in the drawn
  // area.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 12; ++x) mask.at(x, y) = blue((x + y) % 2 == 0 ? 255 : 0);
  makeSurface(1, 40, 40, kSource);
  const uint32_t drawn = bgra(198, 99, 49, 253);
  // Entries 4 and 5 pair mask column 2, row 0 with the top left corner of the source rectangle.
  int32_t p[18] = {1, 0, 0, 0, 2, 0};
  BlitRequest rq = maskRequest({}, p);
  const Rect srcBounds{0, 0, 40, 40};
  const Rect clip{0, 0, 40, 40};
  rq.srcBounds = &srcBounds;
  rq.dstClip = &clip;
  struct Case {
    const char* what;
    Rect srcRect, dstRect;
    int32_t firstColumn;  // drawn columns start here in the destination
    int32_t maskColumn;   // the mask column paired with it
  };
  // Columns cut on the left must advance the mask as well: with 5 columns gone the first mask
  // column is 2 + 5 = 7, whether the source bounds or the clip cut them.
  const Case cases[] = {
      {"anywhere in the source", {20, 30, 30, 33}, {1, 1, 99, 99}, 1, 2},
      {"source bounds cut 5 columns", {-5, 10, 5, 13}, {0, 1, 0, 0}, 5, 7},
      {"clip cuts 5 columns", {20, 10, 30, 13}, {-5, 1, 0, 0}, 0, 7},
  };
  DrawCellView c = kOpaque;
  const DrawCellScope drawing(c);
  for (const Case& k : cases) {
    TestSurface& d = makeSurface(2, 40, 5);
    rq.srcRect = k.srcRect;
    rq.dstRect = k.dstRect;
    EXPECT_EQ(BLTdrawMaskOffset(rq), 1) << k.what;
    // The 10 source columns less those cut on the left: 10 - (5 - 0) = 5 for the second case and
    // 10 - (0 + 5) = 5 for the third.
    const int32_t width = k.srcRect.right - k.srcRect.left - (k.firstColumn - k.dstRect.left);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const bool inside = y >= 1 && y < 4 && x >= k.firstColumn && x < k.firstColumn + width;
        // Every case draws from destination row 1, which pairs with mask row 0.
        const int32_t mx = k.maskColumn + x - k.firstColumn, my = y - 1;
        const uint32_t want = inside && (mx + my) % 2 == 0 ? drawn : 0u;
        ASSERT_EQ(d.at(x, y), want) << k.what << " at " << x << ", " << y;
      }
  }
}

TEST_P(MaskTest, DrawsAtTheSourceSizeFromTheDestinationCorner) {
  makeSurface(1, 4, 4, kSource);
  makeSurface(3, 4, 4, blue(255));
  TestSurface& d = makeSurface(2, 20, 20);
  int32_t p[18] = {1};
  BlitRequest rq = maskRequest({0, 0, 4, 4}, p);
  // The 13 x 1 size of this rectangle plays no part; only its corner (6, 7) counts.
  rq.dstRect = {6, 7, 19, 8};
  DrawCellView c = kOpaque;
  const DrawCellScope drawing(c);
  EXPECT_EQ(BLTdrawMasked(rq), 1);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      ASSERT_EQ(d.at(x, y), x >= 6 && x < 10 && y >= 7 && y < 11 ? bgra(198, 99, 49, 253) : 0u) << x << ", " << y;
}

TEST_P(MaskTest, MissingSurfacesAndEmptyRectangles) {
  makeSurface(1, 8, 8, kSource);
  TestSurface& d = makeSurface(2, 8, 8, 7);
  makeSurface(3, 8, 8, blue(255));
  int32_t p[18] = {1};
  const Rect farClip{100, 100, 200, 200};
  DrawCellView c = kOpaque;
  const DrawCellScope drawing(c);
  for (BlitKernel kernel : {BLTdrawMasked, BLTdrawMaskWindow, BLTdrawMaskOffset}) {
    // A fresh request for each kernel, since the steps below change it as they go.
    BlitRequest rq = maskRequest({0, 0, 8, 8}, p);
    // An empty slot and numbers outside the table make the kernel return 0 without drawing.
    for (int32_t maskSlot : {4, -1, 1008, INT32_MIN}) {
      rq.effectParam0 = maskSlot;
      EXPECT_EQ(kernel(rq), 0) << "mask slot " << maskSlot;
    }
    rq.effectParam0 = 3;
    rq.srcSurface = 5;
    EXPECT_EQ(kernel(rq), 0);
    // clipped to nothing before the slots are looked at
    rq.dstClip = &farClip;
    EXPECT_EQ(kernel(rq), 1);
    rq.dstClip = nullptr;
    rq.srcSurface = 1;
    rq.srcRect = {6, 0, 2, 8};  // reversed
    EXPECT_EQ(kernel(rq), 1);
    rq.effectParams = nullptr;  // weights 0, bias 0: m = 0 draws nothing weighted
    rq.srcRect = {0, 0, 8, 8};
    // With all parameters 0 the threshold is 0, which every mask value reaches, so the window
    // kernel is left out of a step that expects no drawing.
    if (kernel != BLTdrawMaskWindow) {
      EXPECT_EQ(kernel(rq), 1);
    }
  }
  for (uint32_t v : d.pixels) EXPECT_EQ(v, 7u);
}

// Surfaces whose buffers run on past their width and height, the padding marked: a pixel
// read or written there shows.
TEST_P(MaskTest, NothingOutsideTheSurfacesIsReadOrWritten) {
  constexpr uint32_t kPad = 0xA5A5A5A5u;
  // Fills a 30 x 30 buffer and then shrinks the stated size, so the rest of the buffer becomes
  // padding that at() can still reach for checking.
  auto padded = [&](int32_t slot, int32_t w, int32_t h, uint32_t inside, uint32_t outside) -> TestSurface& {
    TestSurface& s = makeSurface(slot, 30, 30, outside);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) s.at(x, y) = inside;
    s.width = w;
    s.height = h;
    return s;
  };
  struct Case {
    const char* what;
    BlitKernel kernel;
    int32_t p5, p6;
    Rect srcRect, dstRect;
    Rect drawn;  // destination pixels drawn
  };
  // The drawn area is where source, mask and destination all have pixels. With the negative
  // offset, mask pixel (0, 0) belongs to source pixel (2, 1), which lands on (3 + 2, 3 + 1) = (5,
  // 4), and the 6 x 6 destination ends the area at (6, 6).
  const Case cases[] = {
      {"mask smaller than the drawn area", BLTdrawMasked, 0, 0, {0, 0, 9, 9}, {0, 0, 0, 0}, {0, 0, 4, 3}},
      {"window: mask smaller", BLTdrawMaskWindow, 0, 0, {1, 1, 9, 9}, {0, 0, 0, 0}, {0, 0, 3, 2}},
      {"offset past the mask's right and bottom", BLTdrawMaskOffset, 2, 1, {0, 0, 9, 9}, {0, 0, 0, 0},
       {0, 0, 2, 2}},
      {"negative offset", BLTdrawMaskOffset, -2, -1, {0, 0, 9, 9}, {3, 3, 0, 0}, {5, 4, 6, 6}},
      {"offset beyond 32 bits", BLTdrawMaskOffset, INT32_MIN, 0, {5, 0, 9, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"source larger than its surface", BLTdrawMasked, 0, 0, {-3, -3, 20, 20}, {0, 0, 0, 0}, {3, 3, 6, 6}},
      {"destination smaller than the draw", BLTdrawMasked, 0, 0, {0, 0, 4, 3}, {4, 5, 0, 0}, {4, 5, 6, 6}},
  };
  for (const Case& k : cases) {
    padded(1, 12, 12, kSource, bgra(0, 0, 0, 255));
    TestSurface& d = padded(2, 6, 6, 0, kPad);
    // the mask's padding would let its pixels through too
    padded(3, 4, 3, blue(255), blue(255));
    int32_t p[18] = {1, 0, 0, 0, k.p5, k.p6, 256};
    // The window kernel reads entries 4 and 5 as bounds, so [255, 256) lets the mask's 255
    // through.
    if (k.kernel == BLTdrawMaskWindow) {
      p[4] = 255;
      p[5] = 256;
    }
    BlitRequest rq = maskRequest(k.srcRect, p);
    rq.dstRect = k.dstRect;
    DrawCellView c = kOpaque;
    const DrawCellScope drawing(c);
    EXPECT_EQ(k.kernel(rq), 1) << k.what;
    // The window kernel copies the pixel, while the other two weigh it by 127 of 128.
    const uint32_t drawn = k.kernel == BLTdrawMaskWindow ? kSource : bgra(198, 99, 49, 253);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 30; ++x) {
        // Beyond the 6 x 6 surface the marker must survive; inside it, pixels that are not drawn
        // stay 0.
        const bool own = x < 6 && y < 6;
        const bool in = x >= k.drawn.left && x < k.drawn.right && y >= k.drawn.top && y < k.drawn.bottom;
        ASSERT_EQ(d.at(x, y), !own ? kPad : (in ? drawn : 0u)) << k.what << " at " << x << ", " << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, MaskTest, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
