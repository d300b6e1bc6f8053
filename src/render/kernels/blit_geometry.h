// Small rectangle helpers of the kernels: 64-bit edges so that rectangles from scripts never wrap.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "host/saturate.h"

namespace blt {

// The rectangle at (left, top) with the size of size.
inline Rect placeLike(int32_t left, int32_t top, const Rect& size) {
  return Rect{left, top, HOSTsat32(int64_t(left) + (int64_t(size.right) - size.left)),
              HOSTsat32(int64_t(top) + (int64_t(size.bottom) - size.top))};
}

inline bool isEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

inline Rect surfaceRect(int32_t width, int32_t height) { return Rect{0, 0, width, height}; }

}  // namespace blt
