// The rotated quad kernel: the turns worked out by hand, mirrored and degenerate rectangles,
// clipping, rectangles beyond their surfaces, and the packed paths against the plain walk.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "framed_surfaces.h"
#include "render/kernels/kernels.h"
#include "render/kernels/rotated_quad.h"

namespace {

// Draws small pictures through BLTdrawRotated and checks the destination pixel by pixel against
// mappings written out by hand. The fixture packs an angle, a pivot and two rectangles into a
// BlitRequest, with the source in slot 1 and the destination in slot 2. Most destinations start as
// one fill value, so a pixel that differs from it was written. The last test draws random quads
// over noise instead and compares the packed results with the plain walk. The suite runs once for
// each path value.
constexpr uint32_t kUntouched = 0x01020304u;

class RotatedQuadTest : public KernelPathTest {
 protected:
  // Lays the angle and the pivot in the first three effect slots and leaves the others at zero.
  // The kernel's answer is passed on, since tests tell a draw of nothing (1) from a missing
  // surface (0).
  BlitResult draw(Rect dstRect, Rect srcRect, int32_t angle, int32_t pivotX, int32_t pivotY,
                  const Rect* clip = nullptr) {
    params[0] = angle;
    params[1] = pivotX;
    params[2] = pivotY;
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.dstRect = dstRect;
    rq.dstClip = clip ? clip : &wholeClip;
    rq.srcSurface = 1;
    rq.srcRect = srcRect;
    rq.effectParams = params;
    return BLTdrawRotated(rq);
  }

  int32_t params[18] = {};
  Rect wholeClip{0, 0, 64, 64};
};

TEST_P(RotatedQuadTest, EighthTurnCoversTheWorkedPixels) {
  taggedFramed(1, 8, 8);
  const Framed d = makeFramed(2, 16, 16, kUntouched);
  // 8192 is an eighth of the 65536 units in a whole turn, and the pivot (4, 4) is the middle of
  // the square.
  ASSERT_EQ(draw({0, 0, 8, 8}, {0, 0, 8, 8}, 8192, 4, 4), 1);
  // Inclusive first and last column for rows 0 to 8. The spans hold 2, 4, 6, 8, 8, 8, 6, 4 and 2
  // pixels, which makes the 48 counted below. The y < 9 test has to come first, since the table
  // has no tenth row.
  const std::pair<int, int> columns[9] = {{3, 4}, {2, 5}, {1, 6}, {0, 7}, {1, 8}, {1, 8}, {2, 7}, {3, 6}, {4, 5}};
  int drawn = 0;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const bool want = y < 9 && x >= columns[y].first && x <= columns[y].second;
      EXPECT_EQ(d.at(x, y) != kUntouched, want) << x << "," << y;
      drawn += d.at(x, y) != kUntouched;
    }
  EXPECT_EQ(drawn, 48);
  EXPECT_EQ(d.at(3, 0), texelTag(0, 1));
  EXPECT_EQ(d.at(4, 0), texelTag(0, 1));
  EXPECT_EQ(d.at(0, 3), texelTag(0, 6));
  EXPECT_EQ(d.at(7, 3), texelTag(4, 2));
  EXPECT_EQ(d.at(5, 8), texelTag(7, 6));
  EXPECT_TRUE(d.guardsIntact());
}

// A turn that lands on whole pixels: the block it covers and the texel each pixel shows.
struct Turn {
  const char* name;
  int32_t angle;
  Rect dstRect, srcRect;
  int32_t pivotX, pivotY;
  Rect block;
  // Takes offsets from the block's top-left, not surface coordinates, and returns the source
  // column and row.
  std::function<std::pair<int32_t, int32_t>(int32_t i, int32_t j)> texel;
};

// Source (2, 3)-(8, 7) of a 16 x 12 picture: sw = 6, sh = 4; sl = 2, st = 3, sr = 8, sb = 7.
const Turn kTurns[] = {
    {"angle 0 is a copy whatever the pivot", 0, {30, 30, 36, 34}, {2, 3, 8, 7}, 5, -2, {30, 30, 36, 34},
     [](int32_t i, int32_t j) { return std::pair{2 + i, 3 + j}; }},
    {"angle 0 at twice the size", 0, {30, 30, 42, 38}, {2, 3, 8, 7}, 1, 1, {30, 30, 42, 38},
     [](int32_t i, int32_t j) { return std::pair{2 + i / 2, 3 + j / 2}; }},
    {"half turn in place", 32768, {30, 30, 36, 34}, {2, 3, 8, 7}, 3, 2, {30, 30, 36, 34},
     [](int32_t i, int32_t j) { return std::pair{7 - i, 6 - j}; }},
    // top-left (30 + 2 + 1 - 4, 30 + 1 - 2), h = 4 wide, w = 6 high
    {"quarter turn", 16384, {30, 30, 36, 34}, {2, 3, 8, 7}, 2, 1, {29, 29, 33, 35},
     [](int32_t i, int32_t j) { return std::pair{2 + j, 6 - i}; }},
    {"quarter turn plus a whole turn", 16384 + 65536, {30, 30, 36, 34}, {2, 3, 8, 7}, 2, 1, {29, 29, 33, 35},
     [](int32_t i, int32_t j) { return std::pair{2 + j, 6 - i}; }},
    {"quarter turn as three quarters back", 16384 - 65536, {30, 30, 36, 34}, {2, 3, 8, 7}, 2, 1, {29, 29, 33, 35},
     [](int32_t i, int32_t j) { return std::pair{2 + j, 6 - i}; }},
    // top-left (30, 30 - 6)
    {"three quarters", 49152, {30, 30, 36, 34}, {2, 3, 8, 7}, 0, 0, {30, 24, 34, 30},
     [](int32_t i, int32_t j) { return std::pair{7 - j, 3 + i}; }},
    {"inverted across", 0, {20, 10, 12, 16}, {0, 0, 8, 6}, 0, 0, {12, 10, 20, 16},
     [](int32_t i, int32_t j) { return std::pair{7 - i, j}; }},
    {"inverted down", 0, {12, 16, 20, 10}, {0, 0, 8, 6}, 0, 0, {12, 10, 20, 16},
     [](int32_t i, int32_t j) { return std::pair{i, 5 - j}; }},
    {"inverted both ways", 0, {20, 16, 12, 10}, {0, 0, 8, 6}, 0, 0, {12, 10, 20, 16},
     [](int32_t i, int32_t j) { return std::pair{7 - i, 5 - j}; }},
};

TEST_P(RotatedQuadTest, TurnsLandOnTheirBlocks) {
  for (const Turn& turn : kTurns) {
    SCOPED_TRACE(turn.name);
    taggedFramed(1, 16, 12);
    const Framed d = makeFramed(2, 64, 64, kUntouched);
    ASSERT_EQ(draw(turn.dstRect, turn.srcRect, turn.angle, turn.pivotX, turn.pivotY), 1);
    const Rect& b = turn.block;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) {
          // For the quarter turn, pixel (29, 29) gives i = j = 0 and texel (2, 6), the source's
          // bottom-left; pixel (32, 34) gives i = 3, j = 5 and texel (7, 3), its top-right.
          const auto [u, v] = turn.texel(x - b.left, y - b.top);
          ASSERT_EQ(d.at(x, y), texelTag(u, v)) << x << "," << y;
        } else {
          ASSERT_EQ(d.at(x, y), kUntouched) << x << "," << y;
        }
      }
  }
}

TEST_P(RotatedQuadTest, SlotsAndDegenerateRectangles) {
  // an empty destination rectangle is 1 before the slots are looked at
  EXPECT_EQ(draw({5, 5, 5, 9}, {0, 0, 4, 4}, 0, 0, 0), 1);
  EXPECT_EQ(draw({5, 5, 9, 5}, {0, 0, 4, 4}, 0, 0, 0), 1);
  // The destination is no longer empty, so the missing surfaces now decide the answer.
  EXPECT_EQ(draw({5, 5, 9, 9}, {0, 0, 4, 4}, 0, 0, 0), 0);
  taggedFramed(1, 8, 8);
  EXPECT_EQ(draw({5, 5, 9, 9}, {0, 0, 4, 4}, 0, 0, 0), 0);
  const Framed d = makeFramed(2, 64, 64, kUntouched);
  // a mirrored source (a cell with a negative scale) and an empty one draw nothing, and the
  // empty one must not divide by its size
  const Rect sources[] = {{7, 0, -1, 8}, {0, 7, 8, -1}, {3, 0, 3, 8}, {0, 3, 8, 3}};
  // Twelve draws share one destination that is scanned once at the end, so a stray pixel from any
  // of them fails the test. The angles give an unturned, a slanted and a quarter-turned quad.
  for (const Rect& s : sources)
    for (int32_t angle : {0, 8192, 16384})
      EXPECT_EQ(draw({10, 10, 18, 18}, s, angle, 5, 5), 1);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(d.at(x, y), kUntouched);
  EXPECT_TRUE(d.guardsIntact());
}

TEST_P(RotatedQuadTest, SourceBeyondItsSurfaceSkipsTheTexelsOutside) {
  taggedFramed(1, 8, 6);
  const Framed d = makeFramed(2, 64, 64, kUntouched);
  // srcRect (-3, -2)-(11, 8) on an 8 x 6 surface, drawn unturned at (20, 20)
  ASSERT_EQ(draw({20, 20, 34, 30}, {-3, -2, 11, 8}, 0, 0, 0), 1);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      // Both rectangles are 14 by 10, so the scale is one to one. Column 20 shows source column
      // -3, which puts source column 0 at 23, and likewise row 0 at 22. Only columns 23 to 30 and
      // rows 22 to 27 are drawn.
      const int32_t u = x - 23, v = y - 22;
      const bool drawn = u >= 0 && u < 8 && v >= 0 && v < 6;
      ASSERT_EQ(d.at(x, y), drawn ? texelTag(u, v) : kUntouched) << x << "," << y;
    }
  // turned, from a rectangle far beyond the surface: nothing outside either surface is touched
  for (int32_t angle : {3000, 8192, 20000, 40000, 60000}) {
    ASSERT_EQ(draw({-30, -20, 90, 80}, {-40, -30, 50, 40}, angle, 40, 30), 1);
    EXPECT_TRUE(d.noGuardInside()) << angle;
    EXPECT_TRUE(d.guardsIntact()) << angle;
  }
}

TEST_P(RotatedQuadTest, ClipKeepsTheMappingOfTheRowsBelow) {
  for (int32_t angle : {0, 5000, 8192, 16384, 30000, 32768, 45000, 49152, 61000}) {
    SCOPED_TRACE(angle);
    // A window, a band of two rows, a band of two columns and the upper rows. Skipping rows or
    // columns must not shift the texels of those that remain.
    const Rect clips[] = {{22, 25, 40, 38}, {0, 31, 64, 33}, {29, 0, 31, 64}, {0, 0, 64, 28}};
    taggedFramed(1, 16, 12);
    const Framed whole = makeFramed(2, 64, 64, kUntouched);
    ASSERT_EQ(draw({24, 22, 40, 34}, {1, 1, 15, 11}, angle, 6, 4), 1);
    const std::vector<uint32_t> full = whole.surface().pixels;
    for (const Rect& c : clips) {
      const Framed d = makeFramed(2, 64, 64, kUntouched);
      ASSERT_EQ(draw({24, 22, 40, 34}, {1, 1, 15, 11}, angle, 6, 4, &c), 1);
      for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
          const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
          // The saved buffer includes the frame, so surface pixel (x, y) lies kFrame rows down and
          // kFrame columns in.
          const uint32_t want = in ? full[size_t(y + kFrame) * whole.surface().pitchPixels + x + kFrame] : kUntouched;
          ASSERT_EQ(d.at(x, y), want) << x << "," << y;
        }
    }
  }
  // a clip beyond the destination surface writes only inside the surface
  taggedFramed(1, 16, 12);
  const Framed d = makeFramed(2, 20, 20, kUntouched);
  const Rect huge{-1000, -1000, 1000, 1000};
  ASSERT_EQ(draw({-10, -8, 30, 28}, {0, 0, 16, 12}, 7000, 8, 6, &huge), 1);
  EXPECT_TRUE(d.guardsIntact());
}

TEST_P(RotatedQuadTest, BlendsThroughTheCellState) {
  // The effect slots stay zero, so the quad is unturned and texel (u, v) lands on pixel (u + 2, v
  // + 2). Texel (1, 1) takes the key's colour, which is why pixel (3, 3) must keep the background.
  taggedFramed(1, 4, 4).at(1, 1) = 0xFF000101u;
  const Framed d = makeFramed(2, 8, 8, bgra(100, 100, 100, 100));
  cell = DrawCellView{0x10003, 255, 128, BLEND_ALPHA};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.dstRect = {2, 2, 6, 6};
  rq.srcSurface = 1;
  rq.srcRect = {0, 0, 4, 4};
  rq.dstClip = &wholeClip;
  rq.effectParams = params;
  rq.colourKey = 0xFF000101u;
  ASSERT_EQ(BLTdrawRotated(rq), 1);
  // The expected pixels come from the kernels' own state and blend functions, so this checks which
  // texel and state each pixel gets, not the blend arithmetic itself.
  const BlitState st = BLTderiveState(&cell, rq.toneOffset, rq.colourKey);
  EXPECT_EQ(d.at(2, 2), BLTblendPixel(texelTag(0, 0), bgra(100, 100, 100, 100), st));
  EXPECT_EQ(d.at(3, 3), bgra(100, 100, 100, 100));  // keyed
  EXPECT_EQ(d.at(5, 4), BLTblendPixel(texelTag(3, 2), bgra(100, 100, 100, 100), st));
}

// ---- the packed paths against the plain walk, over seeded random quads ----------------------

struct Geometry {
  Rect dstRect, srcRect, clip;
  int32_t angle, pivotX, pivotY;
  bool sameSurface;
};

// The values come from rng in a fixed order (a braced list is evaluated left to right), so the
// same generator state gives the same quad. Adding or moving a call changes the values drawn after
// it.
Geometry randomGeometry(std::mt19937& rng) {
  Geometry g{};
  const int32_t special[] = {0, 1, 8192, 16383, 16384, 16385, 32768, 49152, 65535};
  // About one angle in four is a special one; 16383 and 16385 sit one unit either side of the
  // quarter turn. The rest range past a whole turn in both directions.
  g.angle = randIn(rng, 0, 3) == 0 ? special[randIn(rng, 0, 8)] : randIn(rng, -70000, 70000);
  const int32_t left = randIn(rng, -20, 50), top = randIn(rng, -20, 40);
  int32_t w = randIn(rng, -30, 70), h = randIn(rng, -30, 60);
  if (randIn(rng, 0, 5) == 0) w = randIn(rng, -2, 2);  // thin quads reorder their corners
  if (randIn(rng, 0, 5) == 0) h = randIn(rng, -2, 2);
  g.dstRect = {left, top, left + w, top + h};
  const int32_t sl = randIn(rng, -6, 30), st = randIn(rng, -6, 24);
  g.srcRect = {sl, st, sl + randIn(rng, 1, 45), st + randIn(rng, 1, 35)};
  g.pivotX = randIn(rng, -10, 50);
  g.pivotY = randIn(rng, -10, 40);
  const int32_t cl = randIn(rng, -10, 30), ct = randIn(rng, -10, 30);
  // About one clip in three is a wide window; the others start between -10 and 30 and may have no
  // width or height.
  g.clip = randIn(rng, 0, 2) == 0 ? Rect{-5, -5, 100, 100} : Rect{cl, ct, cl + randIn(rng, 0, 60), ct + randIn(rng, 0, 50)};
  g.sameSurface = randIn(rng, 0, 7) == 0;
  return g;
}

TEST_P(RotatedQuadTest, PackedPathsMatchThePlainWalk) {
  expectPathsMatch(GetParam(), 20261219, 1500, [](std::mt19937 rng, const EffectBlend& b, int32_t path, uint32_t seed) {
    const Geometry g = randomGeometry(rng);
    const NoisePair noise = noisePair(path, seed, b, 37, 29, 53, 41);
    const int32_t params[18] = {g.angle, g.pivotX, g.pivotY};
    BlitRequest rq;
    rq.dstSurface = g.sameSurface ? 1 : 2;
    rq.dstRect = g.dstRect;
    rq.dstClip = &g.clip;
    rq.srcSurface = 1;
    rq.srcRect = g.srcRect;
    rq.effectParams = params;
    return drawAndHash(BLTdrawRotated, rq, b, noise);
  });
}

INSTANTIATE_TEST_SUITE_P(Paths, RotatedQuadTest, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
