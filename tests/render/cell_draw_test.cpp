// DRWdrawCell: the rectangles, clip, factors and kernel entry it hands the kernel table.
#include "render_fixture.h"

namespace {

using namespace rtest;

// Checks what DRWdrawCell passes to a blit kernel, without drawing. The active kernel table is
// filled with recorders, each of which appends a copy of its request and its own table index to a
// shared list. A test sets up cell 1, draws it, then reads the list to check rectangles, clip,
// factors and the chosen entry. The list grows with each draw, so tests either clear it or count
// on through it. The last test puts the real kernels back and looks at pixels.
struct Call {
  int32_t index = -1;
  BlitRequest rq;
  Rect clip{};
  bool hasClip = false, hasBounds = false;
  Rect bounds{};
  int32_t srcFactors[4] = {}, dstFactors[4] = {};
  int32_t params[18] = {};
  bool hasParams = false;
  DrawCellView view{};
  bool viewSet = false;
};
// Kernels are plain function pointers with no room for a context argument, so the recorders have
// to write to a global.
std::vector<Call> calls;

template <int I>
BlitResult record(const BlitRequest& rq) {
  Call c;
  c.index = I;
  c.rq = rq;
  if ((c.hasClip = rq.dstClip != nullptr)) c.clip = *rq.dstClip;
  if ((c.hasBounds = rq.srcBounds != nullptr)) c.bounds = *rq.srcBounds;
  // Factors have no flag of their own: a null pointer leaves zeros and looks the same as factors
  // of 0.
  if (rq.srcFactors) std::memcpy(c.srcFactors, rq.srcFactors, sizeof c.srcFactors);
  if (rq.dstFactors) std::memcpy(c.dstFactors, rq.dstFactors, sizeof c.dstFactors);
  // Copies 18 values, so effectParams must point to at least that many whenever it is not null.
  if ((c.hasParams = rq.effectParams != nullptr)) std::memcpy(c.params, rq.effectParams, sizeof c.params);
  // The view has to be taken during the call, since CurrentDrawCell is null again once DRWdrawCell
  // returns.
  if ((c.viewSet = Kernels.CurrentDrawCell != nullptr)) c.view = *Kernels.CurrentDrawCell;
  calls.push_back(c);
  return 1;
}

// The pack expansion puts record<i> in slot i, so a recorded index is also the position in the
// table.
template <int... I>
constexpr std::array<BlitKernel, sizeof...(I)> recorders(std::integer_sequence<int, I...>) {
  return {record<I>...};
}
// The 80 must equal KERNEL_TABLE_SIZE. Arrays of different length don't convert, so a changed
// table size stops the build here.
const std::array<BlitKernel, KERNEL_TABLE_SIZE> kRecorders = recorders(std::make_integer_sequence<int, 80>{});

class CellDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRender();
    calls.clear();
    solid(SURF_BACK, 800, 600, 0);
    solid(10, 64, 32, 0xFF808080);
    Kernels.ActiveKernelTable = kRecorders.data();
  }
  // Allocating cell 1 again must bring back default fields: loops call this for every case, and
  // the last geometry check needs origin 0 after cells with origin (10, 5).
  Cell* cell() {
    Cell* c = SCRallocCell(1);
    c->source = 10;
    c->srcW = 20;
    c->srcH = 10;
    c->visible = 1;
    return c;
  }
};

TEST_F(CellDraw, FactorsAndKernelEntryByBlendAlphaToneAndKey) {
  struct Case {
    const char* what;
    int32_t blend, alpha, tone;
    uint32_t toneColour, key;
    float scale;
    int32_t index;
    int32_t src[4], dst[4], offset[4];
  };
  // Factors run blue, green, red, alpha. Blended tone: the source is 51 x 100 / 255 = 20, the
  // destination 255 - 100 = 155. The offset takes the other 204 parts of colour 0x402010: 16, 32
  // and 64 times 204 / 255, cut to 12, 25 and 51, with alpha left out. Alpha 256 counts as 255,
  // but -5 is not clamped and gives 255 + 5 = 260. Scaling adds 8 to the entry: 6 becomes 14, and
  // the keyed 1 becomes 9.
  const Case cases[] = {
      {"CMake default: opaque copy", 1, 256, 255, 0, COLORKEY_NONE, 1.0f, 0, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"the same scaled", 1, 256, 255, 0, COLORKEY_NONE, 2.0f, 14, {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"alpha 128", 1, 128, 255, 0, COLORKEY_NONE, 1.0f, 6, {128, 128, 128, 128}, {127, 127, 127, 127}, {0, 0, 0, 0}},
      {"negative alpha still draws", 1, -5, 255, 0, COLORKEY_NONE, 1.0f, 6, {-5, -5, -5, -5}, {260, 260, 260, 260},
       {0, 0, 0, 0}},
      {"additive", 2, 100, 255, 0, COLORKEY_NONE, 1.0f, 6, {100, 100, 100, 100}, {255, 255, 255, 255}, {0, 0, 0, 0}},
      {"subtractive", 3, 50, 255, 0, COLORKEY_NONE, 1.0f, 6, {-50, -50, -50, -50}, {255, 255, 255, 255}, {0, 0, 0, 0}},
      {"tone 128 toward white", 0, 255, 128, 0x00FFFFFF, COLORKEY_NONE, 1.0f, 4, {128, 128, 128, 0}, {0, 0, 0, 0},
       {127, 127, 127, 0}},
      {"tone toward one colour, blended", 1, 100, 51, 0x00402010, COLORKEY_NONE, 1.0f, 6, {20, 20, 20, 100},
       {155, 155, 155, 155}, {12, 25, 51, 0}},
      {"colour key", 0, 255, 255, 0, 0xFF00FF00, 1.0f, 1, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"opaque scaled keyed", 0, 255, 255, 0, 0xFF00FF00, 0.5f, 9, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    calls.clear();
    Cell* c = cell();
    c->blend = k.blend;
    c->alpha = k.alpha;
    c->tone = k.tone;
    c->toneColour = k.toneColour;
    c->colourKey = k.key;
    c->scaleX = c->scaleY = k.scale;
    DRWdrawCell(SURF_BACK, 1);
    ASSERT_EQ(calls.size(), 1u) << k.what;
    const Call& r = calls[0];
    EXPECT_EQ(r.index, k.index) << k.what;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.srcFactors[i], k.src[i]) << k.what << " src " << i;
      EXPECT_EQ(r.dstFactors[i], k.dst[i]) << k.what << " dst " << i;
      EXPECT_EQ(r.rq.toneOffset[i], k.offset[i]) << k.what << " offset " << i;
    }
    EXPECT_EQ(r.rq.colourKey, k.key) << k.what;
    EXPECT_FALSE(r.hasParams) << k.what;
    // The kernel sees the cell's four blend fields, and nothing outside the call.
    ASSERT_TRUE(r.viewSet) << k.what;
    EXPECT_EQ(r.view.alpha, k.alpha) << k.what;
    EXPECT_EQ(r.view.blend, k.blend) << k.what;
    EXPECT_EQ(r.view.tone, k.tone) << k.what;
    EXPECT_EQ(r.view.drawFlags, 0x10003u) << k.what;
    EXPECT_EQ(Kernels.CurrentDrawCell, nullptr) << k.what;
  }
}

TEST_F(CellDraw, NothingIsDrawnForHiddenZeroAlphaOrSpentAdditiveCells) {
  struct Case {
    int32_t visible, blend, alpha;
  };
  // Alpha 0 draws nothing in any of these blends. Below 0 the additive and subtractive blends stop
  // as well, unlike blend 1, which still draws at -5.
  const Case cases[] = {{0, 0, 255}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 2, -3}, {1, 3, -1}};
  for (const Case& k : cases) {
    // A made-up rectangle, so that a skipped draw can be seen to leave the last one untouched.
    Compositor.LastDrawRect = Rect{1, 2, 3, 4};
    Cell* c = cell();
    c->visible = k.visible;
    c->blend = k.blend;
    c->alpha = k.alpha;
    DRWdrawCell(SURF_BACK, 1);
    EXPECT_TRUE(calls.empty()) << k.visible << " " << k.blend << " " << k.alpha;
    EXPECT_EQ(Compositor.LastDrawRect.left, 1);
  }
  DRWdrawCell(SURF_BACK, 55);  // no such cell
  EXPECT_TRUE(calls.empty());
}

TEST_F(CellDraw, GeometryUnscaledScaledAndMirrored) {
  struct Case {
    const char* what;
    float sx, sy;
    Rect src, dst;
  };
  // srcX 4, srcY 6, srcW 20, srcH 10, origin (10, 5), position (100, 50).
  const Case cases[] = {
      {"unscaled", 1.0f, 1.0f, {4, 6, 24, 16}, {90, 45, 110, 55}},
      {"x 2.0, y 0.5", 2.0f, 0.5f, {4, 6, 24, 16}, {80, 48, 120, 53}},
      {"x 1.0 through the scaled path", 1.0f, 0.5f, {4, 6, 24, 16}, {90, 48, 110, 53}},
      {"mirrored x", -1.0f, 1.5f, {23, 6, 3, 16}, {89, 43, 109, 58}},
      {"mirrored both by 0.5", -0.5f, -0.5f, {23, 15, 3, 5}, {94, 47, 104, 52}},
  };
  // Offsets and sizes are cut to whole pixels: at y scale 1.5 the origin 5 becomes 7, so the top
  // is 50 - 7 = 43 and the bottom 43 + 15 = 58. A mirrored source runs backwards from 4 + 20 - 1 =
  // 23 to the exclusive end 3, and its destination starts one pixel earlier, at 100 - 10 - 1 = 89.
  for (const Case& k : cases) {
    calls.clear();
    Cell* c = cell();
    c->srcX = 4;
    c->srcY = 6;
    c->originX = 10;
    c->originY = 5;
    c->x = 100;
    c->y = 50;
    c->scaleX = k.sx;
    c->scaleY = k.sy;
    DRWdrawCell(SURF_BACK, 1);
    ASSERT_EQ(calls.size(), 1u) << k.what;
    const Rect& s = calls[0].rq.srcRect;
    const Rect& d = calls[0].rq.dstRect;
    EXPECT_EQ(s.left, k.src.left) << k.what;
    EXPECT_EQ(s.top, k.src.top) << k.what;
    EXPECT_EQ(s.right, k.src.right) << k.what;
    EXPECT_EQ(s.bottom, k.src.bottom) << k.what;
    EXPECT_EQ(d.left, k.dst.left) << k.what;
    EXPECT_EQ(d.top, k.dst.top) << k.what;
    EXPECT_EQ(d.right, k.dst.right) << k.what;
    EXPECT_EQ(d.bottom, k.dst.bottom) << k.what;
    // A scale on either axis is enough to choose the scaled entry for both.
    EXPECT_EQ(calls[0].index & KERNEL_SCALED, (k.sx != 1.0f || k.sy != 1.0f) ? KERNEL_SCALED : 0) << k.what;
    EXPECT_EQ(Compositor.LastDrawRect.left, k.dst.left) << k.what;
  }
  // Origin 0 and scale -1.0: the destination runs from x - srcW - 1 up to x - 1.
  calls.clear();
  // Origin (10, 5) is the centre of the 20 x 10 source, so the loop can't tell origin from srcW -
  // origin. Origin 0 can: 100 - 20 - 1 = 79.
  Cell* c = cell();
  c->x = 100;
  c->scaleX = -1.0f;
  DRWdrawCell(SURF_BACK, 1);
  EXPECT_EQ(calls[0].rq.dstRect.left, 79);
  EXPECT_EQ(calls[0].rq.dstRect.right, 99);
}

TEST_F(CellDraw, ClipComesFromTheSurfaceAndTheCellsClipRectangle) {
  Cell* c = cell();
  ASSERT_EQ(CELsetClipRect(1, Rect{100, 100, 300, 200}), 1);
  DRWdrawCell(SURF_BACK, 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].clip.left, 100);
  EXPECT_EQ(calls[0].clip.right, 300);
  EXPECT_EQ(calls[0].clip.bottom, 200);
  // A smaller destination cuts it further; a given bounds rectangle stands for the surface.
  solid(30, 200, 150, 0);
  DRWdrawCell(30, 1);
  EXPECT_EQ(calls[1].clip.right, 200);
  EXPECT_EQ(calls[1].clip.bottom, 150);
  const Rect bounds{0, 0, 150, 120};
  // The bounds replace the 800 x 600 surface in the intersection, while the cell's own rectangle
  // still sets the left edge at 100.
  DRWdrawCell(SURF_BACK, 1, &bounds);
  EXPECT_EQ(calls[2].clip.left, 100);
  EXPECT_EQ(calls[2].clip.right, 150);
  EXPECT_EQ(calls[2].clip.bottom, 120);
  // An index no entry holds, read back from a saved cell, clips to the whole screen.
  c->clipIndex = 977;
  DRWdrawCell(SURF_BACK, 1);
  EXPECT_EQ(calls[3].clip.right, 800);
  EXPECT_EQ(calls[3].clip.bottom, 600);
  // The source bounds are the whole 64 x 32 surface, not the cell's 20 x 10 part of it.
  EXPECT_EQ(calls[3].bounds.right, 64);
  EXPECT_EQ(calls[3].bounds.bottom, 32);
}

TEST_F(CellDraw, MissingSourceStillSetsTheLastRectangle) {
  Cell* c = cell();
  // No surface 400 is made. The kernel is called all the same, with null source bounds.
  c->source = 400;
  c->x = 33;
  DRWdrawCell(SURF_BACK, 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].hasBounds);
  EXPECT_EQ(Compositor.LastDrawRect.left, 33);
  // A destination that does not exist is not drawn on.
  DRWdrawCell(600, 1);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CellDraw, EffectCellsTakeTheirRecordsParameters) {
  Cell* c = cell();
  // The field is one-based: 0 means no effect, and entry base + n is reached by n + 1.
  c->effect = 1 + EFFECT_FILL;
  c->scaleX = 2.0f;  // the plain flags are not used
  DRWdrawCell(SURF_BACK, 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, int32_t(KERNEL_EFFECT_BASE) + int32_t(EFFECT_FILL));
  ASSERT_TRUE(calls[0].hasParams);  // no record: all parameters 0
  for (int32_t p : calls[0].params) EXPECT_EQ(p, 0);
  c->effectHandle = EFPacquire(1);
  EFPparamOp(c->effectHandle, 0, 77, 0);
  EFPparamOp(c->effectHandle, 1, 5, 0);
  // Parameter 0 travels apart as effectParam0, and 1 to 18 fill params[0] to params[17].
  EFPparamOp(c->effectHandle, 18, 9, 0);
  DRWdrawCell(SURF_BACK, 1);
  EXPECT_EQ(calls[1].rq.effectParam0, 77);
  EXPECT_EQ(calls[1].params[0], 5);
  EXPECT_EQ(calls[1].params[17], 9);
  // An effect value with no entry draws by the plain rule.
  c->effect = 200;
  DRWdrawCell(SURF_BACK, 1);
  // 199 entries past the base lies outside the table of 80. The x scale of 2.0, ignored while the
  // effect was valid, now counts.
  EXPECT_EQ(calls[2].index, KERNEL_SCALED);
}

TEST_F(CellDraw, RealKernelsDrawTheCellIntoTheBackBuffer) {
  // The recorders never write a pixel, so the real table is needed here.
  Kernels.ActiveKernelTable = KernelTable;
  Cell* c = cell();
  c->x = 10;
  c->y = 10;
  c->blend = BLEND_ALPHA;
  c->alpha = 128;
  DRWdrawCell(SURF_BACK, 1);
  // Alpha 128 over 0: weight 64, so 0x80 gives (128 x 64) >> 7 = 0x40 and 0xFF gives 0x7F.
  EXPECT_EQ(px(SURF_BACK, 12, 12), 0x7F404040u);
  // The cell covers x 10 to 29, so 9 and 30 are the first columns outside it.
  EXPECT_EQ(px(SURF_BACK, 9, 12), 0u);
  EXPECT_EQ(px(SURF_BACK, 30, 12), 0u);
}

}  // namespace
