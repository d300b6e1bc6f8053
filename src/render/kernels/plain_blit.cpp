// Plain blit kernel: a source rectangle drawn one to one with the current cell's blend state.
#include <cstring>

#include "render/kernels/blit_clip.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/kernels.h"

BlitResult BLTdrawPlain(const BlitRequest& rq) {
  Rect s, d;
  BlitSurface src, dst;
  const int32_t clipped = BLTclipOneToOne(rq, s, d, src, dst);
  if (clipped != BLIT_CLIP_DRAW) return clipped == BLIT_CLIP_NO_SURFACE ? 0 : 1;

  const int32_t w = s.right - s.left, h = s.bottom - s.top;
  const uint8_t* sp = src.pixels + int64_t(s.top) * src.pitch + int64_t(s.left) * 4;
  uint8_t* dp = dst.pixels + int64_t(d.top) * dst.pitch + int64_t(d.left) * 4;
  const BlitState st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, rq.colourKey);

  // Within one surface the copy runs forward pixel by pixel, so later pixels may read what
  // this call has written; only the plain loop keeps that order.
  int32_t path = Kernels.Path;
  if (BLToverlaps(sp, src.pitch, h, w, dp, dst.pitch, h, w)) path = BLT_PATH_SCALAR;

  if (path != BLT_PATH_SCALAR && !st.keyed && !st.srcAlpha && st.blend == BLEND_OPAQUE && st.tone == 255) {
    for (int32_t y = 0; y < h; ++y) std::memcpy(dp + int64_t(y) * dst.pitch, sp + int64_t(y) * src.pitch, size_t(w) * 4);
    return 1;
  }
  const BlitRow row = BLTselectRow(st, path);
  for (int32_t y = 0; y < h; ++y) {
    row(reinterpret_cast<uint32_t*>(dp + int64_t(y) * dst.pitch),
        reinterpret_cast<const uint32_t*>(sp + int64_t(y) * src.pitch), w, st);
  }
  return 1;
}
