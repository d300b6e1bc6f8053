// Cell patterns: frame tables built by script subroutines, and frames selected at once or on
// a timer.
#include "render/cell_patterns.h"
#include "render_fixture.h"

namespace {

using namespace rtest;

// Builds frame tables from script and selects frames from them. CellTSet calls a label as a
// subroutine, its CellI lines collect frames, and a line with zero width or height closes the
// list, hands it to the surface and returns. CCell then copies a frame into a cell at once, and
// CCellA also holds the thread for some frames. A number written to the main script's work area
// shows how far the script got.
class CellPatterns : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
  // The main script's cell must exist, since the result of SCRcell is used without a null check.
  static int32_t marker() { return SCRcell(CELL_MAIN_SCRIPT)->work[0]; }
};

// The statement that shows the main script went on after a build.
void mark(ImageWriter& w, int32_t v) { w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(v), Int(0)}); }

// Copies the table into plain arrays that EXPECT_EQ can compare. It is empty both for a missing
// surface and for one without a table.
std::vector<std::array<int32_t, 6>> table(int32_t surface) {
  std::vector<std::array<int32_t, 6>> out;
  const Surface* s = DXGLsurf(surface);
  if (!s || !s->patternTable) return out;
  for (int32_t i = 0; i < s->patternCount; ++i) {
    const PatternRect& p = s->patternTable[i];
    out.push_back({p.x, p.y, p.width, p.height, p.hotX, p.hotY});
  }
  return out;
}

TEST_F(CellPatterns, ASubroutineOfFrameLinesGivesTheSurfaceItsTable) {
  solid(10, 64, 64, 0);
  solid(11, 64, 64, 0);
  ImageWriter w = script();
  w.stmt("CellTSet", {Int(10), Str("frames")});
  mark(w, 1);
  w.stmt("CellTSet", {Int(11), Str("short")});
  // Mode 16 adds where mark() sets, so 1 + 2 = 3 shows that the script went on after both builds,
  // in order.
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(2), Int(16)});
  // Keeps the main script from running on into the subroutine lines below it.
  w.stmt("Wait", {Int(100000)});
  w.label("frames");
  w.stmt("CellI", {Int(0), Int(0), Int(16), Int(16), Int(8), Int(15)});
  w.stmt("CellI", {Int(16), Int(0), Int(16), Int(16), Int(8), Int(15)});
  w.stmt("CellI", {Int(32), Int(0), Int(16), Int(24), Int(-1), Int(2)});
  w.stmt("CellI", {Int(0), Int(0), Int(0), Int(0), Int(0), Int(0)});
  // A zero height ends the list as well.
  w.label("short");
  w.stmt("CellI", {Int(1), Int(2), Int(3), Int(4), Int(5), Int(6)});
  w.stmt("CellI", {Int(10), Int(10), Int(32), Int(0), Int(0), Int(0)});
  runStatements(w);
  EXPECT_EQ(marker(), 3);
  // Depth 0 means that each closing line also returned from its subroutine.
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);
  using P = std::array<int32_t, 6>;
  EXPECT_EQ(table(10), (std::vector<P>{{0, 0, 16, 16, 8, 15}, {16, 0, 16, 16, 8, 15}, {32, 0, 16, 24, -1, 2}}));
  EXPECT_EQ(table(11), (std::vector<P>{{1, 2, 3, 4, 5, 6}}));
  EXPECT_TRUE(PatternBuild.PatternBuildList.empty());
}

TEST_F(CellPatterns, AMissingLabelCallsNothingAndASecondBuildDropsTheFirst) {
  solid(10, 64, 64, 0);
  solid(11, 64, 64, 0);
  ImageWriter w = script();
  // With no such label there is nothing to call: one message box appears and the next statement
  // runs.
  w.stmt("CellTSet", {Int(10), Str("nowhere")});
  mark(w, 1);
  w.stmt("CellTSet", {Int(10), Str("outer")});
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(2), Int(16)});
  w.stmt("Wait", {Int(100000)});
  // The inner build starts while the outer one is open: the outer frame is dropped.
  w.label("outer");
  w.stmt("CellI", {Int(5), Int(5), Int(5), Int(5), Int(0), Int(0)});
  w.stmt("CellTSet", {Int(11), Str("inner")});
  w.stmt("CellI", {Int(0), Int(0), Int(0), Int(0), Int(0), Int(0)});
  w.label("inner");
  w.stmt("CellI", {Int(7), Int(7), Int(7), Int(7), Int(0), Int(0)});
  w.stmt("CellI", {Int(0), Int(0), Int(0), Int(0), Int(0), Int(0)});
  runStatements(w);
  ASSERT_EQ(TESTboxes.size(), 1u);
  EXPECT_EQ(TESTboxes[0], "Label label not found.\n");
  EXPECT_EQ(marker(), 3);
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);
  // The outer frame (5, 5, 5, 5) was collected but never handed over, so surface 10 has no table.
  EXPECT_TRUE(table(10).empty());
  using P = std::array<int32_t, 6>;
  EXPECT_EQ(table(11), (std::vector<P>{{7, 7, 7, 7, 0, 0}}));
}

TEST_F(CellPatterns, SelectingAFrameFlagsOnlyAChangeAndTheTimerHoldsTheThread) {
  solid(10, 64, 64, 0);
  // The empty last entry ends the list, leaving frames 0 to 2.
  PatternRect frames[] = {{0, 0, 16, 16, 8, 8}, {16, 0, 16, 16, 8, 8}, {32, 0, 16, 16, 0, 0}, {}};
  ASSERT_TRUE(DXGLsetPatterns(10, frames, 1));
  Cell* c = shown(1, 10, 4, 4, 0, 0);
  c->changed = 0;
  ImageWriter w = script();
  w.stmt("CCell", {Int(1), Int(2)});
  runStatements(w);
  c = SCRcell(1);
  EXPECT_EQ(c->srcX, 32);
  EXPECT_EQ(c->srcW, 16);
  EXPECT_EQ(c->changed, 1);
  c->changed = 0;
  ImageWriter again = script();
  // Frame 2 is already selected, and 3 and -1 are outside the table, so none of the three may
  // raise the flag or move the source.
  again.stmt("CCell", {Int(1), Int(2)}).stmt("CCell", {Int(1), Int(3)}).stmt("CCell", {Int(1), Int(-1)});
  TESTrunMain(again);
  EXPECT_EQ(SCRcell(1)->changed, 0);
  EXPECT_EQ(SCRcell(1)->srcX, 32);

  // Frame 1 is shown at once; the thread goes on in the third frame after.
  ImageWriter timed = script();
  timed.stmt("CCellA", {Int(1), Int(1), Int(3), Int(99)});
  mark(timed, 1);
  timed.stmt("Wait", {Int(100000)});
  TESTaddScript("timed", timed.build());
  ASSERT_TRUE(TESTstartMain("timed.gks"));
  SCRrunFrame();
  EXPECT_EQ(SCRcell(1)->srcX, 16);
  EXPECT_EQ(SCRcell(1)->originX, 8);
  // The first run showed the frame, the next two are held, and the fourth reaches the mark.
  for (int frame = 2; frame <= 3; ++frame) {
    SCRrunFrame();
    EXPECT_EQ(marker(), 0) << frame;
  }
  SCRrunFrame();
  EXPECT_EQ(marker(), 1);
  // frames 0 selects without waiting, and a missing cell holds nothing.
  ImageWriter quick = script();
  // If the five frames asked for on missing cell 44 held the thread, the marker would not reach 2
  // in this run.
  quick.stmt("CCellA", {Int(1), Int(0), Int(0)}).stmt("CCellA", {Int(44), Int(0), Int(5)});
  mark(quick, 2);
  TESTrunMain(quick);
  EXPECT_EQ(SCRcell(1)->srcX, 0);
  EXPECT_EQ(marker(), 2);
  // The table detached: nothing more to select.
  ImageWriter reset = script();
  // Frame 1 would move srcX from 0 to 16 if the table were still attached.
  reset.stmt("CellTReset", {Int(10)}).stmt("CCell", {Int(1), Int(1)});
  TESTrunMain(reset);
  EXPECT_EQ(DXGLsurf(10)->patternTable, nullptr);
  EXPECT_EQ(SCRcell(1)->srcX, 0);
}

}  // namespace
