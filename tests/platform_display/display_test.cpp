// The display device on SDL's dummy driver: open, the present's rectangles and shake
// offset on the captured primary, and the reset that keeps every surface.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/display.h"
#include "platform/display/display.h"
#include "support/pictures.h"
#include "platform/display/pattern.h"
#include "render/compositor.h"

using namespace fixtures;

namespace {

int64_t noProc(uint32_t, uint64_t, int64_t) { return 0; }

// Brings up video, then the window, then the device that draws into it, and takes them down in
// reverse. Tests set shake offsets and present; expectPrimary then compares the whole screen with
// a function of the position.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    servePictures();
    ASSERT_TRUE(HOSTinitVideo(true));
    ASSERT_TRUE(HOSTcreateWindow("display test", 800, 600, noProc));
    ASSERT_EQ(DXGLopen(HOSTwindowHandle(), 800, 600, 32, 0x300), 1);
    // The back buffer: each pixel its own position, so that any shift shows.
    Surface* back = DXGLsurf(SURF_BACK);
    for (int32_t y = 0; y < 600; ++y)
      for (int32_t x = 0; x < 800; ++x) {
        // The column takes the low 12 bits and the row those above, so no two positions share a
        // value: x 8, y 1 is 0xFF001008. The same formula stands in backAt and the two must change
        // together.
        const uint32_t v = 0xFF000000u | uint32_t(y) << 12 | uint32_t(x);
        std::memcpy(back->pixels + size_t(back->pitch) * y + size_t(x) * 4, &v, 4);
      }
  }
  void TearDown() override {
    DXGLclose();
    HOSTdestroyWindow();
    HOSTshutdownVideo();
  }
  static uint32_t backAt(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y) << 12 | uint32_t(x); }
  // Every primary pixel against the expected one (0 = untouched / black).
  template <typename Fn>
  void expectPrimary(Fn expected) {
    // The primary slot has to be read back from the display first, or the comparison would see old
    // pixels.
    DXGLrefreshPrimary();
    // Stops after five mismatches, since a wrong shift would otherwise report nearly all of the
    // 480000 pixels.
    int wrong = 0;
    for (int32_t y = 0; y < 600 && wrong < 5; ++y)
      for (int32_t x = 0; x < 800 && wrong < 5; ++x)
        if (pixel(SURF_PRIMARY, x, y) != expected(x, y)) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << pixel(SURF_PRIMARY, x, y) << " not "
                        << expected(x, y);
          ++wrong;
        }
  }
};

TEST_F(DisplayTest, OpenMakesTheScreenSurfaces) {
  EXPECT_EQ(DXGLsurf(SURF_PRIMARY)->flags & (SURF_HEAP | SURF_DIB), 0u);
  EXPECT_EQ(DXGLsurf(SURF_BACK)->flags, SURF_DIB);
  EXPECT_EQ(DXGLsurf(SURF_BACK_OTHER)->flags, SURF_DIB);
  EXPECT_EQ(DXGLsurf(SURF_BRIDGE)->flags, SURF_SYSMEM);
  EXPECT_GE(DXGLfindMode(800, 600, 32), 0);
  EXPECT_EQ(DXGLfindMode(801, 600, 32), -2);
  EXPECT_EQ(pixel(SURF_PRIMARY, 400, 300), 0u);  // black before the first present
}

TEST_F(DisplayTest, DirtyRectanglesPresentTheirBoundingBox) {
  const Rect rects[] = {{10, 10, 20, 20}, {100, 50, 120, 60}};
  // The pixels between the two rectangles are presented too: 50, 30 lies in neither but inside the
  // common box from 10, 10 to 120, 60.
  ASSERT_EQ(DXGLpresent(0, rects, 2), 1);
  expectPrimary([](int32_t x, int32_t y) {
    return x >= 10 && x < 120 && y >= 10 && y < 60 ? backAt(x, y) : 0u;
  });
}

TEST_F(DisplayTest, ShakeShiftsThePictureAndPaintsTheBorderBlack) {
  // Filled with a value that is neither black nor in the back buffer, so a border painted black
  // can be told from one left untouched.
  DXGLfillRect(SURF_PRIMARY, nullptr, 0x12345678);
  Display.ShakeOffset[0] = 8;
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  expectPrimary([](int32_t x, int32_t y) { return x < 8 ? 0u : backAt(x - 8, y); });

  // A negative x offset moves the picture left and bares the right edge: column 797 would need
  // back column 800, which does not exist. Positive y bares the top five rows.
  Display.ShakeOffset[0] = -3;
  Display.ShakeOffset[1] = 5;
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  expectPrimary([](int32_t x, int32_t y) { return x >= 797 || y < 5 ? 0u : backAt(x + 3, y - 5); });
}

TEST_F(DisplayTest, ShakeWithDirtyRectanglesStaysInTheBox) {
  DXGLfillRect(SURF_PRIMARY, nullptr, 0x12345678);
  Display.ShakeOffset[0] = 8;
  // The box is in screen coordinates and does not move with the shake. Inside it columns 0 to 7
  // turn black and column 8 shows back column 0; outside, the fill remains.
  const Rect box{0, 100, 50, 110};
  ASSERT_EQ(DXGLpresent(0, &box, 1), 1);
  expectPrimary([](int32_t x, int32_t y) {
    if (y < 100 || y >= 110 || x >= 50) return 0x12345678u;
    return x < 8 ? 0u : backAt(x - 8, y);
  });
}

TEST_F(DisplayTest, ShakeBeyondTheScreenPaintsOnlyBorders) {
  DXGLfillRect(SURF_PRIMARY, nullptr, 0x12345678);
  // At 900 no back-buffer column lands on the 800 wide screen, so the copied area is empty and
  // must not come out with a negative width.
  Display.ShakeOffset[0] = 900;
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  expectPrimary([](int32_t, int32_t) { return 0u; });
}

// Through a renderer the present writes the texture alone; the primary reads it back.
class RendererDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    // The choice of renderer has to be made before the base opens the display, and is undone after
    // the display closes so that later tests start without it.
    HOSTvirtualDisplayThroughRenderer(true);
    DisplayTest::SetUp();
    // Alpha bytes of every value: the texture keeps them, and shows no blend.
    Surface* back = DXGLsurf(SURF_BACK);
    for (int32_t y = 0; y < 600; ++y)
      for (int32_t x = 0; x < 800; ++x) {
        const uint32_t v = backAt(x, y);
        std::memcpy(back->pixels + size_t(back->pitch) * y + size_t(x) * 4, &v, 4);
      }
  }
  void TearDown() override {
    DisplayTest::TearDown();
    HOSTvirtualDisplayThroughRenderer(false);
  }
  // Hides the base function for tests of this class. The shift drops all but the low byte of x * 7
  // + y, so at x 40, y 0 the alpha is 280 - 256 = 24.
  static uint32_t backAt(int32_t x, int32_t y) { return uint32_t(x * 7 + y) << 24 | uint32_t(y) << 12 | uint32_t(x); }
};

TEST_F(RendererDisplayTest, TheTextureReceivesTheShiftedFrameAndItsBox) {
  ASSERT_TRUE(HOSTdisplayHasRenderer());
  Display.ShakeOffset[0] = -3;
  Display.ShakeOffset[1] = 5;
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  auto shaken = [](int32_t x, int32_t y) { return x >= 797 || y < 5 ? 0u : backAt(x + 3, y - 5); };
  expectPrimary(shaken);

  // Only the box changes; its border is black.
  Display.ShakeOffset[0] = 8;
  Display.ShakeOffset[1] = 0;
  // The common box is 0, 100 to 50, 110. Outside it the shaken frame of the previous present must
  // still be there, so the texture has to keep its content from one present to the next.
  const Rect rects[] = {{0, 100, 20, 110}, {30, 104, 50, 106}};
  ASSERT_EQ(DXGLpresent(0, rects, 2), 1);
  expectPrimary([&](int32_t x, int32_t y) {
    if (y < 100 || y >= 110 || x >= 50) return shaken(x, y);
    return x < 8 ? 0u : backAt(x - 8, y);
  });

  Display.ShakeOffset[0] = 900;
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  expectPrimary([](int32_t, int32_t) { return 0u; });

  Display.ShakeOffset[0] = 0;
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  expectPrimary(backAt);
}

TEST_F(DisplayTest, NothingIsPresentedWhileSuspendedOrWithoutABackBuffer) {
  Display.CompositorSuspended = 1;
  EXPECT_EQ(DXGLpresent(0, nullptr, 0), 0);
  EXPECT_EQ(pixel(SURF_PRIMARY, 5, 5), 0u);
  // Cleared again so that the next refusal can come from the absent back buffer alone, which also
  // sets SurfacesLost.
  Display.CompositorSuspended = 0;
  DXGLfreeSurf(SURF_BACK);
  EXPECT_EQ(DXGLpresent(0, nullptr, 0), 0);
  EXPECT_EQ(Display.SurfacesLost, 1);
}

TEST_F(DisplayTest, ResetKeepsEverySurfaceByteForByte) {
  // Three surfaces with different storage flags, since a reset may have to save and restore each
  // kind in its own way.
  ASSERT_EQ(DXGLcreateSurf(7, 5, 3, 0), 1);
  ASSERT_EQ(DXGLcreateSurf(8, 4, 4, int32_t(SURF_DDRAW)), 1);
  ASSERT_EQ(DXGLcreateSurf(9, 2, 2, int32_t(SURF_HEAP)), 1);
  for (int32_t slot : {7, 8, 9}) {
    uint8_t* px = DXGLlockSurf(slot, 1);
    // The slot number is part of the pattern, so contents swapped between surfaces would be
    // noticed. The loop runs over size, which takes in any padding at the row ends.
    for (int32_t i = 0; i < DXGLsurf(slot)->size; ++i) px[i] = uint8_t(i * 13 + slot);
    DXGLlockSurf(slot, 0);
  }
  DXGLsurf(8)->colourKey = 0x00010203;
  ASSERT_EQ(DXGLreset(HOSTwindowHandle(), 800, 600, 32, 0x300), 1);
  for (int32_t slot : {7, 8, 9}) {
    ASSERT_EQ(DXGLisSurfValid(slot), 1) << slot;
    // The address is asked for again because the reset may have given the surface new storage.
    uint8_t* px = DXGLlockSurf(slot, 1);
    for (int32_t i = 0; i < DXGLsurf(slot)->size; ++i) ASSERT_EQ(px[i], uint8_t(i * 13 + slot)) << slot << " " << i;
    DXGLlockSurf(slot, 0);
  }
  EXPECT_EQ(DXGLsurf(8)->colourKey, 0x00010203u);
  EXPECT_EQ(pixel(SURF_BACK, 799, 599), backAt(799, 599));
  EXPECT_EQ(pixel(SURF_BACK, 0, 0), backAt(0, 0));
  EXPECT_EQ(Display.SurfacesSaved, 0);
  // The reset has already restored what it saved and SurfacesSaved is 0, so a restore without a
  // save before it is refused.
  EXPECT_EQ(DXGLrestoreSurfs(), 0);  // out of order
}

TEST_F(DisplayTest, AQueuedLoadWaitingForTheHandOverSurvivesAReset) {
  // The pictures differ in width, 1 against 2, so the width alone tells which one the slot holds.
  store()["Graph\\old.BMP"] = bmp(1, 1, 32, {}, {0x01, 0, 0, 0xFF});
  store()["Graph\\new.BMP"] = bmp(2, 1, 32, {}, {0x02, 0, 0, 0xFF, 0x02, 0, 0, 0xFF});
  ASSERT_EQ(DXGLloadSurf(7, "old", 0), 1);
  ASSERT_EQ(DXGLloadSurf(7, "new", int32_t(SURF_ASYNC)), 1);
  Loader.LoadBudget = 1;
  // Waits for the background load for about five seconds at least, so a stuck loader fails the
  // next assertion instead of hanging the test.
  for (int i = 0; i < 5000 && Loader.FinishedCount.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(Loader.FinishedCount.load(), 1);
  // The reset falls between the end of the load and its hand-over, when slot 7 still has the old
  // picture and the new one waits outside the slots.
  ASSERT_EQ(DXGLreset(HOSTwindowHandle(), 800, 600, 32, 0x300), 1);
  DXGLhandOverLoads();
  ASSERT_EQ(DXGLsurf(7)->width, 2);
  EXPECT_EQ(pixel(7, 1, 0), 0xFF000002u);
}

}  // namespace
