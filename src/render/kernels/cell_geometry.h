// Where a cell's picture lands: one axis of the source and destination rectangles of a cell
// draw, for the compositor and for the kernels that draw a cell piece by piece.
#pragma once
#include <cmath>
#include <cstdint>

namespace blt {

// v x scale in double precision, truncated toward zero; a scale a script made infinite or not a
// number still gives a rectangle, never an out-of-range conversion.
inline int32_t truncScaled(int32_t v, float scale) {
  const double p = double(v) * double(scale);
  if (std::isnan(p)) return 0;
  if (p >= 2147483647.0) return INT32_MAX;
  if (p <= -2147483648.0) return INT32_MIN;
  return int32_t(p);
}

inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// One axis of a scaled draw: source start and end, destination start and end.
inline void scaledAxis(int32_t src, int32_t size, int32_t origin, int32_t pos, float scale, int32_t& s0,
                       int32_t& s1, int32_t& d0, int32_t& d1) {
  if (scale >= 0.0f) {
    s0 = src;
    s1 = wrapAdd(src, size);
    d0 = wrapSub(pos, truncScaled(origin, scale));
    d1 = wrapAdd(d0, truncScaled(size, scale));
  } else {
    // Mirrored: the source runs backwards from its last column.
    s0 = wrapSub(wrapAdd(src, size), 1);
    s1 = wrapSub(s0, size);
    d0 = wrapSub(wrapAdd(truncScaled(wrapSub(size, origin), scale), pos), 1);
    d1 = wrapSub(d0, truncScaled(size, scale));
  }
}

// One axis of an unscaled draw.
inline void plainAxis(int32_t src, int32_t size, int32_t origin, int32_t pos, int32_t& s0, int32_t& s1, int32_t& d0,
                      int32_t& d1) {
  s0 = src;
  s1 = wrapAdd(src, size);
  d0 = wrapSub(pos, origin);
  d1 = wrapAdd(d0, size);
}

}  // namespace blt
