// What the row-shifting kernels (sine wave, line shift) share: a cell drawn unscaled one row at
// a time, each row moved sideways and fed from a source row above or below its own.
#pragma once
#include <algorithm>
#include <cstdint>

#include "render/kernels/blit_rows.h"
#include "render/kernels/kernels.h"

namespace blt {

struct ShiftedRows {
  BlitSurface src, dst;
  Rect S{};      // the source rectangle
  Rect SB{};     // the rows a displaced row is clamped to
  Rect clip{};   // the destination clip within the destination surface
  int64_t left = 0, top = 0, srcW = 0, srcH = 0;
  BlitState st;

  // False when either surface slot is empty.
  bool open(const BlitRequest& rq) {
    if (!BLTsurfaceView(rq.srcSurface, src) || !BLTsurfaceView(rq.dstSurface, dst)) return false;
    S = rq.srcRect;
    SB = rq.srcBounds ? *rq.srcBounds : S;
    srcW = int64_t(S.right) - S.left;
    srcH = int64_t(S.bottom) - S.top;
    left = rq.dstRect.left;
    top = rq.dstRect.top;
    clip = Rect{0, 0, dst.width, dst.height};
    if (rq.dstClip) {
      clip.left = std::max(clip.left, rq.dstClip->left);
      clip.top = std::max(clip.top, rq.dstClip->top);
      clip.right = std::min(clip.right, rq.dstClip->right);
      clip.bottom = std::min(clip.bottom, rq.dstClip->bottom);
    }
    st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, rq.colourKey);
    return true;
  }

  // The destination rows the clip lets through: [firstRow, endRow).
  int64_t firstRow() const { return std::max<int64_t>(top, clip.top); }
  int64_t endRow() const { return std::min<int64_t>(top + srcH, clip.bottom); }

  // Destination row y moved right by dx, read from dy rows above its own source row.
  void draw(int64_t y, int64_t dx, int64_t dy) const {
    int64_t sr = int64_t(S.top) + (y - top) - dy;
    if (sr < SB.top) sr = SB.top;
    if (sr >= SB.bottom) sr = int64_t(SB.bottom) - 1;
    if (sr < 0 || sr >= src.height) return;
    // Columns that would land outside the clip or read outside the source surface are passed over.
    const int64_t x0 = left + dx;
    const int64_t iBeg = std::max({int64_t(0), clip.left - x0, -int64_t(S.left)});
    const int64_t iEnd = std::min({srcW, clip.right - x0, int64_t(src.width) - S.left});
    if (iBeg >= iEnd) return;
    const uint32_t* s = reinterpret_cast<const uint32_t*>(src.pixels + sr * src.pitch) + (S.left + iBeg);
    uint32_t* d = reinterpret_cast<uint32_t*>(dst.pixels + y * dst.pitch) + (x0 + iBeg);
    BLTblendRun(d, s, int32_t(iEnd - iBeg), st, Kernels.Path);
  }
};

}  // namespace blt
