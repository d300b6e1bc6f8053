// Sine raster wave kernel: per row one sideways offset and one source-row offset, the row itself
// drawn as the plain kernel draws it.
#include "render/kernels/wave.h"

#include <algorithm>

#include "render/kernels/blit_rows.h"
#include "render/kernels/kernel_trig.h"

namespace {

// (sine x amplitude) >> 16 on the 32-bit product, which wraps for large amplitudes.
int32_t offsetOf(int32_t amplitude, uint32_t phase) {
  const int32_t sine = BLTengineSin16(int32_t(phase));
  return int32_t(uint32_t(int64_t(sine) * amplitude)) >> 16;
}

}  // namespace

BlitResult BLTdrawWave(const BlitRequest& rq) {
  BlitSurface src, dst;
  if (!BLTsurfaceView(rq.srcSurface, src)) return 0;
  if (!BLTsurfaceView(rq.dstSurface, dst)) return 0;
  if (!BLTengineSin16) return 1;

  const Rect& S = rq.srcRect;
  const int64_t srcW = int64_t(S.right) - S.left, srcH = int64_t(S.bottom) - S.top;
  const int64_t left = rq.dstRect.left, top = rq.dstRect.top;
  const Rect& SB = rq.srcBounds ? *rq.srcBounds : S;
  Rect clip{0, 0, dst.width, dst.height};
  if (rq.dstClip) {
    clip.left = std::max(clip.left, rq.dstClip->left);
    clip.top = std::max(clip.top, rq.dstClip->top);
    clip.right = std::min(clip.right, rq.dstClip->right);
    clip.bottom = std::min(clip.bottom, rq.dstClip->bottom);
  }
  const int32_t* p = rq.effectParams;
  const int32_t ampX = p ? p[0] : 0, phaseX = p ? p[1] : 0, stepX = p ? p[2] : 0;
  const int32_t ampY = p ? p[3] : 0, phaseY = p ? p[4] : 0, stepY = p ? p[5] : 0;
  const BlitState st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, rq.colourKey);
  const int32_t index = BLTrowIndex(st);
  const bool copy = !st.keyed && !st.srcAlpha && st.blend == BLEND_OPAQUE && st.tone == 255;

  // Rows above the clip only advance the phases, so the first drawn row starts there at once.
  const int64_t yEnd = std::min<int64_t>(top + srcH, clip.bottom);
  for (int64_t y = std::max<int64_t>(top, clip.top); y < yEnd; ++y) {
    const uint32_t k = uint32_t(y - top);
    const int32_t xo = offsetOf(ampX, uint32_t(phaseX) + k * uint32_t(stepX));
    const int32_t yo = offsetOf(ampY, uint32_t(phaseY) + k * uint32_t(stepY));
    int64_t sr = int64_t(S.top) + (y - top) - yo;
    if (sr < SB.top) sr = SB.top;
    if (sr >= SB.bottom) sr = int64_t(SB.bottom) - 1;
    if (sr < 0 || sr >= src.height) continue;
    // Columns that would land outside the clip or read outside the source surface are passed over.
    const int64_t x0 = left + xo;
    const int64_t iBeg = std::max({int64_t(0), clip.left - x0, -int64_t(S.left)});
    const int64_t iEnd = std::min({srcW, clip.right - x0, int64_t(src.width) - S.left});
    if (iBeg >= iEnd) continue;
    const int32_t n = int32_t(iEnd - iBeg);
    const uint32_t* s = reinterpret_cast<const uint32_t*>(src.pixels + sr * src.pitch) + (S.left + iBeg);
    uint32_t* d = reinterpret_cast<uint32_t*>(dst.pixels + y * dst.pitch) + (x0 + iBeg);
    // Pixel by pixel and forward where a row reads pixels this call writes, as the plain loop does.
    const bool overlap = BLToverlaps(reinterpret_cast<const uint8_t*>(s), 0, 1, n,
                                     reinterpret_cast<const uint8_t*>(d), 0, 1, n);
    if (Kernels.Path == BLT_PATH_SCALAR || overlap) {
      BLTrowScalar(index)(d, s, n, st);
    } else if (copy) {
      std::copy(s, s + n, d);
    } else {
      BLTselectRow(st, Kernels.Path)(d, s, n, st);
    }
  }
  return 1;
}
