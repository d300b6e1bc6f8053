// LoadPicAdd and LoadPicAddA: the blend arithmetic worked by hand, placement, borrowed slots.
#include <gtest/gtest.h>

#include "support/pictures.h"
#include "platform/display/blend_load.h"
#include "platform/display/pattern.h"

using namespace fixtures;

namespace {

// Splits 0xAARRGGBB into the byte order of a pixel in memory, blue first and alpha last, whatever
// the machine's own order.
std::vector<uint8_t> bgra(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// The worked figures follow t = (255 - sA)(255 - dA) / 255, A = 255 - t, wd = (255 - sA) dA / A
// and ws = 255 sA / A, each cut to an integer. So the weights may fall short of 255, as 59 + 194 =
// 253 does. The second row has A = 0, where these divisions have no result and the target must
// stay as it is.
TEST(BlendArithmetic, OverAndMasked) {
  struct Over {
    uint32_t d, s, out;
  } overs[] = {
      {0x00102030, 0xFF405060, 0xFF405060},  // opaque picture replaces, dA 255
      {0x00102030, 0x00405060, 0x00102030},  // transparent over transparent: unchanged
      // sA 128 over opaque: A 255, wd 127, ws 128: (100 x 127 + 200 x 128) / 255 = 150
      {0xFF646464, 0x80C8C8C8, 0xFF969696},
      // sA 100, dA 50: t 124, A 131, wd 59, ws 194: (10 x 59 + 250 x 194) / 255 = 192
      {0x320A0A0A, 0x64FAFAFA, 0x83C0C0C0},
  };
  for (const Over& o : overs) {
    std::vector<uint8_t> d = bgra(o.d);
    const std::vector<uint8_t> s = bgra(o.s);
    DXGLblendOver(d.data(), s.data());
    EXPECT_EQ(d, bgra(o.out)) << std::hex << o.d << " " << o.s;
  }
  // a 100, m 128: A 178, wd 71, ws 183: (40 x 71 + 240 x 183) / 255 = 183
  std::vector<uint8_t> c = bgra(0x77282828), m = bgra(0x99646464);
  // Coverage is read from the colour bytes of the masks, 0x64 and 0x80, not from their alpha. The
  // alpha bytes 0x77 and 0x99 must come through unchanged.
  const std::vector<uint8_t> p = bgra(0x00F0F0F0), k = bgra(0x00808080);
  DXGLblendMasked(c.data(), m.data(), p.data(), k.data());
  EXPECT_EQ(c, bgra(0x77B7B7B7));
  EXPECT_EQ(m, bgra(0x99B2B2B2));
}

class BlendLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { servePictures(); }
};

TEST_F(BlendLoadTest, PictureAtANegativeOffsetDrawsItsRightPart) {
  std::vector<uint8_t> row;
  // Blue holds the pixel's index, so at offset -10 target x shows index x + 10: 10 and 11 fit, and
  // x = 2 lies past the strip's end and stays 0.
  for (uint8_t i = 0; i < 12; ++i) row.insert(row.end(), {i, 0, 0, 0xFF});
  store()["Graph\\strip.BMP"] = bmp(12, 1, 32, {}, row);
  ASSERT_EQ(DXGLcreateSurf(3, 4, 1, int32_t(SURF_HEAP)), 1);
  ASSERT_EQ(DXGLcreateSurf(SURF_SCRATCH, 1, 1, int32_t(SURF_HEAP)), 1);
  Surface* scratch = DXGLsurf(SURF_SCRATCH);
  // The old name must be gone after the blend, since the surface no longer holds just that
  // picture.
  std::memcpy(DXGLsurf(3)->name, "old", 4);
  ASSERT_EQ(DXGLloadSurfAdd(3, -10, 0, "strip", 0), 1);
  EXPECT_EQ(pixel(3, 0, 0), 0xFF00000Au);
  EXPECT_EQ(pixel(3, 1, 0), 0xFF00000Bu);
  EXPECT_EQ(pixel(3, 2, 0), 0u);
  EXPECT_EQ(DXGLsurf(3)->name[0], 0);
  EXPECT_EQ(DXGLsurf(SURF_SCRATCH), scratch);  // the borrowed slot is as it was
  EXPECT_EQ(DXGLloadSurfAdd(3, 0, 0, "missing", 0), 0);
}

TEST_F(BlendLoadTest, OnAnEmptySurfaceItIsAPlainLoad) {
  store()["Graph\\one.BMP"] = bmp(2, 2, 32, {}, std::vector<uint8_t>(16, 0x42));
  // With nothing to blend onto, the offset 5, 5 is ignored and slot 9 takes the picture's own size
  // and alpha.
  ASSERT_EQ(DXGLloadSurfAdd(9, 5, 5, "one", 0), 1);
  EXPECT_EQ(DXGLsurf(9)->width, 2);
  EXPECT_EQ(pixel(9, 1, 1), 0x42424242u);
}

TEST_F(BlendLoadTest, MaskedLoad) {
  store()["Graph\\pic.BMP"] = bmp(2, 1, 32, {}, {10, 20, 30, 0, 40, 50, 60, 0});
  store()["Graph\\zero.BMP"] = bmp(2, 1, 32, {}, std::vector<uint8_t>(8, 0));
  store()["Graph\\full.BMP"] = bmp(2, 1, 32, {}, std::vector<uint8_t>(8, 255));
  ASSERT_EQ(DXGLcreateSurf(1, 2, 1, int32_t(SURF_HEAP)), 1);
  ASSERT_EQ(DXGLcreateSurf(2, 2, 1, int32_t(SURF_HEAP)), 1);
  // One of the two borrowed slots is occupied and the other empty, so the checks after the failed
  // load cover both ways of putting them back.
  ASSERT_EQ(DXGLcreateSurf(SURF_PRIMARY, 1, 1, int32_t(SURF_DDRAW)), 1);
  Surface* primary = DXGLsurf(SURF_PRIMARY);
  DXGLfillRect(1, nullptr, 0x11050505);
  DXGLfillRect(2, nullptr, 0x22404040);
  ASSERT_EQ(DXGLloadSurfMask(1, 2, 0, 0, "pic", "zero", 0), 1);
  EXPECT_EQ(pixel(1, 0, 0), 0x11050505u);
  EXPECT_EQ(pixel(2, 1, 0), 0x22404040u);
  EXPECT_EQ(DXGLloadSurfMask(1, 2, 0, 0, "pic", "missing", 0), 0);
  EXPECT_EQ(DXGLsurf(SURF_PRIMARY), primary);
  EXPECT_EQ(DXGLsurf(SURF_BACK), nullptr);
  // At offset 1 the picture's second pixel falls off the two-pixel surface. A full mask replaces
  // the colour but keeps alpha 0x11, and raises the mask surface's colours to FF under its own
  // alpha 0x22.
  ASSERT_EQ(DXGLloadSurfMask(1, 2, 1, 0, "pic", "full", 0), 1);
  EXPECT_EQ(pixel(1, 0, 0), 0x11050505u);  // left of the picture
  EXPECT_EQ(pixel(1, 1, 0), 0x111E140Au);  // its first pixel, at x = 1
  EXPECT_EQ(pixel(2, 1, 0), 0x22FFFFFFu);
  EXPECT_EQ(pixel(2, 0, 0), 0x22404040u);
  EXPECT_EQ(DXGLloadSurfMask(1, 44, 0, 0, "pic", "full", 0), 0);
  // Each hold has to be released, by the refused loads as well as by the successful ones.
  EXPECT_EQ(Loader.LoaderHold.load(), 0);
}

}  // namespace

namespace {

TEST_F(BlendLoadTest, AQueuedBitInAMaskedLoadStillLoadsAtOnce) {
  store()["Graph\\pic.BMP"] = bmp(1, 1, 32, {}, {10, 20, 30, 0});
  store()["Graph\\full.BMP"] = bmp(1, 1, 32, {}, {255, 255, 255, 255});
  ASSERT_EQ(DXGLcreateSurf(1, 1, 1, int32_t(SURF_HEAP)), 1);
  ASSERT_EQ(DXGLcreateSurf(2, 1, 1, int32_t(SURF_HEAP)), 1);
  // The pixel is read straight after the call with no hand-over between, so a load left in the
  // queue would fail here. The flag must not linger in the borrowed slots' entries either.
  ASSERT_EQ(DXGLloadSurfMask(1, 2, 0, 0, "pic", "full", int32_t(SURF_ASYNC)), 1);
  EXPECT_EQ(pixel(1, 0, 0) & 0xFFFFFF, 0x1E140Au);
  EXPECT_FALSE(Loader.LoadQueue[SURF_PRIMARY].flags & SURF_ASYNC);
  EXPECT_FALSE(Loader.LoadQueue[SURF_BACK].flags & SURF_ASYNC);
}

}  // namespace
