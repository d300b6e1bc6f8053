// Cell drawing: derives the rectangles, clip, factors and kernel of one cell and calls it.
#include "render/cell_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/display/surface.h"
#include "render/clip_rects.h"
#include "render/compositor.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"

int32_t (*DRWmovieLockHook)(int32_t source) = nullptr;
void (*DRWmovieUnlockHook)(int32_t slot) = nullptr;

namespace {

// v x scale in double precision, truncated toward zero; a scale a script made infinite or
// not a number still gives a rectangle, never an out-of-range conversion.
int32_t truncScaled(int32_t v, float scale) {
  const double p = double(v) * double(scale);
  if (std::isnan(p)) return 0;
  if (p >= 2147483647.0) return INT32_MAX;
  if (p <= -2147483648.0) return INT32_MIN;
  return int32_t(p);
}

int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// One axis of a scaled draw: source start and end, destination start and end.
void scaledAxis(int32_t src, int32_t size, int32_t origin, int32_t pos, float scale, int32_t& s0, int32_t& s1,
                int32_t& d0, int32_t& d1) {
  if (scale >= 0.0f) {
    s0 = src;
    s1 = wrapAdd(src, size);
    d0 = wrapSub(pos, truncScaled(origin, scale));
    d1 = wrapAdd(d0, truncScaled(size, scale));
  } else {
    // Mirrored: the source runs backwards from its last column.
    s0 = wrapSub(wrapAdd(src, size), 1);
    s1 = wrapSub(s0, size);
    d0 = wrapSub(wrapAdd(truncScaled(wrapSub(size, origin), scale), pos), 1);
    d1 = wrapSub(d0, truncScaled(size, scale));
  }
}

const int32_t kNoParams[EFFECT_PARAM_COUNT - 1] = {};

}  // namespace

void DRWdrawCellRecord(int32_t destination, Cell& c, const Rect* bounds) {
  if (c.visible == 0 || c.alpha == 0) return;
  const int32_t dstSlot = DXGLaliasSurf(destination);
  const Surface* dst = DXGLsurf(dstSlot);
  if (!dst) return;

  Rect clip = bounds ? *bounds : Rect{0, 0, dst->width, dst->height};
  const Rect& cr = CELclipRect(c.clipIndex);
  clip.left = std::max(clip.left, cr.left);
  clip.top = std::max(clip.top, cr.top);
  clip.right = std::min(clip.right, cr.right);
  clip.bottom = std::min(clip.bottom, cr.bottom);

  const int32_t srcSlot = DXGLaliasSurf(c.source);
  const Surface* src = DXGLsurf(srcSlot);
  Rect srcBounds{};
  if (src) srcBounds = Rect{0, 0, src->width, src->height};

  BlitRequest rq;
  const bool scaled = c.scaleX != 1.0f || c.scaleY != 1.0f;
  if (!scaled) {
    rq.srcRect = Rect{c.srcX, c.srcY, wrapAdd(c.srcX, c.srcW), wrapAdd(c.srcY, c.srcH)};
    const int32_t left = wrapSub(c.x, c.originX), top = wrapSub(c.y, c.originY);
    rq.dstRect = Rect{left, top, wrapAdd(left, c.srcW), wrapAdd(top, c.srcH)};
  } else {
    scaledAxis(c.srcX, c.srcW, c.originX, c.x, c.scaleX, rq.srcRect.left, rq.srcRect.right, rq.dstRect.left,
               rq.dstRect.right);
    scaledAxis(c.srcY, c.srcH, c.originY, c.y, c.scaleY, rq.srcRect.top, rq.srcRect.bottom, rq.dstRect.top,
               rq.dstRect.bottom);
  }

  if ((c.blend == BLEND_ADD || c.blend == BLEND_SUB) && c.alpha <= 0) return;
  const BlitCellFactors f = BLTcellFactors(c.blend, c.alpha, c.tone, c.toneColour, scaled);
  const int32_t index = BLTkernelIndex(c.effect, c.scaleX, c.scaleY, c.blend, c.alpha, c.tone, c.colourKey);

  rq.dstSurface = dstSlot;
  rq.dstClip = &clip;
  rq.dstFactors = f.dstFactors;
  rq.srcSurface = srcSlot;
  rq.srcBounds = src ? &srcBounds : nullptr;
  rq.srcFactors = f.srcFactors;
  for (int i = 0; i < 4; ++i) rq.toneOffset[i] = f.toneOffset[i];
  rq.colourKey = c.colourKey;
  if (index >= KERNEL_EFFECT_BASE) {
    // A cell without a record draws its effect with every parameter 0.
    const EffectRecord* rec = EFPrecord(c.effectHandle);
    rq.effectParam0 = rec ? rec->params[0] : 0;
    rq.effectParams = rec ? rec->params + 1 : kNoParams;
  }

  Compositor.LastDrawRect = rq.dstRect;
  DrawCellView view{c.drawFlags, c.tone,    c.alpha,   c.blend, c.x,       c.y,    c.scaleX,
                    c.scaleY,    c.originX, c.originY, c.srcX,  c.srcY,    c.srcW, c.srcH};
  const DrawCellScope drawing(view);
  // A movie slot that goes by the cell's source number is not built or released mid-draw.
  const int32_t movieSlot = DRWmovieLockHook ? DRWmovieLockHook(c.source) : -1;
  Kernels.ActiveKernelTable[index](rq);
  if (movieSlot >= 0 && DRWmovieUnlockHook) DRWmovieUnlockHook(movieSlot);
}

void DRWdrawCell(int32_t destination, int32_t cell, const Rect* bounds) {
  if (Cell* c = SCRcell(cell)) DRWdrawCellRecord(destination, *c, bounds);
}
