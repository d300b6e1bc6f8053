// Row loops on SSE2, the x86-64 baseline: four pixels per step in 16-bit lanes.
#include "render/kernels/blit_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cstdint>
#include <utility>

#include "render/kernels/simd_sse2.h"

namespace {

#include "render/kernels/blit_simd_core.h"

template <int... I>
constexpr const BlitRow* rowsOf(std::integer_sequence<int, I...>) {
  return PackedRows<Sse2, I...>::rows;
}

constexpr FillRow kFills[4] = {packedFill<Sse2, BLEND_OPAQUE>, packedFill<Sse2, BLEND_ALPHA>,
                               packedFill<Sse2, BLEND_ADD>, packedFill<Sse2, BLEND_SUB>};

}  // namespace

BlitRow BLTrowSse2(int32_t index) { return rowsOf(std::make_integer_sequence<int, 32>{})[index & 31]; }
FillRow BLTfillRowSse2(int32_t blend) { return kFills[blend & 3]; }
#endif
