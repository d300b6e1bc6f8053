// Screen commands: the compositor's switches, the pixel hit test and boxes framed from parts.
#include "render/screen_commands.h"
#include "render_fixture.h"
#include "script/input_state.h"
#include "script/register_file.h"

namespace {

using namespace rtest;

class ScreenCommands : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
};

uint32_t hitAt(int32_t cell, int32_t x, int32_t y) {
  Input.MousePos[0] = x;
  Input.MousePos[1] = y;
  return CELpixelUnderMouse(cell);
}

TEST_F(ScreenCommands, TheHitTestReadsTheSourcePixelUnderTheMouse) {
  constexpr uint32_t kOpaque = 0xFF112233u, kClear = 0x00445566u;
  solid(10, 16, 16, 0x80000000u);
  setPx(10, 2, 1, kOpaque);
  setPx(10, 3, 1, kClear);
  Cell* c = shown(1, 10, 16, 16, 100, 50);
  c->scaleX = c->scaleY = 2.0f;
  c->drawFlags = 0x10001;  // source alpha counts
  // Scale 2: x + 5 is source column 2, y + 2 is source row 1.
  EXPECT_EQ(hitAt(1, 105, 52), kOpaque);
  EXPECT_EQ(hitAt(1, 107, 52), 0u);
  EXPECT_EQ(hitAt(1, 99, 52), 0u);
  EXPECT_EQ(hitAt(1, 131, 81), 0x80000000u);
  EXPECT_EQ(hitAt(1, 132, 52), 0u);
  // Without the source alpha every pixel hits, but one equal to the colour key.
  c->drawFlags = 0x10003;
  EXPECT_EQ(hitAt(1, 107, 52), kClear);
  c->colourKey = kClear;
  EXPECT_EQ(hitAt(1, 107, 52), 0u);
  EXPECT_EQ(hitAt(1, 105, 52), kOpaque - kClear);
  c->colourKey = COLORKEY_NONE;
  // The origin moves the cell's rectangle; a hidden or toned cell is tested all the same.
  c->scaleX = c->scaleY = 1.0f;
  c->originX = 4;
  c->visible = 0;
  c->tone = 0;
  EXPECT_EQ(hitAt(1, 98, 51), kOpaque);
  // A mirrored cell never hits; neither does a mouse off the screen.
  c->scaleX = -1.0f;
  EXPECT_EQ(hitAt(1, 98, 51), 0u);
  c->scaleX = 1.0f;
  EXPECT_EQ(hitAt(1, -1, 51), 0u);
  // A source rectangle reaching past its surface hits nothing beyond the surface's edge.
  c->originX = 0;
  c->srcX = 12;
  EXPECT_EQ(hitAt(1, 103, 51), 0x80000000u);
  EXPECT_EQ(hitAt(1, 104, 51), 0u);
  EXPECT_EQ(hitAt(44, 104, 51), 0u);

  ImageWriter w = script();
  w.stmt("MChkChr", {Int(70), Int(1)});
  Input.MousePos[0] = 100;
  runStatements(w);
  EXPECT_EQ(uint32_t(REGget(70)), 0x80000000u);
}

// Source parts: part k is 8 x 8 of colour k + 1.
constexpr uint32_t partColour(int k) { return 0xFF000000u | uint32_t(k + 1) * 0x10101u; }

void partsSheet() {
  solid(20, 128, 8, 0);
  for (int k = 0; k < 16; ++k) {
    const Rect part{k * 8, 0, k * 8 + 8, 8};
    DXGLfillRect(20, &part, partColour(k));
  }
}

TEST_F(ScreenCommands, PartsBuiltFramesABoxFromItsRowNibbles) {
  partsSheet();
  solid(21, 100, 100, 0);
  ImageWriter w = script();
  w.stmt("PartsBuilt", {Int(21), Int(10), Int(20), Int(20), Int(0), Int(0), Int(8), Int(8), Int(0xF0FF), Int(3), Int(2)});
  runStatements(w);
  // Mask 0xF0FF: parts 0-3 the top row, no second row, parts 4-7 the two middle rows, parts
  // 8-11 the bottom row; six parts wide.
  const int rows[4][6] = {{0, 1, 2, 2, 2, 3}, {4, 5, 6, 6, 6, 7}, {4, 5, 6, 6, 6, 7}, {8, 9, 10, 10, 10, 11}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(px(21, 10 + c * 8, 20 + r * 8), partColour(rows[r][c])) << r << "," << c;
      EXPECT_EQ(px(21, 17 + c * 8, 27 + r * 8), partColour(rows[r][c])) << r << "," << c;
    }
  EXPECT_EQ(px(21, 58, 20), 0u);
  EXPECT_EQ(px(21, 10, 52), 0u);
  EXPECT_EQ(px(21, 9, 20), 0u);
}

TEST_F(ScreenCommands, PartsBuiltStaysInsideItsSurfacesWhateverItsCounts) {
  partsSheet();
  solid(21, 40, 30, 0);
  // Left and top edges off the surface, middles far beyond it: cut, and finished at once.
  CELbuildParts(21, -4, -4, 20, 0, 0, 8, 8, 0xFFFF, INT32_MAX, INT32_MAX);
  EXPECT_EQ(px(21, 0, 0), partColour(0));
  EXPECT_EQ(px(21, 4, 0), partColour(1));
  EXPECT_EQ(px(21, 39, 29), partColour(10));
  EXPECT_EQ(px(21, 4, 4), partColour(5));
  // Parts beyond the source's edge are cut away; negative counts take no middle.
  solid(22, 40, 40, 0);
  CELbuildParts(22, 0, 0, 20, 120, 0, 8, 8, 0xC000, -5, -5);
  EXPECT_EQ(px(22, 0, 0), partColour(15));
  EXPECT_EQ(px(22, 8, 0), 0u);
  CELbuildParts(22, 0, 10, 20, 0, 0, 8, 8, 0x9000, -5, -5);
  EXPECT_EQ(px(22, 0, 10), partColour(0));
  EXPECT_EQ(px(22, 8, 10), partColour(1));
  EXPECT_EQ(px(22, 16, 10), 0u);
  CELbuildParts(22, 0, 0, 44, 0, 0, 8, 8, 0xFFFF, 1, 1);
  CELbuildParts(22, 0, 0, 20, 0, 0, 0, 8, 0xFFFF, 1, 1);
}

TEST_F(ScreenCommands, SwitchesOfTheCompositorAndThePresent) {
  solid(SURF_BACK, 800, 600, 0xFF404040u);
  solid(10, 4, 4, 0xFFFFFFFFu);
  shown(1, 10, 4, 4, 0, 0);
  shown(2, 10, 4, 4, 0, 0)->changed = 0;
  ImageWriter w = script();
  w.stmt("DispOff").stmt("ScreenPos", {Int(3), Int(-2)}).stmt("ScreenClip", {Int(1), Int(2), Int(3), Int(4)});
  w.stmt("OvlCtrl", {Int(0)}).stmt("ForceNoDraw", {Int(1)});
  runStatements(w);
  for (int n : {1, 2}) {
    EXPECT_EQ(SCRcell(n)->visible, 0);
    EXPECT_EQ(SCRcell(n)->changed, 1);
  }
  EXPECT_EQ(px(SURF_BACK, 400, 300), 0u);
  EXPECT_EQ(Display.ShakeOffset[0], 3);
  EXPECT_EQ(Display.ShakeOffset[1], -2);
  EXPECT_EQ(Screen.ScreenClipRect.bottom, 4);
  EXPECT_EQ(Compositor.OverlayMerge, 1);
  EXPECT_EQ(Frame.FullRedrawRequest, 1);
  EXPECT_EQ(Display.CompositorSuspended, 1);
  ImageWriter back = script();
  back.stmt("OvlCtrl", {Int(1)}).stmt("ForceNoDraw", {Int(0)});
  Frame.FullRedrawRequest = 0;
  TESTrunMain(back);
  EXPECT_EQ(Compositor.OverlayMerge, 0);
  EXPECT_EQ(Frame.FullRedrawRequest, 1);
  EXPECT_EQ(Display.CompositorSuspended, 0);
}

TEST_F(ScreenCommands, WriteDrawsAtOnceAndRedrawWaitHoldsUntilAFrameWasRendered) {
  solid(30, 20, 20, 0);
  solid(10, 4, 4, 0xFF00FF00u);
  shown(1, 10, 4, 4, 5, 6)->target = SURF_BACK;
  ImageWriter w = script();
  w.stmt("Write", {Int(30), Int(1)}).stmt("Write", {Int(30), Int(44)});
  w.stmt("RedrawWait");
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(1), Int(0)});
  w.stmt("Wait", {Int(100000)});
  Frame.FrameRendered = 0;
  runStatements(w);
  EXPECT_EQ(px(30, 5, 6), 0xFF00FF00u);
  EXPECT_EQ(px(30, 4, 6), 0u);
  EXPECT_EQ(SCRcell(CELL_MAIN_SCRIPT)->work[0], 0);
  SCRrunFrame();
  EXPECT_EQ(SCRcell(CELL_MAIN_SCRIPT)->work[0], 0);
  Frame.FrameRendered = 1;
  SCRrunFrame();
  EXPECT_EQ(SCRcell(CELL_MAIN_SCRIPT)->work[0], 1);
}

}  // namespace
