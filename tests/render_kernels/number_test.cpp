// The number kernel: glyph lists, their places on the screen, scaling and mirroring, worked out
// by hand from the layout rules.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framed_surfaces.h"
#include "render/kernels/number.h"

namespace {

// Background of the destination. Its low byte, 4, would itself pass for the first column of glyph
// 1, so placed() has to rule out this whole word before it looks at a tag.
constexpr uint32_t kUntouched = 0x01020304u;
constexpr int32_t kGlyphW = 4, kGlyphs = 16, kDstW = 160;

using NumberTest = KernelPathTest;

// The kernel's parameters by name. The defaults give four places, no padding, right alignment and
// an advance of 16, and the -1 values leave the optional glyphs out, so a test sets just what it
// is about.
struct Params {
  int32_t width = 4, signMode = 0, signPlace = 0, align = 0, pad = -1, advance = 16, value = 0;
  int32_t leftEnd = -1, leftOfDigits = -1, rightOfDigits = -1, rightEnd = -1;
  std::vector<int32_t> array() const {
    // The order is the one the kernel reads by position: width is element 0 and value element 6. A
    // new field has to go in at its kernel index.
    std::vector<int32_t> v{width, signMode, signPlace, align, pad, advance, value, leftEnd, leftOfDigits,
                           rightOfDigits, rightEnd};
    // Effect parameter arrays in these tests are 18 long; the places past rightEnd stay 0.
    v.resize(18, 0);
    return v;
  }
};

// Runs the list step alone, without surfaces or a cell. The kernel returns how many entries it
// wrote, and just those are copied; a count of 0 gives an empty list.
std::vector<int32_t> glyphsOf(const Params& p) {
  const std::vector<int32_t> a = p.array();
  int32_t out[NUMBER_MAX_GLYPHS];
  const int32_t n = BLTnumberGlyphs(a.data(), out);
  return std::vector<int32_t>(out, out + n);
}

TEST(NumberGlyphs, ListsFollowTheLayoutRules) {
  struct Case {
    const char* what;
    Params p;
    std::vector<int32_t> want;
  };
  // Builds a Params inside the table's initializer: start from the defaults, apply the row's
  // changes, return the result.
  auto with = [](auto change) {
    Params p;
    change(p);
    return p;
  };
  const Case cases[] = {
      {"42 in four without padding", with([](Params& p) { p.value = 42; }), {4, 2}},
      {"42 padded with 0", with([](Params& p) { p.value = 42, p.pad = 0; }), {0, 0, 4, 2}},
      {"-7, sign at the left end", with([](Params& p) { p.value = -7, p.pad = 0, p.signPlace = 1; }), {10, 0, 0, 7}},
      {"-7, sign by the digits", with([](Params& p) { p.value = -7, p.pad = 0; }), {0, 0, 10, 7}},
      {"-7, no sign place", with([](Params& p) { p.value = -7, p.pad = 0, p.signPlace = 2; }), {0, 0, 0, 7}},
      {"-7 shown as its magnitude", with([](Params& p) { p.value = -7, p.signMode = -1; }), {7}},
      {"0 with sign mode 1", with([](Params& p) { p.signMode = 1; }), {0}},
      {"0 with sign mode 2", with([](Params& p) { p.signMode = 2; }), {11, 0}},
      {"5 with sign mode 1", with([](Params& p) { p.value = 5, p.signMode = 1; }), {11, 5}},
      {"12345 in three keeps the right digits", with([](Params& p) { p.value = 12345, p.width = 3; }), {3, 4, 5}},
      {"padding that fills the width cuts the left end",
       with([](Params& p) { p.value = 7, p.pad = 0, p.leftEnd = 13; }), {0, 0, 0, 7}},
      {"extra glyphs around the digits", with([](Params& p) {
         // Six glyphs for ten places and no padding, so the list is simply shorter than the width.
         // Glyph 11 is the sign of a positive value, and it stands outside the extra glyph 14 next
         // to the digits.
         p.value = 5, p.width = 10, p.signMode = 1, p.leftEnd = 15, p.leftOfDigits = 14, p.rightOfDigits = 13,
         p.rightEnd = 12;
       }),
       {15, 11, 14, 5, 13, 12}},
      {"padding goes left of the sign by the digits", with([](Params& p) {
         // Sign 10, extra glyph 14 and digit 3 take three of the six places, which leaves three
         // for padding 12.
         p.value = -3, p.width = 6, p.pad = 12, p.leftOfDigits = 14;
       }),
       {12, 12, 12, 10, 14, 3}},
      {"with the sign at the left end the extra left glyph is cut", with([](Params& p) {
         // The sign, two zeros and the digit already fill the four places, so glyph 15 finds no
         // room.
         p.value = -3, p.width = 4, p.pad = 0, p.signPlace = 1, p.leftEnd = 15;
       }),
       {10, 0, 0, 3}},
      {"width 0 draws nothing", with([](Params& p) { p.value = 3, p.width = 0; }), {}},
      {"a negative width draws nothing", with([](Params& p) { p.value = 3, p.width = -2, p.pad = 0; }), {}},
      // its magnitude does not fit 32 bits signed: worked unsigned
      {"-2147483648", with([](Params& p) { p.value = INT32_MIN, p.width = 12; }), {10, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
      {"-1 without a sign shows 1", with([](Params& p) { p.value = -1, p.signMode = -1; }), {1}},
  };
  for (const Case& c : cases) EXPECT_EQ(glyphsOf(c.p), c.want) << c.what;

  // The list holds 20: a width over 20 pads as 20 does, the digits and the sign kept.
  Params wide;
  // One digit and 19 zeros make up the 20 entries, although 30 places were asked for.
  wide.value = 7, wide.width = 30, wide.pad = 0;
  std::vector<int32_t> want(19, 0);
  want.push_back(7);
  EXPECT_EQ(glyphsOf(wide), want);
  // The sign takes the place of the first zero: 10, then 18 zeros, then 7, still 20 entries.
  wide.signPlace = 1, wide.value = -7;
  want.front() = 10;
  EXPECT_EQ(glyphsOf(wide), want);
}

// A strip of kGlyphs glyphs 4 wide and 2 high, each pixel tagged with its source place; the
// number is drawn into a 160 x 4 destination at rows 1 and 2.
class NumberDraw : public NumberTest {
 protected:
  void SetUp() override {
    NumberTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it must be checked here before
    // surfaces are made.
    if (IsSkipped()) return;
    taggedFramed(1, kGlyphW * kGlyphs, 2);
    dst = makeFramed(2, kDstW, 4, kUntouched);
    // The point the number is aligned to: with right alignment the last glyph starts at column 80,
    // with left alignment the first one does.
    cell.x = 80;
    cell.srcX = 0;
    cell.srcW = kGlyphW;
    cell.srcY = 0;
    cell.srcH = 2;
  }
  // Draws the parameters through slot 1 into slot 2. The kernel finds the cell on its own, so a
  // test changes the fixture's cell before it calls this.
  void draw(const Params& p) {
    // Kept in the fixture because the request holds a bare pointer to the values, and array()
    // returns a temporary.
    params = p.array();
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.srcSurface = 1;
    rq.dstRect = {0, 1, 0, 3};  // left and right are the kernel's; top and bottom stay
    rq.srcRect = {0, 0, 0, 2};
    rq.dstClip = &clip;
    rq.effectParams = params.data();
    ASSERT_EQ(BLTdrawNumber(rq), 1);
  }
  // (left edge, glyph) of every glyph drawn unscaled: where a run of its tags starts.
  std::vector<std::pair<int32_t, int32_t>> placed() const {
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int32_t x = 0; x < kDstW; ++x) {
      const uint32_t t = dst.at(x, 1);
      // The low byte of a tag is its source column, so a multiple of 4 marks a glyph's left edge:
      // column 16 is glyph 4. Scaled by 2, each edge would be found twice, which is why the scaled
      // checks compare pixels directly.
      if (t != kUntouched && (t & 0xFF) % kGlyphW == 0) v.push_back({x, int32_t(t & 0xFF) / kGlyphW});
    }
    return v;
  }
  Framed dst;
  Rect clip{0, 0, kDstW, 4};
  std::vector<int32_t> params;
};

TEST_P(NumberDraw, GlyphsLandByAlignmentAndAdvance) {
  struct Case {
    const char* what;
    Params p;
    std::vector<std::pair<int32_t, int32_t>> want;
  };
  Params right;
  right.value = 42;
  Params padded = right;
  padded.pad = 0;
  Params left = right;
  left.align = -1;
  Params centred = right;
  // Two glyphs 5 apart lie half an advance to either side of the cell, and three glyphs 6 apart
  // lie at -6, 0 and 6. This covers both an even and an odd count.
  centred.align = 1, centred.advance = 5;
  Params centred3 = centred;
  centred3.value = 123, centred3.advance = 6;
  const Case cases[] = {
      {"right-aligned: the last glyph at the cell", right, {{64, 4}, {80, 2}}},
      {"padded", padded, {{32, 0}, {48, 0}, {64, 4}, {80, 2}}},
      {"left-aligned: the first glyph at the cell", left, {{80, 4}, {96, 2}}},
      // offsets -2.5 and 2.5 round toward zero
      {"centred two", centred, {{78, 4}, {82, 2}}},
      {"centred three", centred3, {{74, 1}, {80, 2}, {86, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // placed() reads row 1 alone, so row 2 keeps the pixels of earlier cases. The row 2 check
    // after the loop uses column 75, which just the last case covers.
    for (int32_t x = 0; x < kDstW; ++x) dst.at(x, 1) = kUntouched;
    draw(c.p);
    EXPECT_EQ(placed(), c.want);
  }
  // Each glyph is its strip cell, both rows; the cell comes back as it was.
  EXPECT_EQ(dst.at(75, 2), texelTag(4 + 1, 1));
  // All the cases share this cell, so an offset left behind by one draw would move the next.
  EXPECT_EQ(cell.srcX, 0);
  EXPECT_EQ(cell.originX, 0);
  EXPECT_TRUE(dst.guardsIntact());
}

TEST_P(NumberDraw, OriginAndScaleMoveTheWholeNumber) {
  Params p;
  // Right-aligned with origin 3, the \"2\" starts at 80 - 3 = 77 and the \"4\" one advance
  // earlier, at 72.
  p.value = 42, p.advance = 5;
  cell.originX = 3;
  draw(p);
  EXPECT_EQ(placed(), (std::vector<std::pair<int32_t, int32_t>>{{72, 4}, {77, 2}}));
  EXPECT_EQ(cell.originX, 3);

  // Scaled by 2 across: the second glyph at 80 - 2 x 0, the first at 80 - 2 x 5, each 8 wide.
  for (int32_t x = 0; x < kDstW; ++x) dst.at(x, 1) = dst.at(x, 2) = kUntouched;
  cell.originX = 0;
  cell.scaleX = 2.0f;
  draw(p);
  // Each source column fills two destination columns: i = 0 and 1 show column 16 of the \"4\", i =
  // 2 and 3 show column 17. The \"2\" begins at source column 8.
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(dst.at(70 + i, 1), texelTag(16 + i / 2, 0)) << i;
    EXPECT_EQ(dst.at(80 + i, 1), texelTag(8 + i / 2, 0)) << i;
  }
  // The copies cover 70 to 77 and 80 to 87. The advance is scaled too, 5 to 10, which leaves the
  // gap at 78 and 79.
  EXPECT_EQ(dst.at(69, 1), kUntouched);
  EXPECT_EQ(dst.at(78, 1), kUntouched);
  EXPECT_EQ(dst.at(88, 1), kUntouched);

  // Mirrored: the glyph "4" (offset -5, origin 5) starts at (4 - 5) x -1 + 80 - 1 = 80, the "2" at
  // 4 x -1 + 80 - 1 = 75; both read backwards, so the number reads mirrored.
  for (int32_t x = 0; x < kDstW; ++x) dst.at(x, 1) = dst.at(x, 2) = kUntouched;
  cell.scaleX = -1.0f;
  draw(p);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(dst.at(75 + i, 1), texelTag(8 + 3 - i, 0)) << i;
    EXPECT_EQ(dst.at(80 + i, 1), texelTag(16 + 3 - i, 0)) << i;
  }
  EXPECT_EQ(dst.at(79, 1), kUntouched);
  EXPECT_EQ(cell.scaleX, -1.0f);
  EXPECT_TRUE(dst.guardsIntact());
}

TEST_P(NumberDraw, GlyphsPastTheStripAndTheScreenDrawNothingOutside) {
  Params p;
  // Padding glyph 1000000 would begin at source column 4000000 of a strip 64 wide, and twenty
  // places at -300000 apart reach 5700000 columns from the cell.
  p.value = 2147483647, p.width = 20, p.pad = 1000000, p.advance = -300000, p.leftEnd = 2000000000;
  draw(p);
  Params q;
  // One advance added to the cell's 80 no longer fits in 32 bits signed. The checks are on the
  // bounds and not on where glyphs land.
  q.value = -5, q.width = 3, q.pad = -40, q.align = 1, q.advance = 2147483647;
  draw(q);
  EXPECT_TRUE(dst.guardsIntact());
  EXPECT_TRUE(dst.noGuardInside());
}

TEST(NumberKernel, NeedsACellBeingDrawn) {
  resetSurfaces();
  // Same order as Params::array(): width 4, no padding, advance 16, value 42. The parameters are
  // valid, so they are not the reason for the 0.
  const int32_t params[18] = {4, 0, 0, 0, -1, 16, 42};
  BlitRequest rq;
  rq.effectParams = params;
  EXPECT_EQ(BLTdrawNumber(rq), 0);
}

TEST_P(NumberDraw, PackedPathsMatchThePlainLoop) {
  // The generator comes in by value, so these draws leave the caller's copy alone. Keep the path
  // out of every random choice, or the requests would differ and the hashes could not be compared.
  expectPathsMatch(GetParam(), 61, 400, [](std::mt19937 rng, const EffectBlend& b, int32_t path, uint32_t seed) {
    const NoisePair noise = noisePair(path, seed, b, 48, 7, 60, 20);
    Params p;
    p.width = randIn(rng, 0, 8), p.signMode = randIn(rng, -1, 2), p.signPlace = randIn(rng, 0, 2);
    p.align = randIn(rng, -1, 1), p.pad = randIn(rng, -1, 11), p.advance = randIn(rng, -9, 9);
    p.value = randIn(rng, -99999, 99999);
    const std::vector<int32_t> params = p.array();
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.srcSurface = 1;
    // Tops from -3 to 15 with seven rows let the number hang over the upper and lower edges of the
    // destination.
    const int32_t top = randIn(rng, -3, 15);
    rq.dstRect = {0, top, 0, top + 7};
    rq.srcRect = {0, 0, 0, 7};
    // Left is at most 10 and right at least 20, so the clip has width, yet it may reach past the
    // surface on either side.
    const Rect clip{randIn(rng, -5, 10), randIn(rng, -5, 10), randIn(rng, 20, 70), randIn(rng, 5, 25)};
    rq.dstClip = &clip;
    rq.effectParams = params.data();
    // the cell's placement rides on the blend's view of the cell
    const BlitCellFactors f = BLTcellFactors(b.blend, b.alpha, b.tone, bgra(255, 40, 170, 9), false);
    for (int i = 0; i < 4; ++i) rq.toneOffset[i] = f.toneOffset[i];
    rq.colourKey = b.keyed ? noise.key : COLORKEY_NONE;
    DrawCellView cellView = b.cell();
    cellView.x = randIn(rng, 0, 60), cellView.srcW = 4, cellView.srcH = 7;
    // Unscaled, stretched by a fraction and mirrored.
    const float scales[3] = {1.0f, 1.5f, -1.0f};
    cellView.scaleX = scales[randIn(rng, 0, 2)];
    const DrawCellScope drawing(cellView);
    EXPECT_EQ(BLTdrawNumber(rq), 1);
    EXPECT_TRUE(noise.src.guardsIntact() && noise.dst.guardsIntact());
    // The source is hashed as well, so a path that wrote into it would show. The factor 31 keeps
    // equal hashes of the two surfaces from cancelling in the exclusive or.
    return hashPixels(gSurfaces[1].pixels) ^ (hashPixels(gSurfaces[2].pixels) * 31);
  });
}

INSTANTIATE_TEST_SUITE_P(Paths, NumberDraw, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
