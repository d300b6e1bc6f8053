// Every blend combination on seeded noise: each kernel path against a per-pixel reference
// written here from the blending rules, each case reduced to one hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/kernels/kernels.h"
#include "blend_cases.h"
#include "test_surfaces.h"

namespace {

// ---- reference: the rules, one channel at a time -------------------------------------------

int ch(uint32_t v, int c) { return int((v >> (8 * c)) & 0xFF); }
int clamp8(int v) { return std::clamp(v, 0, 255); }
// Channel 0 is the lowest byte. Clamping happens here, so the blend sums and differences passed in
// may leave 0..255.
uint32_t make(const int c[4]) {
  return uint32_t(clamp8(c[0])) | uint32_t(clamp8(c[1])) << 8 | uint32_t(clamp8(c[2])) << 16 |
         uint32_t(clamp8(c[3])) << 24;
}
// Weights are 7 bits wide: f = 128 becomes 64, which halves v. Since f = 254 becomes 127 and turns
// 255 into 253, the two ends are handled apart to stay exact.
int scaleRef(int v, int f) {
  if (f == 0) return 0;
  if (f == 255) return v;
  return (v * ((f + 1) >> 1)) >> 7;
}

struct RefState {
  int blend, alpha, tone;
  bool srcAlpha;
  int offset[4];
  uint32_t key;
};

// Resolves a cell's settings once per draw. Alpha blending at full alpha becomes opaque, and a
// blend outside 1..3 is drawn as opaque at alpha 255.
RefState refState(const DrawCellView& c, const int32_t off[4], uint32_t key) {
  RefState r{};
  r.alpha = std::clamp(c.alpha, 0, 255);
  r.tone = std::clamp(c.tone, 0, 255);
  r.blend = c.blend;
  if (r.blend == BLEND_ALPHA && r.alpha == 255) r.blend = BLEND_OPAQUE;
  if (r.blend < 1 || r.blend > 3) {
    r.blend = BLEND_OPAQUE;
    r.alpha = 255;
  }
  r.srcAlpha = !(c.drawFlags & 2);
  // Only the low 16 bits count, read as signed: 0xFFF6 is an offset of -10.
  for (int i = 0; i < 4; ++i) r.offset[i] = int16_t(off[i] & 0xFFFF);
  r.key = key;
  return r;
}

uint32_t refBlend(uint32_t s, uint32_t d, const RefState& r) {
  // The key is compared with the raw pixel, alpha byte included, before toning can change it.
  if (r.key != COLORKEY_NONE && s == r.key) return d;
  int sc[4];
  for (int c = 0; c < 4; ++c) sc[c] = ch(s, c);
  // Tone 100 gives t7 = 50, so a channel of 200 becomes 78 before its offset. Alpha gets the
  // offset but no scaling, and at tone 255 the offsets are not applied at all.
  if (r.tone < 255) {
    const int t7 = (r.tone + 1) >> 1;
    for (int c = 0; c < 3; ++c) sc[c] = clamp8(((sc[c] * t7) >> 7) + r.offset[c]);
    sc[3] = clamp8(sc[3] + r.offset[3]);
  }
  if (r.blend == BLEND_OPAQUE && !r.srcAlpha) return make(sc);
  int f = r.alpha;
  if (r.srcAlpha) {
    const int a = sc[3];
    // With a = 255 and cell alpha 97 this is (255 x 98 - 1) >> 8 = 97. The zero test is needed
    // because a = 0 would otherwise give -1 >> 8, a negative factor.
    f = r.blend == BLEND_OPAQUE ? a : (a == 0 ? 0 : (a * (r.alpha + 1) - 1) >> 8);
  }
  int out[4];
  for (int c = 0; c < 4; ++c) {
    const int dc = ch(d, c);
    if (r.blend == BLEND_ADD) out[c] = dc + scaleRef(sc[c], f);
    else if (r.blend == BLEND_SUB) out[c] = dc - scaleRef(sc[c], f);
    else out[c] = scaleRef(sc[c], f) + scaleRef(dc, 255 - f);
  }
  return make(out);
}

// A null rectangle sets no limit; right and bottom are exclusive.
bool inside(const Rect* r, int64_t x, int64_t y) {
  return !r || (x >= r->left && x < r->right && y >= r->top && y < r->bottom);
}

// Plain: pixel by pixel, forward, drawn where the source lies in its bounds and the
// destination in its clip.
void refPlain(TestSurface& dst, TestSurface& src, const BlitRequest& rq, const RefState& r) {
  const Rect& S = rq.srcRect;
  for (int64_t j = 0; j < int64_t(S.bottom) - S.top; ++j)
    for (int64_t i = 0; i < int64_t(S.right) - S.left; ++i) {
      const int64_t sx = S.left + i, sy = S.top + j, dx = rq.dstRect.left + i, dy = rq.dstRect.top + j;
      if (!inside(rq.srcBounds, sx, sy) || !inside(rq.dstClip, dx, dy)) continue;
      // The reference stays bound to the live surface, so when source and destination are the
      // same, later pixels read what earlier ones wrote.
      uint32_t& d = dst.at(int32_t(dx), int32_t(dy));
      d = refBlend(src.at(int32_t(sx), int32_t(sy)), d, r);
    }
}

// Scaled: sample k of an axis lies at first + sign x floor(k x |step| / 65536).
int64_t sampleRef(int32_t from, int32_t to, int64_t extent, int64_t k) {
  // The step is 16.16 fixed point. Going from 60 to -1 over 57 pixels gives -70135, and k = 1
  // lands on 59. Shifting the magnitude, not the signed product, makes mirrored axes round toward
  // the start; the signed shift would give 58.
  const int64_t step = (int64_t(to) - from) * 65536 / extent;
  const int64_t mag = step < 0 ? -step : step;
  return from + (step < 0 ? -1 : 1) * ((k * mag) >> 16);
}

void refScaled(TestSurface& dst, TestSurface& src, const BlitRequest& rq, const RefState& r) {
  const Rect& D = rq.dstRect;
  const Rect& S = rq.srcRect;
  for (int64_t y = D.top; y < D.bottom; ++y)
    for (int64_t x = D.left; x < D.right; ++x) {
      if (!inside(rq.dstClip, x, y)) continue;
      const int64_t sx = sampleRef(S.left, S.right, int64_t(D.right) - D.left, x - D.left);
      const int64_t sy = sampleRef(S.top, S.bottom, int64_t(D.bottom) - D.top, y - D.top);
      // Samples off the surface are skipped, not clamped to the edge, so those destination pixels
      // keep their value.
      if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
      uint32_t& d = dst.at(int32_t(x), int32_t(y));
      d = refBlend(src.at(int32_t(sx), int32_t(sy)), d, r);
    }
}

// The colour comes from the first effect parameter and is toned once, before the loop. Neither the
// key nor the source-alpha flag plays a part, and opaque shares the mixing branch with alpha
// blending.
void refFill(TestSurface& dst, const BlitRequest& rq, const RefState& r) {
  const uint32_t k = uint32_t(rq.effectParams[0]);
  int kc[4];
  for (int c = 0; c < 4; ++c) kc[c] = ch(k, c);
  if (r.tone < 255) {
    for (int c = 0; c < 3; ++c) kc[c] = clamp8(((kc[c] * ((r.tone + 1) >> 1)) >> 7) + r.offset[c]);
    kc[3] = clamp8(kc[3] + r.offset[3]);
  }
  // Unlike refBlend, nothing is subtracted here: colour alpha 200 at cell alpha 255 stays 200,
  // where refBlend's product would give 199.
  const int f = (kc[3] * (r.alpha + 1)) >> 8;
  const Rect& S = rq.srcRect;
  for (int64_t j = 0; j < int64_t(S.bottom) - S.top; ++j)
    for (int64_t i = 0; i < int64_t(S.right) - S.left; ++i) {
      const int64_t x = rq.dstRect.left + i, y = rq.dstRect.top + j;
      if (!inside(rq.dstClip, x, y)) continue;
      uint32_t& d = dst.at(int32_t(x), int32_t(y));
      int out[4];
      for (int c = 0; c < 4; ++c) {
        const int dc = ch(d, c);
        if (r.blend == BLEND_ADD) out[c] = dc + scaleRef(kc[c], f);
        else if (r.blend == BLEND_SUB) out[c] = dc - scaleRef(kc[c], f);
        else out[c] = scaleRef(kc[c], f) + scaleRef(dc, 255 - f);
      }
      d = make(out);
    }
}

// ---- cases --------------------------------------------------------------------------------

enum Kind { PLAIN, SCALED, FILL, PLAIN_SAME, SCALED_SAME };

struct Shape {
  const char* name;
  Kind kind;
  Rect dstRect, srcRect;
  bool clip;       // pass a clip rectangle (scaled draws always get one)
  Rect clipRect;
};

constexpr int32_t kW = 61, kH = 37;  // odd sizes: every tail length gets hit

// Plain and fill shapes use only the left and top of dstRect; the size comes from srcRect. Shapes
// without a clip must fit the surface, as nothing else stops their writes. In the down-right case
// (0,0) is written to (2,1) before (2,1) is read as a source, so kernels must reproduce that
// repeated copying.
const Shape kShapes[] = {
    {"whole", PLAIN, {0, 0, 0, 0}, {0, 0, kW, kH}, true, {0, 0, kW, kH}},
    {"clipped", PLAIN, {-7, 5, 0, 0}, {3, -4, 50, 30}, true, {2, 3, 55, 33}},
    {"narrow", PLAIN, {11, 2, 0, 0}, {5, 5, 8, 30}, false, {}},
    {"up-left within one surface", PLAIN_SAME, {0, 0, 0, 0}, {3, 2, kW, kH}, false, {}},
    {"down-right within one surface", PLAIN_SAME, {2, 1, 0, 0}, {0, 0, kW - 2, kH - 1}, false, {}},
    {"magnified", SCALED, {-5, -3, 70, 50}, {4, 2, 30, 25}, true, {0, 0, kW, kH}},
    {"reduced", SCALED, {3, 4, 20, 15}, {0, 0, kW, kH}, true, {0, 0, kW, kH}},
    {"mirrored both", SCALED, {1, 2, 58, 33}, {kW - 1, kH - 1, -1, -1}, true, {4, 3, 50, 30}},
    {"source larger than surface", SCALED, {0, 0, kW, kH}, {-9, -4, kW + 9, kH + 3}, true, {0, 0, kW, kH}},
    {"scaled within one surface", SCALED_SAME, {3, 2, 50, 30}, {0, 0, 20, 15}, true, {0, 0, kW, kH}},
    {"fill", FILL, {-4, 3, 0, 0}, {0, 0, 50, 30}, true, {0, 0, kW, kH}},
    {"fill unclipped", FILL, {1, 1, 0, 0}, {0, 0, 29, 17}, false, {}},
};

struct Outcome {
  uint64_t hash;
};

// Rebuilds both surfaces from fixed seeds on each call, so a reference run and a kernel run start
// from identical pixels and their hashes can be compared.
uint64_t runCase(const Shape& sh, const BlendCase& bc, int32_t path, bool reference, int alphaLo, int alphaHi) {
  resetSurfaces();
  Kernels.Path = path;
  TestSurface& src = makeSurface(1, kW, kH, 0, 3);
  fillNoise(src, 1234, alphaLo, alphaHi);
  TestSurface& dst = makeSurface(2, kW, kH, 0, 5);
  fillNoise(dst, 99);
  // Taken from the noise itself, so it carries an alpha byte from the range under test.
  const uint32_t key = src.at(7, 9);
  // sprinkle the key so that keyed pixels occur often
  if (bc.keyed)
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = (y * 3) % 5; x < kW; x += 5) src.at(x, y) = key;
  const bool same = sh.kind == PLAIN_SAME || sh.kind == SCALED_SAME;
  TestSurface& target = same ? src : dst;

  DrawCellView cell{bc.srcAlpha ? 0x10001u : 0x10003u, bc.tone, bc.alpha, bc.blend};
  // Reference and kernel both receive these tone offsets, so the comparison covers how they are
  // applied, not how they are computed.
  const BlitCellFactors f = BLTcellFactors(bc.blend, bc.alpha, bc.tone, bgra(255, 40, 170, 9), sh.kind == SCALED);
  const Rect srcBounds{0, 0, kW, kH};
  int32_t params[18] = {int32_t(bgra(30, 140, 250, bc.srcAlpha ? 200 : 255))};
  BlitRequest rq;
  rq.dstSurface = same ? 1 : 2;
  rq.dstRect = sh.dstRect;
  rq.dstClip = sh.clip ? &sh.clipRect : nullptr;
  rq.srcSurface = 1;
  rq.srcRect = sh.srcRect;
  // The clipped shape starts at source row -4, and these bounds keep such rows from being read.
  rq.srcBounds = sh.kind == PLAIN && sh.clip ? &srcBounds : nullptr;
  rq.effectParams = params;
  for (int i = 0; i < 4; ++i) rq.toneOffset[i] = f.toneOffset[i];
  rq.colourKey = bc.keyed ? key : COLORKEY_NONE;

  if (reference) {
    // A fill request may still carry a key, but the reference drops it: the fill kernel is
    // expected to ignore keys.
    const RefState r = refState(cell, rq.toneOffset, sh.kind == FILL ? COLORKEY_NONE : rq.colourKey);
    if (sh.kind == PLAIN || sh.kind == PLAIN_SAME) refPlain(target, src, rq, r);
    else if (sh.kind == FILL) refFill(target, rq, r);
    else refScaled(target, src, rq, r);
  } else {
    // Blend, alpha, tone and draw flags are not put in the request; they reach the kernel through
    // this scope, which must outlive the call.
    const DrawCellScope drawing(cell);
    BlitResult res = 0;
    if (sh.kind == PLAIN || sh.kind == PLAIN_SAME) res = BLTdrawPlain(rq);
    else if (sh.kind == FILL) res = BLTfillColour(rq);
    else res = BLTdrawScaled(rq);
    EXPECT_EQ(res, 1);
  }
  // The whole target is hashed, so a stray write outside the clip but within the surface also
  // shows up.
  return hashPixels(target.pixels);
}

std::string describe(const Shape& sh, const BlendCase& bc) {
  return std::string(sh.name) + " blend " + std::to_string(bc.blend) + " alpha " + std::to_string(bc.alpha) +
         " tone " + std::to_string(bc.tone) + (bc.srcAlpha ? " source-alpha" : "") + (bc.keyed ? " keyed" : "");
}

class KernelEquality : public ::testing::TestWithParam<int32_t> {
 protected:
  // Only the AVX2 instance can be skipped; the scalar and SSE2 ones run everywhere.
  void SetUp() override {
    if (GetParam() == BLT_PATH_AVX2 && BLTbestPath() != BLT_PATH_AVX2) GTEST_SKIP() << "no AVX2 here";
  }
};

TEST_P(KernelEquality, EveryCombinationMatchesTheReference) {
  // alpha spread over the whole range, then over 1..254 where no pixel can be skipped, then
  // all 0 or 255 where the shortcuts apply
  const std::array<std::array<int, 2>, 3> alphaRanges = {{{0, 255}, {1, 254}, {255, 255}}};
  for (const Shape& sh : kShapes)
    for (const BlendCase& bc : blendCases())
      for (const auto& ar : alphaRanges) {
        // The reference never consults the path, so scalar here is just a placeholder.
        const uint64_t want = runCase(sh, bc, BLT_PATH_SCALAR, true, ar[0], ar[1]);
        const uint64_t got = runCase(sh, bc, GetParam(), false, ar[0], ar[1]);
        ASSERT_EQ(got, want) << describe(sh, bc) << " alpha bytes " << ar[0] << ".." << ar[1];
      }
}

TEST_P(KernelEquality, TransparentSourcesLeaveTheDestination) {
  for (const BlendCase& bc : blendCases()) {
    // Tone offsets could lift a source alpha of 0 above zero, so only untoned cases are certain to
    // leave the destination alone. There the factor is 0 and the destination's weight is 255,
    // which scaleRef passes through unchanged.
    if (!bc.srcAlpha || bc.tone != 255) continue;
    const uint64_t want = runCase(kShapes[0], bc, BLT_PATH_SCALAR, true, 0, 0);
    ASSERT_EQ(runCase(kShapes[0], bc, GetParam(), false, 0, 0), want) << describe(kShapes[0], bc);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelEquality, ::testing::Values(BLT_PATH_SCALAR, BLT_PATH_SSE2, BLT_PATH_AVX2));

}  // namespace
