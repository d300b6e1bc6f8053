// Solid fill effect: the cell's rectangle filled with one colour, weighted by its own alpha.
#include "render/kernels/blend_pixel.h"
#include "render/kernels/blit_geometry.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/kernels.h"

BlitResult BLTfillColour(const BlitRequest& rq) {
  Rect s = rq.srcRect;
  Rect d = blt::placeLike(rq.dstRect.left, rq.dstRect.top, s);
  if (rq.dstClip && !BLTclipRects(s, d, *rq.dstClip)) return 1;
  if (blt::isEmpty(s) || blt::isEmpty(d)) return 1;

  BlitSurface dst;
  if (!BLTsurfaceView(rq.dstSurface, dst)) return 0;
  if (!BLTclipRects(s, d, blt::surfaceRect(dst.width, dst.height))) return 1;

  const BlitState st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, COLORKEY_NONE);
  const uint32_t k = rq.effectParams ? uint32_t(rq.effectParams[0]) : 0u;
  const uint32_t toned = st.tone < 255 ? BLTapplyTone(k, st) : k;
  // Unlike the source-alpha weight nothing is subtracted: alpha 255 on 255 is an exact fill.
  const int32_t f = (blt::channel(toned, 3) * (st.alpha + 1)) >> 8;
  if (f == 0) return 1;  // every blend then leaves the destination as it is

  FillState fs;
  fs.blend = st.blend;
  fs.colour = BLTscaleByFactor(toned, f);
  fs.w2 = blt::weight7(255 - f);
  const FillRow row = BLTselectFillRow(st.blend, Kernels.Path);
  const int32_t w = d.right - d.left;
  for (int32_t y = d.top; y < d.bottom; ++y)
    row(reinterpret_cast<uint32_t*>(dst.pixels + int64_t(y) * dst.pitch) + d.left, w, fs);
  return 1;
}
