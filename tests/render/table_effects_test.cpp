// Cells drawing with the line-shift and number effects, set up by scripts and drawn through the
// cell draw and the kernel table.
#include "render/kernels/table_slots.h"
#include "render_fixture.h"

namespace {

using namespace rtest;

class TableEffects : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
  void TearDown() override { TableSlots.reset(); }
};

// Pixel x of a source surface tagged by its column.
uint32_t tag(int32_t x) { return 0xFF000000u | uint32_t(x + 1); }

TEST_F(TableEffects, ALineShiftCellMovesTheRowsItsTableKeys) {
  solid(SURF_BACK, 12, 3, 0xFF000000);
  solid(10, 4, 3, 0);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) setPx(10, x, y, tag(x));
  Cell* c = shown(1, 10, 4, 3, 4, 0);
  c->changed = 0;
  ImageWriter w;
  w.stmt("RstExAlloc", {Int(2), Int(3)});
  // shiftX from a ramp of -3 to 3 over the three lines: -3, -1, 1; keys 0, 1, 0
  w.stmt("RstExAuto", {Int(2), Int(16), Int(0), Int(3), Int(-3), Int(3)});
  w.stmt("RstExAuto", {Int(2), Int(16 << 16), Int(1), Int(2), Int(1), Int(1)});
  w.stmt("CExtDraw", {Int(1), Int(EFFECT_LINESHIFT)});
  w.stmt("CExtPrm", {Int(1), Int(1), Int(2)});  // table slot
  w.stmt("CExtPrm", {Int(1), Int(4), Int(1)});  // keys 0 and 1 drawn
  w.stmt("CExtPrm", {Int(1), Int(5), Int(0)});  // key 0 shifted
  TESTrunMain(w);
  DRWdrawCell(SURF_BACK, 1);
  const int32_t starts[3] = {1, 4, 5};  // 4 - 3; the key-1 row stays; 4 + 1
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      const int32_t i = x - starts[y];
      EXPECT_EQ(px(SURF_BACK, x, y), i >= 0 && i < 4 ? tag(i) : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(TableEffects, ANumberCellDrawsItsGlyphsFromTheStrip) {
  solid(SURF_BACK, 24, 1, 0xFF000000);
  solid(10, 24, 1, 0);
  for (int32_t x = 0; x < 24; ++x) setPx(10, x, 0, tag(x));  // glyph g: columns 2g and 2g + 1
  Cell* c = shown(1, 10, 2, 1, 20, 0);
  c->changed = 0;
  ImageWriter w;
  w.stmt("CExtDraw", {Int(1), Int(EFFECT_NUMBER)});
  // parameters 8 to 11 start at 0, which names glyph 0: a number without extras sets them -1
  const int32_t params[][2] = {{1, 4}, {2, 1}, {4, 0}, {5, -1}, {6, 3}, {7, 305}, {8, -1}, {9, -1}, {10, -1}, {11, -1}};
  for (const auto& p : params) w.stmt("CExtPrm", {Int(1), Int(p[0]), Int(p[1])});
  TESTrunMain(w);
  DRWdrawCell(SURF_BACK, 1);
  // +305 right-aligned at 20, three pixels apart: plus (11) at 11, 3 at 14, 0 at 17, 5 at 20
  const int32_t glyphAt[24] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 11, 11, -1, 3, 3,
                               -1, 0, 0, -1, 5, 5, -1, -1};
  for (int32_t x = 0; x < 24; ++x) {
    const int32_t g = glyphAt[x];
    const int32_t column = g < 0 ? 0 : 2 * g + (glyphAt[x - 1] == g ? 1 : 0);
    EXPECT_EQ(px(SURF_BACK, x, 0), g < 0 ? 0xFF000000u : tag(column)) << x;
  }
  EXPECT_EQ(c->srcX, 0);
  EXPECT_EQ(c->originX, 0);
}

}  // namespace
