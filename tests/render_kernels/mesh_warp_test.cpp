// The mesh-warp kernel: interpolation worked by hand from the corner rules, the window and the
// clip, the blend through the shared pixel rule, the fast loops against the per-pixel formulas,
// and the guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/kernels/mesh_warp.h"
#include "render/kernels/table_slots.h"
#include "support/diag_capture.h"
#include "blend_cases.h"
#include "kernel_path_test.h"

namespace {

// The empty-slot guard uses kMesh + 1, so no test here fills the slot after this one.
constexpr int32_t kMesh = 4;

// A mesh slot is a 4-byte header, width then height with the low byte first, followed by 4 bytes
// per corner. A grid of n cells needs n + 1 corners on that axis.
void allocMesh(int32_t w, int32_t h) {
  uint8_t* b = TBLallocSlot(kMesh, uint32_t(4 + 4 * w * h));
  b[0] = uint8_t(w);
  b[1] = uint8_t(w >> 8);
  b[2] = uint8_t(h);
  b[3] = uint8_t(h >> 8);
}
// Returns a reference into the slot's own data, so assigning through it changes the mesh that the
// next draw reads. allocMesh must have filled the slot first.
MeshPoint& point(int32_t c, int32_t r) {
  MeshView m;
  BLTmeshView(kMesh, m);
  return m.at(c, r);
}
// The fixed seed repeats the mesh from run to run, and the braces fix the order of the two draws,
// x before y. Expected pictures come from drawing with the same mesh, so no test depends on the
// particular numbers.
void randomMesh(uint32_t seed, int32_t spread) {
  MeshView m;
  BLTmeshView(kMesh, m);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-spread, spread);
  for (int32_t i = 0; i < m.width * m.height; ++i) m.points[i] = MeshPoint{int16_t(d(rng)), int16_t(d(rng))};
}

// The tests set cell, clip, key and toneOffset, and draw() reads them at each call. Googletest
// builds a new fixture for every test, but within one test a value stays set until it is changed
// back.
class MeshWarpTest : public KernelPathTest {
 protected:
  void SetUp() override {
    KernelPathTest::SetUp();
    cell.drawFlags = DRAWFLAG_NO_SRC_ALPHA;
  }
  void TearDown() override {
    KernelPathTest::TearDown();
    TableSlots.reset();
  }
  // Slot 1 drawn onto slot 2 with the grid's corner at (left, top).
  BlitResult draw(int32_t left, int32_t top, std::vector<int32_t> p, bool reference = false) {
    // p is taken by value so it can be padded here: parameters a test leaves out reach the kernel
    // as 0.
    p.resize(18, 0);
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.srcSurface = 1;
    // The rectangle is empty because only its corner counts; the drawn size is the cell counts in
    // parameters 4 and 5 times 16 pixels.
    rq.dstRect = {left, top, left, top};
    // The default clip is empty and is passed as null, which leaves the drawing uncut by a clip.
    rq.dstClip = clip.right > clip.left ? &clip : nullptr;
    rq.effectParams = p.data();
    rq.colourKey = key;
    for (int i = 0; i < 4; ++i) rq.toneOffset[i] = toneOffset[i];
    return reference ? BLTdrawMeshWarpReference(rq) : BLTdrawMeshWarp(rq);
  }
  // Runs the kernel and its yardstick on copies of the destination and expects one picture.
  void expectLikeReference(int32_t left, int32_t top, const std::vector<int32_t>& p) {
    const std::vector<uint32_t> before = gSurfaces[2].pixels;
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(draw(left, top, p, true), 1);
    const std::vector<uint32_t> want = gSurfaces[2].pixels;
    // Blending reads the destination, so the second run must start from the same pixels as the
    // first.
    gSurfaces[2].pixels = before;
    ASSERT_EQ(draw(left, top, p), 1);
    EXPECT_EQ(gSurfaces[2].pixels == want, true);
    // Without this, two runs that both drew nothing would pass as equal.
    EXPECT_NE(want, before);
  }
  Rect clip{};
  uint32_t key = COLORKEY_NONE;
  int32_t toneOffset[4] = {0, 0, 0, 0};
};

// A source whose pixel (x, y) is 0xFF000000 | y << 8 | x: the sample's place is readable.
TestSurface& placeSource(int32_t w, int32_t h) {
  TestSurface& s = makeSurface(1, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.at(x, y) = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
  return s;
}
int32_t sampledX(uint32_t v) { return int32_t(v & 0xFF); }
int32_t sampledY(uint32_t v) { return int32_t((v >> 8) & 0xFF); }

TEST_P(MeshWarpTest, ZeroVectorsCopyTheTopLeftOfTheSourceRectangle) {
  placeSource(64, 48);
  TestSurface& d = makeSurface(2, 60, 40, 0x12345678u);
  allocMesh(4, 3);
  cell.srcX = 3, cell.srcY = 2, cell.srcW = 40, cell.srcH = 30;
  ASSERT_EQ(draw(5, 4, {kMesh, 0, 0, 2, 1}), 1);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      // Two cells by one give 32 x 16 pixels from (5, 4). Pixel (5, 4) reads (3, 2), the source
      // rectangle's corner, hence the x - 2 and y - 2 below.
      const bool inside = x >= 5 && x < 37 && y >= 4 && y < 20;
      ASSERT_EQ(d.at(x, y), inside ? 0xFF000000u | uint32_t(y - 2) << 8 | uint32_t(x - 2) : 0x12345678u) << x << "," << y;
    }
}

TEST_P(MeshWarpTest, OneVectorEverywhereShiftsAndOpensHolesAtTheWindowEdge) {
  placeSource(64, 48);
  TestSurface& d = makeSurface(2, 40, 40, 7);
  allocMesh(3, 3);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) point(c, r) = MeshPoint{-2, 3};
  cell.srcX = 0, cell.srcY = 0, cell.srcW = 30, cell.srcH = 30;
  ASSERT_EQ(draw(0, 0, {kMesh, 0, 0, 2, 2, 1, 0}), 1);  // parameter 6 moves the samples, not the window
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      // The offset 1 and the vector -2 add up to -1. Column 0 would read -1, column 31 would read
      // 30 and rows 27 to 31 would read 30 or more; these fall outside the 30 x 30 source
      // rectangle and keep the 7.
      const int32_t sx = x + 1 - 2, sy = y + 3;
      const bool drawn = sx >= 0 && sx < 30 && sy < 30;
      ASSERT_EQ(d.at(x, y), drawn ? 0xFF000000u | uint32_t(sy) << 8 | uint32_t(sx) : 7u) << x << "," << y;
    }
}

TEST_P(MeshWarpTest, SpansAndEdgesRoundTowardTheirStartingCorner) {
  placeSource(64, 64);
  TestSurface& d = makeSurface(2, 16, 16);
  allocMesh(2, 2);
  cell.srcW = 64, cell.srcH = 64;
  struct Case {
    int16_t dx;  // the right corners' x vector: corners 16 + dx apart
    std::vector<int32_t> row;
  };
  // Each row is x times the span over 16, rounded toward 0. A span of 15 puts pixel 1 at 0.94, so
  // 0, and pixel 15 at 14.06, so 14; a span of 17 still ends at 15.
  const Case cases[] = {
      {-15, std::vector<int32_t>(16, 0)},
      {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {-1, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {-32, {0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15}},
  };
  for (const Case& c : cases) {
    for (bool reference : {false, true}) {
      // A pixel left undrawn would read as 0 - 16 = -16, which no case expects.
      d.pixels.assign(d.pixels.size(), 0);
      point(1, 0) = point(1, 1) = MeshPoint{int16_t(16 + c.dx), 0};
      point(0, 0) = point(0, 1) = MeshPoint{16, 0};  // keep negative samples inside the source
      ASSERT_EQ(draw(0, 0, {kMesh, 0, 0, 1, 1}, reference), 1);
      for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(sampledX(d.at(x, 5)) - 16, c.row[size_t(x)]) << c.dx << " x " << x;
    }
  }
  // Down the left edge: the bottom corner 15 rows lower repeats the first row.
  for (bool reference : {false, true}) {
    point(0, 0) = point(1, 0) = MeshPoint{};
    point(0, 1) = point(1, 1) = MeshPoint{0, -1};
    ASSERT_EQ(draw(0, 0, {kMesh, 0, 0, 1, 1}, reference), 1);
    const int32_t want[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int32_t y = 0; y < 16; ++y) EXPECT_EQ(sampledY(d.at(3, y)), want[y]) << y;
  }
}

TEST_P(MeshWarpTest, AClipCutsRowsWithoutMovingTheWarp) {
  placeSource(100, 100);
  makeSurface(2, 90, 90);
  allocMesh(6, 6);
  randomMesh(3, 20);
  cell.srcW = 100, cell.srcH = 100;
  ASSERT_EQ(draw(4, 4, {kMesh, 0, 0, 5, 5}), 1);
  const std::vector<uint32_t> whole = gSurfaces[2].pixels;
  gSurfaces[2].pixels.assign(whole.size(), 0);
  // All four edges fall inside cells: the left one is 9 pixels into the first cell, the top one a
  // single row into the second. The warp must therefore start partway through a cell with the
  // values it has in the whole picture.
  clip = {13, 21, 70, 60};
  ASSERT_EQ(draw(4, 4, {kMesh, 0, 0, 5, 5}), 1);
  for (int32_t y = 0; y < 90; ++y)
    for (int32_t x = 0; x < 90; ++x) {
      const bool inClip = x >= 13 && x < 70 && y >= 21 && y < 60;
      ASSERT_EQ(gSurfaces[2].at(x, y), inClip ? whole[size_t(y) * 90 + size_t(x)] : 0u) << x << "," << y;
    }
}

TEST_P(MeshWarpTest, EveryBlendStateDrawsAsThePerPixelFormulas) {
  for (const BlendCase& b : blendCases()) {
    SCOPED_TRACE(testing::Message() << "blend " << b.blend << " alpha " << b.alpha << " tone " << b.tone << " srcAlpha "
                                    << b.srcAlpha << " keyed " << b.keyed);
    fillNoise(makeSurface(1, 80, 70), 11);
    fillNoise(makeSurface(2, 75, 66, 0, 3), 12);
    if (b.keyed) {
      key = gSurfaces[1].at(20, 20);
      // The last index is 199 x 23 = 4577, within the 80 x 70 source.
      for (int32_t i = 0; i < 200; ++i) gSurfaces[1].pixels[size_t(i) * 23] = key;
    } else {
      // key outlives the loop pass, so an unkeyed case must clear what a keyed one left.
      key = COLORKEY_NONE;
    }
    cell.blend = b.blend, cell.alpha = b.alpha, cell.tone = b.tone;
    cell.drawFlags = b.srcAlpha ? 0u : uint32_t(DRAWFLAG_NO_SRC_ALPHA);
    // Negative offsets and one wider than 16 bits make the fast loops agree with the formulas
    // beyond the byte range as well.
    toneOffset[0] = 30, toneOffset[1] = -40, toneOffset[2] = 0x10005, toneOffset[3] = -7;
    cell.srcX = 5, cell.srcY = 4, cell.srcW = 70, cell.srcH = 60;
    allocMesh(7, 6);
    randomMesh(5, 24);
    // Starting at column 1, five cells use corner columns 1 to 6, the last of the 7. The 80 x 80
    // window crosses the destination's left and bottom edges.
    expectLikeReference(-9, 3, {kMesh, 1, 0, 5, 5, -3, 2});
  }
}

TEST_P(MeshWarpTest, ThePixelRuleAtItsEdges) {
  makeSurface(1, 16, 16, 0xFF804020u);
  TestSurface& d = makeSurface(2, 16, 16, 0x10101010u);
  allocMesh(2, 2);
  cell.srcW = 16, cell.srcH = 16;
  const std::vector<int32_t> p{kMesh, 0, 0, 1, 1};
  cell.blend = BLEND_ALPHA, cell.alpha = 0;
  draw(0, 0, p);
  EXPECT_EQ(d.at(7, 7), 0x10101010u);
  // Additive with source alpha at alpha 255: the factor is 254, the channels (c x 127) >> 7.
  cell.blend = BLEND_ADD, cell.alpha = 255, cell.drawFlags = 0;
  draw(0, 0, p);
  EXPECT_EQ(d.at(7, 7), 0xFF8F4F2Fu);  // 16 + 127, 16 + 63, 16 + 31, 16 + 252 saturated
  // The key is matched on all 32 bits.
  cell.blend = BLEND_OPAQUE, cell.drawFlags = DRAWFLAG_NO_SRC_ALPHA;
  d.pixels.assign(d.pixels.size(), 1);
  key = 0xFF804020u;
  draw(0, 0, p);
  EXPECT_EQ(d.at(7, 7), 1u);
  // This key differs from the pixel only in the top byte, so the pixel is drawn.
  key = 0x00804020u;
  draw(0, 0, p);
  EXPECT_EQ(d.at(7, 7), 0xFF804020u);
  // Tone 254 uses factor 127 on B, G and R; tone 255 adds no offset.
  key = COLORKEY_NONE;
  toneOffset[0] = 5;
  cell.tone = 254;
  draw(0, 0, p);
  EXPECT_EQ(d.at(7, 7), 0xFF7F3F24u);  // 128 x 127 >> 7 = 127, 64 -> 63, 32 -> 31 + 5
  cell.tone = 255;
  draw(0, 0, p);
  EXPECT_EQ(d.at(7, 7), 0xFF804020u);
}

TEST_P(MeshWarpTest, MoreThan255ColumnsAreDrawnBandByBandAsOne) {
  fillNoise(makeSurface(1, 4900, 40), 21);
  fillNoise(makeSurface(2, 4830, 40), 22);
  // 302 does not fit in one byte, so the header's high width byte matters here. The 301 cells span
  // 4816 pixels, from -20 to 4796.
  allocMesh(302, 3);
  randomMesh(9, 30);
  cell.srcW = 4900, cell.srcH = 40;
  expectLikeReference(-20, 0, {kMesh, 0, 0, 301, 2});
}

TEST_P(MeshWarpTest, Guards) {
  placeSource(32, 32);
  TestSurface& d = makeSurface(2, 32, 32, 9);
  allocMesh(3, 3);
  cell.srcW = 32, cell.srcH = 32;
  DiagCapture diag;
  // Refused draws still return 1. Empty or negative cell counts pass silently, while a window off
  // the mesh or a missing mesh reports one line each.
  EXPECT_EQ(draw(0, 0, {kMesh, 0, 0, 0, 2}), 1);
  EXPECT_EQ(draw(0, 0, {kMesh, 0, 0, 2, -1}), 1);
  EXPECT_EQ(diag.lines.size(), 0u);
  EXPECT_EQ(draw(0, 0, {kMesh, 1, 0, 2, 2}), 1);   // past the mesh's last column
  EXPECT_EQ(draw(0, 0, {kMesh, 0, -1, 2, 2}), 1);
  EXPECT_EQ(draw(0, 0, {kMesh + 1, 0, 0, 1, 1}), 1);  // no mesh
  EXPECT_EQ(diag.lines.size(), 3u);
  EXPECT_EQ(d.pixels, std::vector<uint32_t>(d.pixels.size(), 9u));
  gSurfaces[1].present = false;
  // A missing source surface is the case that returns 0.
  EXPECT_EQ(draw(0, 0, {kMesh, 0, 0, 2, 2}), 0);
  // A window larger than the source surface reads only the surface.
  gSurfaces[1].present = true;
  cell.srcX = -5, cell.srcW = 100, cell.srcH = 100;
  // Pixel (0, 0) now samples column -5 - 40 = -45, so it keeps its 9.
  point(0, 0) = MeshPoint{-40, 0};
  EXPECT_EQ(draw(0, 0, {kMesh, 0, 0, 2, 2}), 1);
  EXPECT_EQ(d.at(0, 0), 9u);
  // Places and offsets at the ends of the range neither wrap nor read outside the surfaces.
  cell.srcX = INT32_MAX, cell.srcY = INT32_MIN, cell.srcW = INT32_MAX, cell.srcH = INT32_MAX;
  // Adding the window's 32 rows to this top would pass INT32_MAX in 32-bit arithmetic.
  EXPECT_EQ(draw(INT32_MIN + 5, INT32_MAX - 5, {kMesh, 0, 0, 2, 2, INT32_MAX, INT32_MIN}), 1);
  cell.srcX = 0, cell.srcY = 0;
  // Between the first two corner rows the y span becomes 16 + 32767 = 32783, more than 16 signed
  // bits hold.
  for (int32_t c = 0; c < 3; ++c) point(c, 1) = MeshPoint{INT16_MIN, INT16_MAX};
  EXPECT_EQ(draw(-20, -20, {kMesh, 0, 0, 2, 2, INT32_MIN, INT32_MAX}), 1);
  EXPECT_EQ(draw(-20, -20, {kMesh, 0, 0, 2, 2}), 1);
  EXPECT_EQ(draw(-20, -20, {kMesh, 0, 0, 2, 2}, true), 1);
}

// Every TEST_P above runs once for each of these paths, against the same expected pixels.
INSTANTIATE_TEST_SUITE_P(Paths, MeshWarpTest, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
