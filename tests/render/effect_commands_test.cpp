// CExtDraw and CExtPrm from compiled scripts, and effect cells drawn through the kernel table.
#include "render/kernels/table_slots.h"
#include "render_fixture.h"
#include "script/register_file.h"

namespace {

using namespace rtest;

// Each test writes a small script with ImageWriter, runs it with TESTrunMain and then checks the
// cell, its effect record or the back buffer, so the commands are exercised through the script
// path instead of being called directly.
class EffectCommands : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
  // PalAlloc fills a table slot; emptying the table here keeps one test's palette out of the next.
  void TearDown() override { TableSlots.reset(); }
  static Cell* fresh(int32_t n) {
    Cell* c = shown(n, 10, 4, 1, 0, 0);
    // shown leaves the change flag set. With it cleared, a later 1 can only come from the command
    // under test.
    c->changed = 0;
    return c;
  }
  // Reads through the cell's handle, so the cell must already hold a record.
  static int32_t param(const Cell* c, int32_t i) { return EFPrecord(c->effectHandle)->params[i]; }
};

TEST_F(EffectCommands, ExtDrawGivesAndTakesTheEffect) {
  Cell* c = fresh(3);
  ImageWriter w;
  w.stmt("CExtDraw", {Int(3), Int(EFFECT_PALETTE)});
  w.stmt("CExtDraw", {Int(9), Int(EFFECT_PALETTE)});  // no cell 9: nothing
  TESTrunMain(w);
  // The cell stores the mode plus one, which leaves 0 free for "no effect": mode 19 is kept as 20,
  // and -1 turns the effect off.
  EXPECT_EQ(c->effect, 20);
  ASSERT_NE(c->effectHandle, 0);
  EXPECT_EQ(EFPrecord(c->effectHandle)->owner, 3);
  EXPECT_EQ(c->changed, 1);
  EXPECT_EQ(SCRcell(9), nullptr);

  // mode + 1 wraps as a 32-bit word
  const int32_t handle = c->effectHandle;
  ImageWriter big;
  big.stmt("CExtDraw", {Int(3), Int(INT32_MAX)});
  TESTrunMain(big);
  EXPECT_EQ(c->effect, INT32_MIN);
  EXPECT_EQ(c->effectHandle, handle);  // the cell keeps its record

  c->changed = 0;
  ImageWriter off;
  off.stmt("CExtDraw", {Int(3), Int(-1)});
  TESTrunMain(off);
  EXPECT_EQ(c->effect, 0);
  EXPECT_EQ(c->effectHandle, 0);
  // Looked up by the handle saved earlier, because the cell's own handle is already 0. Owner 0
  // marks a released record.
  EXPECT_EQ(EFPrecord(handle)->owner, 0);
  EXPECT_EQ(c->changed, 1);
}

TEST_F(EffectCommands, ExtDrawOffForAFreedCellPurgesTheRecordsOfCellsThatAreGone) {
  fresh(4);
  fresh(5);
  ImageWriter w;
  w.stmt("CExtDraw", {Int(4), Int(1)}).stmt("CExtDraw", {Int(5), Int(1)});
  TESTrunMain(w);
  // Both handles are taken before the free, since cell 4 can't be asked for its handle afterwards.
  const int32_t gone = SCRcell(4)->effectHandle, kept = SCRcell(5)->effectHandle;
  SCRfreeCell(4);
  ImageWriter purge;
  purge.stmt("CExtDraw", {Int(4), Int(-1)});
  TESTrunMain(purge);
  EXPECT_EQ(EFPrecord(gone)->owner, 0);
  EXPECT_EQ(EFPrecord(kept)->owner, 5);
}

TEST_F(EffectCommands, ExtPrmSetsAndReadsParameters) {
  // Marks a row whose statement is written with three arguments, leaving the operation out.
  constexpr int32_t kOmitted = INT32_MIN;
  struct Case {
    const char* what;
    int32_t index, value, op;
    int32_t param3, reg300, changed;
  };
  // Every row starts with parameter 3 at -8. Signed division by 2 gives -4, where an unsigned one
  // would give 2147483644. For op 255 the value is a register number, so 300 names the
  // destination.
  const Case cases[] = {
      {"op omitted: set", 3, -8, kOmitted, -8, 0, 1},
      {"op 16 adds", 3, 2, 16, -6, 0, 1},
      {"op 35 divides signed", 3, 2, 35, -4, 0, 1},
      {"a zero divisor leaves the parameter", 3, 0, 19, -8, 0, 1},
      {"op 255 reads into the register without flagging", 3, 300, 255, -8, -8, 0},
      {"an unknown op changes nothing but flags", 3, 5, 99, -8, 0, 1},
      {"an index past 18 changes nothing", 19, 5, kOmitted, -8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole loop, so each row resets for itself; register 300 and the
    // parameter must not carry over from the row before.
    resetRender();
    Cell* cell = fresh(2);
    cell->effectHandle = EFPacquire(2);
    // Op 0 stores the value. Called directly it leaves the change flag at 0, which the op 255 and
    // index 19 rows rely on.
    EFPparamOp(cell->effectHandle, 3, -8, 0);
    ImageWriter w;
    if (c.op == kOmitted) w.stmt("CExtPrm", {Int(2), Int(c.index), Int(c.value)});
    else w.stmt("CExtPrm", {Int(2), Int(c.index), Int(c.value), Int(c.op)});
    TESTrunMain(w);
    EXPECT_EQ(param(cell, 3), c.param3);
    EXPECT_EQ(REGget(300), c.reg300);
    EXPECT_EQ(cell->changed, c.changed);
  }
}

TEST_F(EffectCommands, ReplayedPagesLeaveEffectsAlone) {
  Cell* c = fresh(2);
  c->effectHandle = EFPacquire(2);
  ImageWriter w;
  w.stmt("CExtPrm", {Int(2), Int(1), Int(9)}).stmt("CExtDraw", {Int(2), Int(4)});
  // The second argument runs the page as a replay, in which both commands must be passed over.
  TESTrunMain(w, true);
  EXPECT_EQ(param(c, 1), 0);
  EXPECT_EQ(c->effect, 0);
  EXPECT_EQ(c->changed, 0);
}

TEST_F(EffectCommands, APaletteCellDrawsThroughItsPalette) {
  solid(SURF_BACK, 16, 4, 0xFF000000);
  solid(10, 4, 1, 0);
  for (int32_t x = 0; x < 4; ++x) setPx(10, x, 0, uint32_t(x));  // blue 0..3: the indices
  Cell* c = fresh(1);
  c->x = 2;
  c->y = 1;
  ImageWriter w;
  w.stmt("PalAlloc", {Int(8), Int(2)});
  w.stmt("PalSet", {Int(8), Int(0), Int(0x00102030), Int(0), Int(0)});
  w.stmt("PalSet", {Int(8), Int(1), Int(0x00405060), Int(0), Int(0)});
  w.stmt("CExtDraw", {Int(1), Int(EFFECT_PALETTE)});
  w.stmt("CExtPrm", {Int(1), Int(1), Int(8)});     // table slot
  w.stmt("CExtPrm", {Int(1), Int(2), Int(2)});     // entries
  w.stmt("CExtPrm", {Int(1), Int(3), Int(0xFF)});  // mask: blue
  TESTrunMain(w);
  // Draws the one cell directly, without a frame's collecting and sorting. Its four pixels land at
  // x 2 to 5 on row 1, so x 1 and 6 must keep the background.
  DRWdrawCell(SURF_BACK, 1);
  // Opaque: the entry in blue, green and red, 0 in the fourth byte; 2 and 3 take entry 1.
  EXPECT_EQ(px(SURF_BACK, 1, 1), 0xFF000000u);
  EXPECT_EQ(px(SURF_BACK, 2, 1), 0x00102030u);
  EXPECT_EQ(px(SURF_BACK, 3, 1), 0x00405060u);
  EXPECT_EQ(px(SURF_BACK, 5, 1), 0x00405060u);
  EXPECT_EQ(px(SURF_BACK, 6, 1), 0xFF000000u);
}

TEST_F(EffectCommands, AMosaicCellReadsItsPlacementFromTheCell) {
  solid(SURF_BACK, 8, 1, 0xFF000000);
  solid(11, 4, 1, 0);
  // Four distinct shades, 0x00, 0x10, 0x20 and 0x30, so a drawn pixel tells which source column it
  // was read from.
  for (int32_t x = 0; x < 4; ++x) setPx(11, x, 0, 0xFF000000u | uint32_t(x * 16));
  Cell* c = fresh(1);
  c->source = 11;
  c->x = 2;
  ImageWriter w;
  w.stmt("CExtDraw", {Int(1), Int(EFFECT_MOSAIC)});
  // sample surface 11, blocks of 2x1, corners beyond the source drawn, a one-pixel window
  const int32_t params[][2] = {{0, 11}, {3, 2}, {4, 1}, {5, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}};
  for (const auto& p : params) w.stmt("CExtPrm", {Int(1), Int(p[0]), Int(p[1])});
  TESTrunMain(w);
  DRWdrawCell(SURF_BACK, 1);
  // Corners 0, 2, 4, 6 drawn from corner + 2 - 1; the corner's pixel, clamped to the source.
  const uint32_t expected[8] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000020,
                                0xFF000020, 0xFF000030, 0xFF000030, 0xFF000030};
  // Corner 2 lands at x 3 and 4 with column 2's 0x20. Corner 4 lands at 5 and 6, clamped to column
  // 3, hence 0x30. Corner 6 starts at 7, and its second pixel falls off the 8-pixel surface.
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(px(SURF_BACK, x, 0), expected[x]) << x;
}

}  // namespace
