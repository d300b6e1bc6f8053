// Palettes in table slots and the palette effect, on values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "render/kernels/palette.h"
#include "render/kernels/table_slots.h"
#include "support/diag_capture.h"
#include "test_surfaces.h"

namespace {

// Reads one entry as the kernels store it, four bytes each from the start of the block. The copy
// avoids any demand on the block's alignment. The slot must be filled and i within the palette, as
// nothing is checked here.
uint32_t entry(int32_t slot, int32_t i) {
  uint32_t v;
  std::memcpy(&v, TBLslot(slot)->block + size_t(i) * 4, 4);
  return v;
}

// Replaces whatever the slot held with a palette of exactly these values. A failed allocation ends
// this helper before an entry is set.
void setEntries(int32_t slot, std::initializer_list<uint32_t> values) {
  ASSERT_NE(TBLallocPalette(slot, int32_t(values.size())), nullptr);
  int32_t i = 0;
  // Type 0 stores the word as given, fourth byte included, and the level plays no part.
  for (uint32_t v : values) TBLsetPaletteEntry(slot, i++, v, 0, 0);
}

// The slots are global, so they are emptied before each test and again after it; a palette left
// over would make the empty-slot cases wrong.
class Palettes : public ::testing::Test {
 protected:
  void SetUp() override { TableSlots.reset(); }
  void TearDown() override { TableSlots.reset(); }
};

TEST_F(Palettes, EntryOperations) {
  struct Case {
    const char* what;
    uint32_t old, colour;
    int32_t type, level;
    uint32_t expected;
  };
  const Case cases[] = {
      {"add: red saturates, the fourth byte becomes 0", 0xFFC01020, 0x00FF0000, 2, 255, 0x00FF1020},
      {"subtract: red stops at 0", 0xFFC01020, 0x00FF0000, 3, 255, 0x00001020},
      {"blend toward red by 128 from 0: 255 x 128 / 255", 0, 0x00FF0000, 1, 128, 0x00800000},
      // (191 x 200 + 64 x 10) / 255 = 152, (191 x 100 + 64 x 20) / 255 = 79, (191 x 50 + 64 x 30) / 255 = 44
      {"blend by 64 truncates each channel", 0x00C86432, 0x000A141E, 1, 64, 0x00984F2C},
      {"add by 128: 255 x 128 / 255 = 128 onto 100", 0x00000064, 0x000000FF, 2, 128, 0x000000E4},
      {"type 0 stores the colour, fourth byte and all", 0x11111111, 0xAB123456, 0, 77, 0xAB123456},
      {"an unknown type stores the colour", 0x11111111, 0xAB123456, 9, 77, 0xAB123456},
      // 192 - 255 = -63 spills into the bytes above red: -63 x 65536 + 16 x 256 + 32
      {"level enters unclamped", 0x00C01020, 0x00FF0000, 2, -255, 0xFFC11020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A one-entry palette made anew for each case, so no result carries over into the next.
    setEntries(4, {c.old});
    // The call returns the start of the slot's block, not the address of the entry.
    EXPECT_EQ(TBLsetPaletteEntry(4, 0, c.colour, c.type, c.level), TBLslot(4)->block);
    EXPECT_EQ(entry(4, 0), c.expected);
  }
}

TEST_F(Palettes, GroupsPickEntriesByMaskedIndex) {
  struct Case {
    const char* what;
    // Entry i is picked when ((i & andMask) | orBits) equals match. With mask 6, entries 4 and 5
    // both give 4; with or-bits 1 and mask 0 the left side is 1 for each entry, which cannot equal
    // 0.
    uint32_t andMask, orBits, match;
    uint32_t expected[6];  // 1 where the entry was set
  };
  const Case cases[] = {
      {"mask 0, bits 0, match 0: every entry", 0, 0, 0, {1, 1, 1, 1, 1, 1}},
      {"mask 1, match 1: the odd entries", 1, 0, 1, {0, 1, 0, 1, 0, 1}},
      {"mask 6, match 4: entries 4 and 5", 6, 0, 4, {0, 0, 0, 0, 1, 1}},
      {"or-bits 1 with mask 0 and match 0: none", 0, 1, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Allocating again clears the six entries, which is why an entry that was not picked is
    // expected to be 0.
    ASSERT_NE(TBLallocPalette(2, 6), nullptr);
    EXPECT_NE(TBLsetPaletteGroup(2, c.andMask, c.orBits, c.match, 0x80FF00FF, 0, 0), nullptr);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(entry(2, i), c.expected[i] ? 0x80FF00FFu : 0u) << i;
  }
}

TEST_F(Palettes, EmptyPalettesAndRefusals) {
  // No entries: the slot is filled, with a size of 0, and a group changes nothing.
  uint8_t* none = TBLallocPalette(7, 0);
  ASSERT_NE(none, nullptr);
  // An empty palette has a block and a size of 0, which sets it apart from an empty slot, where
  // the calls return null.
  EXPECT_EQ(TBLslot(7)->byteSize, 0u);
  EXPECT_EQ(TBLsetPaletteGroup(7, 0, 0, 0, 0xFFFFFFFF, 0, 0), none);
  EXPECT_EQ(TBLpaletteCount(7), 0);

  setEntries(3, {0x01010101, 0x02020202});
  // Starts after the valid calls, so the seven lines counted at the end belong to the seven
  // refusals below.
  DiagCapture diag;
  // A refused allocation must leave the old palette in place; the count and entries of slot 3 are
  // checked at the end.
  EXPECT_EQ(TBLallocPalette(3, -1), nullptr);
  EXPECT_EQ(TBLallocPalette(3, PALETTE_MAX_ENTRIES + 1), nullptr);
  EXPECT_EQ(TBLallocPalette(32, 4), nullptr);
  // An index out of range still returns the block, so a non-null result does not mean that an
  // entry was set. Null comes back when there is no palette to return.
  EXPECT_EQ(TBLsetPaletteEntry(3, 2, 0xFF, 0, 0), TBLslot(3)->block);
  EXPECT_EQ(TBLsetPaletteEntry(3, -1, 0xFF, 0, 0), TBLslot(3)->block);
  EXPECT_EQ(TBLsetPaletteEntry(9, 0, 0xFF, 0, 0), nullptr);  // empty slot
  EXPECT_EQ(TBLsetPaletteGroup(-1, 0, 0, 0, 0xFF, 0, 0), nullptr);
  // The refusals left the palette as it was, and each said so.
  EXPECT_EQ(TBLpaletteCount(3), 2);
  EXPECT_EQ(entry(3, 0), 0x01010101u);
  EXPECT_EQ(entry(3, 1), 0x02020202u);
  EXPECT_EQ(diag.lines.size(), 7u);
}

// ---- The palette effect

class PaletteEffect : public ::testing::TestWithParam<int32_t> {
 protected:
  // Each test runs once per path over the same four-entry palette in slot 5. Two of the entries
  // have a fourth byte that is not 0, so the tests can see it being cleared.
  void SetUp() override {
    resetSurfaces();
    TableSlots.reset();
    Kernels.Path = GetParam();
    Kernels.CurrentDrawCell = &cell;
    setEntries(5, {0x00102030, 0x00405060, 0xFF7080C8, 0x11223344});
  }
  void TearDown() override {
    // The cell is a member of the fixture and is about to go away, so the global pointer to it is
    // dropped.
    Kernels.CurrentDrawCell = nullptr;
    TableSlots.reset();
  }
  // One source row of the given pixels at (0, 0) of slot 1, drawn to (1, 0) of slot 2 (a 6x1
  // destination with padding that must stay untouched).
  BlitRequest request(std::initializer_list<uint32_t> source, uint32_t dstFill = 0) {
    TestSurface& s = makeSurface(1, int32_t(source.size()), 1);
    int32_t x = 0;
    for (uint32_t v : source) s.at(x++, 0) = v;
    makeSurface(2, 6, 1, dstFill, 2);
    BlitRequest rq;
    rq.dstSurface = 2;
    // Just the left and top matter here: the size drawn follows the source rectangle, so right and
    // bottom can stay 0.
    rq.dstRect = {1, 0, 0, 0};
    rq.srcSurface = 1;
    rq.srcRect = {0, 0, int32_t(source.size()), 1};
    rq.srcFactors = opaqueSrc;
    rq.dstFactors = opaqueDst;
    rq.effectParams = params;
    return rq;
  }
  uint32_t out(int32_t x) { return gSurfaces[2].at(x, 0); }
  DrawCellView cell{};
  // A factor f weighs (f + 1) >> 1 out of 128: 255 gives 128, which keeps a channel as it is, and
  // 0 gives 0. Colours therefore come through unchanged, the fourth byte becomes 0, and the
  // destination adds nothing.
  int32_t opaqueSrc[4] = {255, 255, 255, 0}, opaqueDst[4] = {0, 0, 0, 0};
  // slot, entries used, mask, shift, base
  int32_t params[18] = {5, 4, 0xFF, 0, 0};
};

TEST_P(PaletteEffect, IndicesFromMaskShiftAndBaseAreClampedIntoThePalette) {
  struct Case {
    const char* what;
    // The index is ((pixel & mask) >> shift) + base, held between 0 and the last usable entry. For
    // 0x03FF with mask 0xFF00 and shift 8 it is 3. The upper limit is the smaller of the entries
    // asked for and the entries held.
    int32_t entries, mask, shift, base;
    uint32_t source[4];
    uint32_t expected[4];
  };
  const uint32_t e0 = 0x00102030, e1 = 0x00405060, e2 = 0x007080C8, e3 = 0x00223344;  // fourth byte cleared
  const Case cases[] = {
      {"blue is the index; 7 clamps to the last entry", 4, 0xFF, 0, 0, {0, 1, 2, 7}, {e0, e1, e2, e3}},
      {"green shifted down by 8", 4, 0xFF00, 8, 0, {0x0200, 0x0100, 0x03FF, 0x00FF}, {e2, e1, e3, e0}},
      {"shift 40 counts as 8", 4, 0xFF00, 40, 0, {0x0200, 0x0100, 0x03FF, 0x00FF}, {e2, e1, e3, e0}},
      {"a base of -1: index -1 becomes 0", 4, 0xFF, 0, -1, {0, 1, 2, 3}, {e0, e0, e1, e2}},
      {"mask of the top bit, base 0: a sum with its top bit set is negative", 4, int32_t(0x80000000), 0, 0,
       {0x80000000, 0, 0x80000001, 1}, {e0, e0, e0, e0}},
      {"two entries used: 2 and 3 clamp to entry 1", 2, 0xFF, 0, 0, {0, 1, 2, 3}, {e0, e1, e1, e1}},
      {"more entries asked than held: the last held one", 100, 0xFF, 0, 0, {3, 4, 99, 250}, {e3, e3, e3, e3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    params[1] = c.entries;
    params[2] = c.mask;
    params[3] = c.shift;
    params[4] = c.base;
    const BlitRequest rq = request({c.source[0], c.source[1], c.source[2], c.source[3]}, 0xDEADBEEF);
    EXPECT_EQ(BLTdrawPaletted(rq), 1);
    // The four pixels land in columns 1 to 4, so columns 0 and 5 show whether the row began too
    // early or ran on.
    EXPECT_EQ(out(0), 0xDEADBEEFu);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out(1 + i), c.expected[i]) << i;
    EXPECT_EQ(out(5), 0xDEADBEEFu);
    EXPECT_EQ(gSurfaces[2].at(6, 0), 0xDEADBEEFu);  // padding past the width
  }
}

TEST_P(PaletteEffect, FactorsAndToneMixTheEntryWithTheDestination) {
  struct Case {
    const char* what;
    // Element 0 belongs to blue, 1 to green, 2 to red and 3 to the fourth byte. Each channel is
    // the weighted entry plus the weighted destination plus the tone, held to 0 to 255 at the end.
    int32_t src[4], dst[4], tone[4];
    uint32_t colour, under, expected;
  };
  const Case cases[] = {
      // weights (128 + 1) >> 1 = 64 and (127 + 1) >> 1 = 64: (200 x 64) >> 7 + (100 x 64) >> 7 = 150
      {"alpha 128 in all four bytes", {128, 128, 128, 128}, {127, 127, 127, 127}, {0, 0, 0, 0}, 0xC8C8C8C8,
       0x64646464, 0x96969696},
      // (-200 + 1) >> 1 = -100: (50 x -100) >> 7 = -40 onto 100; onto 10 it stops at 0
      {"subtractive", {-200, -200, -200, -200}, {255, 255, 255, 255}, {0, 0, 0, 0}, 0x32323232, 0x640A640A,
       0x3C003C00},
      {"additive saturates at 255", {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}, 0x80808080, 0x90109010,
       0xFF90FF90},
      // tone 20 onto blue, -30 onto green, the low 16 bits of 0x10014 (20) onto red
      {"tone offsets", {255, 255, 255, 0}, {0, 0, 0, 0}, {20, -30, 0x10014, 0}, 0xFF646464, 0xFFFFFFFF, 0x00784678},
      // (300 + 1) >> 1 = 150, and 255 x 150 = 38250 kept in 16 bits is -27286: below 0
      {"products keep their low 16 bits", {300, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0xFFFFFFFF, 0,
       0xFFFFFF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setEntries(5, {c.colour});
    // With one entry in use each index becomes 0, so all the pixels take the colour under test.
    params[1] = 1;
    // Five pixels are one more than a 128-bit register holds, so a path that works in groups of
    // four has one left over.
    BlitRequest rq = request({0, 0, 0, 0, 0}, c.under);
    rq.srcFactors = c.src;
    rq.dstFactors = c.dst;
    for (int i = 0; i < 4; ++i) rq.toneOffset[i] = c.tone[i];
    EXPECT_EQ(BLTdrawPaletted(rq), 1);
    for (int32_t x = 1; x < 6; ++x) EXPECT_EQ(out(x), c.expected) << x;
  }
}

TEST_P(PaletteEffect, AnEntryEqualToTheKeyLeavesTheDestination) {
  BlitRequest rq = request({0, 1, 2, 3}, 0x0BADF00D);
  // The key is compared with the colour looked up and not with the source pixel: the pixel that
  // holds index 1 is skipped, its neighbours are drawn.
  rq.colourKey = 0x00405060;  // entry 1
  BLTdrawPaletted(rq);
  EXPECT_EQ(out(2), 0x0BADF00Du);
  EXPECT_EQ(out(3), 0x007080C8u);
  // Without a key an entry of the no-key value is not drawn either.
  setEntries(5, {COLORKEY_NONE});
  // A new request also drops the key set above.
  rq = request({0}, 0x0BADF00D);
  BLTdrawPaletted(rq);
  EXPECT_EQ(out(1), 0x0BADF00Du);
}

TEST_P(PaletteEffect, ClippedAndRefusedDrawsStayInsideTheirSurfaces) {
  struct Case {
    const char* what;
    int32_t slot, entries;
    // Rectangles are left, top, right, bottom, so the source {3, 0, -1, 1} runs backwards.
    Rect dstRect, srcRect;
    bool clipped;
    uint32_t expected[6];
  };
  const uint32_t u = 0xDEADBEEF, e0 = 0x00102030, e1 = 0x00405060, e2 = 0x007080C8, e3 = 0x00223344;
  const Case cases[] = {
      {"the source runs past its surface", 5, 4, {0, 0, 0, 0}, {2, 0, 9, 1}, false, {e2, e3, u, u, u, u}},
      {"the destination runs past its surface", 5, 4, {4, 0, 0, 0}, {0, 0, 4, 1}, false, {u, u, u, u, e0, e1}},
      {"the clip cuts both ends", 5, 4, {0, 0, 0, 0}, {0, 0, 4, 1}, true, {u, e1, e2, u, u, u}},
      {"far off to the left", 5, 4, {INT32_MIN, 0, 0, 0}, {0, 0, 4, 1}, false, {u, u, u, u, u, u}},
      {"a mirrored source draws nothing", 5, 4, {0, 0, 0, 0}, {3, 0, -1, 1}, false, {u, u, u, u, u, u}},
      {"no entries used", 5, 0, {0, 0, 0, 0}, {0, 0, 4, 1}, false, {u, u, u, u, u, u}},
      {"negative entry count", 5, -3, {0, 0, 0, 0}, {0, 0, 4, 1}, false, {u, u, u, u, u, u}},
      {"an empty table slot", 6, 4, {0, 0, 0, 0}, {0, 0, 4, 1}, false, {u, u, u, u, u, u}},
      {"a table slot that does not exist", 99, 4, {0, 0, 0, 0}, {0, 0, 4, 1}, false, {u, u, u, u, u, u}},
  };
  // Columns 1 and 2 remain. The source has to move along with the cut, so column 1 shows entry 1
  // and not entry 0.
  const Rect clip{1, 0, 3, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    params[0] = c.slot;
    params[1] = c.entries;
    BlitRequest rq = request({0, 1, 2, 3}, u);
    rq.dstRect = c.dstRect;
    rq.srcRect = c.srcRect;
    rq.dstClip = c.clipped ? &clip : nullptr;
    // Having nothing to draw counts as done: the missing slots and the empty ranges also return 1.
    EXPECT_EQ(BLTdrawPaletted(rq), 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out(i), c.expected[i]) << i;
    EXPECT_EQ(gSurfaces[2].at(6, 0), u);
    EXPECT_EQ(gSurfaces[2].at(7, 0), u);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PaletteEffect, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2));

TEST(PaletteEffectPaths, PackedRowsEqualThePlainLoopOverNoise) {
  // A fixed seed, so a failing round can be run again with the same values.
  std::mt19937 rng(16);
  auto any = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    resetSurfaces();
    TableSlots.reset();
    const int32_t n = any(1, 40);
    ASSERT_NE(TBLallocPalette(1, n), nullptr);
    for (int32_t i = 0; i < n; ++i) TBLsetPaletteEntry(1, i, rng(), 0, 0);
    // The ranges go past the valid ones on purpose: entry counts below 0 and above what is held,
    // shifts over 31, and bases that push the index out at both ends.
    const int32_t params[18] = {1, any(-2, 45), int32_t(rng()), any(0, 40), any(-20, 20)};
    int32_t srcFactors[4], dstFactors[4];
    BlitRequest rq;
    // Odd rounds take whole words, whose low 16 bits overflow the sums and saturate.
    auto word = [&] { return round % 2 ? int32_t(rng()) : any(-300, 300); };
    for (int c = 0; c < 4; ++c) {
      srcFactors[c] = word();
      dstFactors[c] = word();
      rq.toneOffset[c] = word();
    }
    // Widths from 1 to 37 give rows shorter than one register as well as rows with pixels left
    // over.
    const int32_t w = any(1, 37), h = any(1, 5);
    fillNoise(makeSurface(2, w, h), rng());
    rq.dstSurface = 3;
    rq.srcSurface = 2;
    rq.srcRect = {0, 0, w, h};
    rq.srcFactors = srcFactors;
    rq.dstFactors = dstFactors;
    rq.effectParams = params;
    uint32_t key;
    // The key is taken from entry 0 in about half the rounds, as a random key would hardly ever
    // match an entry.
    std::memcpy(&key, TBLslot(1)->block, 4);
    rq.colourKey = any(0, 1) ? key : COLORKEY_NONE;
    // Drawn once before the loop, so both paths start from the same destination noise. Drawing it
    // inside would make the hashes differ by themselves.
    const uint32_t seed = rng();
    uint64_t hashes[2];
    for (const int32_t path : {BLT_PATH_SCALAR, BLT_PATH_SSE2}) {
      // The destination is filled again for each path, because the draw mixes with what is already
      // there.
      fillNoise(makeSurface(3, w, h), seed);
      Kernels.Path = path;
      BLTdrawPaletted(rq);
      // The comparison serves as the index: 0 for the plain loop, 1 for SSE2.
      hashes[path == BLT_PATH_SSE2] = hashPixels(gSurfaces[3].pixels);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
  }
  TableSlots.reset();
}

}  // namespace
