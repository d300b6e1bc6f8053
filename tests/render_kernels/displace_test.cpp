// The displacement-map kernel on hand-made maps and tables: the index, the moves, the blend,
// the clip, and the guards on its parameters, slots and rectangles.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "render/kernels/displace.h"
#include "render/kernels/table_slots.h"
#include "support/diag_capture.h"
#include "test_surfaces.h"

namespace {

// Draws tiny pictures through BLTdrawDisplaced and compares the destination pixel by pixel. For
// each source pixel, bits of the map pixel at the same place form an index into a table of 8-byte
// entries, and the entry gives the strength and the move with which the source pixel is blended.
// Most tests build source 1, destination 2, map 3 and table 5, then call the fixture's draw, so
// these must exist first. Even at full strength the factor is 254, which is why the expected
// colour is slightly darker than the source.
constexpr uint32_t kSource = 0xFF3264C8u;  // (B, G, R, A) = (200, 100, 50, 255)
constexpr uint32_t kDrawn = 0xFD3163C6u;   // kSource at factor 254 over black: (198, 99, 49, 253)

// Byte 3 is the strength, bytes 4 and 5 the x move and 6 and 7 the y move, signed 16-bit with the
// low byte first: -10 is stored as F6 FF. Bytes 0 to 2 are not written. The slot must already hold
// a table with room for the entry.
void setEntry(int32_t slot, int32_t index, int alpha, int dx, int dy) {
  uint8_t* e = TBLslot(slot)->block + size_t(index) * 8;
  e[3] = uint8_t(alpha);
  e[4] = uint8_t(dx & 0xFF);
  e[5] = uint8_t((dx >> 8) & 0xFF);
  e[6] = uint8_t(dy & 0xFF);
  e[7] = uint8_t((dy >> 8) & 0xFF);
}

// A table whose entry i moves its pixel i columns to the right at full strength.
void indexTable(int32_t slot, int32_t entries) {
  TBLallocSlot(slot, uint32_t(entries) * 8);
  for (int32_t i = 0; i < entries; ++i) setEntry(slot, i, 255, i, 0);
}

// The cell, key and clip are members that draw reads on each call, so a value set for one case
// stays in force for the next unless the loop sets it again.
class DisplaceTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSurfaces(); }
  // Source slot 1 onto slot 2 with the map in slot 3 and the table in slot 5; the clip is the
  // destination's whole area unless a test sets another.
  BlitResult draw(Rect srcRect, int32_t left, int32_t top, std::vector<int32_t> bits,
                  std::vector<int32_t> offsets = {0, 0, 0}) {
    // Table slot first, then the bit counts for blue, green and red, then their offsets in the
    // same order; the rest stay 0.
    int32_t p[18] = {5, bits[0], bits[1], bits[2], offsets[0], offsets[1], offsets[2]};
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.srcSurface = 1;
    rq.srcRect = srcRect;
    // Only the corner matters: the tests draw areas wider and higher than this one pixel, sized by
    // the source rectangle.
    rq.dstRect = {left, top, left + 1, top + 1};
    rq.effectParam0 = 3;
    rq.effectParams = p;
    const Rect whole{0, 0, gSurfaces[2].width, gSurfaces[2].height};
    rq.dstClip = clip ? &*clip : &whole;
    rq.colourKey = key;
    // Has to stay alive through the kernel call, because blend, alpha and tone come from this cell
    // and the request does not carry them.
    const DrawCellScope drawing(cell);
    return BLTdrawDisplaced(rq);
  }
  DrawCellView cell{0x10003, 255, 255, BLEND_OPAQUE};
  uint32_t key = COLORKEY_NONE;
  std::optional<Rect> clip;
};

// With no bits, the map's colour cannot matter and entry 0 serves every pixel. Over white the
// destination still shows through with weight 1: blue is (200 * 127 >> 7) + (255 * 1 >> 7) = 199.
TEST_F(DisplaceTest, NoBitsUseEntryZeroAtFactor254) {
  makeSurface(1, 9, 2, kSource);
  makeSurface(3, 9, 2, 0x00123456u);
  TBLallocSlot(5, 8);
  setEntry(5, 0, 255, 0, 0);
  for (uint32_t dst : {0u, 0xFFFFFFFFu}) {
    TestSurface& d = makeSurface(2, 9, 2, dst);
    EXPECT_EQ(draw({0, 0, 9, 2}, 0, 0, {0, 0, 0}), 1);
    // (s x 127 >> 7) + (d x 1 >> 7)
    const uint32_t want = dst == 0 ? kDrawn : bgra(199, 100, 50, 254);
    for (uint32_t v : d.pixels) EXPECT_EQ(v, want);
  }
}

// The top bits of each channel are taken after its offset is added and the sum clamped to 0 to
// 255. Blue fills the lowest index bits, green those above and red the highest: in the second case
// blue gives 1, green 128 gives 2 and red 224 gives 7, so 1 + (2 << 1) + (7 << 3) = 61.
TEST_F(DisplaceTest, TheIndexFromTheMapsBits) {
  struct Case {
    const char* what;
    std::vector<int32_t> bits, offsets;
    uint32_t map;
    int32_t index;
  };
  const Case cases[] = {
      {"blue 2, green 2", {2, 2, 0}, {0, 0, 0}, bgra(255, 64, 0, 0), 7},
      {"blue 1, green 2, red 3", {1, 2, 3}, {0, 0, 0}, bgra(255, 128, 224, 9), 61},
      {"eight bits of blue", {8, 0, 0}, {0, 0, 0}, bgra(45, 255, 255, 255), 45},
      {"blue offset 300 clamps to 255", {2, 0, 0}, {300, 0, 0}, bgra(10, 0, 0, 0), 3},
      {"only the low 16 bits of an offset", {2, 0, 0}, {0x10000 + 300, 0, 0}, bgra(10, 0, 0, 0), 3},
      {"negative offset clamps to 0", {2, 0, 0}, {-300, 0, 0}, bgra(250, 0, 0, 0), 0},
      {"red offset", {0, 0, 2}, {0, 0, 60}, bgra(0, 0, 100, 0), 2},
      {"green offset down", {0, 2, 0}, {0, -100, 0}, bgra(0, 100, 0, 0), 0},
  };
  for (const Case& c : cases) {
    makeSurface(1, 1, 1, kSource);
    makeSurface(3, 1, 1, c.map);
    TestSurface& d = makeSurface(2, 70, 1);
    // Entry i moves by i columns, so the single source pixel lands in the column equal to its
    // index and the test can read the index off the picture.
    indexTable(5, 64);
    EXPECT_EQ(draw({0, 0, 1, 1}, 0, 0, c.bits, c.offsets), 1) << c.what;
    for (int32_t x = 0; x < 70; ++x) EXPECT_EQ(d.at(x, 0), x == c.index ? kDrawn : 0u) << c.what << " at " << x;
  }
}

TEST_F(DisplaceTest, EntryAlphaZeroLeavesTheDestination) {
  makeSurface(1, 6, 1, kSource);
  TestSurface& m = makeSurface(3, 6, 1);
  // With one blue bit, even columns select entry 0 and odd columns entry 1.
  for (int32_t x = 0; x < 6; ++x) m.at(x, 0) = bgra(x % 2 ? 255 : 0, 0, 0, 0);
  TestSurface& d = makeSurface(2, 6, 1, bgra(1, 2, 3, 4));
  TBLallocSlot(5, 16);
  setEntry(5, 0, 0, 0, 0);
  setEntry(5, 1, 255, 0, 0);
  EXPECT_EQ(draw({0, 0, 6, 1}, 0, 0, {1, 0, 0}), 1);
  // The even pixels keep their exact value, so strength 0 skips the blend. In the odd ones the old
  // pixel has weight 1 and adds nothing, since 4 >> 7 is 0.
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(d.at(x, 0), x % 2 ? kDrawn : bgra(1, 2, 3, 4)) << x;
}

TEST_F(DisplaceTest, TheEntryAlphaAlwaysWeighsThePixel) {
  const DrawCellView opaque{0x10003, 255, 255, BLEND_OPAQUE};
  struct Case {
    const char* what;
    DrawCellView cell;
    int entryAlpha;
    uint32_t src, dst, key;
    uint32_t want;
  };
  // Unlike a plain opaque draw, this kernel does not copy at full strength, because the entry's
  // alpha is combined with the cell's. Entry 128 under an opaque cell gives (128 * 256 - 1) >> 8 =
  // 127, weight 64, so blue 200 becomes 100. A keyed pixel leaves the destination alone, and the
  // key is compared with its fourth byte included.
  const Case cases[] = {
      {"opaque, entry 255", opaque, 255, kSource, 0, COLORKEY_NONE, kDrawn},
      {"opaque, entry 128", opaque, 128, kSource, 0, COLORKEY_NONE, bgra(100, 50, 25, 127)},
      // f = (200 x 101 - 1) >> 8 = 78: weights 39 and 89
      {"cell alpha 100, entry 200", {0x10003, 255, 100, BLEND_ALPHA}, 200, kSource, bgra(100, 100, 100, 100),
       COLORKEY_NONE, bgra(129, 99, 84, 146)},
      {"add", {0x10003, 255, 255, BLEND_ADD}, 255, kSource, bgra(100, 100, 100, 100), COLORKEY_NONE,
       bgra(255, 199, 149, 255)},
      {"subtract", {0x10003, 255, 255, BLEND_SUB}, 255, kSource, bgra(100, 100, 100, 100), COLORKEY_NONE,
       bgra(0, 1, 51, 0)},
      // a = (128 x 255 - 1) >> 8 = 127, f = 126: weights 63 and 65
      {"source alpha 128", {0x10001, 255, 255, BLEND_OPAQUE}, 255, bgra(200, 100, 50, 128), bgra(0, 0, 0, 200),
       COLORKEY_NONE, bgra(98, 49, 24, 164)},
      {"tone 127", {0x10003, 127, 255, BLEND_OPAQUE}, 255, kSource, 0, COLORKEY_NONE, bgra(99, 49, 24, 253)},
      {"keyed", opaque, 255, kSource, bgra(1, 2, 3, 4), kSource, bgra(1, 2, 3, 4)},
      {"key differs in alpha only", opaque, 255, kSource, 0, kSource & 0x00FFFFFFu, kDrawn},
  };
  for (const Case& c : cases) {
    makeSurface(1, 3, 1, c.src);
    makeSurface(3, 3, 1);
    TestSurface& d = makeSurface(2, 3, 1, c.dst);
    TBLallocSlot(5, 8);
    setEntry(5, 0, c.entryAlpha, 0, 0);
    cell = c.cell;
    key = c.key;
    EXPECT_EQ(draw({0, 0, 3, 1}, 0, 0, {0, 0, 0}), 1) << c.what;
    for (uint32_t v : d.pixels) EXPECT_EQ(v, c.want) << c.what;
  }
}

// Drawn from column 1, the four pixels aim at (1, 0), (2, 1), (13, 0) and (-6, 0). The last two
// miss the 8-wide destination and are dropped rather than held at the edge. The second case's clip
// ends before column 2, so (2, 1) goes as well.
TEST_F(DisplaceTest, MovesAcrossTheClipDropPixels) {
  makeSurface(1, 4, 1, kSource);
  TestSurface& m = makeSurface(3, 4, 1);
  for (int32_t x = 0; x < 4; ++x) m.at(x, 0) = bgra(64 * x, 0, 0, 0);  // indices 0 to 3
  TBLallocSlot(5, 32);
  setEntry(5, 0, 255, 0, 0);
  setEntry(5, 1, 255, 0, 1);
  setEntry(5, 2, 255, 10, 0);
  setEntry(5, 3, 255, -10, 0);
  struct Case {
    std::optional<Rect> clip;
    std::vector<std::pair<int32_t, int32_t>> drawn;
  };
  const Case cases[] = {{std::nullopt, {{1, 0}, {2, 1}}}, {Rect{0, 0, 2, 3}, {{1, 0}}}};
  for (const Case& c : cases) {
    TestSurface& d = makeSurface(2, 8, 3);
    // An empty optional has to be stored as well, since it makes draw fall back to the whole
    // destination.
    clip = c.clip;
    EXPECT_EQ(draw({0, 0, 4, 1}, 1, 0, {2, 0, 0}), 1);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const bool drawn = std::find(c.drawn.begin(), c.drawn.end(), std::make_pair(x, y)) != c.drawn.end();
        EXPECT_EQ(d.at(x, y), drawn ? kDrawn : 0u) << x << ", " << y;
      }
  }
}

TEST_F(DisplaceTest, ALaterPixelOnTheSameTargetBlendsOverTheEarlier) {
  const uint32_t black = bgra(0, 0, 0, 255);
  // the first over 0 gives (198, 99, 49, 253); opaque black over that at factor 254 gives
  // (0 + 1, 0 + 0, 0 + 0, 253 + 1); the other order would give (198, 99, 49, 254)
  const uint32_t want = bgra(1, 0, 0, 254);
  // the second pixel (right of or below the first) moves back onto the first's target
  for (const int32_t w : {2, 1}) {
    // Width 2 gives height 1 and a second pixel at (1, 0); width 1 gives height 2 and a second
    // pixel at (0, 1). The same code thus checks the order within a row and between rows.
    const int32_t h = 3 - w, x = w - 1, y = h - 1;
    TBLallocSlot(5, 16);
    setEntry(5, 0, 255, 0, 0);
    setEntry(5, 1, 255, -x, -y);
    makeSurface(1, w, h, kSource).at(x, y) = black;
    makeSurface(3, w, h).at(x, y) = bgra(128, 0, 0, 0);
    TestSurface& d = makeSurface(2, w, h);
    EXPECT_EQ(draw({0, 0, w, h}, 0, 0, {1, 0, 0}), 1);
    EXPECT_EQ(d.at(0, 0), want) << (w == 2 ? "further right" : "further down");
    EXPECT_EQ(d.at(x, y), 0u);
  }
}

TEST_F(DisplaceTest, BadParametersAndSlotsDrawNothing) {
  makeSurface(1, 4, 1, kSource);
  TestSurface& m = makeSurface(3, 4, 1);
  for (int32_t x = 0; x < 4; ++x) m.at(x, 0) = bgra(64 * x, 0, 0, 0);
  TestSurface& d = makeSurface(2, 4, 1, 7);
  indexTable(5, 4);
  // Clears the moves that indexTable set, so a pixel drawn by mistake would land inside the 4 x 1
  // destination and replace a 7.
  for (int32_t i = 0; i < 4; ++i) setEntry(5, i, 255, 0, 0);
  struct Case {
    const char* what;
    std::vector<int32_t> bits;
    int32_t tableSlot, mapSlot;
    const char* report;  // null: none
  };
  const Case cases[] = {
      {"nine blue bits", {9, 0, 0}, 5, 3, "bit counts 9, 0, 0 lie outside 0 to 8"},
      {"negative green bits", {0, -1, 0}, 5, 3, "bit counts 0, -1, 0 lie outside 0 to 8"},
      {"red bits far out", {0, 0, INT32_MIN}, 5, 3, "lie outside 0 to 8"},
      {"free table slot", {2, 0, 0}, 6, 3, "table slot 6 holds no table"},
      {"table slot below 0", {2, 0, 0}, -1, 3, "table slot -1 holds no table"},
      {"table slot 32", {2, 0, 0}, 32, 3, "table slot 32 holds no table"},
      {"missing map", {2, 0, 0}, 5, 4, nullptr},
      {"map slot far out", {2, 0, 0}, 5, INT32_MAX, nullptr},
  };
  // Builds its own request because draw fixes the table at slot 5 and the map at slot 3, which
  // these cases vary. A bad bit count or table slot returns 0 with one report, while a map that is
  // not there returns 0 silently.
  for (const Case& c : cases) {
    DiagCapture diag;
    int32_t p[18] = {c.tableSlot, c.bits[0], c.bits[1], c.bits[2]};
    BlitRequest rq;
    rq.dstSurface = 2;
    rq.srcSurface = 1;
    rq.srcRect = {0, 0, 4, 1};
    rq.effectParam0 = c.mapSlot;
    rq.effectParams = p;
    const Rect whole{0, 0, 4, 1};
    rq.dstClip = &whole;
    const DrawCellScope drawing(cell);
    EXPECT_EQ(BLTdrawDisplaced(rq), 0) << c.what;
    for (uint32_t v : d.pixels) EXPECT_EQ(v, 7u) << c.what;
    if (!c.report) {
      EXPECT_TRUE(diag.lines.empty()) << c.what;
    } else {
      ASSERT_EQ(diag.lines.size(), 1u) << c.what;
      EXPECT_NE(diag.lines[0].find(c.report), std::string::npos) << diag.lines[0];
      EXPECT_NE(diag.lines[0].find("surface 3"), std::string::npos) << diag.lines[0];
    }
  }
}

TEST_F(DisplaceTest, AShortTableDrawsTheEntriesItHolds) {
  makeSurface(1, 4, 1, kSource);
  TestSurface& m = makeSurface(3, 4, 1);
  for (int32_t x = 0; x < 4; ++x) m.at(x, 0) = bgra(64 * x, 0, 0, 0);
  TestSurface& d = makeSurface(2, 4, 1);
  // 20 / 8 gives 2 whole entries, but two bits can index 4. Pixels 2 and 3 ask for entries 2 and 3
  // and are skipped, since entry 2 would need bytes 16 to 23. The draw still returns 1 and reports
  // the shortfall once, not per pixel.
  TBLallocSlot(5, 20);  // two whole entries and half of a third
  setEntry(5, 0, 255, 0, 0);
  setEntry(5, 1, 255, 0, 0);
  DiagCapture diag;
  EXPECT_EQ(draw({0, 0, 4, 1}, 0, 0, {2, 0, 0}), 1);
  EXPECT_EQ(d.at(0, 0), kDrawn);
  EXPECT_EQ(d.at(1, 0), kDrawn);
  EXPECT_EQ(d.at(2, 0), 0u);
  EXPECT_EQ(d.at(3, 0), 0u);
  ASSERT_EQ(diag.lines.size(), 1u);
  EXPECT_NE(diag.lines[0].find("table slot 5 holds 2 entries, its bits index 4"), std::string::npos)
      << diag.lines[0];
}

TEST_F(DisplaceTest, WithoutParametersSlotZeroAndNoBits) {
  makeSurface(1, 2, 1, kSource);
  makeSurface(3, 2, 1);
  TestSurface& d = makeSurface(2, 2, 1);
  TBLallocSlot(0, 8);
  setEntry(0, 0, 255, 0, 0);
  // The parameters, clip and destination rectangle stay at their defaults, so the kernel has to
  // fall back to table slot 0, no index bits and a draw from the top left corner.
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.srcRect = {0, 0, 2, 1};
  rq.effectParam0 = 3;
  const DrawCellScope drawing(cell);
  EXPECT_EQ(BLTdrawDisplaced(rq), 1);
  EXPECT_EQ(d.at(0, 0), kDrawn);
  EXPECT_EQ(d.at(1, 0), kDrawn);
}

// Buffers that run on past each surface's width and height: padding in the source and the map
// would draw if read, padding in the destination shows a write.
TEST_F(DisplaceTest, NothingOutsideTheSurfacesIsReadOrWritten) {
  constexpr uint32_t kPad = 0xA5A5A5A5u;
  // Allocates 30 x 30 pixels, fills only the w x h corner with the inner colour, then lowers the
  // stated size, so a step past the edge still lands in the buffer, where it can be detected.
  auto padded = [&](int32_t slot, int32_t w, int32_t h, uint32_t inside, uint32_t outside) {
    TestSurface& s = makeSurface(slot, 30, 30, outside);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) s.at(x, y) = inside;
    s.width = w;
    s.height = h;
  };
  // Source pixel (0, 0) lands at (2, 2), because the source rectangle starts at -2. Three columns
  // and rows have both source and map, giving 2 to 4 before the move. Moved right by 3 they would
  // cover columns 5 to 7, of which the 6-wide destination keeps only column 5.
  struct Case {
    const char* what;
    int32_t dx, dy;
    Rect drawn;
  };
  // the source (4 x 4) and the map (3 x 3) are read where both lie: source pixels 0..2
  const Case cases[] = {
      {"in place", 0, 0, {2, 2, 5, 5}},
      {"moved past the destination's right", 3, 0, {5, 2, 6, 5}},
      {"moved past its bottom", 0, 3, {2, 5, 5, 6}},
      {"moved above its top", 0, -4, {2, 0, 5, 1}},
  };
  for (const Case& c : cases) {
    // The black padding would show if it were drawn: over 0 it leaves a fourth byte of 255 * 127
    // >> 7 = 253.
    padded(1, 4, 4, kSource, bgra(0, 0, 0, 255));
    padded(3, 3, 3, 0, 0);
    padded(2, 6, 6, 0, kPad);
    TBLallocSlot(5, 8);
    setEntry(5, 0, 255, c.dx, c.dy);
    // Much larger than the destination, so the kernel must also limit its writes to the surface's
    // own width and height.
    clip = Rect{-100, -100, 100, 100};
    EXPECT_EQ(draw({-2, -2, 10, 10}, 0, 0, {0, 0, 0}), 1) << c.what;
    TestSurface& d = gSurfaces[2];
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 30; ++x) {
        const bool own = x < 6 && y < 6;
        const bool in = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        ASSERT_EQ(d.at(x, y), !own ? kPad : (in ? kDrawn : 0u)) << c.what << " at " << x << ", " << y;
      }
  }
}

}  // namespace
