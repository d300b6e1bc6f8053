// Cells drawn with the wave and the rotated quad effect through the cell draw and the real
// kernel table: the effect values reach their kernels with the record's parameters.
#include "render_fixture.h"

namespace {

using namespace rtest;

uint32_t texel(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y << 8) | uint32_t(x); }

class TurnedCells : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRender();
    solid(SURF_BACK, 800, 600, 0);
    solid(10, 8, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) setPx(10, x, y, texel(x, y));
  }
  Cell* effectCell(int32_t mode, std::initializer_list<int32_t> params) {
    Cell* c = shown(1, 10, 4, 2, 20, 20);
    c->effect = mode + 1;
    c->effectHandle = EFPacquire(1);
    int32_t index = 1;
    for (int32_t p : params) EFPparamOp(c->effectHandle, index++, p, 0);
    return c;
  }
};

TEST_F(TurnedCells, QuarterTurnAboutTheTopLeftCorner) {
  effectCell(EFFECT_ROTATE, {16384, 0, 0});
  DRWdrawCell(SURF_BACK, 1);
  // a block 2 wide and 4 high from (20 - 2, 20); pixel (i, j) shows texel (j, 1 - i)
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(px(SURF_BACK, 18 + i, 20 + j), texel(j, 1 - i)) << i << "," << j;
  EXPECT_EQ(px(SURF_BACK, 20, 20), 0u);
  EXPECT_EQ(px(SURF_BACK, 18, 24), 0u);
}

TEST_F(TurnedCells, MirroredCellIsNotTurned) {
  Cell* c = effectCell(EFFECT_ROTATE, {8192, 2, 1});
  c->scaleX = -1.0f;
  DRWdrawCell(SURF_BACK, 1);
  for (int32_t y = 10; y < 30; ++y)
    for (int32_t x = 10; x < 30; ++x) ASSERT_EQ(px(SURF_BACK, x, y), 0u) << x << "," << y;
}

TEST_F(TurnedCells, WaveShiftsEveryRow) {
  effectCell(EFFECT_WAVE, {10, 16384, 0});
  DRWdrawCell(SURF_BACK, 1);
  EXPECT_EQ(px(SURF_BACK, 30, 20), texel(0, 0));
  EXPECT_EQ(px(SURF_BACK, 33, 21), texel(3, 1));
  EXPECT_EQ(px(SURF_BACK, 20, 20), 0u);
}

}  // namespace
