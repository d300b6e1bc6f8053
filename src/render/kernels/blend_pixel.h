// Per-pixel blend arithmetic on packed B, G, R, A bytes, one channel at a time.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

namespace blt {

inline int32_t channel(uint32_t v, int c) { return int32_t((v >> (8 * c)) & 0xFF); }
inline int32_t clampByte(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
inline int32_t weight7(int32_t f) { return (f + 1) >> 1; }

inline uint32_t pack(const int32_t c[4]) {
  return uint32_t(clampByte(c[0])) | (uint32_t(clampByte(c[1])) << 8) | (uint32_t(clampByte(c[2])) << 16) |
         (uint32_t(clampByte(c[3])) << 24);
}

inline uint32_t tone(uint32_t s, const BlitState& st) {
  int32_t c[4];
  for (int i = 0; i < 3; ++i) c[i] = ((channel(s, i) * st.t7) >> 7) + st.offset[i];
  c[3] = channel(s, 3) + st.offset[3];
  return pack(c);
}

inline int32_t combineAlpha(int32_t a, int32_t alpha) {
  if (a == 0) return 0;
  return int32_t((uint32_t(a) * uint32_t(alpha + 1) - 1) >> 8);
}

// s weighted by f combined with d by the blend: f 0 gives nothing of s, f 255 all of it.
template <int Blend>
inline uint32_t mixByFactor(uint32_t s, uint32_t d, int32_t f) {
  const int32_t w1 = weight7(f);
  const int32_t w2 = weight7(255 - f);
  int32_t c[4];
  for (int i = 0; i < 4; ++i) {
    const int32_t sc = (channel(s, i) * w1) >> 7;
    if (Blend == BLEND_ADD) c[i] = channel(d, i) + sc;
    else if (Blend == BLEND_SUB) c[i] = channel(d, i) - sc;
    else c[i] = sc + ((channel(d, i) * w2) >> 7);
  }
  return pack(c);
}

// One pixel through a fixed blend state; the template arguments are the per-call decisions.
template <bool Keyed, bool SrcAlpha, int Blend, bool Toned>
inline uint32_t blendOne(uint32_t s, uint32_t d, const BlitState& st) {
  if (Keyed && s == st.colourKey) return d;
  const uint32_t t = Toned ? tone(s, st) : s;
  if (Blend == BLEND_OPAQUE && !SrcAlpha) return t;
  int32_t f;
  if (!SrcAlpha) f = st.alpha;
  else if (Blend == BLEND_OPAQUE) f = channel(t, 3);
  else f = combineAlpha(channel(t, 3), st.alpha);
  return mixByFactor<Blend>(t, d, f);
}

}  // namespace blt
