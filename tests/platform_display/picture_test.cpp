// BMP and PNG decoding into B,G,R,A surfaces, bytes worked out from the converter rules.
#include <gtest/gtest.h>

#include "support/pictures.h"
#include "platform/display/picture.h"

using namespace fixtures;

namespace {

// Each picture goes into slot 5 through the synchronous load, so the tests cover the file lookup,
// the format choice and the converters together.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { servePictures(); }

  // Decodes data as the loader does into slot 5; returns the load's answer.
  int load(const std::vector<uint8_t>& data) {
    // PNG data is stored under this .BMP name too and still loads as PNG: the contents decide the
    // format, not the extension.
    store()["Graph\\pic.BMP"] = data;
    return DXGLloadSurf(5, "pic", 0);
  }
  // Lists slot 5 from the top row down, left to right, one 0xAARRGGBB value per pixel. The slot
  // must hold a surface, since s is not checked for null.
  std::vector<uint32_t> pixels() {
    std::vector<uint32_t> out;
    const Surface* s = DXGLsurf(5);
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x) out.push_back(pixel(5, x, y));
    return out;
  }
};

TEST_F(PictureTest, Bmp24BottomUpRowsOfTwelveBytes) {
  // Width 3: 9 bytes of pixels + 3 of padding per stored row. The last stored row is the top.
  const std::vector<uint8_t> rows = {
      1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,               // stored first: bottom row
      10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE,      // stored last: top row
  };
  ASSERT_EQ(load(bmp(3, 2, 24, {}, rows)), 1);
  const Surface* s = DXGLsurf(5);
  EXPECT_EQ(s->width, 3);
  EXPECT_EQ(s->height, 2);
  // Bytes 10, 11, 12 are B, G, R and read back as 0x000C0B0A. A 24-bit file has no alpha, so the
  // top byte is 0 and not 0xFF as for an opaque PNG.
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x000C0B0A, 0x000F0E0D, 0x00121110, 0x00030201, 0x00060504, 0x00090807}));
}

TEST_F(PictureTest, Bmp8TakesTheWholePaletteEntry) {
  std::vector<uint8_t> palette(1024, 0);
  // An entry is four bytes, B, G, R and a reserved one, and the reserved byte ends up as alpha:
  // entry 1 gives 0x44332211. Entry 200 leaves G and the reserved byte 0, which gives 0x00C000A0.
  palette[4 * 1 + 0] = 0x11, palette[4 * 1 + 1] = 0x22, palette[4 * 1 + 2] = 0x33, palette[4 * 1 + 3] = 0x44;
  palette[4 * 200 + 0] = 0xA0, palette[4 * 200 + 2] = 0xC0;
  // Width 2: stored rows of 4 bytes.
  ASSERT_EQ(load(bmp(2, 1, 8, palette, {1, 200, 0, 0})), 1);
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x44332211, 0x00C000A0}));
}

TEST_F(PictureTest, Bmp8WithAShortPaletteStillLoads) {
  // Only two palette entries before the pixels: the palette at byte 54 overlaps the rows.
  const std::vector<uint8_t> palette = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(load(bmp(1, 1, 8, palette, {1, 0, 0, 0})), 1);
  // Index 1 picks the second entry, bytes 5 to 8, which read as 0x08070605.
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x08070605}));
}

TEST_F(PictureTest, Bmp16Widens555Channels) {
  // 0x7FFF white, 0x0421 each channel 1 -> 15, 0x0000 stays black, 0x7C00 red 31 -> 255.
  std::vector<uint8_t> rows = {0xFF, 0x7F, 0x21, 0x04, 0x00, 0x00, 0x00, 0x7C};
  ASSERT_EQ(load(bmp(4, 1, 16, {}, rows)), 1);
  // A channel v other than 0 widens to v * 8 + 7, so 1 gives 15 and 31 gives 255, while 0 must
  // stay 0 to keep black black. Alpha is 0.
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x00FFFFFF, 0x000F0F0F, 0x00000000, 0x00FF0000}));
}

TEST_F(PictureTest, Bmp32KeepsTheFourthByteAsAlpha) {
  ASSERT_EQ(load(bmp(1, 1, 32, {}, {1, 2, 3, 0x80})), 1);
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x80030201}));
}

TEST_F(PictureTest, BmpTopDownComesOutTheRightWayUp) {
  // A negative height means the top row is stored first. The surface gets the positive height, and
  // each row here is 3 pixel bytes and 1 of padding.
  const std::vector<uint8_t> rows = {1, 2, 3, 0, 4, 5, 6, 0};
  ASSERT_EQ(load(bmp(1, -2, 24, {}, rows)), 1);
  EXPECT_EQ(DXGLsurf(5)->height, 2);
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x00030201, 0x00060504}));
}

TEST_F(PictureTest, Bmp1BitLoadsTheSizeWithZeroPixels) {
  // All stored bits are set, so the zeros show that 1-bit rows are accepted but not converted.
  ASSERT_EQ(load(bmp(3, 2, 1, {}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), 1);
  EXPECT_EQ(DXGLsurf(5)->width, 3);
  EXPECT_EQ(pixels(), std::vector<uint32_t>(6, 0));
}

TEST_F(PictureTest, BadBmpsFailWithoutTouchingTheSlot) {
  // The slot is filled beforehand so that comparing the pointer shows whether a failed load
  // replaced the surface.
  ASSERT_EQ(DXGLcreateSurf(5, 1, 1, SURF_HEAP), 1);
  const Surface* before = DXGLsurf(5);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> huge = bmp(1, 1, 24, {}, {1, 2, 3, 0});
  // Bytes 18 and 22 hold width and height. A row would take 300000 bytes and the picture 30
  // billion, more than 32 bits can count, so the size check must not wrap.
  TESTput32(huge, 18, 100000), TESTput32(huge, 22, 100000);
  std::vector<uint8_t> farOffset = bmp(1, 1, 24, {}, {1, 2, 3, 0});
  TESTput32(farOffset, 10, 0xFFFFFFF0);
  std::vector<uint8_t> negWidth = bmp(1, 1, 24, {}, {1, 2, 3, 0});
  // Only the height may be negative; a negative width is refused.
  TESTput32(negWidth, 18, uint32_t(-4));
  // Four rows of 12 bytes after the 54 header bytes make 102; cutting to 80 leaves 26 of the 48
  // pixel bytes.
  std::vector<uint8_t> cut = bmp(4, 4, 24, {}, std::vector<uint8_t>(48));
  cut.resize(80);
  const Case cases[] = {
      {"cut short", cut},
      {"header only", std::vector<uint8_t>(20, 0)},
      {"size beyond the data", huge},
      {"offset beyond the data", farOffset},
      {"negative width", negWidth},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(load(c.data), 0) << c.what;
    EXPECT_EQ(DXGLsurf(5), before) << c.what;
  }
}

// The data must reach the last pixel byte the rows are read from; the padding after the
// last stored row may be missing. A compressed file is still taken raw.
struct BmpLengthCase {
  const char* name;
  int32_t width, height, bits;
  int32_t missing;  // bytes cut from the end of the whole stored rows
  int accepted;
};

class BmpLength : public PictureTest, public ::testing::WithParamInterface<BmpLengthCase> {};

TEST_P(BmpLength, NeedsOnlyTheBytesTheRowsAreReadFrom) {
  const BmpLengthCase& c = GetParam();
  const int32_t rows = c.height < 0 ? -c.height : c.height;
  // Stored rows are rounded up to whole 4-byte groups: width 3 at 24 bits is (72 + 31) / 32 = 3
  // groups, 12 bytes, of which 9 are pixels.
  const int32_t row = c.bits == 32 ? c.width * 4 : ((c.width * c.bits + 31) / 32) * 4;
  std::vector<uint8_t> data = bmp(c.width, c.height, c.bits, c.bits == 8 ? std::vector<uint8_t>(1024) : std::vector<uint8_t>{},
                                  std::vector<uint8_t>(size_t(row) * rows, 0x5A));
  data.resize(data.size() - size_t(c.missing));
  ASSERT_EQ(load(data), c.accepted);
  if (!c.accepted) return;
  EXPECT_EQ(DXGLsurf(5)->width, c.width);
  EXPECT_EQ(DXGLsurf(5)->height, rows);
}

// The cases come in pairs around the last pixel byte. At 3x2 and 24 bits the last row ends in 3
// bytes of padding, so 3 missing bytes load and 4 fail. At 32 bits there is no padding, so a
// single missing byte fails.
INSTANTIATE_TEST_SUITE_P(
    Picture, BmpLength,
    ::testing::Values(BmpLengthCase{"Whole24", 3, 2, 24, 0, 1},
                      BmpLengthCase{"NoLastPadding24", 3, 2, 24, 3, 1},
                      BmpLengthCase{"LastPixelCut24", 3, 2, 24, 4, 0},
                      BmpLengthCase{"NoLastPaddingTopDown24", 3, -2, 24, 3, 1},
                      BmpLengthCase{"NoLastPadding8", 1, 3, 8, 3, 1},
                      BmpLengthCase{"LastPixelCut8", 1, 3, 8, 4, 0},
                      BmpLengthCase{"NoLastPadding16", 3, 2, 16, 2, 1},
                      BmpLengthCase{"LastPixelCut16", 3, 2, 16, 3, 0},
                      BmpLengthCase{"NoPaddingAt32", 2, 2, 32, 1, 0},
                      BmpLengthCase{"NoLastPadding1", 3, 2, 1, 3, 1},
                      BmpLengthCase{"OneRowNoPadding24", 1, 1, 24, 1, 1},
                      BmpLengthCase{"OneRowCut24", 1, 1, 24, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowConverters, To16And24BitsByTheTable) {
  uint8_t palette[1024] = {};
  palette[4] = 0xFF, palette[5] = 0x80, palette[6] = 0x08, palette[7] = 0x99;  // B, G, R, reserved
  const uint8_t index[1] = {1};
  uint8_t out[4] = {};
  // The converter takes source, width, rows, output, source step, output step and palette. With
  // one row the source step is never needed, so 0 will do.
  IMGfindConverter(8, 16)(index, 1, 1, out, 0, 4, palette);
  // R 0x08 >> 3 = 1, G 0x80 >> 3 = 16, B 0xFF >> 3 = 31: 1 << 10 | 16 << 5 | 31 = 0x061F
  EXPECT_EQ(out[0] | (out[1] << 8), 0x061F);
  IMGfindConverter(8, 24)(index, 1, 1, out, 0, 4, palette);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0xFF, 0x80, 0x08}));

  const uint8_t bgr[3] = {0x17, 0x2F, 0xF8};
  IMGfindConverter(24, 16)(bgr, 1, 1, out, 0, 4, nullptr);
  // Narrowing drops the low three bits: 0xF8 gives 31, 0x2F gives 5 and 0x17 gives 2. The 32-bit
  // source below must give the same word, its fourth byte ignored.
  EXPECT_EQ(out[0] | (out[1] << 8), (31 << 10) | (5 << 5) | 2);
  const uint8_t bgrx[4] = {0x17, 0x2F, 0xF8, 0x55};
  IMGfindConverter(32, 16)(bgrx, 1, 1, out, 0, 4, nullptr);
  EXPECT_EQ(out[0] | (out[1] << 8), (31 << 10) | (5 << 5) | 2);
  IMGfindConverter(32, 24)(bgrx, 1, 1, out, 0, 4, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x17, 0x2F, 0xF8}));

  const uint8_t w555[2] = {0x22, 0x0C};  // R 3, G 1, B 2
  IMGfindConverter(16, 24)(w555, 1, 1, out, 0, 4, nullptr);
  // The output is in B, G, R order: 2 gives 23, 1 gives 15 and 3 gives 31, by the same v * 8 + 7
  // widening as in the 16-bit BMP load.
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{23, 15, 31}));
  IMGfindConverter(16, 16)(w555, 1, 1, out, 0, 4, nullptr);
  EXPECT_EQ(out[0] | (out[1] << 8), 0x0C22);
  // A pair of depths without a converter gives null, so the result has to be checked before it is
  // called.
  EXPECT_EQ(IMGfindConverter(4, 32), nullptr);
  EXPECT_EQ(IMGfindConverter(24, 8), nullptr);
}

TEST(RowConverters, NegativeStepWalksUpward) {
  const uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t out[8] = {};
  // Starting at the second row with a source step of -4 writes that row first; this is how
  // bottom-up rows are turned over.
  IMGconv32To32(rows + 4, 1, 2, out, -4, 4, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{5, 6, 7, 8, 1, 2, 3, 4}));
  IMGconv32To32(rows, 0, 2, out, 4, 4, nullptr);  // width 0 converts nothing
}

// The rows are packed as the PNG stores them, so several pixels share a byte at depths below 8.
PngSpec shape(int w, int h, int type, int depth, std::vector<uint8_t> rows) {
  PngSpec p;
  p.width = w, p.height = h, p.colourType = type, p.depth = depth, p.rows = std::move(rows);
  return p;
}

struct PngCase {
  const char* name;
  PngSpec shape;
  std::vector<uint32_t> expected;
};

std::vector<PngCase> pngCases() {
  std::vector<PngCase> c;
  // PNG stores R, G, B, so the channels are swapped on the way to B, G, R, A, and a picture
  // without transparency gets alpha 0xFF.
  c.push_back({"rgb8", shape(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}), {0xFF0A141E, 0xFF28323C}});
  c.push_back({"rgba8", shape(1, 1, PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 40}), {0x280A141E}});
  // 0xA0 starts with the bits 1, 0, 1: white, black, white. The other small depths are stretched
  // to the full range too, so 2-bit values step by 0x55 and 4-bit values by 0x11.
  c.push_back({"grey1", shape(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}});
  c.push_back({"grey2", shape(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}), {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}});
  c.push_back({"grey4", shape(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x5F}), {0xFF555555, 0xFFFFFFFF}});
  c.push_back({"grey8", shape(1, 1, PNG_COLOR_TYPE_GRAY, 8, {77}), {0xFF4D4D4D}});
  c.push_back({"grey+alpha", shape(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 9}), {0x094D4D4D}});
  // 16-bit channels keep only their high byte. 0xFF00 tells this apart from rounded scaling, which
  // would give 0xFE.
  c.push_back({"rgb16", shape(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}), {0xFF12ABFF}});
  PngSpec pal = shape(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
  pal.palette = {{1, 2, 3}, {0xC0, 0xB0, 0xA0}};
  c.push_back({"palette", pal, {0xFF010203, 0xFFC0B0A0}});
  PngSpec palTrns = pal;
  palTrns.trnsAlpha = {7};  // entry 0 only: entry 1 stays opaque
  c.push_back({"palette tRNS", palTrns, {0x07010203, 0xFFC0B0A0}});
  PngSpec greyTrns = shape(2, 1, PNG_COLOR_TYPE_GRAY, 8, {77, 78});
  greyTrns.trnsColour = true;
  // The pixel equal to the tRNS colour gets alpha 0 but keeps its colour bytes; 78 differs and
  // stays opaque.
  greyTrns.trns.gray = 77;
  c.push_back({"grey tRNS", greyTrns, {0x004D4D4D, 0xFF4E4E4E}});
  PngSpec rgbTrns = shape(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
  rgbTrns.trnsColour = true;
  rgbTrns.trns.red = 4, rgbTrns.trns.green = 5, rgbTrns.trns.blue = 6;
  c.push_back({"rgb tRNS", rgbTrns, {0xFF010203, 0x00040506}});
  PngSpec laced = shape(3, 3, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The rows are given in plain order, so the interlace passes must come back together as 1 to 9.
  laced.interlace = true;
  c.push_back({"interlaced", laced,
               {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404, 0xFF050505, 0xFF060606, 0xFF070707, 0xFF080808,
                0xFF090909}});
  return c;
}

TEST_F(PictureTest, PngColourTypesToExactBgra) {
  for (const PngCase& c : pngCases()) {
    const std::vector<uint8_t> data = png(c.shape);
    ASSERT_FALSE(data.empty()) << c.name;
    int32_t bits = 0, w = 0, h = 0;
    ASSERT_EQ(IMGprobePng(data.data(), data.size(), &bits, &w, &h), 1) << c.name;
    // The probe reports the depth of the decoded picture, 32, whatever the file's own depth is.
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(w, c.shape.width) << c.name;
    ASSERT_EQ(load(data), 1) << c.name;
    EXPECT_EQ(pixels(), c.expected) << c.name;
  }
}

TEST_F(PictureTest, BrokenPngFailsAndLeavesZeroedPixels) {
  std::vector<uint8_t> data = png(shape(2, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(12, 0x77)));
  // Keep the signature and IHDR (8 + 25 bytes), cut the image data short.
  data.resize(33 + 20);
  // The buffer starts as 0xAB so that the zeros afterwards can only come from the decoder. Two
  // pixels of 4 bytes make the row step of 8.
  std::vector<uint8_t> pixels(16, 0xAB);
  EXPECT_EQ(IMGdecodePng(pixels.data(), 4, 8, data.data(), data.size()), 0);
  EXPECT_EQ(pixels, std::vector<uint8_t>(16, 0));
  EXPECT_EQ(load(data), 0);
  ASSERT_NE(DXGLsurf(5), nullptr);  // the surface was made before the decode failed
  // The local vector hides the fixture's pixels(), hence this->.
  EXPECT_EQ(this->pixels(), std::vector<uint32_t>(4, 0));

  const uint8_t notPng[8] = {'B', 'M', 0, 0, 0, 0, 0, 0};
  int32_t w = 0, h = 0;
  EXPECT_EQ(IMGprobePng(notPng, sizeof(notPng), nullptr, &w, &h), 0);
  EXPECT_EQ(IMGdecodePng(pixels.data(), 3, 8, data.data(), data.size()), 0);  // refused: not 4 bytes
}

TEST_F(PictureTest, ForgedChunkLengthFailsCleanly) {
  std::vector<uint8_t> data = png(shape(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
  // Before IEND (the last 12 bytes): a text chunk that says it holds 2 GB.
  const std::vector<uint8_t> forged = {0x7F, 0xFF, 0xFF, 0x00, 't', 'E', 'X', 't', 'a', 0, 'b'};
  // The length reads 0x7FFFFF00, just below the PNG limit of 2^31 - 1, so the format's own limit
  // does not rule it out. The image data before it is whole, yet the decode still fails and the
  // pixels are cleared.
  data.insert(data.end() - 12, forged.begin(), forged.end());
  std::vector<uint8_t> pixels(4, 0xAB);
  // Refused before anything of that size is allocated (the fuzz target watches the
  // allocation itself); the decode fails with its pixels zeroed.
  EXPECT_EQ(IMGdecodePng(pixels.data(), 4, 4, data.data(), data.size()), 0);
  EXPECT_EQ(pixels, std::vector<uint8_t>(4, 0));
}

}  // namespace
