// Pattern tables, pattern selection, fills and the partner clip.
#include <gtest/gtest.h>

#include "support/pictures.h"
#include "platform/display/pattern.h"

using namespace fixtures;

namespace {

// Cell 4 is allocated for each test, and cellPtr points at the record that DXGLselectPattern(4,
// ...) works on, so a test sets fields through cell() and reads back what the selection did.
class PatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    servePictures();
    cellPtr = SCRallocCell(4);
  }
  Cell* cellPtr = nullptr;
  Cell& cell() { return *cellPtr; }
};

TEST_F(PatternTest, CopiedTableHoldsTheRunBeforeTheFirstEmptyEntry) {
  ASSERT_EQ(DXGLcreateSurf(2, 64, 32, 0), 1);
  // Only the first two entries count. The third has width 0 and ends the run although its other
  // fields are set, so the filled fourth entry is out of reach.
  PatternRect sheet[] = {{0, 0, 32, 32, 1, 1}, {32, 0, 32, 32, 2, 2}, {0, 0, 0, 32, 9, 9}, {1, 1, 1, 1, 1, 1}};
  ASSERT_EQ(DXGLsetPatterns(2, sheet, 1), 1);
  EXPECT_EQ(DXGLsurf(2)->patternCount, 2);
  EXPECT_NE(DXGLsurf(2)->patternTable, sheet);
  EXPECT_EQ(DXGLselectPattern(4, 1, 2), 1);
  EXPECT_EQ(DXGLselectPattern(4, 2, 2), 0);  // beyond the run
  EXPECT_EQ(DXGLselectPattern(4, -1, 2), 0);
  PatternRect empty[] = {{}};
  EXPECT_EQ(DXGLsetPatterns(2, empty, 1), 0);
  EXPECT_EQ(DXGLsurf(2)->patternCount, 2);  // the old table stays
  EXPECT_EQ(DXGLsetPatterns(3, sheet, 1), 0);
  EXPECT_EQ(DXGLsetPatterns(2, nullptr, 0), 0);
  // Borrowed: the caller's array itself, checked against its own terminator.
  ASSERT_EQ(DXGLsetPatterns(2, sheet, 0), 1);
  EXPECT_EQ(DXGLsurf(2)->patternTable, sheet);
  EXPECT_EQ(DXGLselectPattern(4, 1, 2), 1);
  // Entry 3 is a filled 1x1 rectangle, but it lies behind the terminator at entry 2.
  EXPECT_EQ(DXGLselectPattern(4, 3, 2), 0);
  EXPECT_EQ(DXGLclearPatterns(2), 1);
  EXPECT_EQ(DXGLsurf(2)->patternTable, nullptr);
  EXPECT_EQ(DXGLclearPatterns(3), 0);
}

TEST_F(PatternTest, SelectingSetsChangedOnlyForAVisibleCellThatChanges) {
  ASSERT_EQ(DXGLcreateSurf(2, 64, 32, 0), 1);
  PatternRect sheet[] = {{0, 0, 32, 32, 5, 6}, {32, 0, 32, 16, 7, 8}, {}};
  ASSERT_EQ(DXGLsetPatterns(2, sheet, 1), 1);
  cell().source = 2;
  cell().visible = 1;
  // These are pattern 0's size and origin, so selecting it has nothing to change. The -1 below
  // takes the surface from the cell's source, here 2.
  cell().srcW = cell().srcH = 32, cell().originX = 5, cell().originY = 6;
  EXPECT_EQ(DXGLselectPattern(4, 0, -1), 1);
  EXPECT_EQ(cell().changed, 0);  // the same pattern: nothing changes
  EXPECT_EQ(DXGLselectPattern(4, 1, -1), 1);
  EXPECT_EQ(cell().changed, 1);
  EXPECT_EQ(cell().srcX, 32);
  EXPECT_EQ(cell().srcH, 16);
  EXPECT_EQ(cell().originY, 8);
  cell().visible = 0;
  cell().changed = 0;
  // A hidden cell still takes the new pattern, but its changed flag stays 0.
  EXPECT_EQ(DXGLselectPattern(4, 0, 2), 1);
  EXPECT_EQ(cell().srcX, 0);
  EXPECT_EQ(cell().changed, 0);
  EXPECT_EQ(DXGLselectPattern(5, 0, 2), 0);  // no such cell
  EXPECT_EQ(DXGLselectPattern(4, 0, 9), 0);  // no such surface
}

TEST_F(PatternTest, ClipKeepsThePartnerInStep) {
  Rect rect{-5, 0, 10, 10}, partner{100, 100, 115, 110};
  const Rect bounds{0, 0, 8, 8};
  // The partner comes first in the call. Each edge of it moves by what rect loses there: left -5
  // to 0 takes 100 to 105, right 10 to 8 takes 115 to 113, bottom 10 to 8 takes 110 to 108.
  EXPECT_EQ(DXGLclipRects(&partner, &rect, &bounds), 1);
  EXPECT_EQ((std::vector<int32_t>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int32_t>{0, 0, 8, 8}));
  EXPECT_EQ((std::vector<int32_t>{partner.left, partner.top, partner.right, partner.bottom}),
            (std::vector<int32_t>{105, 100, 113, 108}));
  Rect outside{20, 20, 30, 30}, p2{};
  EXPECT_EQ(DXGLclipRects(&p2, &outside, &bounds), 0);
  // Null bounds: the first back buffer's size.
  ASSERT_EQ(DXGLcreateSurf(SURF_BACK, 16, 4, 0), 1);
  Rect tall{0, 0, 20, 20}, p3{0, 0, 20, 20};
  EXPECT_EQ(DXGLclipRects(&p3, &tall, nullptr), 1);
  EXPECT_EQ(tall.right, 16);
  EXPECT_EQ(tall.bottom, 4);
}

TEST_F(PatternTest, FillsClipToTheSurfaceAndFollowTheBackBufferAlias) {
  ASSERT_EQ(DXGLcreateSurf(SURF_BACK_OTHER, 3, 2, 0), 1);
  Display.BackBufferIndex = 0;
  ASSERT_EQ(DXGLfillRect(SURF_BACK_OTHER, nullptr, 0x11223344), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel(SURF_BACK_OTHER, x, y), 0x11223344u);
  // On a 3x2 surface this clips to x 0..1 in row 1. Right and bottom are exclusive, so pixel (2,
  // 1) keeps the first colour.
  const Rect part{-4, 1, 2, 9};
  ASSERT_EQ(DXGLfillRect(SURF_BACK_OTHER, &part, 0xAABBCCDD), 1);
  EXPECT_EQ(pixel(SURF_BACK_OTHER, 0, 0), 0x11223344u);
  EXPECT_EQ(pixel(SURF_BACK_OTHER, 1, 1), 0xAABBCCDDu);
  EXPECT_EQ(pixel(SURF_BACK_OTHER, 2, 1), 0x11223344u);
  ASSERT_EQ(DXGLcreateSurf(30, 2, 2, int32_t(SURF_DDRAW)), 1);
  // The lock is taken so that the null pixels after the fill show that the fill itself released
  // it.
  DXGLlockSurf(30, 1);
  EXPECT_EQ(DXGLfillRect(30, nullptr, 7), 1);
  EXPECT_EQ(DXGLsurf(30)->pixels, nullptr);  // a DirectDraw fill unlocks first
  EXPECT_EQ(pixel(30, 1, 1), 7u);
  EXPECT_EQ(DXGLfillRect(31, nullptr, 7), 0);
}

}  // namespace
