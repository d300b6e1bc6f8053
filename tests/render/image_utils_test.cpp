// Image utilities: thumbnails against a reduction worked out from the sampling rule, pasting
// them back, and the colour filter's curves.
#include "render/image_utils.h"
#include "render_fixture.h"

namespace {

using namespace rtest;

// Each test starts with resetRender(), so the slot numbers written into one test need not avoid
// those of another.
class ImageUtilities : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
};

// Fills a new surface with a repeatable picture: the seed advances once per pixel, row by row, so
// the same seed and size give the same pixels. The ASSERT leaves only this helper on failure; the
// calling test runs on.
void noise(int32_t slot, int32_t w, int32_t h, uint32_t seed) {
  ASSERT_TRUE(DXGLcreateSurf(slot, w, h, 0));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      setPx(slot, x, y, seed);
    }
}

// 800 = 3 x 224 + 128 and 600 = 3 x 168 + 96: sample k lies at 3k plus the number of times
// the error, starting at half the count, has passed the count.
int32_t sampleColumn(int32_t k) { return 3 * k + (112 + 128 * k) / 224; }
// Row 2 gives 6 + (84 + 192) / 168 = 6 + 1 = 7. The division rounds down, which holds only for the
// non-negative indices used here.
int32_t sampleRow(int32_t j) { return 3 * j + (84 + 96 * j) / 168; }

// Works out each thumbnail byte from the 2 x 2 samples it covers, independently of
// PIXmakeThumbnail. The sample positions do not scale with the surface: they end at column 796 and
// row 596 even when it is larger.
std::vector<uint8_t> referenceThumbnail(int32_t slot) {
  const Surface* s = DXGLsurf(slot);
  std::vector<uint8_t> out(THUMB_BYTES);
  for (int32_t r = 0; r < THUMB_HEIGHT; ++r)
    for (int32_t i = 0; i < THUMB_WIDTH; ++i)
      for (int ch = 0; ch < 3; ++ch) {
        uint32_t sum = 0;
        for (int32_t j : {2 * r, 2 * r + 1})
          for (int32_t k : {2 * i, 2 * i + 1}) {
            const int32_t x = sampleColumn(k), y = sampleRow(j);
            // A sample outside the surface adds nothing but still counts in the division by 4, so
            // a pixel on the edge darkens instead of averaging fewer samples.
            if (x < s->width && y < s->height) sum += (px(slot, x, y) >> (8 * ch)) & 0xFF;
          }
        out[size_t(r * THUMB_WIDTH + i) * 3 + ch] = uint8_t(sum / 4);
      }
  return out;
}

TEST_F(ImageUtilities, SampleRule) {
  // The first samples, worked by hand: columns 0, 4, 7, 11, rows 0, 4, 7, 11; the last ones
  // columns 793 and 796, rows 593 and 596.
  EXPECT_EQ(sampleColumn(1), 4);
  EXPECT_EQ(sampleColumn(3), 11);
  EXPECT_EQ(sampleColumn(222), 793);
  EXPECT_EQ(sampleColumn(223), 796);
  EXPECT_EQ(sampleRow(2), 7);
  EXPECT_EQ(sampleRow(167), 596);
}

TEST_F(ImageUtilities, ThumbnailBytesMatchTheReduction) {
  ASSERT_TRUE(DXGLcreateSurf(12, 800, 600, 0));
  // Blue holds the low byte of the column and green that of the row, so an expected byte can be
  // read straight from its sample positions.
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) setPx(12, x, y, 0xFF000000u | uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF));
  std::vector<uint8_t> t(THUMB_BYTES);
  ASSERT_EQ(PIXmakeThumbnail(t.data(), 12, 112, 84, 2, 2), 1);
  EXPECT_EQ(t[0], 2);                     // columns 0 and 4
  EXPECT_EQ(t[3], 9);                     // columns 7 and 11
  EXPECT_EQ(t[111 * 3], 26);              // columns 793 (25) and 796 (28)
  // The last row averages 81 and 84: 165 / 2 = 82, the same as 330 / 4 over the four samples.
  EXPECT_EQ(t[size_t(83 * 112) * 3 + 1], (593 - 512 + 596 - 512) / 2);
  EXPECT_EQ(t[2], 0);

  for (uint32_t seed : {1u, 77u}) {
    noise(13, 1024, 700, seed);
    ASSERT_EQ(PIXmakeThumbnail(t.data(), 13, 112, 84, 2, 2), 1);
    EXPECT_EQ(t, referenceThumbnail(13)) << seed;
  }
  // A small surface: samples beyond it count as black, nothing is read past it.
  noise(14, 400, 300, 5);
  ASSERT_EQ(PIXmakeThumbnail(t.data(), 14, 112, 84, 2, 2), 1);
  EXPECT_EQ(t, referenceThumbnail(14));
  // Pixel 56 takes samples 112 and 113, columns 400 and 404, both past the width of 400. Pixel 55
  // takes columns 393 and 396, still inside.
  EXPECT_EQ(t[56 * 3], 0);
  // The three channels are joined because noise may leave a single one at 0.
  EXPECT_NE(t[55 * 3] | t[55 * 3 + 1] | t[55 * 3 + 2], 0);

  // Each refused call below spoils one argument of a call that worked; the first byte must survive
  // them all.
  const uint8_t before = t[0];
  EXPECT_EQ(PIXmakeThumbnail(nullptr, 13, 112, 84, 2, 2), 0);
  EXPECT_EQ(PIXmakeThumbnail(t.data(), 13, 800, 84, 2, 2), 0);
  EXPECT_EQ(PIXmakeThumbnail(t.data(), 13, 112, 0, 2, 2), 0);
  EXPECT_EQ(PIXmakeThumbnail(t.data(), 13, 112, 84, 0, 2), 0);
  EXPECT_EQ(PIXmakeThumbnail(t.data(), 13, 112, 84, 2, 0), 0);
  EXPECT_EQ(PIXmakeThumbnail(t.data(), -1, 112, 84, 2, 2), 0);
  EXPECT_EQ(PIXmakeThumbnail(t.data(), 15, 112, 84, 2, 2), 0);
  EXPECT_EQ(t[0], before);
}

TEST_F(ImageUtilities, ScrSnapTakesThePageThumbnailAndPastesItBack) {
  noise(SURF_BACK, 800, 600, 9);
  // The alpha 0x7F differs from the noise, so the checks show that pasting replaces the colour and
  // keeps the destination's alpha.
  solid(500, 200, 100, 0x7F000000u);
  ImageWriter w = script();
  w.stmt("ScrSnap", {Int(0), Int(1001)}).stmt("ScrSnap", {Int(16), Int(1001)});
  w.stmt("ScrSnap", {Int(32), Int(500), Int(0), Int(0)});
  w.stmt("ScrSnap", {Int(17), Int(44)});
  runStatements(w);
  EXPECT_EQ(ImageUtils.ThumbnailSource, 1001);
  const std::vector<uint8_t> ref = referenceThumbnail(SURF_BACK);
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), ImageUtils.PageThumbnail));
  for (int32_t y : {0, 83})
    for (int32_t x : {0, 5, 111}) {
      const uint8_t* t = ImageUtils.PageThumbnail + size_t(y * 112 + x) * 3;
      EXPECT_EQ(px(500, x, y), 0x7F000000u | uint32_t(t[2]) << 16 | uint32_t(t[1]) << 8 | t[0]);
    }
  // Column 112 and row 84 are the first outside the pasted picture and must keep the fill.
  EXPECT_EQ(px(500, 112, 0), 0x7F000000u);
  EXPECT_EQ(px(500, 0, 84), 0x7F000000u);
  EXPECT_EQ(ImageUtils.PreviewThumbnail[0], 0);
}

TEST_F(ImageUtilities, PasteSkipsWhatFallsOutsideTheSurface) {
  uint8_t rgb[4 * 2 * 3];
  // Byte values count up from 1, so the pixel at column c, row r starts with 12r + 3c + 1: column
  // 2 of row 1 holds 19, 20, 21, or 0x151413 with blue lowest.
  for (int i = 0; i < 24; ++i) rgb[i] = uint8_t(i + 1);
  solid(50, 20, 3, 0xFF000000u);
  ASSERT_EQ(PIXpasteRgb(50, -2, -1, rgb, 4, 2), 1);
  EXPECT_EQ(px(50, 0, 0), 0xFF000000u | 0x151413u);  // row 1, column 2
  EXPECT_EQ(px(50, 1, 0), 0xFF000000u | 0x181716u);
  EXPECT_EQ(px(50, 2, 0), 0xFF000000u);
  EXPECT_EQ(px(50, 0, 1), 0xFF000000u);
  // Only columns 0 to 2 of the first row fit, yet the call still returns 1.
  ASSERT_EQ(PIXpasteRgb(50, 17, 2, rgb, 4, 2), 1);
  EXPECT_EQ(px(50, 17, 2), 0xFF000000u | 0x030201u);
  EXPECT_EQ(px(50, 19, 2), 0xFF000000u | 0x090807u);
  EXPECT_EQ(PIXpasteRgb(50, 0, 0, nullptr, 4, 2), 0);
}

// Surface-log notes of one registered surface, 40.
int32_t loggedCount = 0;
uint32_t loggedKeys[SURF_OP_RECORDS];
SurfOpRecord loggedRecords[SURF_OP_RECORDS];
int32_t position(int32_t surface) { return surface == 40 ? 0 : -1; }
// The index is ignored because position() registers a single surface, at 0.
SurfOpLogView at(int32_t) { return SurfOpLogView{loggedCount, loggedKeys, loggedRecords}; }

uint32_t bgr(uint32_t b, uint32_t g, uint32_t r) { return b | g << 8 | r << 16; }

TEST_F(ImageUtilities, ColourFilterCurves) {
  struct Case {
    const char* what;
    int32_t strength, mode;
    // Four values per curve: pivot, output at 0, output at the pivot, output at 255. With 128, 20,
    // 100, 200, input 64 gives 20 + 80 x 64 / 128 = 60, and input 200 gives 100 + 100 x 72 / 127 =
    // 156.
    std::vector<int32_t> curves;
    uint32_t in, out;  // blue, green, red; alpha 0x12 stays
  };
  const Case cases[] = {
      {"grey", 255, 1, {}, bgr(10, 20, 40), bgr(23, 23, 23)},
      {"grey at half strength mixes with grey", 128, 1, {}, bgr(10, 20, 40), bgr(23, 23, 23)},
      {"sepia", 255, 17, {}, bgr(64, 64, 64), bgr(45, 52, 64)},
      {"sepia at 100", 100, 17, {}, bgr(64, 64, 64), bgr(56, 59, 64)},
      {"two segments", 255, 0, {128, 20, 100, 200, 128, 20, 100, 200, 0, 0, 0, 0}, bgr(64, 200, 7), bgr(60, 156, 0)},
      {"pivot 0 is all upper segment", 255, 0, {0, 0, 10, 255, 0, 0, 10, 255, 0, 0, 10, 255}, bgr(100, 0, 255),
       bgr(106, 10, 255)},
      {"mixed with the source", 128, 0, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}, bgr(200, 100, 0), bgr(99, 49, 0)},
      {"wraps above 255", 255, 0, {255, 0, 300, 300, 255, 0, 255, 255, 255, 0, 255, 255}, bgr(255, 1, 2), bgr(44, 1, 2)},
      {"wraps below 0", 255, 0, {100, -50, 0, 255, 255, 0, 255, 255, 255, 0, 255, 255}, bgr(10, 1, 2), bgr(211, 1, 2)},
      {"mode 1 sends curve 0 to red", 255, 33, {255, 0, 0, 0, 255, 0, 255, 255, 255, 255, 255, 255}, bgr(30, 30, 30),
       bgr(255, 30, 0)},
      {"other modes write nothing", 255, 2, {}, bgr(1, 2, 3), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetRender();
    solid(60, 2, 2, 0x12000000u | c.in);
    // The destination is 3 x 1 against a 2 x 2 source, so only two pixels overlap. Its alpha
    // differs from the source's, which shows whose is kept.
    solid(61, 3, 1, 0x34000000u);
    std::vector<ImageOperand> ops{Int(61), Int(60), Int(c.strength), Int(c.mode)};
    for (int32_t v : c.curves) ops.push_back(Int(v));
    ImageWriter w = script();
    w.stmt("ColFilter", ops);
    runStatements(w);
    // The smaller area of the two; the destination's alpha stays.
    EXPECT_EQ(px(61, 0, 0), 0x34000000u | c.out);
    EXPECT_EQ(px(61, 1, 0), 0x34000000u | c.out);
    EXPECT_EQ(px(61, 2, 0), 0x34000000u);
  }
}

TEST_F(ImageUtilities, AFilterInPlaceIsNotedForARegisteredSurface) {
  solid(40, 2, 2, 0xFF404040u);
  const SurfOpLogHooks engine = DXGLsurfOpLogHooks;
  DXGLsurfOpLogHooks = SurfOpLogHooks{position, at};
  loggedCount = 0;
  ImageWriter w = script();
  w.stmt("ColFilter", {Int(40), Int(40), Int(200), Int(17)});
  // Six curve values are given and the other six left out, to show how both kinds are packed.
  w.stmt("ColFilter", {Int(40), Int(40), Int(255), Int(0), Int(1), Int(2), Int(3), Int(4), Int(-1), Int(0x1FF)});
  // Source and destination differ here, so this statement must add no record: the count stays at
  // 2.
  w.stmt("ColFilter", {Int(41), Int(40), Int(255), Int(1)});
  runStatements(w);
  // The hooks are global, so they go back before the first ASSERT, which could leave the test
  // early.
  DXGLsurfOpLogHooks = engine;
  ASSERT_EQ(loggedCount, 2);
  EXPECT_EQ(loggedKeys[0], 0xFFFFFFFFu);
  const SurfOpRecord& sepia = loggedRecords[0];
  EXPECT_EQ(sepia.Words[0], 0u);
  EXPECT_EQ(sepia.Words[1], 0u);
  // The strength fills the low byte; 256 is added when curve 0 goes to red, as it does for sepia
  // but not for mode 0 below.
  EXPECT_EQ(sepia.Words[2], 200u + 256u);
  EXPECT_EQ(sepia.Words[3], 0xFFFF00FFu);
  // A word packs one curve, first value lowest: 128, 0, 105, 255. It takes 64 to 105 x 64 / 128 =
  // 52, the green of the sepia case above.
  EXPECT_EQ(sepia.Words[4], 0xFF690080u);
  EXPECT_EQ(sepia.Words[5], 0xFF5A0080u);
  const SurfOpRecord& given = loggedRecords[1];
  EXPECT_EQ(given.Words[2], 255u);
  EXPECT_EQ(given.Words[3], 0x04030201u);
  // Values keep their low 8 bits, so -1 and 0x1FF both become 0xFF, and omitted ones read 0.
  EXPECT_EQ(given.Words[4], 0x0000FFFFu);
  EXPECT_EQ(given.Words[5], 0u);
}

}  // namespace
