// Mesh tables: points, generators worked by hand at quarter-turn angles, and the guards.
#include "render/mesh_tables.h"

#include <cstdint>
#include <vector>

#include "render/kernels/table_slots.h"
#include "render_fixture.h"
#include "script/math.h"
#include "script/register_file.h"
#include "support/diag_capture.h"

namespace {

using namespace rtest;

struct P {
  int x, y;
  bool operator==(const P& o) const { return x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& os, const P& p) { return os << "(" << p.x << ", " << p.y << ")"; }

class MeshTables : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
  void TearDown() override { TableSlots.reset(); }
  static std::vector<P> points(int32_t slot) {
    MeshView m;
    EXPECT_TRUE(BLTmeshView(slot, m));
    std::vector<P> out;
    for (int32_t r = 0; r < m.height; ++r)
      for (int32_t c = 0; c < m.width; ++c) out.push_back(P{m.at(c, r).x, m.at(c, r).y});
    return out;
  }
  // o3 to o14 as the generator takes them.
  static std::vector<P> generate(int32_t w, int32_t h, int32_t mode, std::vector<int32_t> o) {
    o.resize(MESH_AUTO_OPERANDS, 0);
    EXPECT_NE(TBLallocMesh(1, w, h), nullptr);
    EXPECT_TRUE(TBLmeshAuto(1, mode, o.data()));
    return points(1);
  }
};

TEST_F(MeshTables, TheQuarterTurnsThisFileWorksWithAreExact) {
  EXPECT_EQ(MTHcos16(0), 65536);
  EXPECT_EQ(MTHcos16(16384), 0);
  EXPECT_EQ(MTHsin16(16384), 65536);
  EXPECT_EQ(MTHcos16(32768), -65536);
  EXPECT_EQ(MTHsin16(32768), 0);
  int32_t a = -1, len = -1;
  MTHangleDist(&a, &len, 16, 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(len >> 8, 16);
  MTHangleDist(&a, &len, 0, 16);
  EXPECT_EQ(a, 16384);
}

TEST_F(MeshTables, AllocationSizesAndSinglePoints) {
  ASSERT_NE(TBLallocSlot(2, 100), nullptr);  // another table: replaced
  ASSERT_NE(TBLallocMesh(2, 3, 2), nullptr);
  EXPECT_EQ(TBLslot(2)->byteSize, 4u + 4u * 6u);
  EXPECT_EQ(points(2), std::vector<P>(6, P{0, 0}));
  const MeshPoint* p = TBLsetMeshPoint(2, 1, 0, 16, 0, 0, 16384, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((P{p->x, p->y}), (P{0, 10}));
  p = TBLsetMeshPoint(2, 2, 1, 32, 5, 0, 16384, 2);  // (5, 0) turned a quarter, 2 longer
  EXPECT_EQ((P{p->x, p->y}), (P{0, 7}));
  p = TBLsetMeshPoint(2, 0, 1, 32, 0, 0, 32768, 9);  // as mode 16
  EXPECT_EQ((P{p->x, p->y}), (P{-9, 0}));
  p = TBLsetMeshPoint(2, 0, 0, 3, 70000, -3, 0, 0);  // low 16 bits
  EXPECT_EQ((P{p->x, p->y}), (P{4464, -3}));

  DiagCapture diag;
  EXPECT_EQ(TBLsetMeshPoint(2, 3, 0, 0, 1, 1, 0, 0), nullptr);
  EXPECT_EQ(TBLsetMeshPoint(2, 0, -1, 0, 1, 1, 0, 0), nullptr);
  EXPECT_EQ(TBLsetMeshPoint(5, 0, 0, 0, 1, 1, 0, 0), nullptr);  // empty slot
  EXPECT_EQ(TBLallocMesh(2, 65536, 1), nullptr);
  EXPECT_EQ(TBLallocMesh(2, 4096, 4096), nullptr);  // too many points
  EXPECT_EQ(TBLallocMesh(32, 1, 1), nullptr);
  EXPECT_EQ(TBLslot(2)->byteSize, 28u);  // refusals leave the slot
  EXPECT_EQ(diag.lines.size(), 6u);
  // A block too small for the size it records is no mesh.
  ASSERT_NE(TBLallocSlot(6, 8), nullptr);
  TBLslot(6)->block[0] = 3;
  TBLslot(6)->block[2] = 3;
  MeshView m;
  EXPECT_FALSE(BLTmeshView(6, m));
}

TEST_F(MeshTables, RingWobble) {
  // Radius ((cos 0 + 65536) x 10) / 131072 = 10, a quarter turn per column.
  EXPECT_EQ(generate(3, 1, 0, {0, 0, 0, 10, 16384, 0, 0, 0}), (std::vector<P>{{10, 0}, {0, 10}, {-10, 0}}));
  // Row 1 starts a quarter on and its radius phase is half a turn: radius 0.
  EXPECT_EQ(generate(1, 2, 0, {0, 0, 0, 10, 0, 16384, 0, 32768}), (std::vector<P>{{10, 0}, {0, 0}}));
}

TEST_F(MeshTables, Ripple) {
  // Centre (0, 0), amplitude 100, wavelength 32, direction 0: D = 0, 16, 32.
  EXPECT_EQ(generate(3, 1, 16, {0, 0, 0, 100, 32, 0, 0, 0}), (std::vector<P>{{100, 0}, {-100, 0}, {100, 0}}));
  // Radial: the point below the centre is pushed along +y by W = -100.
  EXPECT_EQ(generate(1, 2, 16, {0, 0, 0, 100, 32, 0, 0, -1}), (std::vector<P>{{100, 0}, {0, -100}}));
  // Fade from 8 to 24: at D = 16 the amplitude is cos(1/8 turn) x 100 >> 16 = 70; beyond 24 none.
  EXPECT_EQ(generate(3, 1, 16, {0, 0, 0, 100, 32, 8, 24, 0}), (std::vector<P>{{100, 0}, {-70, 0}, {0, 0}}));
  // Fade radii the other way round: nothing beyond the second, no fade before it.
  EXPECT_EQ(generate(3, 1, 16, {0, 0, 0, 100, 32, 24, 16, 0}), (std::vector<P>{{100, 0}, {-100, 0}, {0, 0}}));
  // Wavelength 0: the remainder and the quotient keep their dividends, (D << 16) is a whole
  // number of turns, and every point gets the full amplitude.
  EXPECT_EQ(generate(3, 1, 16, {0, 0, 0, 100, 0, 0, 0, 0}), (std::vector<P>(3, P{100, 0})));
}

TEST_F(MeshTables, TwirlSwirlAndRadialWave) {
  // A quarter base turn: the corner at (16, 0) samples (0, 16).
  EXPECT_EQ(generate(2, 1, 17, {0, 0, 16384, 100, 0}), (std::vector<P>{{0, 0}, {-16, 16}}));
  std::vector<int32_t> o{5, -7, 1000, 40, 9000};
  EXPECT_EQ(generate(4, 3, 17, o), generate(4, 3, 18, o));
  // Radius 0 at the centre divides 0 by 0: the centre stays (0, 0).
  EXPECT_EQ(generate(2, 1, 17, {0, 0, 0, 0, 5000})[0], (P{0, 0}));
  EXPECT_EQ(generate(3, 2, 19, {0, 0, 5000, 0, 20}), (std::vector<P>(6, P{0, 0})));
  EXPECT_EQ(generate(3, 2, 19, {0, 0, 5000, 10, 4}), (std::vector<P>(6, P{-4096, -4096})));
  // Amplitude 4 at phase a quarter turn, half wavelength 32: D = 16 gives 4 toward the centre.
  EXPECT_EQ(generate(2, 1, 20, {0, 0, 16384, 32, 4}), (std::vector<P>{{0, 0}, {-4, 0}}));
  // Half wavelength 0: (D << 15) stays, a multiple of half a turn, whose sine is 0.
  EXPECT_EQ(generate(3, 1, 20, {0, 0, 16384, 0, 4}), (std::vector<P>(3, P{0, 0})));
}

TEST_F(MeshTables, APlaneOnTheScreenMovesNothing) {
  EXPECT_EQ(generate(4, 3, 128, {20, 10, 0, 256, 0, 0, 0, 65536, 65536, 0, 0, 0}), (std::vector<P>(12, P{0, 0})));
}

TEST_F(MeshTables, JitterDrawsTwoNumbersAPointAndRepeatsFromItsSeed) {
  Math.RandState = 12345;
  const std::vector<P> first = generate(3, 2, 1, {0, 0, 0, 50});
  const uint32_t after = Math.RandState;
  Math.RandState = 12345;
  for (int i = 0; i < 12; ++i) MTHrandom(1);
  EXPECT_EQ(Math.RandState, after);
  Math.RandState = 12345;
  EXPECT_EQ(generate(3, 2, 1, {0, 0, 0, 50}), first);
  EXPECT_NE(first, std::vector<P>(6, P{0, 0}));
}

TEST_F(MeshTables, OperandsAtTheEndsOfTheRangeWrapWithoutFault) {
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  for (int32_t mode : {0, 1, 16, 17, 19, 20, 128})
    for (const std::vector<int32_t>& o : {std::vector<int32_t>{lo, hi, hi, hi, -1, 1, hi, -1, hi, lo, hi, lo},
                                          std::vector<int32_t>{hi, lo, lo, lo, lo, lo, lo, lo, lo, hi, lo, hi},
                                          std::vector<int32_t>{0, 0, lo, hi, hi, lo, 0, 0, 0, 0, 0, 0}}) {
      SCOPED_TRACE(mode);
      generate(5, 4, mode, o);
    }
  const MeshPoint* p = nullptr;
  ASSERT_NE(TBLallocMesh(2, 1, 1), nullptr);
  p = TBLsetMeshPoint(2, 0, 0, 32, lo, lo, hi, hi);
  EXPECT_NE(p, nullptr);
}

TEST_F(MeshTables, ModesWithoutAGeneratorLeaveTheMesh) {
  ASSERT_NE(TBLallocMesh(1, 2, 2), nullptr);
  TBLsetMeshPoint(1, 1, 1, 0, 3, 4, 0, 0);
  const std::vector<int32_t> o(MESH_AUTO_OPERANDS, 1);
  for (int32_t mode : {2, 129, -1}) EXPECT_TRUE(TBLmeshAuto(1, mode, o.data()));
  EXPECT_EQ(points(1), (std::vector<P>{{0, 0}, {0, 0}, {0, 0}, {3, 4}}));
}

TEST_F(MeshTables, CommandsReadOmittedOperandsAsZeroAndCheckRegisters) {
  REGset(10, 5);
  REGset(11, 6);
  ImageWriter w;
  w.stmt("PDiv16Alloc", {Int(1), Int(2), Int(1)});
  w.stmt("PDiv16Auto", {Int(1), Int(0), Int(0), Int(0), Int(0), Int(10)});  // o7 to o14 left out
  w.stmt("PDiv16Set", {Int(1), Int(1), Int(0), Int(0), Int(-2), Int(3), Int(0), Int(0)});
  w.stmt("PDiv16Get", {Int(1), Int(1), Int(0), Int(-1), Int(11)});
  w.stmt("PDiv16Get", {Int(1), Int(0), Int(0), Int(10), Int(5000)});  // refused
  w.stmt("PDiv16Get", {Int(1), Int(2), Int(0), Int(10), Int(11)});    // refused
  DiagCapture diag;
  TESTrunMain(w);
  EXPECT_EQ(points(1), (std::vector<P>{{10, 0}, {-2, 3}}));
  EXPECT_EQ(REGget(10), 5);
  EXPECT_EQ(REGget(11), 3);
  EXPECT_EQ(diag.lines.size(), 2u);
}

}  // namespace
