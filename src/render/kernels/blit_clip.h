// The rectangles of a draw whose destination takes the source's size.
#pragma once
#include <cstdint>

#include "render/kernels/blit_geometry.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/kernels.h"

enum : int32_t { BLIT_CLIP_NOTHING = -1, BLIT_CLIP_NO_SURFACE = 0, BLIT_CLIP_DRAW = 1 };

// The source rectangle s and its place d at the destination's corner, cut by the source
// bounds, the clip and both surfaces (kept inside them when the caller passed no bounds), and
// the two surfaces' pixels.
inline int32_t BLTclipOneToOne(const BlitRequest& rq, Rect& s, Rect& d, BlitSurface& src, BlitSurface& dst) {
  s = rq.srcRect;
  d = blt::placeLike(rq.dstRect.left, rq.dstRect.top, s);
  if (rq.srcBounds && !BLTclipRects(d, s, *rq.srcBounds)) return BLIT_CLIP_NOTHING;
  if (rq.dstClip && !BLTclipRects(s, d, *rq.dstClip)) return BLIT_CLIP_NOTHING;
  if (blt::isEmpty(s) || blt::isEmpty(d)) return BLIT_CLIP_NOTHING;
  if (!BLTsurfaceView(rq.srcSurface, src) || !BLTsurfaceView(rq.dstSurface, dst)) return BLIT_CLIP_NO_SURFACE;
  if (!BLTclipRects(d, s, blt::surfaceRect(src.width, src.height))) return BLIT_CLIP_NOTHING;
  if (!BLTclipRects(s, d, blt::surfaceRect(dst.width, dst.height))) return BLIT_CLIP_NOTHING;
  return BLIT_CLIP_DRAW;
}
