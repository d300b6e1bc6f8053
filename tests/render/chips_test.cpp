// The chip engine: projection onto cells, a particle's path tick by tick, spawning, cells,
// handler indices and the page state's emitter, against values worked by hand.
#include <cmath>
#include <set>

#include "render/camera.h"
#include "render/chips.h"
#include "render_fixture.h"
#include "script/math.h"
#include "support/diag_capture.h"

namespace {

using namespace rtest;

constexpr float kHalfPi = 1.5707964f;

class ChipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRender();
    solid(SURF_BACK, 800, 600, 0);
    // The chip camera of the presets at rest: eye (0, 0, 3) at distance 3 puts the camera at
    // the origin, so the view is the identity.
    ChipRecord none{};
    CHPresetCamera(none);
    CAMset(0, 0, 3, 3, 0, 0, 0);
  }

  // A world box and a screen range nothing leaves in these tests.
  static void openWorld(ChipRecord& r) {
    r.boxMinX = r.boxMinY = r.boxMinZ = -100000;
    r.boxMaxX = r.boxMaxY = r.boxMaxZ = 100000;
    r.screenLeft = r.screenTop = -100000;
    r.screenRight = r.screenBottom = 100000;
  }
  // An emitter that spawns nothing by itself.
  static ChipRecord& emitter() {
    ChipRecord& e = *CHPchip(CHPalloc(0));
    e.firstCell = 0;
    e.cellStep = 1;
    e.endCell = 1500;
    return e;
  }
  // A particle of the emitter on its own cell, in a wide world box.
  static ChipRecord& particle(const ChipRecord& e, int32_t cell, int32_t type) {
    ChipRecord& p = *CHPchip(CHPalloc(e.chipId));
    p.particleType = type;
    SCRallocCell(cell);
    p.cell = p.firstCell = cell;
    p.endCell = cell + 1;
    p.cellStep = 1;
    openWorld(p);
    return p;
  }
  static int32_t liveParticles() {
    int32_t n = 0;
    for (int32_t i = 1; i <= CHIP_COUNT; ++i) {
      const ChipRecord& r = *CHPchip(i);
      n += r.owner > 0 && r.owner != i;
    }
    return n;
  }
};

// Worked by hand: q = drawPos / 256 through the view, p = q x P with c = 1, (1, 1) = 4/3,
// (2, 2) = k = 5000/4999, (3, 2) = -k, then p / |p|; x = trunc(800 px + 400),
// y = trunc(600 py + 300), z from zMid 70 toward zFar 45 or zNear 95, size = 800 sx x scale /
// (800 x 65536) with s = (1, 0, q.z, 1) x P / |...|.
TEST_F(ChipsTest, ProjectionOfKnownPoints) {
  struct Case {
    float yaw, distance, eyeZ;
    int32_t drawPos[3];
    int32_t scale;
    int32_t x, y, z, depth;
    float size;
  };
  const Case cases[] = {
      // q (3, -3, 4): p = (3, -4, 3k, 4) / 7.0713
      {0, 3, 3, {768, -768, 1024}, 65536, 739, -39, 60, 27809, 0.1961026f},
      // on the near plane: depth 0, the screen centre, zMid
      {0, 3, 3, {0, 0, 256}, 65536, 400, 300, 70, 0, 0.7071068f},
      // q (-10, 5, 20), twice the scale
      {0, 3, 3, {-2560, 1280, 5120}, 131072, 134, 432, 55, 41386, 0.0724455f},
      // behind the camera: negative depth goes toward zNear
      {0, 3, 3, {512, 0, -1280}, 65536, 598, 300, 88, -48776, 0.1269854f},
      // a quarter yaw, the camera at (-4, 0, 0): world (2, 1, 3) is q (-3, 1, 6)
      {kHalfPi, 4, 0, {512, 256, 768}, 65536, 116, 394, 56, 38682, 0.1269899f},
  };
  for (const Case& c : cases) {
    CAMset(0, 0, c.eyeZ, c.distance, 0, c.yaw, 0);
    ChipRecord r{};
    SCRallocCell(7);
    r.firstCell = 7;
    r.endCell = 8;
    r.zMid = 70;
    r.zFar = 45;
    r.zNear = 95;
    r.scale = c.scale;
    for (int k = 0; k < 3; ++k) r.drawPos[k] = c.drawPos[k];
    EXPECT_EQ(CHPprojectCells(r), c.depth);
    const Cell* cell = SCRcell(7);
    EXPECT_EQ(cell->x, c.x);
    EXPECT_EQ(cell->y, c.y);
    EXPECT_EQ(cell->z, c.z);
    EXPECT_NEAR(cell->scaleX, c.size, 2e-6f);
    EXPECT_EQ(cell->scaleY, cell->scaleX);
    EXPECT_EQ(cell->visible, 1);
    EXPECT_EQ(cell->changed, 1);
  }
}

TEST_F(ChipsTest, ProjectionCoversTheRangeOfSpriteCellsOnly) {
  for (int32_t n : {3, 5, 1499, 1500}) SCRallocCell(n);
  SCRcell(1500)->x = -77;
  ChipRecord r{};
  r.drawPos[2] = 256;
  r.firstCell = 2;  // cell 2 and 4 do not exist
  r.endCell = 6;
  EXPECT_EQ(CHPprojectCells(r), 0);
  EXPECT_EQ(SCRcell(3)->x, 400);
  EXPECT_EQ(SCRcell(5)->x, 400);
  // A range reaching past the sprite cells never touches the main script's cell.
  r.firstCell = 1499;
  r.endCell = 1600;
  CHPprojectCells(r);
  EXPECT_EQ(SCRcell(1499)->x, 400);
  EXPECT_EQ(SCRcell(1500)->x, -77);
  EXPECT_EQ(SCRcell(1500)->changed, 0);
  // No cell in range: the result says so.
  r.firstCell = 10;
  r.endCell = 20;
  EXPECT_EQ(CHPprojectCells(r), INT32_MIN);
}

TEST_F(ChipsTest, DisplayModeOnePushesAndHides) {
  Chips.ChipDisplayMode = 1;
  Cell* c = SCRallocCell(7);
  ChipRecord r{};
  r.drawPos[2] = 1024;
  r.firstCell = 7;
  r.endCell = 8;
  for (int i = 0; i < 4; ++i) CHPprojectCells(r);
  EXPECT_EQ(c->visible, 0);
  EXPECT_EQ(c->showDepth, 3);
  for (int32_t v : c->showStack) EXPECT_EQ(v, 1);  // the visibility each projection computed
}

TEST_F(ChipsTest, DepthFade) {
  struct Case {
    int32_t d, visible, alpha;
  };
  const Case cases[] = {
      {65536, 1, 0},      // exactly 1.0: shown, faded out
      {49152, 1, 255},    // 0.75: not faded yet
      {57344, 1, 127},    // 8192 x 255 / 16384
      {49153, 1, 254},
      {65537, 0, 0},      // -255 / 16384 truncates to 0
      {-65536, 1, 255},
      {INT32_MIN, 1, 255},
  };
  for (const Case& k : cases) {
    Cell c{};
    c.visible = 1;
    CHPdepthFade(k.d, c);
    EXPECT_EQ(c.visible, k.visible) << k.d;
    EXPECT_EQ(c.alpha, k.alpha) << k.d;
  }
}

// A streak particle (whose frame draws no random numbers) with drifts from its emitter and the
// position spin 0x880048, traced by hand:
//   every tick vel += acc + velDrift, velAngle.z += 16384, pos += vel + posDrift, then
//   pos.x += 256 sin(velAngle.x) cos(velAngle.z), pos.z += 256 sin(velAngle.x) sin(velAngle.z)
//   with velAngle.x = 16384 (sine 1).
TEST_F(ChipsTest, ParticlePathOverFourTicks) {
  ChipRecord& e = emitter();
  e.posDrift[0] = 2;
  e.velDrift[2] = -1;
  e.drawOffset[2] = 100;
  ChipRecord& p = particle(e, 9, CHIP_STREAK);
  p.vel[0] = 10;
  p.vel[1] = 6;
  p.acc[1] = 1;
  p.velAngle[0] = 16384;
  p.accAngle[2] = 16384;
  p.velRadius = 256;
  p.posSpin = 0x880048;
  const int32_t id = p.chipId;
  const uint32_t seed = Math.RandState;

  const int32_t want[4][3] = {
      {12, 7, 255},    // velAngle.z 16384: cos 0, sin 1
      {-232, 15, 253}, // 32768: cos -1, sin 0
      {-220, 24, -6},  // 49152: cos 0, sin -1
      {48, 34, -10},   // 65536: cos 1, sin 0
  };
  for (int t = 0; t < 4; ++t) {
    CHPupdateAll();
    const ChipRecord& r = *CHPchip(id);
    EXPECT_EQ(r.pos[0], want[t][0]) << "tick " << t + 1;
    EXPECT_EQ(r.pos[1], want[t][1]) << "tick " << t + 1;
    EXPECT_EQ(r.pos[2], want[t][2]) << "tick " << t + 1;
    EXPECT_EQ(r.drawPos[2], want[t][2] + 100);
    EXPECT_EQ(r.vel[1], 7 + t);
    EXPECT_EQ(r.vel[2], -1 - t);
    EXPECT_EQ(r.posRadius, 256 * (t + 1));
    EXPECT_EQ(r.posAngle[0], 16384 * (t + 1));
  }
  EXPECT_EQ(Math.RandState, seed);  // no amplitude, no draw
}

TEST_F(ChipsTest, SpinTerms) {
  const int32_t angles[3] = {16384, 8192, 0};  // sin x = 1, cos x = 0, cos y = sin y = 46340 / 65536
  struct Case {
    int32_t spin;
    int axis;
    int32_t radius, term;
  };
  const Case cases[] = {
      {0x03, 0, 1000, 0},              // bits 0 and 1 add nothing
      {0x48, 0, 1000, 1000},           // sin x, cos z
      {0x880048, 1, 1000, 0},          // the y byte is empty
      {0x880048, 2, 1000, 0},          // sin x, sin z = 0
      {0x04 << 8, 1, 1000, 0},         // cos x = 0
      {0x10, 0, 65536, 46340},         // cos y, as the table holds it
      {0x30, 0, 65536, 32766},         // cos y sin y: 46340 x 46340 >> 16
      {0x08, 0, INT32_MIN, INT32_MIN}, // sine 1 keeps even the lowest radius
  };
  for (const Case& c : cases) EXPECT_EQ(CHPspinTerm(c.spin, c.axis, c.radius, angles), c.term) << std::hex << c.spin;
}

TEST_F(ChipsTest, AllocationReusesTheLowestFreeNumber) {
  for (int32_t i = 1; i <= CHIP_COUNT; ++i) ASSERT_EQ(CHPalloc(i == 1 ? 0 : 1), i);
  EXPECT_EQ(Chips.ChipCount, CHIP_COUNT);
  EXPECT_EQ(CHPalloc(0), 0);
  EXPECT_EQ(CHPfree(17), 1);
  EXPECT_EQ(CHPalloc(1), 17);
  EXPECT_EQ(CHPchip(17)->cell, -1);
  EXPECT_EQ(CHPfree(1), 1);  // the emitter and every particle
  EXPECT_EQ(Chips.ChipCount, 0);
  EXPECT_EQ(CHPfree(0), 0);
  EXPECT_EQ(CHPfree(-1), 0);
  EXPECT_EQ(CHPfree(4097), 0);
  EXPECT_EQ(CHPalloc(0), 1);
}

TEST_F(ChipsTest, FreeingAnEmitterFreesItsParticlesAndTheirCells) {
  ChipRecord& a = emitter();
  ChipRecord& b = emitter();
  particle(a, 20, CHIP_STREAK);
  particle(b, 21, CHIP_STREAK);
  particle(a, 22, CHIP_STREAK);
  EXPECT_EQ(CHPfree(a.chipId), 1);
  EXPECT_EQ(SCRcell(20), nullptr);
  EXPECT_EQ(SCRcell(22), nullptr);
  EXPECT_NE(SCRcell(21), nullptr);
  EXPECT_EQ(Chips.ChipCount, 2);
  EXPECT_EQ(Chips.ChipNextFree, 1);
  EXPECT_EQ(CHPfree(0), 1);
  EXPECT_EQ(SCRcell(21), nullptr);
  EXPECT_EQ(Chips.ChipCount, 0);
}

TEST_F(ChipsTest, SpawnCircleInTheZxPlane) {
  ChipRecord& e = emitter();
  e.spawnHandler = 1;
  e.spawnCount = 50;
  e.initHandler = 6;  // a handler that keeps the chip without a cell
  e.spawnShape = 0x101;
  e.spawnMin[1] = 1536;
  e.spawnMax[0] = e.spawnMax[1] = e.spawnMax[2] = 1536;
  Math.RandState = 12345;
  CHPupdateAll();
  ASSERT_EQ(liveParticles(), 50);
  for (int32_t i = 2; i <= 51; ++i) {
    const ChipRecord& r = *CHPchip(i);
    EXPECT_EQ(r.pos[1], 1536);
    EXPECT_LE(double(r.pos[0]) * r.pos[0] + double(r.pos[2]) * r.pos[2], 1536.0 * 1536.0);
  }
}

// The draws of each shape in their stated order, from the shared generator.
TEST_F(ChipsTest, SpawnShapesDrawInOrder) {
  auto radius = [](int32_t lo, int32_t hi) { return int32_t(MTHrandom(uint32_t(hi - lo))) + lo; };
  auto turn = [](int64_t r, int32_t trig) { return int32_t((r * trig) >> 16); };
  for (int32_t shape : {0x111, 0x011, 0x110, 0x101, 0x000}) {
    CHPfree(0);
    ChipRecord& e = emitter();
    e.initHandler = 6;
    e.spawnShape = shape;
    const int32_t lo[3] = {-300, 100, 50}, hi[3] = {900, 700, 2050};
    for (int k = 0; k < 3; ++k) {
      e.spawnMin[k] = lo[k];
      e.spawnMax[k] = hi[k];
    }
    Math.RandState = 777;
    ASSERT_EQ(CHPspawn(e), 1);
    const ChipRecord& r = *CHPchip(2);
    Math.RandState = 777;
    int32_t want[3];
    if (shape == 0x111) {
      const int32_t rx = radius(lo[0], hi[0]), ry = radius(lo[1], hi[1]), rz = radius(lo[2], hi[2]);
      const int32_t a = int32_t(MTHrandom(65536)), b = int32_t(MTHrandom(65536));
      want[0] = turn(turn(rx, MTHcos16(a)), MTHcos16(b));
      want[1] = turn(ry, MTHsin16(a));
      want[2] = turn(rz, MTHsin16(b));
    } else if (shape == 0x011) {
      const int32_t rx = radius(lo[0], hi[0]), ry = radius(lo[1], hi[1]), a = int32_t(MTHrandom(65536));
      want[0] = turn(rx, MTHcos16(a));
      want[1] = turn(ry, MTHsin16(a));
      want[2] = radius(lo[2], hi[2]);
    } else if (shape == 0x110) {
      const int32_t ry = radius(lo[1], hi[1]), rz = radius(lo[2], hi[2]), a = int32_t(MTHrandom(65536));
      want[0] = radius(lo[0], hi[0]);
      want[1] = turn(ry, MTHcos16(a));
      want[2] = turn(rz, MTHsin16(a));
    } else if (shape == 0x101) {
      const int32_t rz = radius(lo[2], hi[2]), rx = radius(lo[0], hi[0]), a = int32_t(MTHrandom(65536));
      want[0] = turn(rx, MTHsin16(a));
      want[1] = radius(lo[1], hi[1]);
      want[2] = turn(rz, MTHcos16(a));
    } else {
      for (int k = 0; k < 3; ++k) want[k] = radius(lo[k], hi[k]);
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.pos[k], want[k]) << std::hex << shape << " axis " << k;
  }
}

TEST_F(ChipsTest, TenCellsHoldTenParticles) {
  ChipRecord& e = emitter();
  e.spawnHandler = 1;
  e.period = 1;
  e.spawnCount = 2;
  e.initHandler = 2;
  e.particleType = CHIP_SPRITE;
  e.firstCell = 100;
  e.endCell = 110;
  openWorld(e);
  DiagCapture diag;
  for (int t = 0; t < 3; ++t) CHPupdateAll();
  EXPECT_EQ(liveParticles(), 6);
  for (int t = 0; t < 20; ++t) CHPupdateAll();
  EXPECT_EQ(liveParticles(), 10);
  EXPECT_EQ(SCRcell(99), nullptr);
  EXPECT_EQ(SCRcell(110), nullptr);
  for (int32_t n = 100; n < 110; ++n) EXPECT_NE(SCRcell(n), nullptr);
  EXPECT_TRUE(diag.lines.empty());
}

TEST_F(ChipsTest, CellSearchStaysInTheSpriteCellsAndNeverLoops) {
  struct Case {
    int32_t first, step, end, cell;
    std::vector<int32_t> taken;
    int32_t want;
  };
  const Case cases[] = {
      {10, 2, 20, -1, {}, 10},
      {10, 2, 20, 14, {14}, 16},          // from the cursor on
      {10, 2, 20, 14, {14, 16, 18}, 10},  // then round from the start
      {10, 2, 20, 14, {10, 12, 14, 16, 18}, -1},
      {10, 0, 20, 12, {}, 12},            // step 0: the cursor alone
      {10, 0, 20, 12, {12}, -1},
      {10, -3, 20, 12, {12}, -1},
      {1495, 1, 1500, 1499, {1499}, 1495},  // never 1500
      {1498, 1, 1500, 1499, {1498, 1499}, -1},
  };
  SCRallocCell(1500);
  for (const Case& c : cases) {
    CHPfree(0);
    for (int32_t n = 0; n < CHIP_SPRITE_CELLS; ++n) SCRfreeCell(n);
    ChipRecord& e = emitter();
    e.firstCell = c.first;
    e.cellStep = c.step;
    e.endCell = c.end;
    e.cell = c.cell;
    for (int32_t n : c.taken) SCRallocCell(n);
    EXPECT_EQ(CHPnextCell(e.chipId), c.want) << c.first << " " << c.step << " " << c.cell;
    if (c.want >= 0) {
      EXPECT_EQ(e.cell, c.want);
    }
  }
  EXPECT_EQ(CHPnextCell(0), -1);
  EXPECT_EQ(CHPnextCell(4097), -1);
}

TEST_F(ChipsTest, CellFieldsAreKeptWithinTheSpriteCells) {
  ChipRecord& e = emitter();
  DiagCapture diag;
  struct Case {
    int32_t index, value, kept;
  };
  const Case cases[] = {
      {10, 1500, 1499}, {10, -7, -1}, {10, 42, 42}, {11, -5, 0}, {11, 1500, 1499}, {13, 1501, 1500},
      {13, 1500, 1500}, {13, -1, 0},  {12, -9, -9}, {5, 5000, 4096}, {5, -3, -3}, {6, 1001, 1000},
      {6, 400, 400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CHPsetField(e, c.index, c.value), c.kept) << c.index << " " << c.value;
    EXPECT_EQ(CHPgetField(e, c.index), c.kept);
  }
  EXPECT_FALSE(diag.lines.empty());
  // Handler fields are stored as given; they are checked where they are run.
  for (int32_t index : {2, 7, 8, 9}) EXPECT_EQ(CHPsetField(e, index, 1234567), 1234567);
  EXPECT_EQ(CHPgetField(e, 102), 0);
  EXPECT_EQ(CHPgetField(e, -1), 0);
}

TEST_F(ChipsTest, HandlerIndicesOutsideTheTableRunNothing) {
  ChipRecord& e = emitter();
  e.emitterType = 100;        // handler 105
  e.spawnHandler = 11;
  e.spawnCount = 3;
  ChipRecord& p = particle(e, 30, -6);  // handler -1
  p.pos[0] = 5;
  ChipRecord& q = particle(e, 31, INT32_MAX);  // past the end without wrapping
  q.pos[0] = 6;
  ChipRecord& s = emitter();
  s.spawnHandler = 1;
  s.spawnCount = 1;
  s.initHandler = -2147483647 - 1;
  DiagCapture diag;
  EXPECT_EQ(CHPupdateAll(), 0);
  EXPECT_EQ(p.pos[0], 5);  // not moved
  EXPECT_EQ(q.pos[0], 6);
  EXPECT_EQ(Chips.ChipCount, 4);  // the spawn with no init handler was undone
  EXPECT_FALSE(diag.lines.empty());
  EXPECT_EQ(CHPrunHandler(10, p), 0);
  EXPECT_EQ(CHPrunHandler(-1, p), 0);
  EXPECT_EQ(CHPrunHandler(INT64_MAX, p), 0);
}

TEST_F(ChipsTest, AnOwnerOutsideTheTableGivesNoDrift) {
  ChipRecord& e = emitter();
  e.posDrift[0] = 1000;
  ChipRecord& p = particle(e, 33, CHIP_STREAK);
  p.vel[0] = 3;
  CHPsetField(p, 1, 99999);  // a script may name any owner
  CHPupdateAll();
  EXPECT_EQ(p.pos[0], 3);
  EXPECT_EQ(p.owner, 99999);
}

TEST_F(ChipsTest, BurstStopsWhenTheTableIsFull) {
  ChipRecord& e = emitter();
  e.spawnHandler = 1;
  e.spawnCount = CHIP_MAX_SPAWN_COUNT;
  e.initHandler = 6;
  const uint32_t before = Math.RandState;
  CHPupdateAll();
  EXPECT_EQ(Chips.ChipCount, CHIP_COUNT);
  // The draws stop with the spawns: 4095 spawns of three box draws each, none after.
  Math.RandState = before;
  for (int i = 0; i < 3 * 4095; ++i) MTHrandom(1);
  const uint32_t want = Math.RandState;
  CHPfree(0);
  ChipRecord& f = emitter();
  f.spawnHandler = 1;
  f.spawnCount = CHIP_MAX_SPAWN_COUNT;
  f.initHandler = 6;
  Math.RandState = before;
  CHPupdateAll();
  EXPECT_EQ(Math.RandState, want);
}

TEST_F(ChipsTest, ParticlesEndWithTheirCellOrOutsideTheBox) {
  ChipRecord& e = emitter();
  ChipRecord& gone = particle(e, 40, CHIP_SPRITE);
  ChipRecord& out = particle(e, 41, CHIP_TWINKLE);
  ChipRecord& stays = particle(e, 42, CHIP_STREAK);
  const int32_t goneId = gone.chipId, outId = out.chipId, staysId = stays.chipId;
  out.vel[0] = 200;
  out.boxMaxX = 100;
  stays.screenRight = 399;  // projected to x 400: hidden but alive
  stays.drawPos[2] = 512;
  stays.pos[2] = 512;
  SCRfreeCell(40);
  CHPupdateAll();
  EXPECT_EQ(CHPchip(goneId)->owner, 0);
  EXPECT_EQ(CHPchip(outId)->owner, 0);
  EXPECT_EQ(SCRcell(41), nullptr);
  EXPECT_EQ(CHPchip(staysId)->owner, e.chipId);
  EXPECT_EQ(SCRcell(42)->x, 400);
  EXPECT_EQ(SCRcell(42)->visible, 0);
}

TEST_F(ChipsTest, StreakSpreadsSidewaysAndDrawsItsTrail) {
  ChipRecord& e = emitter();
  e.initHandler = 3;
  e.particleType = CHIP_STREAK;
  e.vel[1] = 64;
  e.firstCell = 200;
  e.endCell = 1500;
  openWorld(e);
  std::set<int32_t> seen;
  Math.RandState = 99;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(CHPspawn(e), 1);
    const ChipRecord& r = *CHPchip(Chips.ChipNextFree - 1);
    EXPECT_LE(std::abs(r.vel[0]), 7);
    EXPECT_LE(std::abs(r.vel[2]), 7);
    EXPECT_EQ(r.vel[1], 64);
    seen.insert(r.vel[0] > 0 ? 1 : r.vel[0] < 0 ? -1 : 0);
  }
  EXPECT_TRUE(seen.count(1) && seen.count(-1));
  const Cell* c = SCRcell(200);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->effect, EFFECT_LINE + 1);
  EXPECT_EQ(c->blend, BLEND_OPAQUE);
  const EffectRecord* fx = EFPrecord(c->effectHandle);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->params[1], 0x000FFFFF);
  EXPECT_EQ(fx->params[6], 1);
  for (int32_t i : {2, 4, 9, 11, 13}) EXPECT_EQ(fx->params[i], c->x);
  for (int32_t i : {3, 5, 10, 12, 14}) EXPECT_EQ(fx->params[i], c->y);

  // The trail: after five ticks the start is the position of four ticks before the end.
  CHPfree(0);
  ChipRecord& f = emitter();
  f.initHandler = 3;
  f.particleType = CHIP_STREAK;
  f.firstCell = 300;
  f.endCell = 301;
  openWorld(f);
  ASSERT_EQ(CHPspawn(f), 1);
  ChipRecord& s = *CHPchip(2);
  s.pos[0] = -2560;
  s.pos[2] = 1280;
  s.vel[0] = 300;
  std::vector<std::pair<int32_t, int32_t>> path;
  for (int t = 0; t < 5; ++t) {
    CHPupdateAll();
    path.emplace_back(SCRcell(300)->x, SCRcell(300)->y);
  }
  const EffectRecord* trail = EFPrecord(SCRcell(300)->effectHandle);
  EXPECT_NE(path[0].first, path[4].first);
  EXPECT_EQ(trail->params[2], path[0].first);
  EXPECT_EQ(trail->params[3], path[0].second);
  EXPECT_EQ(trail->params[9], path[1].first);
  EXPECT_EQ(trail->params[11], path[2].first);
  EXPECT_EQ(trail->params[13], path[3].first);
  EXPECT_EQ(trail->params[4], path[4].first);
  EXPECT_EQ(trail->params[5], path[4].second);
}

TEST_F(ChipsTest, TwinkleAlphaFollowsItsPhase) {
  ChipRecord& e = emitter();
  e.initHandler = 4;
  e.vel[1] = -8;
  e.firstCell = 50;
  e.endCell = 51;
  ASSERT_EQ(CHPspawn(e), 1);
  ChipRecord& t = *CHPchip(2);
  EXPECT_LE(std::abs(t.vel[0]), 15);  // (rand(8) x cos x 2) >> 16
  EXPECT_EQ(SCRcell(50)->blend, BLEND_ADD);
  t.particleType = CHIP_TWINKLE;
  openWorld(t);
  for (int i = 0; i < 10; ++i) {
    CHPupdateAll();
    EXPECT_EQ(SCRcell(50)->alpha, ((MTHsin16(t.twinklePhase) * 128) >> 16) + 127);
  }
}

TEST_F(ChipsTest, SpriteCellTakesTheSurfaceHalvedAsOrigin) {
  solid(12, 9, 6, 0xFFFFFFFF);
  ChipRecord& e = emitter();
  e.initHandler = 2;
  e.surface = 12;
  e.firstCell = 60;
  e.endCell = 61;
  e.spawnMin[2] = e.spawnMax[2] = 1024;  // spawned at (0, 0, 4)
  ASSERT_EQ(CHPspawn(e), 1);
  const Cell* c = SCRcell(60);
  EXPECT_EQ(c->source, 12);
  EXPECT_EQ(c->srcW, 9);
  EXPECT_EQ(c->srcH, 6);
  EXPECT_EQ(c->originX, 4);
  EXPECT_EQ(c->originY, 3);
  EXPECT_EQ(c->blend, BLEND_ADD);
  EXPECT_EQ(c->visible, 1);
  EXPECT_EQ(c->x, 400);
  // A second spawn finds no cell: undone, no chip kept.
  EXPECT_EQ(CHPspawn(e), 0);
  EXPECT_EQ(Chips.ChipCount, 2);
}

TEST_F(ChipsTest, TwinkleCellTakesThePatternOfItsSurface) {
  solid(13, 64, 16, 0xFFFFFFFF);
  PatternRect frames[3] = {{0, 0, 16, 16, 8, 8}, {16, 0, 32, 16, 3, 5}, {}};
  ASSERT_TRUE(DXGLsetPatterns(13, frames, 1));
  ChipRecord& e = emitter();
  e.initHandler = 4;
  e.surface = 13;
  e.pattern = 1;
  e.firstCell = 61;
  e.endCell = 62;
  ASSERT_EQ(CHPspawn(e), 1);
  const Cell* c = SCRcell(61);
  EXPECT_EQ(c->source, 13);
  EXPECT_EQ(c->srcX, 16);
  EXPECT_EQ(c->srcW, 32);
  EXPECT_EQ(c->originX, 3);
  EXPECT_EQ(c->originY, 5);
  // A pattern past the table's end leaves the cell's frame as it was.
  e.pattern = 7;
  e.firstCell = 62;
  e.endCell = 63;
  ASSERT_EQ(CHPspawn(e), 1);
  EXPECT_EQ(SCRcell(62)->srcW, 0);
}

TEST_F(ChipsTest, CameraChipSetsThePose) {
  ChipRecord r{};
  r.posRadius = 768;
  CHPapplyCamera(r);
  EXPECT_EQ(Cameras.Pose.eye.x, 0.0f);
  EXPECT_EQ(Cameras.Pose.eye.y, 0.0f);
  EXPECT_EQ(Cameras.Pose.eye.z, 3.0f);
  EXPECT_EQ(Cameras.Pose.distance, 3.0f);
  // A quarter pitch lifts the eye by the radius: sin 1 x 768 / 256.
  r.posAngle[0] = 16384;
  r.pos[0] = 512;
  CHPapplyCamera(r);
  EXPECT_EQ(Cameras.Pose.eye.x, 2.0f);
  EXPECT_EQ(Cameras.Pose.eye.y, 3.0f);
  EXPECT_EQ(Cameras.Pose.eye.z, 0.0f);
  EXPECT_FLOAT_EQ(Cameras.Pose.angles.x, kHalfPi);
  // A quarter yaw moves it along x: cos 0 x sin 1 x 768 >> 32 = 768.
  r.posAngle[0] = 0;
  r.posAngle[1] = 16384;
  r.pos[0] = 0;
  CHPapplyCamera(r);
  EXPECT_EQ(Cameras.Pose.eye.x, 3.0f);
  EXPECT_EQ(Cameras.Pose.eye.z, 0.0f);
  EXPECT_FLOAT_EQ(Cameras.Pose.angles.y, kHalfPi);
}

// ---- The page state's emitter

TEST_F(ChipsTest, SaveWritesTheLowestEmitterOrZeros) {
  uint8_t bytes[CHIP_RECORD_BYTES];
  std::fill(std::begin(bytes), std::end(bytes), 0xAA);
  CHPsaveEmitter(bytes);
  for (uint8_t b : bytes) ASSERT_EQ(b, 0);

  ChipRecord& a = emitter();
  particle(a, 70, CHIP_STREAK);
  ChipRecord& b = emitter();
  b.warmupTicks = 0x01020304;
  CHPfree(a.chipId);  // b is now the lowest emitter, at number 3
  CHPsaveEmitter(bytes);
  EXPECT_EQ(bytes[0], 3);  // chipId
  EXPECT_EQ(bytes[4], 3);  // owner
  EXPECT_EQ(bytes[24], 0x04);  // warmupTicks, little-endian
  EXPECT_EQ(bytes[27], 0x01);
  EXPECT_EQ(bytes[40], 0xFF);  // cell -1
  EXPECT_EQ(bytes[43], 0xFF);
}

TEST_F(ChipsTest, RestoreMakesTheEmitterAndWarmsItUp) {
  ChipRecord saved{};
  saved.chipId = saved.owner = 7;
  saved.spawnHandler = 1;
  saved.spawnCount = 2;
  saved.period = 1;
  saved.warmupTicks = 5;
  saved.initHandler = 6;
  saved.emitterType = CHIP_CAMERA;
  saved.particleType = CHIP_NONE;
  saved.cell = -1;
  saved.posRadius = 768;
  uint8_t bytes[CHIP_RECORD_BYTES];
  std::memcpy(bytes, &saved, sizeof bytes);
  Cameras.Camera.farPlane = 1.0f;
  EXPECT_EQ(CHPrestoreEmitter(bytes), 1);
  const ChipRecord& r = *CHPchip(1);
  EXPECT_EQ(r.chipId, 1);
  EXPECT_EQ(r.owner, 1);
  EXPECT_EQ(r.posRadius, 768);
  EXPECT_EQ(Chips.ChipCount, 1 + 2 * 5);  // five warm-up ticks of two spawns
  EXPECT_EQ(Cameras.Camera.farPlane, 5000.0f);
  EXPECT_EQ(Cameras.Camera.focalLength, 1.0f);
  EXPECT_EQ(Cameras.Pose.distance, 3.0f);

  // A record without an emitter makes nothing.
  CHPfree(0);
  uint8_t zeros[CHIP_RECORD_BYTES] = {};
  EXPECT_EQ(CHPrestoreEmitter(zeros), 0);
  EXPECT_EQ(Chips.ChipCount, 0);
}

TEST_F(ChipsTest, RestoreRefusesFieldsTheEngineNeverStores) {
  struct Case {
    int32_t index, value;
  };
  const Case cases[] = {
      {2, 10},  {2, -1}, {7, 12345}, {8, 5}, {8, -6}, {9, INT32_MAX}, {9, INT32_MIN},  // handlers
      {6, 1001}, {5, 4097},                                                           // warm-up, burst
      {10, -2}, {10, 1500}, {11, -1}, {11, 1500}, {13, 1501}, {13, -1},                // cells
  };
  for (const Case& c : cases) {
    CHPfree(0);
    ChipRecord saved{};
    saved.chipId = saved.owner = 1;
    saved.cell = -1;
    saved.warmupTicks = 3;
    std::memcpy(reinterpret_cast<char*>(&saved) + 4 * c.index, &c.value, 4);
    uint8_t bytes[CHIP_RECORD_BYTES];
    std::memcpy(bytes, &saved, sizeof bytes);
    DiagCapture diag;
    EXPECT_EQ(CHPrestoreEmitter(bytes), -1) << c.index << " " << c.value;
    EXPECT_EQ(Chips.ChipCount, 0);
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_NE(diag.lines[0].find("saved emitter chip refused"), std::string::npos) << diag.lines[0];
  }
  // The edges themselves load.
  ChipRecord edge{};
  edge.chipId = edge.owner = 1;
  edge.cell = 1499;
  edge.firstCell = 1499;
  edge.endCell = 1500;
  edge.spawnHandler = 9;
  edge.emitterType = -5;
  edge.particleType = 4;
  edge.warmupTicks = -4;
  uint8_t bytes[CHIP_RECORD_BYTES];
  std::memcpy(bytes, &edge, sizeof bytes);
  EXPECT_EQ(CHPrestoreEmitter(bytes), 1);
}

}  // namespace
