// The plain per-pixel row loops: the reference every packed loop must match pixel for pixel.
#include "render/kernels/blend_pixel.h"
#include "render/kernels/blit_rows.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

template <bool Keyed, bool SrcAlpha, int Blend, bool Toned>
void rowLoop(uint32_t* d, const uint32_t* s, int32_t n, const BlitState& st) {
  // Element by element and forward, so that a draw within one surface reads what it wrote.
  for (int32_t i = 0; i < n; ++i) d[i] = blt::blendOne<Keyed, SrcAlpha, Blend, Toned>(s[i], d[i], st);
}

template <int I>
constexpr BlitRow rowOf() {
  return rowLoop<(I & 1) != 0, (I & 2) != 0, (I >> 2) & 3, (I & 16) != 0>;
}

template <int... I>
constexpr auto makeRows(std::integer_sequence<int, I...>) {
  return std::array<BlitRow, sizeof...(I)>{rowOf<I>()...};
}

constexpr auto kRows = makeRows(std::make_integer_sequence<int, 32>{});

template <int Blend>
void fillLoop(uint32_t* d, int32_t n, const FillState& fs) {
  for (int32_t i = 0; i < n; ++i) {
    int32_t c[4];
    for (int k = 0; k < 4; ++k) {
      const int32_t kc = blt::channel(fs.colour, k), dc = blt::channel(d[i], k);
      if (Blend == BLEND_ADD) c[k] = dc + kc;
      else if (Blend == BLEND_SUB) c[k] = dc - kc;
      else c[k] = kc + ((dc * fs.w2) >> 7);
    }
    d[i] = blt::pack(c);
  }
}

constexpr FillRow kFills[4] = {fillLoop<BLEND_OPAQUE>, fillLoop<BLEND_ALPHA>, fillLoop<BLEND_ADD>, fillLoop<BLEND_SUB>};

}  // namespace

BlitRow BLTrowScalar(int32_t index) { return kRows[std::size_t(index & 31)]; }
FillRow BLTfillRowScalar(int32_t blend) { return kFills[blend & 3]; }
