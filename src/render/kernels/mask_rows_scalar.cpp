// The plain per-pixel mask rows: the reference every packed mask row must match pixel for pixel.
#include <array>
#include <cstddef>
#include <utility>

#include "render/kernels/mask_rows.h"

namespace {

template <bool Window, bool Keyed, bool SrcAlpha, int Blend, bool Toned>
void maskRow(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n, const MaskRowState& ms) {
  // Element by element and forward; the mask pixel is read before the destination pixel is
  // written, since the two may be one pixel.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = blt::maskValue(m[i], ms.weight);
    if (!Window) {
      d[i] = blt::maskedOne<Keyed, SrcAlpha, Blend, Toned>(s[i], d[i], v, ms.st);
    } else if ((v >= ms.windowLo && v < ms.windowHi) || v >= ms.threshold) {
      d[i] = blt::blendOne<Keyed, SrcAlpha, Blend, Toned>(s[i], d[i], ms.st);
    }
  }
}

template <int I>
constexpr MaskRow rowOf() {
  return maskRow<(I & MASK_ROW_WINDOW) != 0, (I & 1) != 0, (I & 2) != 0, (I >> 2) & 3, (I & 16) != 0>;
}

template <int... I>
constexpr auto makeRows(std::integer_sequence<int, I...>) {
  return std::array<MaskRow, sizeof...(I)>{rowOf<I>()...};
}

constexpr auto kRows = makeRows(std::make_integer_sequence<int, MASK_ROW_COUNT>{});

}  // namespace

MaskRow BLTmaskRowScalar(int32_t index) { return kRows[std::size_t(index & (MASK_ROW_COUNT - 1))]; }

MaskRow BLTselectMaskRow(int32_t index, int32_t path) {
#if defined(__x86_64__) || defined(__i386__)
  if (path >= BLT_PATH_AVX2 && BLTbestPath() == BLT_PATH_AVX2) return BLTmaskRowAvx2(index);
  if (path >= BLT_PATH_SSE2) return BLTmaskRowSse2(index);
#else
  (void)path;
#endif
  return BLTmaskRowScalar(index);
}
