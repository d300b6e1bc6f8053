// The displacement-map kernel.
#include "render/kernels/displace.h"

#include <array>
#include <cstddef>
#include <utility>

#include "host/diag.h"
#include "render/kernels/blit_geometry.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/mask_rows.h"
#include "render/kernels/table_slots.h"

namespace {

struct Displacement {
  BlitSurface src, dst, map;
  const uint8_t* table = nullptr;
  uint32_t entries = 0;
  int32_t shift[3] = {8, 8, 8};  // per map byte: 8 - its bits
  int32_t place[3] = {0, 0, 0};  // where its bits go in the index
  int32_t offset[3] = {0, 0, 0};
  Rect read{};    // the source pixels read: the source rectangle within the source and the map
  int64_t toX = 0, toY = 0;  // a source pixel's target before its displacement: (sx + toX, sy + toY)
  Rect clip{};    // targets outside are dropped
  BlitState st;
};

int32_t param(const BlitRequest& rq, int32_t n) { return rq.effectParams ? rq.effectParams[n - 1] : 0; }

Rect intersect(const Rect& a, const Rect& b) {
  return Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

int32_t readInt16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

template <bool Keyed, bool SrcAlpha, int Blend, bool Toned>
void displace(const Displacement& j) {
  // One pixel at a time in reading order: a later source pixel that lands where an earlier one
  // did is blended over it, and a source pixel is read after any earlier one landed on it.
  for (int32_t sy = j.read.top; sy < j.read.bottom; ++sy) {
    const uint32_t* srow = reinterpret_cast<const uint32_t*>(j.src.pixels + int64_t(sy) * j.src.pitch);
    const uint32_t* mrow = reinterpret_cast<const uint32_t*>(j.map.pixels + int64_t(sy) * j.map.pitch);
    for (int32_t sx = j.read.left; sx < j.read.right; ++sx) {
      const uint32_t m = mrow[sx];
      uint32_t index = 0;
      for (int c = 0; c < 3; ++c)
        index |= uint32_t(blt::clampByte(blt::channel(m, c) + j.offset[c]) >> j.shift[c]) << j.place[c];
      if (index >= j.entries) continue;
      const uint8_t* entry = j.table + size_t(index) * 8;
      const int32_t alpha = entry[3];
      if (alpha == 0) continue;
      const int64_t tx = sx + j.toX + readInt16(entry + 4), ty = sy + j.toY + readInt16(entry + 6);
      if (tx < j.clip.left || tx >= j.clip.right || ty < j.clip.top || ty >= j.clip.bottom) continue;
      uint32_t* d = reinterpret_cast<uint32_t*>(j.dst.pixels + ty * j.dst.pitch) + tx;
      *d = blt::maskedOne<Keyed, SrcAlpha, Blend, Toned>(srow[sx], *d, alpha, j.st);
    }
  }
}

using DisplaceLoop = void (*)(const Displacement& j);

template <int... I>
constexpr auto makeLoops(std::integer_sequence<int, I...>) {
  return std::array<DisplaceLoop, sizeof...(I)>{
      displace<(I & 1) != 0, (I & 2) != 0, (I >> 2) & 3, (I & 16) != 0>...};
}

constexpr auto kLoops = makeLoops(std::make_integer_sequence<int, 32>{});

}  // namespace

BlitResult BLTdrawDisplaced(const BlitRequest& rq) {
  Displacement j;
  if (!BLTsurfaceView(rq.srcSurface, j.src) || !BLTsurfaceView(rq.dstSurface, j.dst) ||
      !BLTsurfaceView(rq.effectParam0, j.map))
    return 0;
  const int32_t bits[3] = {param(rq, 2), param(rq, 3), param(rq, 4)};
  for (int32_t b : bits) {
    if (b < 0 || b > 8) {
      DIAGreport("render", "displacement map of surface %d: bit counts %d, %d, %d lie outside 0 to 8; not drawn",
                 rq.effectParam0, bits[0], bits[1], bits[2]);
      return 0;
    }
  }
  const int32_t tableSlot = param(rq, 1);
  const TableSlot* slot = TBLslot(tableSlot);
  if (!slot || !slot->block) {
    DIAGreport("render", "displacement map of surface %d: table slot %d holds no table; not drawn", rq.effectParam0,
               tableSlot);
    return 0;
  }
  j.table = slot->block;
  j.entries = slot->byteSize / 8;
  const uint32_t wanted = 1u << (bits[0] + bits[1] + bits[2]);
  if (j.entries < wanted) {
    // Drawn all the same: the pixels whose entries are missing stay undrawn.
    DIAGreport("render", "displacement map of surface %d: table slot %d holds %u entries, its bits index %u",
               rq.effectParam0, tableSlot, j.entries, wanted);
  }
  for (int c = 0; c < 3; ++c) {
    j.shift[c] = 8 - bits[c];
    j.place[c] = c == 0 ? 0 : j.place[c - 1] + bits[c - 1];
    j.offset[c] = int16_t(uint16_t(uint32_t(param(rq, c + 5)) & 0xFFFF));
  }
  // The source rectangle is not clipped, only kept inside the surfaces it is read from; each
  // pixel keeps its own target.
  j.read = intersect(intersect(rq.srcRect, blt::surfaceRect(j.src.width, j.src.height)),
                     blt::surfaceRect(j.map.width, j.map.height));
  j.toX = int64_t(rq.dstRect.left) - rq.srcRect.left;
  j.toY = int64_t(rq.dstRect.top) - rq.srcRect.top;
  const Rect whole = blt::surfaceRect(j.dst.width, j.dst.height);
  j.clip = rq.dstClip ? intersect(*rq.dstClip, whole) : whole;
  if (blt::isEmpty(j.read) || blt::isEmpty(j.clip)) return 1;
  j.st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, rq.colourKey);
  kLoops[size_t(BLTrowIndex(j.st))](j);
  return 1;
}
