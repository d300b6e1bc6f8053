// Cell drawing: derives the rectangles, clip, factors and kernel of one cell and calls it.
#include "render/cell_draw.h"

#include <algorithm>

#include "platform/display/surface.h"
#include "render/clip_rects.h"
#include "render/compositor.h"
#include "render/kernels/cell_geometry.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"

// Draws one cell by turning its record into a blit request and passing that to a kernel picked
// from a table. DRWdrawCell looks the number up and hands over to DRWdrawCellRecord, which works
// out the clip, the two rectangles and the colour factors in turn, leaving early when nothing
// would show. The two hooks start as null and, once set, bracket the kernel call with a movie slot
// lock.
int32_t (*DRWmovieLockHook)(int32_t source) = nullptr;
void (*DRWmovieUnlockHook)(int32_t slot) = nullptr;

namespace {

// One shorter than a record's parameters, because the first travels separately in effectParam0.
const int32_t kNoParams[EFFECT_PARAM_COUNT - 1] = {};

}  // namespace

void DRWdrawCellRecord(int32_t destination, Cell& c, const Rect* bounds) {
  if (c.visible == 0 || c.alpha == 0) return;
  const int32_t dstSlot = DXGLaliasSurf(destination);
  const Surface* dst = DXGLsurf(dstSlot);
  if (!dst) return;

  Rect clip = bounds ? *bounds : Rect{0, 0, dst->width, dst->height};
  const Rect& cr = CELclipRect(c.clipIndex);
  // The clip is the overlap of both rectangles: a surface 0 to 640 wide and a cell clip of 100 to
  // 700 leave 100 to 640.
  clip.left = std::max(clip.left, cr.left);
  clip.top = std::max(clip.top, cr.top);
  clip.right = std::min(clip.right, cr.right);
  clip.bottom = std::min(clip.bottom, cr.bottom);

  const int32_t srcSlot = DXGLaliasSurf(c.source);
  const Surface* src = DXGLsurf(srcSlot);
  Rect srcBounds{};
  // A missing source does not end the draw, as a missing destination does; the kernel is called
  // with null source bounds.
  if (src) srcBounds = Rect{0, 0, src->width, src->height};

  BlitRequest rq;
  // One scaled axis sends both through the scaled path. scaleZ plays no part in the choice.
  const bool scaled = c.scaleX != 1.0f || c.scaleY != 1.0f;
  if (!scaled) {
    blt::plainAxis(c.srcX, c.srcW, c.originX, c.x, rq.srcRect.left, rq.srcRect.right, rq.dstRect.left,
                   rq.dstRect.right);
    blt::plainAxis(c.srcY, c.srcH, c.originY, c.y, rq.srcRect.top, rq.srcRect.bottom, rq.dstRect.top,
                   rq.dstRect.bottom);
  } else {
    blt::scaledAxis(c.srcX, c.srcW, c.originX, c.x, c.scaleX, rq.srcRect.left, rq.srcRect.right, rq.dstRect.left,
                    rq.dstRect.right);
    blt::scaledAxis(c.srcY, c.srcH, c.originY, c.y, c.scaleY, rq.srcRect.top, rq.srcRect.bottom, rq.dstRect.top,
                    rq.dstRect.bottom);
  }

  // Alpha 0 has already returned above, so this adds the negative values, for the additive and
  // subtractive blends only.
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

  // This is the rectangle before clipping, so it can reach beyond the surface.
  Compositor.LastDrawRect = rq.dstRect;
  DrawCellView view{c.drawFlags, c.tone,    c.alpha,   c.blend, c.x,       c.y,    c.scaleX,
                    c.scaleY,    c.originX, c.originY, c.srcX,  c.srcY,    c.srcW, c.srcH};
  // The scope object lasts to the end of the function and so covers the kernel call; the view it
  // is given is declared first and outlives it.
  const DrawCellScope drawing(view);
  // A movie slot that goes by the cell's source number is not built or released mid-draw.
  const int32_t movieSlot = DRWmovieLockHook ? DRWmovieLockHook(c.source) : -1;
  Kernels.ActiveKernelTable[index](rq);
  if (movieSlot >= 0 && DRWmovieUnlockHook) DRWmovieUnlockHook(movieSlot);
}

void DRWdrawCell(int32_t destination, int32_t cell, const Rect* bounds) {
  if (Cell* c = SCRcell(cell)) DRWdrawCellRecord(destination, *c, bounds);
}
