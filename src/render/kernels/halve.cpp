// Box reduction effect: each 2 x 2 source block averaged into one pixel, keyed pixels replaced
// by the destination; smooth text is drawn through it.
#include <cstdint>

#include "render/kernels/blend_pixel.h"
#include "render/kernels/blit_geometry.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/kernels.h"

namespace {

int64_t floorDiv2(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
int64_t ceilDiv2(int64_t v) { return -floorDiv2(-v); }

// The blocks (counted from the source rectangle's corner) whose two columns and rows all lie
// inside pixel bounds.
Rect blockBounds(const Rect& src, const Rect& bounds) {
  return Rect{HOSTsat32(ceilDiv2(int64_t(bounds.left) - src.left)), HOSTsat32(ceilDiv2(int64_t(bounds.top) - src.top)),
              HOSTsat32(floorDiv2(int64_t(bounds.right) - src.left)),
              HOSTsat32(floorDiv2(int64_t(bounds.bottom) - src.top))};
}

uint32_t reduceBlock(const uint32_t* top, const uint32_t* bottom, uint32_t d, uint32_t key) {
  const uint32_t px[4] = {top[0], top[1], bottom[0], bottom[1]};
  int32_t sum[4] = {0, 0, 0, 0};
  int32_t n = 0;
  for (uint32_t p : px) {
    const uint32_t v = p | 0xFF000000u;
    if (v == key) continue;
    for (int c = 0; c < 4; ++c) sum[c] += blt::channel(v, c);
    ++n;
  }
  if (n == 0) return d;
  for (int c = 0; c < 4; ++c) sum[c] = (sum[c] + (4 - n) * blt::channel(d, c)) >> 2;
  return blt::pack(sum);
}

}  // namespace

BlitResult BLTdrawHalved(const BlitRequest& rq) {
  const Rect& S = rq.srcRect;
  const int32_t halfW = HOSTsat32((int64_t(S.right) - S.left) / 2);
  const int32_t halfH = HOSTsat32((int64_t(S.bottom) - S.top) / 2);
  Rect d = blt::placeLike(rq.dstRect.left, rq.dstRect.top, Rect{0, 0, halfW, halfH});

  if (Kernels.TextScaleLock) {
    BlitRequest single = rq;
    single.srcRect = blt::placeLike(S.left, S.top, Rect{0, 0, halfW, halfH});
    single.dstRect = d;
    return BLTdrawPlain(single);
  }

  // Source bounds are pixels: they are turned into whole blocks, so no block reads past them.
  Rect h{0, 0, halfW, halfH};
  if (rq.srcBounds && !BLTclipRects(d, h, blockBounds(S, *rq.srcBounds))) return 1;
  if (rq.dstClip && !BLTclipRects(h, d, *rq.dstClip)) return 1;
  if (blt::isEmpty(h) || blt::isEmpty(d)) return 1;

  BlitSurface src, dst;
  if (!BLTsurfaceView(rq.srcSurface, src)) return 0;
  if (!BLTsurfaceView(rq.dstSurface, dst)) return 0;
  if (!BLTclipRects(d, h, blockBounds(S, blt::surfaceRect(src.width, src.height)))) return 1;
  if (!BLTclipRects(h, d, blt::surfaceRect(dst.width, dst.height))) return 1;

  for (int32_t j = 0; j < d.bottom - d.top; ++j) {
    const int64_t sy = int64_t(S.top) + 2 * (int64_t(h.top) + j);
    const uint32_t* r0 = reinterpret_cast<const uint32_t*>(src.pixels + sy * src.pitch);
    const uint32_t* r1 = reinterpret_cast<const uint32_t*>(src.pixels + (sy + 1) * src.pitch);
    uint32_t* out = reinterpret_cast<uint32_t*>(dst.pixels + int64_t(d.top + j) * dst.pitch) + d.left;
    for (int32_t i = 0; i < d.right - d.left; ++i) {
      const int64_t sx = int64_t(S.left) + 2 * (int64_t(h.left) + i);
      out[i] = reduceBlock(r0 + sx, r1 + sx, out[i], rq.colourKey);
    }
  }
  return 1;
}
