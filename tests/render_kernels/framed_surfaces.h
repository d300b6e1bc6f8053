// Surfaces inside a frame of guard pixels, for kernels that take script-set rectangles: the kernel
// sees only the inner window, so a read outside it draws the guard colour and a write outside it
// changes a guard. Also the blend cases and random geometry the effect equality tests share.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kernel_path_test.h"
#include "test_surfaces.h"

constexpr int32_t kFrame = 5;
constexpr uint32_t kGuard = 0x5AA5C33Cu;

inline bool framedResolver(int32_t slot, BlitSurface& out) {
  if (!testResolver(slot, out)) return false;
  out.pixels += int64_t(kFrame) * out.pitch + kFrame * 4;
  out.width -= 2 * kFrame;
  out.height -= 2 * kFrame;
  return true;
}

// A w x h surface in slot, framed; the kernels reach every slot through the framed resolver.
struct Framed {
  int32_t slot = 0, w = 0, h = 0;
  TestSurface& surface() const { return gSurfaces[slot]; }
  uint32_t& at(int32_t x, int32_t y) const { return surface().at(x + kFrame, y + kFrame); }
  bool guardsIntact() const {
    for (int32_t y = -kFrame; y < h + kFrame; ++y)
      for (int32_t x = -kFrame; x < w + kFrame; ++x)
        if ((x < 0 || y < 0 || x >= w || y >= h) && at(x, y) != kGuard) return false;
    return true;
  }
  // True when no pixel of the window holds the guard colour, i.e. nothing was read from outside.
  bool noGuardInside() const {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (at(x, y) == kGuard) return false;
    return true;
  }
};

inline Framed makeFramed(int32_t slot, int32_t w, int32_t h, uint32_t fill = 0) {
  makeSurface(slot, w + 2 * kFrame, h + 2 * kFrame, kGuard, 3);
  const Framed f{slot, w, h};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) f.at(x, y) = fill;
  BLTsetSurfaceResolver(framedResolver);
  return f;
}

// The request of a kernel that draws a cell unscaled row by row (wave, line shift): only the
// destination's left and top are read.
inline BlitRequest rowsRequest(int32_t left, int32_t top, Rect srcRect, const int32_t* params, const Rect* clip,
                               const Rect* srcBounds) {
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.dstRect = {left, top, left + 1, top + 1};
  rq.dstClip = clip;
  rq.srcSurface = 1;
  rq.srcRect = srcRect;
  rq.srcBounds = srcBounds;
  rq.effectParams = params;
  return rq;
}

// Source pixel value that names its own position.
inline uint32_t texelTag(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y << 8) | uint32_t(x); }

inline Framed taggedFramed(int32_t slot, int32_t w, int32_t h) {
  const Framed f = makeFramed(slot, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) f.at(x, y) = texelTag(x, y);
  return f;
}

inline void noiseFramed(const Framed& f, uint32_t seed, int alphaLo = 0, int alphaHi = 255) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> a(alphaLo, alphaHi);
  for (int32_t y = 0; y < f.h; ++y)
    for (int32_t x = 0; x < f.w; ++x) f.at(x, y) = (rng() & 0x00FFFFFFu) | (uint32_t(a(rng)) << 24);
}

// The blend of the cell being drawn, and whether a colour key is set.
struct EffectBlend {
  int32_t blend, alpha, tone;
  bool srcAlpha, keyed;
  DrawCellView cell() const { return DrawCellView{srcAlpha ? 0x10001u : 0x10003u, tone, alpha, blend}; }
};

// Every loop variant: four blends, with and without source alpha, key and tone.
inline std::vector<EffectBlend> effectBlends() {
  std::vector<EffectBlend> v;
  for (int32_t blend : {BLEND_OPAQUE, BLEND_ALPHA, BLEND_ADD, BLEND_SUB})
    for (bool srcAlpha : {false, true})
      for (bool keyed : {false, true})
        for (int32_t tone : {255, 100})
          v.push_back({blend, blend == BLEND_OPAQUE ? 255 : 97, tone, srcAlpha, keyed});
  return v;
}

inline int32_t randIn(std::mt19937& rng, int32_t lo, int32_t hi) {
  return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// Copies of the key where it is set, so that keyed texels occur often.
inline void sprinkleKey(const Framed& f, uint32_t key) {
  for (int32_t y = 0; y < f.h; ++y)
    for (int32_t x = (y * 3) % 5; x < f.w; x += 5) f.at(x, y) = key;
}

// An equality case's noise: a source in slot 1 (the key sprinkled in for a keyed blend) and a
// destination in slot 2, on the loop path given.
struct NoisePair {
  Framed src, dst;
  uint32_t key;
};

inline NoisePair noisePair(int32_t path, uint32_t seed, const EffectBlend& b, int32_t srcW, int32_t srcH,
                           int32_t dstW, int32_t dstH) {
  resetSurfaces();
  Kernels.Path = path;
  const Framed src = makeFramed(1, srcW, srcH);
  noiseFramed(src, seed);
  const uint32_t key = src.at(3, 4);
  if (b.keyed) sprinkleKey(src, key);
  const Framed dst = makeFramed(2, dstW, dstH);
  noiseFramed(dst, seed + 1);
  return NoisePair{src, dst, key};
}

// Draws rq under blend b with the compositor's tone offsets; hashes both surfaces.
inline uint64_t drawAndHash(BlitKernel kernel, BlitRequest rq, const EffectBlend& b, const NoisePair& p) {
  const BlitCellFactors f = BLTcellFactors(b.blend, b.alpha, b.tone, bgra(255, 40, 170, 9), false);
  for (int i = 0; i < 4; ++i) rq.toneOffset[i] = f.toneOffset[i];
  rq.colourKey = b.keyed ? p.key : COLORKEY_NONE;
  DrawCellView view = b.cell();
  const DrawCellScope drawing(view);
  EXPECT_EQ(kernel(rq), 1);
  EXPECT_TRUE(p.src.guardsIntact() && p.dst.guardsIntact());
  return hashPixels(gSurfaces[1].pixels) ^ (hashPixels(gSurfaces[2].pixels) * 31);
}

// count seeded cases, each drawn on the plain loops and on path: run(case rng, blend, path,
// noise seed) draws one and returns its hash.
template <class Run>
void expectPathsMatch(int32_t path, uint32_t seed, int32_t count, Run run) {
  std::mt19937 rng(seed);
  const std::vector<EffectBlend> blends = effectBlends();
  for (int32_t n = 0; n < count; ++n) {
    const std::mt19937 caseRng(rng());
    const EffectBlend& b = blends[size_t(n) % blends.size()];
    const uint32_t noise = uint32_t(n) * 7919u;
    const uint64_t want = run(caseRng, b, BLT_PATH_SCALAR, noise);
    ASSERT_EQ(run(caseRng, b, path, noise), want)
        << "case " << n << " blend " << b.blend << " tone " << b.tone << (b.srcAlpha ? " source-alpha" : "")
        << (b.keyed ? " keyed" : "");
  }
}

// One seeded unscaled row draw (wave, line shift) over a 41 x 23 source noise pair, at times onto
// the source itself: random source rectangle, bounds and clip; the hash of both surfaces.
inline uint64_t randomRowsDraw(std::mt19937& rng, BlitKernel kernel, const int32_t* params, const EffectBlend& b,
                               const NoisePair& noise) {
  const int32_t sl = randIn(rng, -8, 30), st = randIn(rng, -6, 18);
  const Rect srcRect{sl, st, sl + randIn(rng, -2, 50), st + randIn(rng, -2, 30)};
  const Rect bounds{0, 0, 41, 23};
  const bool withBounds = randIn(rng, 0, 2) != 0, same = randIn(rng, 0, 6) == 0;
  const int32_t cl = randIn(rng, -5, 20), ct = randIn(rng, -5, 15);
  const Rect clip{cl, ct, cl + randIn(rng, 0, 60), ct + randIn(rng, 0, 40)};
  BlitRequest rq = rowsRequest(randIn(rng, -20, 40), randIn(rng, -20, 30), srcRect, params, &clip,
                               withBounds ? &bounds : nullptr);
  if (same) rq.dstSurface = 1;
  return drawAndHash(kernel, rq, b, noise);
}
