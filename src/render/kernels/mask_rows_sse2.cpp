// Mask rows on SSE2: four pixels per step in 16-bit lanes.
#include "render/kernels/mask_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cstdint>
#include <utility>

#include "render/kernels/simd_sse2.h"

namespace {

// Supplies the SSE2 operations for the shared packed mask loops and hands out the resulting rows
// by index; BLTselectMaskRow comes here when the path allows SSE2 and the AVX2 rows were not
// chosen.
struct MaskSse2 : Sse2 {
  static V or_(V a, V b) { return _mm_or_si128(a, b); }
  // The first operand is the one inverted: the result is (not a) and b, so swapping the arguments
  // changes it.
  static V andnot(V a, V b) { return _mm_andnot_si128(a, b); }
  static V cmpgt32(V a, V b) { return _mm_cmpgt_epi32(a, b); }
  static V shr32by16(V a) { return _mm_srli_epi32(a, 16); }
  static V shl32by16(V a) { return _mm_slli_epi32(a, 16); }
  static V unpacklo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
  static V unpackhi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
};

#include "render/kernels/blit_simd_core.h"
#include "render/kernels/mask_simd_core.h"

template <int... I>
constexpr const MaskRow* rowsOf(std::integer_sequence<int, I...>) {
  return PackedMaskRows<MaskSse2, I...>::rows;
}

}  // namespace

MaskRow BLTmaskRowSse2(int32_t index) {
  return rowsOf(std::make_integer_sequence<int, MASK_ROW_COUNT>{})[index & (MASK_ROW_COUNT - 1)];
}
#endif
