// The compositor: draw order, incremental redraw on the persistent back buffer, the overlay
// pass with its save-under cells, and the dirty rectangles.
#include "render_fixture.h"

namespace {

using namespace rtest;

constexpr uint32_t kBack = 0xFF101010, kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRender();
    solid(SURF_BACK, 800, 600, kBack);
    solid(10, 16, 16, kRed);
    solid(11, 16, 16, kGreen);
    solid(12, 16, 16, kBlue);
  }
};

TEST_F(CompositorTest, NothingChangedDrawsAndPresentsNothing) {
  const Rendered r = renderFrame();
  EXPECT_EQ(Compositor.DrawListCount, 0);
  EXPECT_EQ(r.whole, 0);
  EXPECT_EQ(r.overlays, 0);
  // A full-redraw request without cells: the overlay pass asks for the whole frame, no rectangles.
  Frame.FullRedrawRequest = 1;
  const Rendered f = renderFrame();
  EXPECT_EQ(f.whole, 0);
  EXPECT_EQ(f.overlays, 1);
  EXPECT_EQ(Compositor.DirtyRectCount, 0);
}

TEST_F(CompositorTest, PriorityThenCellNumberDecideTheOrder) {
  shown(3, 12, 16, 16, 100, 100, 5);
  shown(1, 11, 16, 16, 100, 100, 5);
  shown(2, 10, 16, 16, 100, 100, 1);
  shown(7, 10, 16, 16, 300, 300, -4);
  const Rendered r = renderFrame();
  EXPECT_EQ(r.whole, 1);
  ASSERT_EQ(Compositor.DrawListCount, 4);
  const int32_t expected[] = {7, 2, 1, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Compositor.DrawList[i], expected[i]) << i;
  EXPECT_EQ(px(SURF_BACK, 105, 105), kBlue);  // cell 3 over cell 1 at the same priority
  EXPECT_EQ(px(SURF_BACK, 99, 105), kBack);
  for (int n : {1, 2, 3, 7}) EXPECT_EQ(SCRcell(n)->changed, 0);
}

TEST_F(CompositorTest, SortKeepsTheTotalOrderOverAWholeList) {
  // Enough cells for every gap of the sort; priorities repeat so cell numbers break ties.
  for (int n = 0; n < 1000; ++n) shown(n, 10, 1, 1, 0, 0, (n * 7919) % 13);
  renderFrame();
  ASSERT_EQ(Compositor.DrawListCount, 1000);
  for (int i = 1; i < 1000; ++i) {
    const int a = Compositor.DrawList[i - 1], b = Compositor.DrawList[i];
    const int pa = SCRcell(a)->priority, pb = SCRcell(b)->priority;
    ASSERT_TRUE(pa < pb || (pa == pb && a < b)) << i;
  }
}

TEST_F(CompositorTest, OneMovingCellRedrawsOnlyItsGroup) {
  Cell* a = shown(1, 10, 16, 16, 10, 10);
  Cell* b = shown(2, 11, 16, 16, 200, 200);
  a->groupBits = a->dependMask = 1;
  b->groupBits = b->dependMask = 2;
  renderFrame();
  EXPECT_EQ(px(SURF_BACK, 205, 205), kGreen);
  // A mark inside cell 2's area shows whether the next frame touches it.
  setPx(SURF_BACK, 205, 205, 0xFF123456);
  a->x = 40;
  a->changed = 1;
  const Rendered r = renderFrame();
  EXPECT_EQ(r.whole, 1);
  ASSERT_EQ(Compositor.DrawListCount, 1);
  EXPECT_EQ(Compositor.DrawList[0], 1);
  EXPECT_EQ(px(SURF_BACK, 45, 15), kRed);
  EXPECT_EQ(px(SURF_BACK, 205, 205), 0xFF123456u);  // cell 2 was not redrawn
  // The back buffer is not cleared: the old place keeps what was drawn there.
  EXPECT_EQ(px(SURF_BACK, 15, 15), kRed);
  // With the default groups every normal cell depends on every change.
  b->groupBits = b->dependMask = 0xFFFFFFFFu;
  a->groupBits = a->dependMask = 0xFFFFFFFFu;
  a->x = 60;
  a->changed = 1;
  renderFrame();
  EXPECT_EQ(Compositor.DrawListCount, 2);
  EXPECT_EQ(px(SURF_BACK, 205, 205), kGreen);
}

TEST_F(CompositorTest, AHiddenCellStillMakesItsDependentsRedraw) {
  Cell* a = shown(1, 10, 16, 16, 10, 10);
  Cell* b = shown(2, 11, 16, 16, 200, 200);
  a->groupBits = 4;
  a->dependMask = 4;
  b->groupBits = 8;
  b->dependMask = 4;
  renderFrame();
  a->visible = 0;
  a->changed = 1;
  const Rendered r = renderFrame();
  EXPECT_EQ(r.whole, 1);
  EXPECT_EQ(Compositor.DrawListCount, 2);
  EXPECT_EQ(Compositor.DirtyGroups, 4u);
}

TEST_F(CompositorTest, OverlaysRedrawTogetherAndAtMostSixteenRectanglesAreKept) {
  for (int n = 0; n < 20; ++n) {
    Cell* c = shown(n, 10, 16, 16, n * 20, 0, 20 - n);
    c->overlay = OVL_OVERLAY;
    c->changed = 0;
  }
  Rendered r = renderFrame();
  EXPECT_EQ(r.whole, 0);
  EXPECT_EQ(r.overlays, 0);  // nothing changed
  SCRcell(5)->x = 500;
  SCRcell(5)->y = 300;
  SCRcell(5)->changed = 1;
  r = renderFrame();
  EXPECT_EQ(r.whole, 0);
  EXPECT_EQ(r.overlays, 1);
  EXPECT_EQ(Compositor.DirtyRectCount, 16);
  // Priority order: cell 19 (priority 1) first.
  EXPECT_EQ(Compositor.DirtyRectList[0].left, 19 * 20);
  EXPECT_EQ(px(SURF_BACK, 505, 305), kRed);
  // A normal cell changing makes the frame whole; overlays still come after it.
  shown(30, 11, 16, 16, 0, 0, 100);
  r = renderFrame();
  EXPECT_EQ(r.whole, 1);
  EXPECT_EQ(r.overlays, 1);
  EXPECT_EQ(px(SURF_BACK, 5, 5), kRed);  // overlay 0 drawn over the normal cell
}

TEST_F(CompositorTest, LinkedCellPutsBackWhatTheOverlayCovered) {
  ASSERT_TRUE(DXGLcreateSurf(20, 16, 16, 0));  // the save-under store
  Cell* o = shown(1, 10, 16, 16, 20, 20, 1);
  o->overlay = OVL_OVERLAY;
  Cell* l = shown(2, 20, 16, 16, 0, 0, 0);
  l->overlay = OVL_LINKED;
  l->follow = 1;
  l->visible = 0;
  l->changed = 0;
  setPx(SURF_BACK, 22, 22, 0xFF445566);  // a detail of the background under the overlay
  Rendered r = renderFrame();
  EXPECT_EQ(r.overlays, 1);
  EXPECT_EQ(px(20, 2, 2), 0xFF445566u);  // captured before the overlay was drawn
  EXPECT_EQ(px(SURF_BACK, 22, 22), kRed);
  EXPECT_EQ(l->x, 20);
  EXPECT_EQ(l->changed, 1);  // kept across the frame

  o->x = 100;
  o->changed = 1;
  r = renderFrame();
  EXPECT_EQ(r.overlays, 1);
  EXPECT_EQ(px(SURF_BACK, 22, 22), 0xFF445566u);  // old place restored
  EXPECT_EQ(px(SURF_BACK, 25, 25), kBack);
  EXPECT_EQ(px(SURF_BACK, 105, 25), kRed);
  ASSERT_EQ(Compositor.DirtyRectCount, 2);
  EXPECT_EQ(Compositor.DirtyRectList[0].left, 20);  // the restore
  EXPECT_EQ(Compositor.DirtyRectList[1].left, 100);  // the overlay
  EXPECT_EQ(l->x, 100);
  // The next frame restores and redraws once more, from the linked cell's kept flag.
  r = renderFrame();
  EXPECT_EQ(r.overlays, 1);
  EXPECT_EQ(px(SURF_BACK, 105, 25), kRed);
}

TEST_F(CompositorTest, MergedOverlaysDrawWithTheNormalLayerAndLinkedCellsAreLeftOut) {
  Cell* o = shown(1, 10, 16, 16, 0, 0, 9);
  o->overlay = OVL_OVERLAY;
  shown(2, 11, 16, 16, 0, 0, 1);
  Cell* l = shown(3, 12, 16, 16, 0, 0, 0);
  l->overlay = OVL_LINKED;
  l->follow = 1;
  Cell* odd = shown(4, 12, 16, 16, 0, 0, 50);
  odd->overlay = 1;  // never listed
  Compositor.OverlayMerge = 1;
  const Rendered r = renderFrame();
  EXPECT_EQ(r.whole, 1);
  EXPECT_EQ(r.overlays, 0);
  ASSERT_EQ(Compositor.DrawListCount, 2);
  EXPECT_EQ(Compositor.DrawList[0], 2);
  EXPECT_EQ(Compositor.DrawList[1], 1);
  EXPECT_EQ(px(SURF_BACK, 5, 5), kRed);
}

TEST_F(CompositorTest, SuspendedCompositorKeepsChangeFlags) {
  shown(1, 10, 16, 16, 0, 0);
  Display.CompositorSuspended = 1;
  Rendered r = renderFrame();
  EXPECT_EQ(r.whole, 0);
  EXPECT_EQ(SCRcell(1)->changed, 1);
  EXPECT_EQ(px(SURF_BACK, 5, 5), kBack);
  Display.CompositorSuspended = 0;
  r = renderFrame();
  EXPECT_EQ(r.whole, 1);
  EXPECT_EQ(px(SURF_BACK, 5, 5), kRed);
}

TEST_F(CompositorTest, ACellFreedAfterCollectionIsSkipped) {
  shown(1, 10, 16, 16, 0, 0);
  shown(2, 11, 16, 16, 0, 0, 1);
  DRWcollectCells();
  DRWsortCells();
  SCRfreeCell(2);
  EXPECT_EQ(DRWdrawLayer(), 1);
  DRWclearChanged();
  EXPECT_EQ(px(SURF_BACK, 5, 5), kRed);
}

TEST_F(CompositorTest, DirtyRectanglesBeyondSixteenAreDropped) {
  for (int i = 0; i < 20; ++i) DRWappendDirtyRect(Rect{i, 0, i + 1, 1});
  EXPECT_EQ(Compositor.DirtyRectCount, 16);
  EXPECT_EQ(Compositor.DirtyRectList[15].left, 15);
}

}  // namespace
