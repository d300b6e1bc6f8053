// Mask rows on AVX2, run only where the processor has it: eight pixels per step in 16-bit lanes.
#include "render/kernels/mask_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cstdint>
#include <utility>

#include "render/kernels/simd_avx2.h"

namespace {

// Supplies the AVX2 operations for the shared packed mask loops, which are compiled against this
// struct inside the unnamed namespace; BLTmaskRowAvx2 then hands out one finished loop by index.
struct MaskAvx2 : Avx2 {
  static V or_(V a, V b) { return _mm256_or_si256(a, b); }
  static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V cmpgt32(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
  static V shr32by16(V a) { return _mm256_srli_epi32(a, 16); }
  static V shl32by16(V a) { return _mm256_slli_epi32(a, 16); }
  // Both unpacks work within each 128-bit half: this one interleaves elements 0, 1, 4 and 5, not
  // the first four.
  static V unpacklo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
  static V unpackhi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
};

#include "render/kernels/blit_simd_core.h"
#include "render/kernels/mask_simd_core.h"

template <int... I>
constexpr const MaskRow* rowsOf(std::integer_sequence<int, I...>) {
  return PackedMaskRows<MaskAvx2, I...>::rows;
}

}  // namespace

MaskRow BLTmaskRowAvx2(int32_t index) {
  return rowsOf(std::make_integer_sequence<int, MASK_ROW_COUNT>{})[index & (MASK_ROW_COUNT - 1)];
}
#endif
