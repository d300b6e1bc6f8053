// The mask-alpha kernels: clipping, the mask's placement, and the choice of row loop.
#include "render/kernels/mask_blit.h"

#include "host/saturate.h"
#include "render/kernels/blit_geometry.h"
#include "render/kernels/mask_rows.h"

namespace {

int32_t param(const BlitRequest& rq, int32_t n) { return rq.effectParams ? rq.effectParams[n - 1] : 0; }

int16_t low16(int32_t v) { return int16_t(uint16_t(uint32_t(v) & 0xFFFF)); }

BlitResult drawThroughMask(const BlitRequest& rq, bool window, bool offset) {
  Rect s = rq.srcRect;
  Rect d = blt::placeLike(rq.dstRect.left, rq.dstRect.top, s);
  if (rq.srcBounds && !BLTclipRects(d, s, *rq.srcBounds)) return 1;
  if (rq.dstClip && !BLTclipRects(s, d, *rq.dstClip)) return 1;
  if (blt::isEmpty(s) || blt::isEmpty(d)) return 1;

  BlitSurface src, dst, mask;
  if (!BLTsurfaceView(rq.srcSurface, src) || !BLTsurfaceView(rq.dstSurface, dst) ||
      !BLTsurfaceView(rq.effectParam0, mask))
    return 0;
  // Nothing is read or written outside the three surfaces: a mask smaller than the drawn area,
  // or an offset that puts part of it outside, leaves those pixels undrawn.
  const int64_t mx = offset ? int64_t(param(rq, 5)) - rq.srcRect.left : 0;
  const int64_t my = offset ? int64_t(param(rq, 6)) - rq.srcRect.top : 0;
  const Rect maskArea{HOSTsat32(-mx), HOSTsat32(-my), HOSTsat32(mask.width - mx), HOSTsat32(mask.height - my)};
  if (!BLTclipRects(d, s, blt::surfaceRect(src.width, src.height))) return 1;
  if (!BLTclipRects(s, d, blt::surfaceRect(dst.width, dst.height))) return 1;
  if (!BLTclipRects(d, s, maskArea)) return 1;

  const int32_t w = s.right - s.left, h = s.bottom - s.top;
  const uint8_t* sp = src.pixels + int64_t(s.top) * src.pitch + int64_t(s.left) * 4;
  const uint8_t* mp = mask.pixels + (s.top + my) * mask.pitch + (s.left + mx) * 4;
  uint8_t* dp = dst.pixels + int64_t(d.top) * dst.pitch + int64_t(d.left) * 4;

  MaskRowState ms;
  ms.st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, rq.colourKey);
  for (int i = 0; i < 4; ++i) ms.weight[i] = low16(param(rq, i + 1));
  if (window) {
    ms.windowLo = param(rq, 5);
    ms.windowHi = param(rq, 6);
    ms.threshold = param(rq, 7);
  }
  // Pixels later in the walk may read what earlier ones wrote when the destination shares
  // bytes with the source or the mask; only the plain loop keeps that order.
  int32_t path = Kernels.Path;
  if (BLToverlaps(sp, src.pitch, h, w, dp, dst.pitch, h, w) || BLToverlaps(mp, mask.pitch, h, w, dp, dst.pitch, h, w))
    path = BLT_PATH_SCALAR;
  const MaskRow row = BLTselectMaskRow(BLTmaskRowIndex(ms.st, window), path);
  for (int32_t y = 0; y < h; ++y) {
    row(reinterpret_cast<uint32_t*>(dp + int64_t(y) * dst.pitch),
        reinterpret_cast<const uint32_t*>(sp + int64_t(y) * src.pitch),
        reinterpret_cast<const uint32_t*>(mp + int64_t(y) * mask.pitch), w, ms);
  }
  return 1;
}

}  // namespace

BlitResult BLTdrawMasked(const BlitRequest& rq) { return drawThroughMask(rq, false, false); }
BlitResult BLTdrawMaskWindow(const BlitRequest& rq) { return drawThroughMask(rq, true, false); }
BlitResult BLTdrawMaskOffset(const BlitRequest& rq) { return drawThroughMask(rq, false, true); }
