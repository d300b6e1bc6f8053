// Kernel table and blit interface.
#include "render/kernels/kernels.h"

#include <algorithm>

#include "render/kernels/blend_pixel.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/blur.h"
#include "render/kernels/displace.h"
#include "render/kernels/line_effects.h"
#include "render/kernels/line_shift.h"
#include "render/kernels/mask_blit.h"
#include "render/kernels/mesh_warp.h"
#include "render/kernels/mosaic.h"
#include "render/kernels/number.h"
#include "render/kernels/palette.h"
#include "render/kernels/rotated_quad.h"
#include "render/kernels/wave.h"

// Effect modes without a kernel of their own draw the cell plain and unscaled.
const BlitKernel KernelTable[KERNEL_TABLE_SIZE] = {
    // 0-7 plain, 8-15 scaled, 16-31 plain (no index rule selects them)
    BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain,
    BLTdrawScaled, BLTdrawScaled, BLTdrawScaled, BLTdrawScaled, BLTdrawScaled, BLTdrawScaled, BLTdrawScaled,
    BLTdrawScaled, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain,
    BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain,
    BLTdrawPlain,
    // 32-71: the effects, one entry a line; an effect without a kernel of its own draws plain
    BLTfillColour,  // 32 fill
    BLTdrawWave,  // 33 wave
    BLTdrawMasked,  // 34 mask
    BLTdrawRotated,  // 35 rotated quad
    BLTdrawPlain,  // 36
    BLTdrawPlain,  // 37
    BLTdrawLine,  // 38 thick line
    BLTdrawPolyline,  // 39 polyline
    BLTdrawPlain,  // 40
    BLTdrawPlain,  // 41
    BLTdrawPlain,  // 42
    BLTdrawPlain,  // 43
    BLTdrawPlain,  // 44
    BLTdrawPlain,  // 45
    BLTdrawPlain,  // 46
    BLTdrawInstances,  // 47 instances
    BLTdrawPlain,  // 48
    BLTdrawHalved,  // 49 halving
    BLTdrawDisplaced,  // 50 displacement
    BLTdrawPaletted,  // 51 palette
    BLTdrawMosaic,  // 52 mosaic
    BLTdrawMeshWarp,  // 53 mesh warp
    BLTdrawLineShift,  // 54 line shift
    BLTdrawBlurred,  // 55 blur
    BLTdrawPlain,  // 56
    BLTdrawPlain,  // 57
    BLTdrawPlain,  // 58
    BLTdrawPlain,  // 59
    BLTdrawPlain,  // 60
    BLTdrawNumber,  // 61 number
    BLTdrawPlain,  // 62
    BLTdrawPlain,  // 63
    BLTdrawPlain,  // 64
    BLTdrawPlain,  // 65
    BLTdrawMaskWindow,  // 66 mask window
    BLTdrawMaskOffset,  // 67 mask offset
    BLTdrawPlain,  // 68
    BLTdrawPlain,  // 69
    BLTdrawPlain,  // 70
    BLTdrawPlain,  // 71
    // 72-79
    BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain, BLTdrawPlain,
};

// On x86 the Path initialiser probes the processor, so this object is filled during dynamic
// initialisation; a static initialiser that runs earlier sees zeros, with a null
// ActiveKernelTable.
KernelState Kernels;

namespace {

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  // The probe runs once, on the first call; row selection asks again for each run and gets the
  // stored answer.
  static const bool has = [] {
    // Kernels reaches this probe while statics are still being initialised, so the builtin's
    // processor data is set up explicitly before it is queried.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

// What a kernel falls back on when a caller forgot to name the cell: an exact opaque copy.
const DrawCellView kOpaqueCell{};

}  // namespace

int32_t BLTbestPath() {
#if defined(__x86_64__) || defined(__i386__)
  // SSE2 is taken as the floor on x86 without asking the processor; only AVX2 needs a probe.
  return cpuHasAvx2() ? BLT_PATH_AVX2 : BLT_PATH_SSE2;
#else
  return BLT_PATH_SCALAR;
#endif
}

BlitSurfaceResolver BLTengineSurface = nullptr;

// A resolver set in Kernels takes precedence over the engine's; with neither, every slot reads as
// empty. On failure the pixels must not be used. Width 10 needs a pitch of at least 40, and a
// negative pitch is refused, but a width or height of 0 passes.
bool BLTsurfaceView(int32_t slot, BlitSurface& out) {
  out = BlitSurface{};
  const BlitSurfaceResolver resolve = Kernels.SurfaceResolver ? Kernels.SurfaceResolver : BLTengineSurface;
  if (!resolve || !resolve(slot, out)) return false;
  // A record without pixels or with a pitch too small for its rows cannot be drawn safely.
  if (!out.pixels || out.width < 0 || out.height < 0 || int64_t(out.pitch) < int64_t(out.width) * 4) {
    out = BlitSurface{};
    return false;
  }
  return true;
}

void BLTsetSurfaceResolver(BlitSurfaceResolver resolver) { Kernels.SurfaceResolver = resolver; }

BlitState BLTderiveState(const DrawCellView* cell, const int32_t toneOffset[4], uint32_t colourKey) {
  if (!cell) cell = &kOpaqueCell;
  BlitState st;
  st.alpha = clampInt(cell->alpha, 0, 255);
  st.tone = clampInt(cell->tone, 0, 255);
  st.blend = cell->blend;
  // Tested on the clamped alpha, so a cell alpha of 300 also becomes opaque. Add and subtract keep
  // their blend at 255 because they still need the destination.
  if (st.blend == BLEND_ALPHA && st.alpha == 255) st.blend = BLEND_OPAQUE;
  // Opaque cells and unknown blend values both end here with the cell's alpha replaced: an opaque
  // cell with alpha 100 draws as if it were 255.
  if (st.blend != BLEND_ALPHA && st.blend != BLEND_ADD && st.blend != BLEND_SUB) {
    st.blend = BLEND_OPAQUE;
    st.alpha = 255;
  }
  // Maps 0-255 onto 0-128 for a multiply followed by a shift of 7: 255 gives 128, which changes
  // nothing, 128 gives 64 and 0 gives 0.
  st.t7 = (st.tone + 1) >> 1;
  // Only the low 16 bits survive, read as signed: 65535 becomes -1 and 40000 becomes -25536.
  for (int i = 0; i < 4; ++i) st.offset[i] = int16_t(uint16_t(uint32_t(toneOffset[i]) & 0xFFFF));
  st.srcAlpha = (cell->drawFlags & DRAWFLAG_NO_SRC_ALPHA) == 0;
  st.colourKey = colourKey;
  st.keyed = colourKey != COLORKEY_NONE;
  return st;
}

uint32_t BLTscaleByFactor(uint32_t v, int32_t f) {
  f = clampInt(f, 0, 255);
  if (f == 0) return 0;
  if (f == 255) return v;
  int32_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = (blt::channel(v, i) * blt::weight7(f)) >> 7;
  return blt::pack(c);
}

uint32_t BLTapplyTone(uint32_t s, const BlitState& st) { return blt::tone(s, st); }

int32_t BLTcombineAlpha(int32_t a, int32_t alpha) { return blt::combineAlpha(clampInt(a, 0, 255), clampInt(alpha, 0, 255)); }

uint32_t BLTblendPixel(uint32_t s, uint32_t d, const BlitState& st) {
  // The row reads the destination from here and may leave it alone, as for a keyed pixel, so it
  // has to start as d.
  uint32_t one = d;
  BLTrowScalar(BLTrowIndex(st))(&one, &s, 1, st);
  return one;
}

// Splits a / b into sign, whole part and a 16-bit fraction. The whole part carries the sign, the
// fraction does not: -10 / 3 gives {-1, -3, 21846, 0}. A zero a, or a b of zero or less, gives
// four zeros.
void BLTfixedStep(int32_t out[4], int32_t a, int32_t b) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  if (b <= 0 || a == 0) return;
  const int32_t sign = a < 0 ? -1 : 1;
  // The magnitude of -2147483648 does not fit an int32: work it unsigned.
  const uint32_t mag = a < 0 ? 0u - uint32_t(a) : uint32_t(a);
  const uint32_t ub = uint32_t(b);
  // Adding ub - 1 rounds the fraction up: a remainder of 1 over 3 is 65538 / 3 = 21846, where
  // plain division would give 21845.
  out[0] = sign;
  out[1] = int32_t(mag / ub) * sign;
  out[2] = int32_t(((mag % ub) * 65536u + ub - 1) / ub);
  out[3] = 0;
}

// The effect number is one more than the effect mode, since 0 means no effect: 2 selects entry 33,
// the wave. Without an effect the result is 0 to 15, and in KernelTable only the KERNEL_SCALED bit
// changes which kernel that reaches.
int32_t BLTkernelIndex(int32_t effect, float scaleX, float scaleY, int32_t blend, int32_t alpha, int32_t tone,
                       uint32_t colourKey) {
  // 31 + effect must name an entry; other values fall back to the plain rule below.
  if (effect != 0 && effect >= 1 - KERNEL_EFFECT_BASE && effect <= KERNEL_TABLE_SIZE - KERNEL_EFFECT_BASE)
    return KERNEL_EFFECT_BASE - 1 + effect;
  const bool scaled = scaleX != 1.0f || scaleY != 1.0f;
  int32_t index = scaled ? KERNEL_SCALED : 0;
  // Alpha blending at 255 counts as a copy only while unscaled: scaled, with tone 255 and no key,
  // it gives 8 + 2 + 4 = 14, unscaled 0.
  if ((blend == BLEND_ALPHA && (alpha < 255 || scaled)) || blend == BLEND_ADD || blend == BLEND_SUB)
    index |= KERNEL_BLENDED | KERNEL_MODULATED;
  if (tone != 255) index |= KERNEL_MODULATED;
  if (colourKey != COLORKEY_NONE) index |= KERNEL_KEYED;
  return index;
}

// The blend sets the factors first and the tone then scales them. Alpha blending at 100 gives 100
// for the source and 155 for the destination; subtraction uses a negative source factor. Opaque
// cells keep the initial values, whose source alpha factor is 0.
BlitCellFactors BLTcellFactors(int32_t blend, int32_t alpha, int32_t tone, uint32_t toneColour, bool scaled) {
  BlitCellFactors f{{255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  auto fill = [](int32_t* v, int64_t x) {
    for (int i = 0; i < 4; ++i) v[i] = int32_t(x);
  };
  if (blend == BLEND_ALPHA && alpha < 255) {
    fill(f.srcFactors, alpha);
    fill(f.dstFactors, 255 - int64_t(alpha));
  } else if (blend == BLEND_ALPHA && scaled) {
    fill(f.srcFactors, 255);
  } else if (blend == BLEND_ADD) {
    fill(f.srcFactors, alpha);
    fill(f.dstFactors, 255);
  } else if (blend == BLEND_SUB) {
    fill(f.srcFactors, -int64_t(alpha));
    fill(f.dstFactors, 255);
  }
  if (tone != 255) {
    for (int c = 0; c < 3; ++c) {
      // With factor 100, tone 128 and a tone colour byte of 200, the factor becomes 50 and the
      // offset 99, both truncated. The alpha factor is left out of the loop and keeps its value.
      f.srcFactors[c] = int32_t(int64_t(f.srcFactors[c]) * tone / 255);
      f.toneOffset[c] = int32_t(int64_t(blt::channel(toneColour, c)) * (255 - int64_t(tone)) / 255);
    }
    f.toneOffset[3] = 0;
  }
  return f;
}

int BLThasMmx() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("mmx") ? 1 : 0;
#else
  return 0;
#endif
}

// Call it before pinning a path, because it overwrites Path. Without MMX the table pointer stays
// as it was, which by default is KernelTable already.
int BLTinitKernels() {
  const int mmx = BLThasMmx();
  if (mmx) Kernels.ActiveKernelTable = KernelTable;
  Kernels.Path = BLTbestPath();
  return mmx;
}

// Cuts rect to bounds and moves partner's matching edges by the same amount, which suits unscaled
// draws only: rect.left -5 cut to 0 takes partner.left from 10 to 15. Callers swap the two roles
// to clip the other side. Both may have changed even when the result is false, which means empty
// or mirrored.
bool BLTclipRects(Rect& partner, Rect& rect, const Rect& bounds) {
  // Edges are moved in 64 bits so that far-off rectangles from scripts cannot wrap.
  auto move = [](int32_t& edge, int64_t by) { edge = int32_t(int64_t(edge) + by); };
  if (bounds.left > rect.left) {
    move(partner.left, int64_t(bounds.left) - rect.left);
    rect.left = bounds.left;
  }
  if (bounds.top > rect.top) {
    move(partner.top, int64_t(bounds.top) - rect.top);
    rect.top = bounds.top;
  }
  if (bounds.right < rect.right) {
    move(partner.right, int64_t(bounds.right) - rect.right);
    rect.right = bounds.right;
  }
  if (bounds.bottom < rect.bottom) {
    move(partner.bottom, int64_t(bounds.bottom) - rect.bottom);
    rect.bottom = bounds.bottom;
  }
  return rect.right > rect.left && rect.bottom > rect.top;
}

// Compares whole byte spans, from the first pixel to the end of the last row, so side-by-side
// areas of one surface can count as overlapping without sharing a pixel. For the callers that only
// means the slower scalar loop. Needs at least one row and pitches that are not negative.
bool BLToverlaps(const uint8_t* a, int64_t aPitch, int32_t aRows, int32_t aWidth, const uint8_t* b, int64_t bPitch,
                 int32_t bRows, int32_t bWidth) {
  const uintptr_t a0 = uintptr_t(a), a1 = a0 + uintptr_t((aRows - 1) * aPitch + int64_t(aWidth) * 4);
  const uintptr_t b0 = uintptr_t(b), b1 = b0 + uintptr_t((bRows - 1) * bPitch + int64_t(bWidth) * 4);
  return a0 < b1 && b0 < a1;
}

BlitRow BLTselectRow(const BlitState& st, int32_t path) {
  const int32_t index = BLTrowIndex(st);
#if defined(__x86_64__) || defined(__i386__)
  // The path is an upper limit: a pinned AVX2 path on a processor without it drops to SSE2.
  if (path >= BLT_PATH_AVX2 && cpuHasAvx2()) return BLTrowAvx2(index);
  if (path >= BLT_PATH_SSE2) return BLTrowSse2(index);
#else
  (void)path;
#endif
  return BLTrowScalar(index);
}

void BLTblendRun(uint32_t* d, const uint32_t* s, int32_t n, const BlitState& st, int32_t path) {
  const bool overlap =
      BLToverlaps(reinterpret_cast<const uint8_t*>(s), 0, 1, n, reinterpret_cast<const uint8_t*>(d), 0, 1, n);
  // With shared bytes a later pixel may have to read what an earlier one wrote; a packed step
  // loads several sources before storing any.
  if (path == BLT_PATH_SCALAR || overlap) {
    BLTrowScalar(BLTrowIndex(st))(d, s, n, st);
  } else if (!st.keyed && !st.srcAlpha && st.blend == BLEND_OPAQUE && st.tone == 255) {
    // Nothing here holds back, mixes or tints a pixel, so the source is the result. std::copy
    // needs d outside the source run, which the overlap test has ensured.
    std::copy(s, s + n, d);
  } else {
    BLTselectRow(st, path)(d, s, n, st);
  }
}

// Follows the same path limits as BLTselectRow, but a fill row is chosen by blend alone.
FillRow BLTselectFillRow(int32_t blend, int32_t path) {
#if defined(__x86_64__) || defined(__i386__)
  if (path >= BLT_PATH_AVX2 && cpuHasAvx2()) return BLTfillRowAvx2(blend);
  if (path >= BLT_PATH_SSE2) return BLTfillRowSse2(blend);
#else
  (void)path;
#endif
  return BLTfillRowScalar(blend);
}
