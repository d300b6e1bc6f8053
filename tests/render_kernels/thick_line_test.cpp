// The thick line kernel: which pixels a segment visits and what each becomes, worked out by
// hand from the frame and coverage rules, and the guards that draw nothing.
#include <gtest/gtest.h>

#include <string>

#include "render/kernels/line_effects.h"
#include "support/diag_capture.h"
#include "test_surfaces.h"

namespace {

constexpr uint32_t kColour = 0x40302010u;  // B 16, G 32, R 48, A 64
constexpr uint32_t kBack = 0x08070605u;    // B 5, G 6, R 7, A 8

struct Line {
  int32_t x1, y1, x2, y2, w, e1 = 0, e2 = 0;
  uint32_t colour = kColour;
};

class ThickLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSurfaces();
    Kernels.CurrentDrawCell = &cell;
  }
  void TearDown() override { Kernels.CurrentDrawCell = nullptr; }

  BlitResult draw(const Line& l, const Rect& clip, int32_t offset = 0, int32_t slot = 2) {
    const int32_t params[18] = {int32_t(l.colour), l.x1, l.y1, l.x2, l.y2, l.w, l.e1, l.e2};
    BlitRequest rq;
    rq.dstSurface = slot;
    rq.dstClip = &clip;
    rq.dstFactors = dstFactors;
    rq.srcFactors = srcFactors;
    rq.effectParams = params;
    for (int32_t& o : rq.toneOffset) o = offset;
    return BLTdrawLine(rq);
  }

  DrawCellView cell{};
  int32_t dstFactors[4] = {0, 0, 0, 0};
  int32_t srcFactors[4] = {255, 255, 255, 0};
  const Rect screen{0, 0, 800, 600};
};

bool inside(const Rect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The worked examples, drawn with a tone offset of 1 so that the pixels visited at coverage 0
// show as the background plus one.
TEST_F(ThickLineTest, WorkedExamplesVisitAndCoverExactly) {
  struct Case {
    const char* name;
    Line line;
    Rect visited;  // right and bottom exclusive
    Rect band;     // the pixels with coverage; all other visited pixels have none
    uint32_t bandPixel;
  };
  const uint32_t full = kColour + 0x01010101u;
  const Case cases[] = {
      {"right", {100, 100, 200, 100, 4}, {99, 97, 202, 103}, {100, 99, 202, 103}, full},
      {"left", {200, 100, 100, 100, 4}, {99, 97, 202, 103}, {99, 98, 201, 102}, full},
      {"down", {100, 100, 100, 200, 4}, {97, 99, 104, 201}, {98, 100, 102, 201}, full},
      // coverage 127: sf = df = 64, half of each plus the offset
      {"width one", {100, 100, 200, 100, 1}, {99, 99, 202, 101}, {100, 100, 202, 101}, bgra(8 + 2 + 1, 16 + 3 + 1,
                                                                                               24 + 3 + 1, 32 + 4 + 1)},
  };
  for (const Case& c : cases) {
    TestSurface& d = makeSurface(2, 800, 600, kBack);
    EXPECT_EQ(draw(c.line, screen, 1), 1) << c.name;
    int wrong = 0;
    for (int32_t y = 0; y < 600; ++y)
      for (int32_t x = 0; x < 800; ++x) {
        const uint32_t want =
            inside(c.band, x, y) ? c.bandPixel : (inside(c.visited, x, y) ? kBack + 0x01010101u : kBack);
        if (d.at(x, y) != want && ++wrong <= 3)
          ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << std::hex << d.at(x, y) << " not " << want;
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

// A steep edge moves U by the fraction of its x walk: minus when the edge runs the way U
// grows, plus when it runs against it. White over black shows the coverage itself.
TEST_F(ThickLineTest, SteepEdgeCorrectsAcrossCoordinate) {
  struct Case {
    const char* name;
    Line line;
    int32_t row;
    uint32_t cov[8];  // columns 97 to 104
  };
  const Case cases[] = {
      // edge +1 over 12 rows: fractions 5462 and 10924 shift U by -1 and -2
      {"edge with U, row 100", {100, 100, 101, 110, 2, 0, 0, 0xFFFFFFFFu}, 100, {0, 0, 239, 255, 15, 0, 0, 0}},
      {"edge with U, row 101", {100, 100, 101, 110, 2, 0, 0, 0xFFFFFFFFu}, 101, {0, 0, 223, 255, 31, 0, 0, 0}},
      // edge -1 over 12 rows: fraction 32772 after six rows shifts U by +8
      {"edge against U, row 105", {101, 100, 100, 110, 2, 0, 0, 0xFFFFFFFFu}, 105, {0, 0, 127, 255, 127, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TestSurface& d = makeSurface(2, 800, 600, 0);
    draw(c.line, screen);
    for (int32_t i = 0; i < 8; ++i)
      EXPECT_EQ(d.at(97 + i, c.row), c.cov[i] * 0x01010101u) << c.name << " column " << 97 + i;
  }
}

// (100, 100) to (104, 103), width 2: corners (100, 98) top, (98, 101) left, (106, 102) right,
// (104, 105) bottom; both sides turn a corner, and the left side moves U first, then V.
TEST_F(ThickLineTest, DiagonalTurnsBothSides) {
  const uint32_t want[9][11] = {
      // columns 97 to 107
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 97
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 98
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 99
      {0, 0, 0, 0, 111, 0, 0, 0, 0, 0, 0},        // 100
      {0, 0, 0, 255, 255, 159, 15, 0, 0, 0, 0},   // 101
      {0, 0, 0, 143, 255, 255, 159, 15, 0, 0, 0}, // 102
      {0, 0, 0, 0, 143, 255, 255, 159, 15, 0, 0}, // 103
      {0, 0, 0, 0, 0, 143, 255, 255, 159, 0, 0},  // 104
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // 105
  };
  TestSurface& d = makeSurface(2, 800, 600, 0);
  draw({100, 100, 104, 103, 2, 0, 0, 0xFFFFFFFFu}, screen);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 11; ++x) EXPECT_EQ(d.at(97 + x, 97 + y), want[y][x] * 0x01010101u) << 97 + x << "," << 97 + y;
}

// Full coverage through each blend: the strength from the cell (or from the factors without
// one) and the destination's share from dstFactors[B].
TEST_F(ThickLineTest, BlendsByCellAndFactors) {
  struct Case {
    const char* name;
    bool withCell;
    int32_t blend, alpha, tone, dstF, srcF;
    uint32_t colour, back;
    int32_t offset[4];
    uint32_t want, zeroCov;
  };
  const Case cases[] = {
      {"opaque", true, BLEND_OPAQUE, 255, 255, 0, 255, kColour, kBack, {0, 0, 0, 0}, kColour, kBack},
      // M = 128, s = t = 128, sf = df = 64
      {"alpha 128", true, BLEND_ALPHA, 128, 255, 127, 128, 0xFFFFFFFFu, 0, {0, 0, 0, 0}, 0x7F7F7F7Fu, 0u},
      // sf = 100, df = 128: C x 100 / 128 added to the destination
      {"add 200", true, BLEND_ADD, 200, 255, 255, 200, kColour, kBack, {0, 0, 0, 0}, bgra(17, 31, 44, 58), kBack},
      // alpha is not read: sf = -127, rounded toward minus infinity
      {"subtract", true, BLEND_SUB, 77, 255, 255, -77, kColour, 0x80808080u, {0, 0, 0, 0}, bgra(112, 96, 80, 64), 0x80808080u},
      {"tone 128", true, BLEND_OPAQUE, 255, 128, 0, 255, kColour, kBack, {0, 0, 0, 0}, bgra(8, 16, 24, 32), kBack},
      // only the low 16 bits of an offset count, as a signed value
      {"offset", true, BLEND_OPAQUE, 255, 255, 0, 255, kColour, kBack, {0x1FFFF, 0x10005, 0, 0}, bgra(15, 37, 48, 64), bgra(4, 11, 7, 8)},
      {"no cell, factors 127", false, 0, 0, 0, 127, 0, 0xFFFFFFFFu, 0, {0, 0, 0, 0}, 0x7F7F7F7Fu, 0u},
      // M = srcFactors[B] = 100: sf = 50
      {"no cell, additive", false, 0, 0, 0, 255, 100, kColour, kBack, {0, 0, 0, 0}, bgra(11, 18, 25, 33), kBack},
  };
  for (const Case& c : cases) {
    TestSurface& d = makeSurface(2, 800, 600, c.back);
    cell = DrawCellView{0x10003, c.tone, c.alpha, c.blend};
    Kernels.CurrentDrawCell = c.withCell ? &cell : nullptr;
    for (int i = 0; i < 4; ++i) {
      dstFactors[i] = c.dstF;
      srcFactors[i] = c.srcF;
    }
    const int32_t params[18] = {int32_t(c.colour), 100, 100, 200, 100, 4};
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.dstClip = &screen;
    rq.dstFactors = dstFactors;
    rq.srcFactors = srcFactors;
    rq.effectParams = params;
    for (int i = 0; i < 4; ++i) rq.toneOffset[i] = c.offset[i];
    EXPECT_EQ(BLTdrawLine(rq), 1);
    EXPECT_EQ(d.at(150, 100), c.want) << c.name;
    // row 97 is visited at coverage 0: the destination plus the offset
    EXPECT_EQ(d.at(150, 97), c.zeroCov) << c.name;
  }
}

// The clip chooses which pixels are written, never what they become.
TEST_F(ThickLineTest, ClipLeavesOutsideAndKeepsInside) {
  const Line line{100, 100, 190, 160, 5, 2, 3};
  TestSurface& whole = makeSurface(3, 800, 600, 0);
  fillNoise(whole, 11);
  const std::vector<uint32_t> before = whole.pixels;
  draw(line, screen, 0, 3);
  ASSERT_NE(whole.pixels, before);
  const Rect clips[] = {{150, 0, 800, 600}, {0, 130, 800, 600}, {0, 0, 160, 140}, {120, 110, 170, 150}};
  for (const Rect& clip : clips) {
    TestSurface& d = makeSurface(2, 800, 600, 0);
    d.pixels = before;
    draw(line, clip);
    int wrong = 0;
    for (int32_t y = 0; y < 600; ++y)
      for (int32_t x = 0; x < 800; ++x) {
        const size_t i = size_t(y) * 800 + x;
        if (d.pixels[i] != (inside(clip, x, y) ? whole.pixels[i] : before[i])) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
  }
}

// A clip larger than the surface, a line running off it: only the surface's own pixels change,
// not the padding at the end of each row.
TEST_F(ThickLineTest, StaysInsideTheSurface) {
  TestSurface& d = makeSurface(2, 40, 30, kBack, 3);
  const Rect huge{-1000, -1000, 1000, 1000};
  draw({-20, 15, 70, 25, 9, 5, 5}, huge, 1);
  draw({20, -10, 25, 50, 9, 5, 5}, huge, 1);
  int changed = 0;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 40; x < 43; ++x) EXPECT_EQ(d.at(x, y), kBack) << x << "," << y;
    for (int32_t x = 0; x < 40; ++x) changed += d.at(x, y) != kBack;
  }
  EXPECT_GT(changed, 0);
}

// Degenerate lines and lines past the 32-bit products draw nothing and still answer 1.
TEST_F(ThickLineTest, GuardsDrawNothing) {
  struct Case {
    const char* name;
    Line line;
    bool reported;
  };
  const Case cases[] = {
      {"width 0", {100, 100, 200, 100, 0}, false},
      {"negative width", {100, 100, 200, 100, -3}, false},
      {"ends equal", {100, 100, 100, 100, 4}, false},
      // 160 sixteenths against -160 pixels: the sum that mixes units is 0
      {"extensions cancel", {100, 100, 110, 100, 4, -80, -80}, false},
      // the sum is 148 but the rectangle spans vMax - vMin = 0 rows of the frame
      {"span zero", {100, 100, 110, 100, 4, -12, 0}, false},
      {"span negative", {100, 100, 110, 100, 4, -50, -50}, false},
      {"dx 2048", {0, 100, 2048, 100, 4}, true},
      {"dy -2048", {100, 2100, 100, 52, 4}, true},
      {"width 2046", {100, 100, 200, 100, 2046}, true},
      {"long with extensions", {0, 100, 2000, 100, 4, 20, 27}, true},
      {"extensions far apart", {100, 100, 200, 100, 4, -3000, 3000}, true},
      {"far off", {INT32_MAX - 5, 100, INT32_MAX - 105, 100, 4}, true},
      {"ends at the limits", {INT32_MIN, 0, INT32_MAX, 0, 4}, true},
  };
  for (const Case& c : cases) {
    TestSurface& d = makeSurface(2, 800, 600, kBack);
    DiagCapture diag;
    EXPECT_EQ(draw(c.line, screen, 1), 1) << c.name;
    int changed = 0;
    for (uint32_t p : d.pixels) changed += p != kBack;
    EXPECT_EQ(changed, 0) << c.name;
    EXPECT_EQ(diag.lines.size(), c.reported ? 1u : 0u) << c.name;
  }
  // Just inside the limits the line draws.
  const Line inside[] = {{0, 100, 2045, 100, 4}, {100, 100, 200, 100, 2045}, {0, 100, 2000, 100, 4, 20, 25}};
  for (const Line& l : inside) {
    TestSurface& d = makeSurface(2, 800, 600, kBack);
    draw(l, screen);
    EXPECT_EQ(d.at(150, 100), kColour) << l.x2 << " " << l.w << " " << l.e2;
  }
}

}  // namespace
