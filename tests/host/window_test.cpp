// The window's mapping of desktop points into the logical screen, on SDL's dummy driver.
#include <gtest/gtest.h>

#include "host/display.h"
#include "host/window.h"

namespace {

int64_t noProc(uint32_t, uint64_t, int64_t) { return 0; }

class DesktopPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HOSTinitVideo(true));
    ASSERT_TRUE(HOSTcreateWindow("pointer test", 800, 600, noProc));
  }
  void TearDown() override {
    HOSTcloseDisplay();
    HOSTvirtualDisplayThroughRenderer(false);
    HOSTdestroyWindow();
    HOSTshutdownVideo();
  }
  struct Case {
    int32_t desktopX, desktopY, x, y;
  };
  static void expectMapped(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      int32_t x = 0, y = 0;
      HOSTdesktopToLogical(cases[i].desktopX, cases[i].desktopY, x, y);
      EXPECT_EQ(x, cases[i].x) << cases[i].desktopX << "," << cases[i].desktopY;
      EXPECT_EQ(y, cases[i].y) << cases[i].desktopX << "," << cases[i].desktopY;
    }
  }
};

TEST_F(DesktopPoint, WindowedRelativeToTheClientArea) {
  ASSERT_TRUE(HOSTopenDisplay(800, 600, false));
  HOSTmoveWindow(100, 50);
  const Case cases[] = {{100, 50, 0, 0}, {500, 350, 400, 300}, {90, 60, -10, 10}, {950, 700, 850, 650}};
  expectMapped(cases, std::size(cases));
}

TEST_F(DesktopPoint, FullScreenThroughTheScale) {
  // The dummy desktop is 1024x768: the 800x600 screen is shown 1.28 times as large.
  HOSTvirtualDisplayThroughRenderer(true);
  ASSERT_TRUE(HOSTopenDisplay(800, 600, true));
  HOSTshowWindow(true);  // the full-screen size takes effect once the window is shown
  HostMsg m;
  while (HOSTpeekMessage(m, true)) {
  }
  int w = 0, h = 0;
  HOSTdesktopSize(w, h);
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  const Case cases[] = {{0, 0, 0, 0}, {512, 384, 400, 300}, {-1, -1, -1, -1}, {1100, 800, 859, 625}};
  expectMapped(cases, std::size(cases));
}

}  // namespace
