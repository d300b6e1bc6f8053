// Row loops of the mask-alpha kernels: each pixel's mask value from a weighted sum of its mask
// pixel's bytes, then the pixel either weighted by that value or passed or held back by it.
#pragma once
#include <cstdint>

#include "render/kernels/blend_pixel.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/kernels.h"

// Per-call constants of a mask row.
struct MaskRowState {
  BlitState st;
  int16_t weight[4] = {1, 0, 0, 0};  // blue, green, red, then the bias
  // Window rows: drawn when windowLo <= m < windowHi or m >= threshold.
  int32_t windowLo = 0, windowHi = 0, threshold = 0;
};

// Blends n source pixels onto n destination pixels under n mask pixels.
using MaskRow = void (*)(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n, const MaskRowState& ms);

enum : int32_t { MASK_ROW_WINDOW = 32, MASK_ROW_COUNT = 64 };

// The plain loop's index (key, source alpha, blend, tone), plus whether m gates instead of weighs.
inline int32_t BLTmaskRowIndex(const BlitState& st, bool window) {
  return BLTrowIndex(st) | (window ? MASK_ROW_WINDOW : 0);
}

MaskRow BLTmaskRowScalar(int32_t index);
#if defined(__x86_64__) || defined(__i386__)
MaskRow BLTmaskRowSse2(int32_t index);
MaskRow BLTmaskRowAvx2(int32_t index);
#endif
MaskRow BLTselectMaskRow(int32_t index, int32_t path);

namespace blt {

inline int32_t sat16(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// Each product keeps its low 16 bits, signed; the sums saturate to 16 bits, left to right.
inline int32_t maskValue(uint32_t px, const int16_t w[4]) {
  auto product = [&](int c) { return int32_t(int16_t(uint16_t(uint32_t(channel(px, c) * w[c]) & 0xFFFF))); };
  int32_t sum = sat16(product(0) + product(1));
  sum = sat16(sum + product(2));
  sum = sat16(sum + w[3]);
  return clampByte(sum);
}

// One pixel with m as one more alpha factor: always blended, the factor never reaching 255 by
// itself (m 255 on an opaque cell gives 254).
template <bool Keyed, bool SrcAlpha, int Blend, bool Toned>
inline uint32_t maskedOne(uint32_t s, uint32_t d, int32_t m, const BlitState& st) {
  if (Keyed && s == st.colourKey) return d;
  const uint32_t t = Toned ? tone(s, st) : s;
  int32_t a = m;
  if (SrcAlpha) {
    const int32_t p = channel(t, 3) * m - 1;
    a = p > 0 ? p >> 8 : 0;
  }
  return mixByFactor<Blend>(t, d, combineAlpha(a, st.alpha));
}

}  // namespace blt
