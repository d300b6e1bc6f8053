// The frame the compositor made, as it reaches the headless window: read back from the
// window surface itself, after whole and rectangle presents.
#include <SDL.h>

#include "host/sdl_window.h"
#include "host/window.h"
#include "render_fixture.h"

namespace {

using namespace rtest;

constexpr uint32_t kBack = 0xFF101010, kRed = 0xFF0000FF, kGreen = 0xFF00FF00;

int64_t noProc(uint32_t, uint64_t, int64_t) { return 0; }

class HeadlessPresent : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRender();
    ASSERT_TRUE(HOSTinitVideo(true));
    ASSERT_TRUE(HOSTcreateWindow("present test", 800, 600, noProc));
    // Full screen asked for: headless, the frame must still arrive unscaled.
    ASSERT_EQ(DXGLopen(HOSTwindowHandle(), 800, 600, 32, 0x304), 1);
    HOSTshowWindow(true);  // as the game shows it; a full-screen size would take effect now
    HostMsg m;
    while (HOSTpeekMessage(m, true)) {
    }
    DXGLfillRect(SURF_BACK, nullptr, kBack);
    solid(10, 40, 30, kRed);
    solid(11, 16, 16, kGreen);
  }
  void TearDown() override {
    DXGLclose();
    HOSTdestroyWindow();
    HOSTshutdownVideo();
  }
  // Window pixels that differ from want(x, y) in their colour (the window has no alpha).
  template <typename Fn>
  static int wrongPixels(Fn want) {
    SDL_Surface* s = SDL_GetWindowSurface(HOSTsdlWindow());
    EXPECT_TRUE(s && s->w == 800 && s->h == 600) << (s ? s->w : 0) << "x" << (s ? s->h : 0);
    if (!s || s->w != 800 || s->h != 600) return -1;
    int wrong = 0;
    for (int32_t y = 0; y < 600; ++y)
      for (int32_t x = 0; x < 800; ++x) {
        uint32_t got = 0;
        std::memcpy(&got, static_cast<const uint8_t*>(s->pixels) + size_t(s->pitch) * y + size_t(x) * 4, 4);
        if ((got ^ want(x, y)) & 0x00FFFFFFu) ++wrong;
      }
    return wrong;
  }
};

TEST_F(HeadlessPresent, TheWindowShowsTheCompositorsFrame) {
  shown(1, 10, 40, 30, 100, 80);
  shown(2, 11, 16, 16, 120, 90, 1);
  ASSERT_EQ(renderFrame().whole, 1);
  ASSERT_EQ(px(SURF_BACK, 125, 95), kGreen);
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  EXPECT_EQ(wrongPixels([](int32_t x, int32_t y) { return px(SURF_BACK, x, y); }), 0);

  // The next frame moves a cell; the persistent back buffer keeps the rest.
  SCRcell(2)->x = 600;
  SCRcell(2)->changed = 1;
  ASSERT_EQ(renderFrame().whole, 1);
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  EXPECT_EQ(wrongPixels([](int32_t x, int32_t y) { return px(SURF_BACK, x, y); }), 0);
  EXPECT_EQ(px(SURF_BACK, 605, 95), kGreen);
}

TEST_F(HeadlessPresent, ARectanglePresentChangesOnlyItsBox) {
  ASSERT_EQ(DXGLpresent(0, nullptr, 0), 1);
  const Rect rects[] = {{10, 10, 20, 20}, {100, 50, 120, 60}};
  DXGLfillRect(SURF_BACK, nullptr, kRed);
  ASSERT_EQ(DXGLpresent(0, rects, 2), 1);
  EXPECT_EQ(wrongPixels([](int32_t x, int32_t y) {
              return x >= 10 && x < 120 && y >= 10 && y < 60 ? kRed : kBack;
            }),
            0);
}

}  // namespace
