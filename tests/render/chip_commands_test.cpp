// ChipMode, ChipAlloc, ChipPrm, ChipDel and ChipUpdate from compiled scripts.
#include "render/camera.h"
#include "render/chip_commands.h"
#include "render/chips.h"
#include "render_fixture.h"
#include "script/register_file.h"
#include "support/diag_capture.h"

namespace {

using namespace rtest;

// A statement of up to seven integer operands.
void statement(ImageWriter& w, const char* name, const std::vector<int32_t>& a) {
  // The vector must hold one to seven values; any size without a case of its own is read as seven.
  switch (a.size()) {
    case 1: w.stmt(name, {Int(a[0])}); break;
    case 2: w.stmt(name, {Int(a[0]), Int(a[1])}); break;
    case 3: w.stmt(name, {Int(a[0]), Int(a[1]), Int(a[2])}); break;
    case 4: w.stmt(name, {Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])}); break;
    case 5: w.stmt(name, {Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4])}); break;
    case 6: w.stmt(name, {Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]), Int(a[5])}); break;
    default: w.stmt(name, {Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]), Int(a[5]), Int(a[6])}); break;
  }
}

// Fixture that runs each chip command as a one-statement script, so operands pass through the same
// decoding as in real scripts. Tests then look at the chip table, the cells and the registers.
class ChipCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRender();
    // The grey fill lets a test see whether a command cleared the back surface: a preset leaves 0
    // there, a bare emitter leaves the grey.
    solid(SURF_BACK, 800, 600, 0xFF404040);
  }
  static void run(const char* name, const std::vector<int32_t>& args, bool replay = false) {
    ImageWriter w;
    statement(w, name, args);
    TESTrunMain(w, replay);
  }
  // ChipAlloc into register 100 with the operands after the register; its result.
  static int32_t alloc(const std::vector<int32_t>& rest) {
    // The result register is the command's first operand, so the preset, when there is one, comes
    // second.
    std::vector<int32_t> args{100};
    args.insert(args.end(), rest.begin(), rest.end());
    run("ChipAlloc", args);
    return REGget(100);
  }
};

TEST_F(ChipCommands, SpritePresetFields) {
  // Preset 0, cells 100 up to but not including 200 in steps of 1, surface 12, and a scale of
  // 32768, which is half of 65536.
  const int32_t n = alloc({0, 100, 1, 200, 12, 32768});
  ASSERT_EQ(n, 1);
  const ChipRecord& r = *CHPchip(n);
  EXPECT_EQ(r.owner, 1);
  // No cell has been taken yet; the search for one starts at the first cell.
  EXPECT_EQ(r.cell, -1);
  EXPECT_EQ(r.spawnHandler, 1);
  EXPECT_EQ(r.period, 1);
  EXPECT_EQ(r.spawnCount, 2);
  EXPECT_EQ(r.warmupTicks, 250);
  EXPECT_EQ(r.initHandler, 2);
  EXPECT_EQ(r.emitterType, CHIP_CAMERA);
  EXPECT_EQ(r.particleType, CHIP_SPRITE);
  EXPECT_EQ(r.firstCell, 100);
  EXPECT_EQ(r.cellStep, 1);
  EXPECT_EQ(r.endCell, 200);
  EXPECT_EQ(r.zNear, 95);
  EXPECT_EQ(r.boxMinY, -4608);
  EXPECT_EQ(r.boxMaxY, 1536);
  EXPECT_EQ(r.spawnShape, 0x101);
  EXPECT_EQ(r.spawnMin[1], -1536);
  EXPECT_EQ(r.spawnMax[2], 3072);
  // Positions are in 1/256 of a world unit, so 768 puts the camera 3 units away.
  EXPECT_EQ(r.posRadius, 768);
  EXPECT_EQ(r.posSpin, 0x880048);
  EXPECT_EQ(r.vel[1], 6);
  EXPECT_EQ(r.velAngleJitter[0], 256);
  EXPECT_EQ(r.surface, 12);
  EXPECT_EQ(r.scale, 32768);
  // The preset resets the camera: the whole screen, far plane 5000, focal length 1.
  EXPECT_EQ(Cameras.Camera.farPlane, 5000.0f);
  EXPECT_EQ(Cameras.Camera.focalLength, 1.0f);
  EXPECT_EQ(px(SURF_BACK, 5, 5), 0u);
}

TEST_F(ChipCommands, PresetsDifferWhereTheTableSays) {
  struct Case {
    int32_t preset, spawnCount, warmup, init, type, boxX, spawnMinY, velY, surface;
  };
  const Case cases[] = {
      {1, 32, 100, 3, CHIP_STREAK, 1536, -1536, 64, 0},
      {2, 2, 400, 4, CHIP_TWINKLE, 4608, 1536, -8, 12},
  };
  for (const Case& c : cases) {
    resetRender();
    // Surface 12 is passed to both presets, but the streak preset keeps 0 because it draws lines,
    // not a picture.
    const ChipRecord& r = *CHPchip(alloc({c.preset, 0, 1, 10, 12, 65536}));
    EXPECT_EQ(r.spawnCount, c.spawnCount);
    EXPECT_EQ(r.warmupTicks, c.warmup);
    EXPECT_EQ(r.initHandler, c.init);
    EXPECT_EQ(r.particleType, c.type);
    EXPECT_EQ(r.boxMaxX, c.boxX);
    EXPECT_EQ(r.boxMinX, -c.boxX);
    EXPECT_EQ(r.spawnMin[1], c.spawnMinY);
    EXPECT_EQ(r.vel[1], c.velY);
    EXPECT_EQ(r.surface, c.surface);
    EXPECT_EQ(r.zNear, 90);
  }
}

TEST_F(ChipCommands, BareEmitterNeverSpawnsAndLeavesTheCamera) {
  EXPECT_EQ(alloc({}), 1);
  // 7 names no preset and gives the same bare emitter as no operand at all.
  EXPECT_EQ(alloc({7}), 2);
  EXPECT_EQ(Cameras.Camera.farPlane, 2000.0f);
  EXPECT_EQ(px(SURF_BACK, 5, 5), 0xFF404040u);
  // Fifty ticks without a spawn leave just the two emitters.
  run("ChipUpdate", {50});
  EXPECT_EQ(Chips.ChipCount, 2);
}

TEST_F(ChipCommands, OmittedOperandsReadAsZero) {
  // Preset 0 without a cell range: the range is empty and nothing spawns.
  const ChipRecord& r = *CHPchip(alloc({0}));
  EXPECT_EQ(r.firstCell, 0);
  EXPECT_EQ(r.cellStep, 0);
  EXPECT_EQ(r.endCell, 0);
  EXPECT_EQ(r.surface, 0);
  EXPECT_EQ(r.scale, 0);
  // With first and end both 0 there is no cell to give a particle, so no chip is kept and cell 0
  // is not created.
  run("ChipUpdate", {5});
  EXPECT_EQ(Chips.ChipCount, 1);
  EXPECT_EQ(SCRcell(0), nullptr);
}

TEST_F(ChipCommands, CellRangeIsKeptBelowTheMainScriptCell) {
  DiagCapture diag;
  // The start is raised from -20 to 0 and the end lowered from 4000 to 1500, with one diagnostic
  // line for each.
  const ChipRecord& r = *CHPchip(alloc({0, -20, 1, 4000, 0, 65536}));
  EXPECT_EQ(r.firstCell, 0);
  EXPECT_EQ(r.endCell, 1500);
  EXPECT_EQ(diag.lines.size(), 2u);
  resetRender();
  const Cell* script = SCRcell(CELL_MAIN_SCRIPT);
  const int32_t n = alloc({1, 1490, 1, 1500, 0, 0});
  run("ChipUpdate", {3});  // 96 streaks wanted, 10 cells there
  // One emitter and at most ten particles, one for each cell from 1490 to 1499. The test sets
  // bounds, not an exact count, because particles may also end along the way.
  EXPECT_LE(Chips.ChipCount, 11);
  EXPECT_GE(Chips.ChipCount, 2);
  // Chip 1 is the emitter, so the particles begin at 2. A free record has owner 0 and is passed
  // over.
  for (int32_t i = 2; i <= CHIP_COUNT; ++i) {
    const ChipRecord& r = *CHPchip(i);
    if (r.owner > 0) {
      EXPECT_TRUE(r.cell >= 1490 && r.cell < 1500) << r.cell;
    }
  }
  // The same pointer as before the update: the main script's cell was neither freed nor allocated
  // anew.
  EXPECT_EQ(SCRcell(CELL_MAIN_SCRIPT), script);
  ImageWriter w;
  w.stmt("ChipPrm", {Int(n), Int(13), Int(1), Int(16)});  // 1500 + 1 is kept at 1500
  w.stmt("ChipPrm", {Int(n), Int(13), Int(101), Int(255)});
  TESTrunMain(w);
  EXPECT_EQ(REGget(101), 1500);
}

TEST_F(ChipCommands, FullTableGivesZeroAndChangesNothing) {
  for (int32_t i = 0; i < CHIP_COUNT; ++i) ASSERT_GT(CHPalloc(0), 0);
  // The register starts at 55, so the 0 afterwards shows that a failed allocation does write its
  // result.
  REGset(100, 55);
  EXPECT_EQ(alloc({0, 0, 1, 10, 0, 0}), 0);
  // The far plane is not the 5000 of a preset, so the full table is noticed before the camera is
  // touched.
  EXPECT_EQ(Cameras.Camera.farPlane, 2000.0f);
}

TEST_F(ChipCommands, PrmOps) {
  struct Case {
    int32_t index, start, value, op, want;
  };
  // The arithmetic edges use field 14, which takes any 32-bit value. Fields 5 and 6 are spawnCount
  // and warmupTicks, the latter held to at most 1000, so 250 x 100 ends at 1000.
  const Case cases[] = {
      {6, 250, 10, 35, 25},                      // warm-up 250 / 10
      {14, -8, 2, 35, 2147483644},               // unsigned divide
      {14, -8, 2, 19, -4},
      {14, 7, 0, 19, 7},                         // by zero: unchanged
      {14, 7, 0, 20, 7},
      {14, 7, 0, 35, 7},
      {14, INT32_MIN, -1, 19, INT32_MIN},        // the overflowing quotient
      {14, INT32_MIN, -1, 20, 0},
      {14, -7, 2, 20, -1},
      {14, 0x0F0, 0x00F, 1, 0x0FF},
      {14, 0x0FF, 0x00F, 2, 0x0F0},
      {14, 0x0FF, 0x0F0, 3, 0x0F0},
      {14, 0x0FF, 0x101, 4, 0x1FE},
      {14, INT32_MAX, 1, 16, INT32_MIN},         // wraps
      {14, INT32_MIN, 1, 17, INT32_MAX},
      {14, 65536, 65536, 18, 0},
      {14, 3, -5, 34, -15},
      {5, 0, 2, 16, 2},                          // spawns 2 again
      {6, 250, 100, 18, 1000},                   // 25000 is kept at the warm-up bound
      {2, 0, 99, 0, 99},                         // handler fields keep any value
      {8, 1, -1000, 16, -999},
  };
  for (const Case& c : cases) {
    resetRender();
    const int32_t n = alloc({});
    // The start value is set directly, so only the operation under test goes through the script.
    CHPsetField(*CHPchip(n), c.index, c.start);
    run("ChipPrm", {n, c.index, c.value, c.op});
    EXPECT_EQ(CHPgetField(*CHPchip(n), c.index), c.want) << c.index << " op " << c.op;
  }
}

TEST_F(ChipCommands, PrmReadsIntoARegister) {
  const int32_t n = alloc({0, 0, 1, 10, 0, 0});
  // alloc left the chip's number in register 100; clearing it makes sure that the 250 comes from
  // ChipPrm.
  REGset(100, 0);
  ImageWriter w;
  w.stmt("ChipPrm", {Int(n), Int(6), Int(100), Int(255)});
  w.stmt("ChipPrm", {Int(n), Int(5), Int(-1), Int(255)});  // no register: nothing
  w.stmt("ChipPrm", {Int(n), Int(7), Int(101), Int(-3)});  // any other op reads too
  TESTrunMain(w);
  EXPECT_EQ(REGget(100), 250);
  // Field 7 is initHandler, which preset 0 sets to 2. With a reading op the third operand names a
  // register instead of a value.
  EXPECT_EQ(REGget(101), 2);
}

TEST_F(ChipCommands, PrmOutsideTheTableDoesNothing) {
  const int32_t n = alloc({});
  REGset(100, 5);
  REGset(101, 5);
  ImageWriter w;
  w.stmt("ChipPrm", {Int(0), Int(6), Int(100), Int(255)});
  // Chip numbers run from 1 to 4096, so 0 and 4097 lie just outside on either side.
  w.stmt("ChipPrm", {Int(4097), Int(6), Int(100), Int(255)});
  w.stmt("ChipPrm", {Int(2), Int(6), Int(100), Int(255)});  // not in use
  w.stmt("ChipPrm", {Int(n), Int(102), Int(101), Int(255)});
  w.stmt("ChipPrm", {Int(n), Int(-1), Int(9), Int(0)});
  TESTrunMain(w);
  EXPECT_EQ(REGget(100), 5);
  EXPECT_EQ(REGget(101), 5);
  EXPECT_EQ(Chips.ChipCount, 1);
}

TEST_F(ChipCommands, PrmStopsAndRestartsSpawning) {
  const int32_t n = alloc({0, 0, 1, 100, 0, 65536});
  // Field 5 is spawnCount. Storing 0 stops the spawning but keeps the emitter, so it can be
  // started again later.
  run("ChipPrm", {n, 5, 0, 0});
  run("ChipUpdate", {3});
  EXPECT_EQ(Chips.ChipCount, 1);
  run("ChipPrm", {n, 5, 2, 16});
  run("ChipUpdate", {3});
  // Adding 2 to the stored 0 brings back two spawns a tick: three ticks make six particles beside
  // the emitter.
  EXPECT_EQ(Chips.ChipCount, 7);
}

TEST_F(ChipCommands, DelFreesChipsAndTheCellsOfParticles) {
  const int32_t a = alloc({0, 0, 1, 10, 0, 65536});
  // The two emitters use separate cell ranges, so the cells show whose particles were freed.
  const int32_t b = alloc({0, 10, 1, 20, 0, 65536});
  run("ChipUpdate", {2});
  // Two emitters, each with two spawns a tick for two ticks, give eight particles.
  EXPECT_EQ(Chips.ChipCount, 2 + 8);
  EXPECT_NE(SCRcell(0), nullptr);
  EXPECT_NE(SCRcell(10), nullptr);
  // Deleting an emitter takes its four particles and their cells with it and leaves the other
  // emitter's chips alone.
  run("ChipDel", {a});
  EXPECT_EQ(Chips.ChipCount, 1 + 4);
  EXPECT_EQ(SCRcell(0), nullptr);
  EXPECT_NE(SCRcell(10), nullptr);
  EXPECT_EQ(CHPchip(b)->owner, b);
  // Chip number 0 stands for all chips.
  run("ChipDel", {0});
  EXPECT_EQ(Chips.ChipCount, 0);
  for (int32_t c = 0; c < 20; ++c) EXPECT_EQ(SCRcell(c), nullptr) << c;
}

TEST_F(ChipCommands, UpdateAndModeAndTheReplayGuard) {
  alloc({0, 0, 1, 1000, 0, 65536});
  // Counts of zero and below run no tick at all.
  run("ChipUpdate", {0});
  run("ChipUpdate", {-4});
  EXPECT_EQ(Chips.ChipCount, 1);
  run("ChipMode", {1});
  EXPECT_EQ(Chips.ChipDisplayMode, 1);
  run("ChipUpdate", {1});
  EXPECT_EQ(Chips.ChipCount, 3);
  const Cell* c = SCRcell(0);
  ASSERT_NE(c, nullptr);
  // In display mode 1 the cell is hidden, and its visibility is pushed on the show stack instead.
  EXPECT_EQ(c->visible, 0);
  EXPECT_EQ(c->showDepth, 3);

  // A replayed page changes nothing.
  run("ChipUpdate", {5}, true);
  // Each replayed command would change something if it ran: the mode is 1 and three chips are in
  // use.
  run("ChipMode", {0}, true);
  run("ChipDel", {0}, true);
  REGset(100, 77);
  ImageWriter w;
  w.stmt("ChipAlloc", {Int(100), Int(0)});
  TESTrunMain(w, true);
  EXPECT_EQ(Chips.ChipCount, 3);
  EXPECT_EQ(Chips.ChipDisplayMode, 1);
  // A replayed ChipAlloc does not even write its register, so a result from the first run
  // survives.
  EXPECT_EQ(REGget(100), 77);
}

TEST_F(ChipCommands, UpdateIsBounded) {
  // A bare emitter spawns nothing, which keeps the thousand ticks cheap.
  alloc({});
  DiagCapture diag;
  run("ChipUpdate", {INT32_MAX});
  ASSERT_EQ(diag.lines.size(), 1u);
  // The single line names both the count asked for and the count that was run.
  EXPECT_NE(diag.lines[0].find("ChipUpdate of 2147483647 ticks runs 1000"), std::string::npos) << diag.lines[0];
}

}  // namespace
