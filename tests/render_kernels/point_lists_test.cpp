// The polyline and instance kernels over point lists put straight into table slots.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/bytes.h"
#include "render/kernels/line_effects.h"
#include "render/kernels/table_slots.h"
#include "support/diag_capture.h"
#include "test_surfaces.h"

namespace {

using Segment = std::array<int32_t, 8>;  // line parameters 1 to 8
// Lines caught by recordLine, in drawing order. It is a global because recordLine is called
// through the kernel table and has no fixture at hand; each case clears it first.
std::vector<Segment> gSegments;

// Stands in for the line kernel. It copies the first eight parameters at once, since the caller's
// array need not outlive the call, and returns 1 as a drawn line does.
BlitResult recordLine(const BlitRequest& rq) {
  Segment s;
  std::memcpy(s.data(), rq.effectParams, sizeof s);
  gSegments.push_back(s);
  return 1;
}

// Passes the float's bits on as an integer, so floats and flags are written through the same byte
// routine.
void putFloat(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  HOSTwriteU32(p, bits);
}

// Without flags a point is neither skipped nor an end. The flags come last here so that a test can
// leave them out; in the slot they come first.
struct Point {
  float x, y;
  uint32_t flags = 0;
};

// Writes each point as a row of flags at byte 0, x at 4 and y at 8. The slot is allocated to the
// exact size, so a row index past the list is also past the slot.
void fillPolyline(int32_t slot, const std::vector<Point>& points) {
  uint8_t* b = TBLallocSlot(slot, uint32_t(points.size()) * POLYLINE_POINT_BYTES);
  for (size_t i = 0; i < points.size(); ++i) {
    uint8_t* row = b + i * POLYLINE_POINT_BYTES;
    HOSTwriteU32(row, points[i].flags);
    putFloat(row + 4, points[i].x);
    putFloat(row + 8, points[i].y);
    // the bytes after y are not read
    std::memset(row + 12, 0xEE, 12);
  }
}

struct Instance {
  float x, y, scaleX = 1.0f, scaleY = 1.0f;
  int32_t flags = 0;
};

// Rows hold flags, x, y, z, priority and three scales, four bytes each. The fields a test does not
// set get values of their own, so reading the wrong column, say 3 for a scale of 1, changes the
// picture.
void fillInstances(int32_t slot, const std::vector<Instance>& rows) {
  uint8_t* b = TBLallocSlot(slot, uint32_t(rows.size()) * INSTANCE_POINT_BYTES);
  for (size_t i = 0; i < rows.size(); ++i) {
    uint8_t* row = b + i * INSTANCE_POINT_BYTES;
    HOSTwriteU32(row, uint32_t(rows[i].flags));
    putFloat(row + 4, rows[i].x);
    putFloat(row + 8, rows[i].y);
    putFloat(row + 12, 7.0f);   // z
    putFloat(row + 16, 9.0f);   // priority
    putFloat(row + 20, rows[i].scaleX);
    putFloat(row + 24, rows[i].scaleY);
    putFloat(row + 28, 3.0f);   // scaleZ
  }
}

// Points the kernels at a private copy of the kernel table in which the line entry is recordLine.
// The polyline kernel calls its lines through the active table, so a test can read the end points
// as numbers instead of searching for pixels.
class PointListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSurfaces();
    gSegments.clear();
    for (int i = 0; i < KERNEL_TABLE_SIZE; ++i) table[i] = KernelTable[i];
    table[int32_t(KERNEL_EFFECT_BASE) + EFFECT_LINE] = recordLine;
    Kernels.ActiveKernelTable = table;
    // List points are relative to the cell, so a point (100, 0) comes out at (300, 200).
    cell.x = 200;
    cell.y = 200;
    Kernels.CurrentDrawCell = &cell;
  }
  void TearDown() override {
    Kernels.CurrentDrawCell = nullptr;
    TableSlots.reset();
  }

  // Takes slot, first row, row count, angle, colour and three values handed on to each line. The
  // other ten parameters are 0.
  BlitResult polyline(const std::array<int32_t, 8>& p) {
    int32_t params[18] = {};
    std::memcpy(params, p.data(), sizeof(int32_t) * 8);
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.dstClip = &clip;
    rq.effectParams = params;
    return BLTdrawPolyline(rq);
  }

  BlitKernel table[KERNEL_TABLE_SIZE];
  DrawCellView cell{};
  const Rect clip{0, 0, 800, 600};
};

const std::vector<Point> kCorner = {{0, 0}, {100, 0}, {100, 100}};
constexpr int32_t kRgb = 0x11223344;

TEST_F(PointListsTest, PolylineTurnsScalesAndChainsItsPoints) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    // 65536 angle units make a full turn, so 16384 turns (100, 0) into (0, 100), downwards on the
    // screen.
    int32_t first, rows, angle;
    float scaleX, scaleY;
    std::vector<std::array<int32_t, 4>> segments;  // x1, y1, x2, y2
  };
  // A skipped point is left out and its neighbours are joined, and an end flag on it has no
  // effect. An end flag on the first point does not stop the chain either; on a later point the
  // chain stops after the line that reaches it.
  const Case cases[] = {
      {"angle 0", kCorner, 0, 3, 0, 1, 1, {{200, 200, 300, 200}, {300, 200, 300, 300}}},
      {"quarter turn", kCorner, 0, 3, 16384, 1, 1, {{200, 200, 200, 300}, {200, 300, 100, 300}}},
      // cos = sin = 46340: 100 x 46340 >> 16 is 70, its negative -71
      {"eighth turn", {{0, 0}, {100, 0}, {0, 100}}, 0, 3, 8192, 1, 1, {{200, 200, 270, 270}, {270, 270, 129, 270}}},
      {"scaled", kCorner, 0, 3, 0, 2.0f, 0.5f, {{200, 200, 400, 200}, {400, 200, 400, 250}}},
      // the products are truncated toward zero
      {"fractions", {{0.9f, -0.9f}, {-10.9f, 5.5f}}, 0, 2, 0, 1, 1, {{200, 200, 190, 205}}},
      {"skipped middle", {{0, 0}, {100, 0, POLYLINE_SKIP}, {100, 100}}, 0, 3, 0, 1, 1, {{200, 200, 300, 300}}},
      {"skipped first", {{0, 0, POLYLINE_SKIP | POLYLINE_END}, {100, 0}, {100, 100}}, 0, 3, 0, 1, 1,
       {{300, 200, 300, 300}}},
      {"end on the second", {{0, 0}, {100, 0, POLYLINE_END}, {100, 100}, {0, 100}}, 0, 4, 0, 1, 1,
       {{200, 200, 300, 200}}},
      {"end on the first", {{0, 0, POLYLINE_END}, {100, 0}, {100, 100}}, 0, 3, 0, 1, 1,
       {{200, 200, 300, 200}, {300, 200, 300, 300}}},
      {"from row 1", kCorner, 1, 2, 0, 1, 1, {{300, 200, 300, 300}}},
      {"one point", kCorner, 2, 1, 0, 1, 1, {}},
      {"no rows", kCorner, 0, 0, 0, 1, 1, {}},
      {"negative rows", kCorner, 0, -4, 0, 1, 1, {}},
      {"all skipped", {{0, 0, POLYLINE_SKIP}, {9, 9, POLYLINE_SKIP}}, 0, 2, 0, 1, 1, {}},
  };
  for (const Case& c : cases) {
    gSegments.clear();
    fillPolyline(5, c.points);
    cell.scaleX = c.scaleX;
    cell.scaleY = c.scaleY;
    // The last three values, 3, -1 and 2, are all different, so the check below also shows that
    // they reach the line in the same order.
    EXPECT_EQ(polyline({5, c.first, c.rows, c.angle, kRgb, 3, -1, 2}), 1) << c.name;
    // Has to stop the test on a mismatch, since the loop below indexes gSegments by the expected
    // count.
    ASSERT_EQ(gSegments.size(), c.segments.size()) << c.name;
    for (size_t i = 0; i < c.segments.size(); ++i) {
      const std::array<int32_t, 4>& s = c.segments[i];
      EXPECT_EQ(gSegments[i], (Segment{kRgb, s[0], s[1], s[2], s[3], 3, -1, 2})) << c.name << " segment " << i;
    }
  }
}

TEST_F(PointListsTest, PolylineDrawsWhatItsLinesDraw) {
  // Puts the real line kernel back, as this test compares pixels.
  table[int32_t(KERNEL_EFFECT_BASE) + EFFECT_LINE] = BLTdrawLine;
  fillPolyline(5, kCorner);
  TestSurface& d = makeSurface(2, 800, 600);
  fillNoise(d, 3);
  TestSurface& want = makeSurface(3, 800, 600);
  // Both surfaces must start from the same noise, or the comparison at the end would fail before
  // anything was drawn.
  want.pixels = d.pixels;
  const int32_t dstFactors[4] = {0, 0, 0, 0};
  int32_t params[18] = {5, 0, 3, 0, kRgb, 4, 1, 1};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.dstClip = &clip;
  rq.dstFactors = dstFactors;
  rq.effectParams = params;
  // Called through the table, so the test also covers which kernel is entered for the polyline
  // effect.
  EXPECT_EQ(KernelTable[int32_t(KERNEL_EFFECT_BASE) + EFFECT_POLYLINE](rq), 1);

  rq.dstSurface = 3;
  for (const Segment& s : {Segment{kRgb, 200, 200, 300, 200, 4, 1, 1}, Segment{kRgb, 300, 200, 300, 300, 4, 1, 1}}) {
    // The same array now holds line parameters: colour, two end points and the three values the
    // polyline handed on.
    std::memcpy(params, s.data(), sizeof s);
    BLTdrawLine(rq);
  }
  EXPECT_EQ(d.pixels, want.pixels);
  EXPECT_NE(d.at(250, 200), 0u);
}

// Table-slot parameters the lists cannot be read from: nothing drawn, the slot reported.
TEST_F(PointListsTest, BadSlotsAndRowRangesDrawNothing) {
  struct Case {
    const char* name;
    int32_t slot, first, rows;
  };
  // A range that runs past the list is refused whole: from row 1 with three rows, rows 1 and 2
  // exist but are not drawn. For the far rows, first plus count does not fit in 32 bits signed.
  const Case cases[] = {
      {"slot 32", 32, 0, 3},        {"slot -1", -1, 0, 3},          {"empty slot", 6, 0, 3},
      {"row past the end", 5, 1, 3}, {"negative first row", 5, -1, 2}, {"far rows", 5, INT32_MAX, INT32_MAX},
  };
  fillPolyline(5, kCorner);
  fillInstances(7, {{10, 10}, {20, 20}, {30, 30}});
  // A white source over a destination of 0, so a single copied pixel would be seen.
  makeSurface(1, 4, 4, 0xFFFFFFFFu);
  TestSurface& d = makeSurface(2, 64, 64);
  for (const Case& c : cases) {
    gSegments.clear();
    DiagCapture diag;
    EXPECT_EQ(polyline({c.slot, c.first, c.rows, 0, kRgb, 3, 0, 0}), 1) << c.name;
    EXPECT_TRUE(gSegments.empty()) << c.name;

    // Slot 5 holds polyline rows, so the instance kernel gets its own list in slot 7. The bad
    // slots are the same for both.
    const int32_t slot = c.slot == 5 ? 7 : c.slot;
    int32_t params[18] = {slot, c.first, c.rows};
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.srcSurface = 1;
    rq.srcRect = {0, 0, 4, 4};
    rq.dstClip = &clip;
    rq.effectParams = params;
    EXPECT_EQ(BLTdrawInstances(rq), 1) << c.name;
    for (uint32_t p : d.pixels) ASSERT_EQ(p, 0u) << c.name;

    // One line from each kernel, polyline first. The next two checks index into the list, so the
    // count must hold.
    ASSERT_EQ(diag.lines.size(), 2u) << c.name;
    EXPECT_NE(diag.lines[0].find("table slot " + std::to_string(c.slot)), std::string::npos) << diag.lines[0];
    EXPECT_NE(diag.lines[1].find("table slot " + std::to_string(slot)), std::string::npos) << diag.lines[1];
  }
}

// The top byte is 255, so a tag differs from the 0 of an undrawn pixel, even for the source pixel
// at (0, 0).
uint32_t tag(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y << 8) | uint32_t(x); }

// Adds a tagged 4 x 3 source and a cell whose own place and scale are far from those in the rows.
// A kernel that used the cell's place or scale instead of the row's would draw elsewhere or
// nothing; the origin (3, 2) does apply to each copy.
class InstancesTest : public PointListsTest {
 protected:
  void SetUp() override {
    // Must come first, because it resets the surfaces made below.
    PointListsTest::SetUp();
    TestSurface& s = makeSurface(1, 4, 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) s.at(x, y) = tag(x, y);
    makeSurface(2, 64, 64);
    cell = DrawCellView{};
    cell.x = 500;
    cell.y = 600;
    cell.scaleX = 0.25f;
    cell.scaleY = 3.0f;
    cell.originX = 3;
    cell.originY = 2;
    cell.srcW = 4;
    cell.srcH = 3;
  }
  BlitResult draw(int32_t rows, int32_t first = 0) {
    int32_t params[18] = {9, first, rows};
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.srcSurface = 1;
    rq.srcRect = srcRect;
    rq.srcBounds = &source;
    rq.dstClip = &clip;
    rq.effectParams = params;
    // Values that match no expected place: the position has to come from the rows.
    rq.dstRect = {1, 2, 3, 4};
    return BLTdrawInstances(rq);
  }
  // The pixels of a draw: 0 where nothing was drawn, else the source position's tag.
  std::vector<uint32_t> expected(const std::vector<std::array<int32_t, 4>>& copies) {
    // left, top, horizontal and vertical repeat of each source pixel
    std::vector<uint32_t> want(64 * 64, 0);
    // Cuts copies off at the left edge alone, so the expected copies must lie within the other
    // three edges. For a left of -3 columns -3 to -1 are dropped and source column 3 appears at 0.
    for (const std::array<int32_t, 4>& c : copies)
      for (int32_t y = 0; y < 3 * c[3]; ++y)
        for (int32_t x = 0; x < 4 * c[2]; ++x)
          if (c[0] + x >= 0) want[size_t(c[1] + y) * 64 + c[0] + x] = tag(x / c[2], y / c[3]);
    return want;
  }
  const Rect source{0, 0, 4, 3};
  Rect srcRect{0, 0, 4, 3};
};

TEST_F(InstancesTest, EachRowDrawsACopyAtItsOwnPlace) {
  struct Case {
    const char* name;
    std::vector<Instance> rows;
    std::vector<std::array<int32_t, 4>> copies;
  };
  // Rows with negative flags are skipped, whatever the other bits are: -1 and INT32_MIN act alike.
  const Case cases[] = {
      // trunc(10.75) - originX 3, trunc(20.25) - originY 2
      {"scale 1", {{10.75f, 20.25f}}, {{7, 18, 1, 1}}},
      // toward zero: -0.75 becomes 0, not -1
      {"negative fraction", {{-0.75f, 30.5f}}, {{-3, 28, 1, 1}}},
      // the origin comes off after the truncation: -1, where the scaled rule would give 0
      {"left of the origin", {{2.5f, 30.5f}}, {{-1, 28, 1, 1}}},
      // scaled: trunc(10.75 - 3 x 2) = 4, trunc(20.25 - 2 x 1) = 18, 8 by 3 pixels
      {"scale 2 by 1", {{10.75f, 20.25f, 2.0f, 1.0f}}, {{4, 18, 2, 1}}},
      {"scale 1 by 2", {{30.0f, 10.0f, 1.0f, 2.0f}}, {{27, 6, 1, 2}}},
      {"skipped rows", {{10, 10, 1, 1, -1}, {40, 40}, {20, 50, 1, 1, INT32_MIN}}, {{37, 38, 1, 1}}},
      {"three", {{5, 5}, {25, 5}, {45, 45}}, {{2, 3, 1, 1}, {22, 3, 1, 1}, {42, 43, 1, 1}}},
  };
  for (const Case& c : cases) {
    TestSurface& d = makeSurface(2, 64, 64);
    fillInstances(9, c.rows);
    // The kernel may use the cell to place each copy, but has to put it back; later rows and the
    // caller rely on the same cell.
    const DrawCellView before = cell;
    EXPECT_EQ(draw(int32_t(c.rows.size())), 1) << c.name;
    EXPECT_EQ(d.pixels, expected(c.copies)) << c.name;
    // the cell is as it was, every field, skipped rows or not
    EXPECT_EQ(std::memcmp(&cell, &before, sizeof cell), 0) << c.name;
  }
}

// A source rectangle walked backwards: the scaled kernel mirrors it, the plain one draws
// nothing, which shows which kernel each row went to.
TEST_F(InstancesTest, UnitScaleGoesToThePlainKernel) {
  srcRect = {3, 0, -1, 3};
  // The first row has scale 1 and leaves no pixels. The second starts at 40 - 3 x 2 = 34 and 20 -
  // 2 x 1 = 18, and shows source columns 3 to 0, each two pixels wide.
  fillInstances(9, {{10.75f, 20.25f}, {40, 20, 2, 1}});
  TestSurface& d = makeSurface(2, 64, 64);
  EXPECT_EQ(draw(2), 1);
  std::vector<uint32_t> want(64 * 64, 0);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 8; ++x) want[size_t(18 + y) * 64 + 34 + x] = tag(3 - x / 2, y);
  EXPECT_EQ(d.pixels, want);
}

TEST_F(InstancesTest, RowRangeAndMissingCellOrSource) {
  fillInstances(9, {{5, 5}, {25, 5}, {45, 45}});
  TestSurface& d = makeSurface(2, 64, 64);
  // One row starting at row 1: just the middle copy, at 25 - 3 = 22 and 5 - 2 = 3. The surface is
  // not cleared afterwards, so the later checks show that nothing was added.
  EXPECT_EQ(draw(1, 1), 1);
  EXPECT_EQ(d.pixels, expected({{22, 3, 1, 1}}));
  EXPECT_EQ(draw(0), 1);
  EXPECT_EQ(draw(-2), 1);
  EXPECT_EQ(d.pixels, expected({{22, 3, 1, 1}}));

  Kernels.CurrentDrawCell = nullptr;
  // A missing cell or source returns 0, unlike an empty row range or a bad slot, which return 1.
  EXPECT_EQ(draw(3), 0);
  // The cell is put back so that the missing source alone accounts for the next 0.
  Kernels.CurrentDrawCell = &cell;
  gSurfaces[1].present = false;
  EXPECT_EQ(draw(3), 0);
  EXPECT_EQ(d.pixels, expected({{22, 3, 1, 1}}));
}

TEST_F(InstancesTest, FarPositionsDrawNothingAndStayInside) {
  // positions whose 16.16 form does not fit, a size past 32 bits, a scale that is not a number
  fillInstances(9, {{40000.0f, 5}, {-1e30f, 5}, {5, 5, 1e30f, 1}, {5, 5, 1, 1e9f}, {5, 5, std::nanf(""), 1}});
  TestSurface& d = makeSurface(2, 64, 64);
  EXPECT_EQ(draw(5), 1);
  EXPECT_EQ(d.pixels, std::vector<uint32_t>(64 * 64, 0));
}

}  // namespace
