// Surface copies: a rectangle of one surface onto another through the plain kernel.
#include "platform/display/copy.h"

#include "platform/display/display.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"

DrawCellView CopyCell;

namespace {

void copyThroughKernel(int32_t src, const Rect& srcRect, int32_t dst, const Rect& dstRect, uint32_t key,
                       const Rect* srcBounds, const Rect* dstBounds) {
  BlitRequest rq;
  rq.dstSurface = dst;
  rq.dstRect = dstRect;
  rq.dstClip = dstBounds;
  rq.srcSurface = src;
  rq.srcRect = srcRect;
  rq.srcBounds = srcBounds;
  rq.colourKey = key;
  // Reset before every copy: an effect kernel may have changed the shared record.
  CopyCell = DrawCellView{0x10003, 255, 255, BLEND_OPAQUE};
  const DrawCellScope drawing(CopyCell);
  Kernels.ActiveKernelTable[key == COLORKEY_NONE ? 0 : 1](rq);
}

}  // namespace

bool DXGLkernelSurface(int32_t slot, BlitSurface& out) {
  const Surface* s = DXGLsurf(slot);
  if (!s) return false;
  if (slot == SURF_PRIMARY) DXGLrefreshPrimary();
  // Every kind keeps its pixels in one buffer; a screen surface's is its interface.
  out.pixels = s->pixels ? s->pixels : s->interface;
  out.pitch = s->pitch;
  out.width = s->width;
  out.height = s->height;
  return s->bytesPerPixel == 4;
}

void DXGLcopyRect(int32_t source, const Rect& srcRect, int32_t destination, const Rect& dstRect, uint32_t key) {
  const int32_t src = DXGLaliasSurf(source), dst = DXGLaliasSurf(destination);
  const Surface* s = DXGLsurf(src);
  const Surface* d = DXGLsurf(dst);
  if (!s || !d) return;
  const Rect srcBounds{0, 0, s->width, s->height}, dstBounds{0, 0, d->width, d->height};
  Rect sr = srcRect, dr = dstRect;
  if (!DXGLclipRects(&dr, &sr, &srcBounds)) return;
  if (!DXGLclipRects(&sr, &dr, &dstBounds)) return;
  copyThroughKernel(src, srcRect, dst, dstRect, key, &srcBounds, &dstBounds);
}

void DXGLcopySurf(int32_t source, const Rect& srcRect, int32_t destination, const Rect& dstRect, uint32_t key) {
  copyThroughKernel(DXGLaliasSurf(source), srcRect, DXGLaliasSurf(destination), dstRect, key, nullptr, nullptr);
}
