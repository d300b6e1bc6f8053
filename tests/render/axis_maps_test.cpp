// Axis maps and parameter maps against values worked from the formulas.
#include "render/axis_maps.h"

#include <cstring>
#include <vector>

#include "render/kernels/table_slots.h"
#include "render_fixture.h"
#include "support/diag_capture.h"

namespace {

using namespace rtest;

struct Pair {
  int first, second;
  bool operator==(const Pair& o) const { return first == o.first && second == o.second; }
};
std::ostream& operator<<(std::ostream& os, const Pair& p) { return os << "(" << p.first << ", " << p.second << ")"; }

class AxisMaps : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
  void TearDown() override { TableSlots.reset(); }
  static Pair grid(int32_t slot, int32_t x, int32_t y) {
    AxisMapHeader* m = TBLaxisMap(slot);
    const AxisPair* g = reinterpret_cast<const AxisPair*>(reinterpret_cast<uint8_t*>(m) + m->gridOffset);
    const AxisPair p = g[y * m->width + x];
    return Pair{p.first, p.second};
  }
  // Column 0 to 3 of the tables: u first, u second, v first, v second.
  static std::vector<int> column(int32_t slot, int32_t which) {
    AxisMapHeader* m = TBLaxisMap(slot);
    const int32_t count = which < 2 ? m->uCount : m->vCount;
    const AxisPair* t = reinterpret_cast<const AxisPair*>(reinterpret_cast<uint8_t*>(m) +
                                                          (which < 2 ? m->uTableOffset : m->vTableOffset));
    std::vector<int> out;
    for (int32_t n = 0; n < count; ++n) out.push_back(which % 2 == 0 ? t[n].first : t[n].second);
    return out;
  }
};

TEST_F(AxisMaps, PolarMap) {
  ASSERT_NE(TBLbuildPolarMap(1, 5, 3, 10, 256), nullptr);
  EXPECT_EQ(TBLslot(1)->byteSize, 20u + 4u * (15 + 10 + 256));
  EXPECT_EQ(grid(1, 2, 1), (Pair{0, 0}));
  EXPECT_EQ(grid(1, 0, 1), (Pair{2, 127}));  // half a turn reads 32767
  EXPECT_EQ(grid(1, 4, 1), (Pair{2, 0}));
  EXPECT_EQ(grid(1, 0, 0), (Pair{2, 146}));  // trunc(atan2(-1, -2) x 32768 / pi) = -27931
  EXPECT_EQ(column(1, 0), std::vector<int>(10, 0));  // tables stay zero
  ASSERT_NE(TBLbuildPolarMap(1, 4, 5, 2, 256), nullptr);
  EXPECT_EQ(grid(1, 2, 2), (Pair{0, 0}));  // the centre is right of the middle
  EXPECT_EQ(grid(1, 2, 4), (Pair{1, 63}));  // below: 16383; u limited to uCount - 1
  EXPECT_EQ(grid(1, 2, 0), (Pair{1, 192}));  // above: 49153
}

TEST_F(AxisMaps, PerspectiveAndRotationMaps) {
  ASSERT_NE(TBLbuildPerspectiveMap(2, 5, 5, 100, 50), nullptr);
  EXPECT_EQ(grid(2, 2, 2), (Pair{0, 50}));
  EXPECT_EQ(grid(2, 4, 2), (Pair{0, 49}));  // 50 x 80000 / (2 x 50 + 80000)
  EXPECT_EQ(grid(2, 4, 4), (Pair{12, 49}));  // an eighth turn, 8191 x 100 >> 16; r = 2
  ASSERT_NE(TBLbuildPerspectiveMap(2, 5, 5, 30, 50), nullptr);
  EXPECT_EQ(grid(2, 2, 2), (Pair{0, 29}));  // limited by the u-table's count
  ASSERT_NE(TBLbuildRotationMap(3, 3, 4, 10, 20), nullptr);
  for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(grid(3, 0, y), (Pair{5, 10}));
  EXPECT_EQ(grid(3, 2, 0), (Pair{7, 10}));
  EXPECT_EQ(grid(3, 2, 1), (Pair{5, 12}));
  EXPECT_EQ(grid(3, 2, 2), (Pair{3, 10}));
}

TEST_F(AxisMaps, TableEdits) {
  ASSERT_NE(TBLbuildPolarMap(1, 2, 2, 8, 4), nullptr);
  ASSERT_TRUE(TBLeditAxisTable(1, 272, 2, 10, 6, 30));
  EXPECT_EQ(column(1, 0), (std::vector<int>{10, 10, 10, 15, 20, 25, 30, 30}));
  ASSERT_TRUE(TBLeditAxisTable(1, 273, 3, 10, 3, 30));  // both ends at 3: the start value there
  EXPECT_EQ(column(1, 1), (std::vector<int>{10, 10, 10, 10, 30, 30, 30, 30}));
  ASSERT_TRUE(TBLeditAxisTable(1, 272, 5, 1, 2, 9));  // first end above the last
  EXPECT_EQ(column(1, 0), (std::vector<int>{1, 1, 1, 1, 1, 9, 9, 9}));
  ASSERT_TRUE(TBLeditAxisTable(1, 290, 100, 1, 0, 0));
  EXPECT_EQ(column(1, 2), (std::vector<int>{0, 100, 0, -100}));
  ASSERT_TRUE(TBLeditAxisTable(1, 291, 7, 0, 16384, 0));  // no cycles: sin(p5) x p3 throughout
  EXPECT_EQ(column(1, 3), (std::vector<int>(4, 7)));
  ASSERT_TRUE(TBLeditAxisTable(1, 306, 100, 0, 16384, 2));
  EXPECT_EQ(column(1, 2), (std::vector<int>{100, 50, 0, 0}));
  ASSERT_TRUE(TBLeditAxisTable(1, 258, 70000, 0, 0, 0));  // stored as 16 bits
  EXPECT_EQ(column(1, 2), (std::vector<int>(4, 4464)));
  EXPECT_EQ(column(1, 0), (std::vector<int>{1, 1, 1, 1, 1, 9, 9, 9}));  // other columns kept
  EXPECT_FALSE(TBLeditAxisTable(1, 260, 1, 0, 0, 0));  // no such mode
  DiagCapture diag;
  EXPECT_FALSE(TBLeditAxisTable(5, 256, 1, 0, 0, 0));
  ASSERT_NE(TBLallocSlot(6, 24), nullptr);
  const AxisMapHeader lying{2, 2, 100, 0, 20, 36, 436};
  std::memcpy(TBLslot(6)->block, &lying, sizeof lying);
  EXPECT_FALSE(TBLeditAxisTable(6, 256, 1, 0, 0, 0));  // tables past the block
  EXPECT_EQ(TBLbuildPolarMap(7, 40000, 1, 1, 1), nullptr);
  EXPECT_EQ(TBLbuildRotationMap(7, 4000, 4000, 1, 1), nullptr);
  EXPECT_EQ(TBLbuildRotationMap(32, 1, 1, 1, 1), nullptr);
  EXPECT_EQ(TBLslot(7)->block, nullptr);
  EXPECT_EQ(diag.lines.size(), 5u);
}

std::vector<int> alphas(int32_t slot) {
  std::vector<int> out;
  for (uint32_t i = 0; i < TBLslot(slot)->byteSize / 8; ++i) out.push_back(TBLslot(slot)->block[i * 8 + 3]);
  return out;
}
Pair move(int32_t slot, int32_t i) {
  int16_t x, y;
  std::memcpy(&x, TBLslot(slot)->block + i * 8 + 4, 2);
  std::memcpy(&y, TBLslot(slot)->block + i * 8 + 6, 2);
  return Pair{x, y};
}

TEST_F(AxisMaps, ParameterMaps) {
  ASSERT_EQ(TBLbuildPrmMap(1, 0, 2, 2, 1), 1);
  EXPECT_EQ(TBLslot(1)->byteSize, 128u);
  EXPECT_EQ(alphas(1), (std::vector<int>{255, 226, 141, 0, 255, 226, 141, 0, 255, 226, 141, 0, 255, 226, 141, 0}));
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(move(1, i), (Pair{0, 0}));
  // The last angle is a little past a full turn: its cosine below 1 truncates 1 to 0.
  ASSERT_EQ(TBLbuildPrmMap(1, 1, 1, 1, 1), 1);
  EXPECT_EQ(move(1, 5), (Pair{1, 0}));
  EXPECT_EQ(move(1, 7), (Pair{0, 0}));
  EXPECT_EQ(alphas(1), (std::vector<int>{255, 0, 255, 0, 255, 0, 255, 0}));
  // Divisors of 0: one step (c 0) weighs fully, one angle (b 0) is 0, e 0 divides by nothing.
  ASSERT_EQ(TBLbuildPrmMap(1, 2, 0, 0, 0), 1);
  EXPECT_EQ(alphas(1), (std::vector<int>(4, 255)));
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(move(1, i), (Pair{0, 0}));  // k = 0
  ASSERT_EQ(TBLbuildPrmMap(1, 2, 0, 2, 0), 1);
  EXPECT_EQ(move(1, 3 * 4 + 3), (Pair{9, 0}));  // i 3 x k 3
  ASSERT_EQ(TBLbuildPrmMap(1, 2, 0, 2, -3), 1);
  EXPECT_EQ(move(1, 3 * 4 + 2), (Pair{-2, 0}));
  DiagCapture diag;
  EXPECT_EQ(TBLbuildPrmMap(1, 10, 10, 5, 1), 0);
  EXPECT_EQ(TBLbuildPrmMap(1, -1, 1, 1, 1), 0);
  EXPECT_EQ(TBLslot(1)->byteSize, 128u);
  EXPECT_EQ(diag.lines.size(), 2u);
}

TEST_F(AxisMaps, CommandsBuildEditAndRelease) {
  ImageWriter w;
  w.stmt("AxisMapCtrl", {Int(1), Int(2), Int(3), Int(4), Int(10), Int(20)});
  w.stmt("AxisMapCtrl", {Int(256), Int(2), Int(-4)});  // p4 to p6 left out
  w.stmt("PrmMapCtrl", {Int(0), Int(3), Int(0), Int(2), Int(2), Int(1)});
  w.stmt("PrmMapCtrl", {Int(0), Int(4), Int(0), Int(1), Int(1), Int(1)});
  w.stmt("PrmMapCtrl", {Int(255), Int(4)});
  w.stmt("PrmMapCtrl", {Int(7), Int(3)});
  TESTrunMain(w);
  EXPECT_EQ(grid(2, 2, 1), (Pair{5, 12}));  // a quarter turn, 2 along it
  EXPECT_EQ(column(2, 0), std::vector<int>(10, -4));
  EXPECT_EQ(TBLslot(3)->byteSize, 128u);
  EXPECT_EQ(TBLslot(4)->block, nullptr);
  EXPECT_EQ(TBLslot(4)->byteSize, 0u);
}

}  // namespace
