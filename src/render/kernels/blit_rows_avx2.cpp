// Row loops on AVX2, chosen at run time where the processor has it: eight pixels per step in 16-bit lanes.
#include "render/kernels/blit_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cstdint>
#include <utility>

#include "render/kernels/simd_avx2.h"

namespace {

#include "render/kernels/blit_simd_core.h"

template <int... I>
constexpr const BlitRow* rowsOf(std::integer_sequence<int, I...>) {
  return PackedRows<Avx2, I...>::rows;
}

constexpr FillRow kFills[4] = {packedFill<Avx2, BLEND_OPAQUE>, packedFill<Avx2, BLEND_ALPHA>,
                               packedFill<Avx2, BLEND_ADD>, packedFill<Avx2, BLEND_SUB>};

}  // namespace

BlitRow BLTrowAvx2(int32_t index) { return rowsOf(std::make_integer_sequence<int, 32>{})[index & 31]; }
FillRow BLTfillRowAvx2(int32_t blend) { return kFills[blend & 3]; }
#endif
