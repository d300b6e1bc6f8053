// Random mosaic effect.
#include "render/kernels/mosaic.h"

#include <cstring>

#include "host/diag.h"
#include "host/saturate.h"
#include "render/kernels/blit_geometry.h"
#include "render/kernels/blit_rows.h"

BlitRandom BLTengineRandom = nullptr;

namespace {

// Every coordinate is worked in 64 bits: cell fields and parameters from scripts are arbitrary.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }
int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

uint32_t pixelAt(const BlitSurface& s, int64_t x, int64_t y) {
  uint32_t v;
  std::memcpy(&v, s.pixels + y * s.pitch + x * 4, 4);
  return v;
}

// The sample list of one block. Places outside the bounds read the nearest edge pixel, so a
// run of them reads one pixel many times: such runs are counted rather than walked, which keeps
// a far-reaching window from running on.
struct Sampler {
  const BlitSurface& surface;
  Rect r;  // never empty
  uint32_t ignored;
  uint32_t list[MOSAIC_MAX_SAMPLES];
  int32_t n = 0;

  bool full() const { return n == MOSAIC_MAX_SAMPLES; }

  void add(int64_t x, int64_t y, int64_t copies) {
    const uint32_t v = pixelAt(surface, x, y);
    if (v == ignored) return;
    for (; copies > 0 && !full(); --copies) list[n++] = v;
  }

  void row(int64_t y, int64_t x, int64_t xEnd, int64_t step) {
    if (x < r.left && x < xEnd) {
      const int64_t copies = ceilDiv((xEnd < r.left ? xEnd : r.left) - x, step);
      add(r.left, y, copies);
      x += copies * step;
    }
    for (; x < xEnd && x < r.right && !full(); x += step) add(x, y, 1);
    if (x < xEnd && !full()) add(r.right - 1, y, ceilDiv(xEnd - x, step));
  }

  void window(int64_t x0, int64_t y0, int64_t w, int64_t h, int64_t stepX, int64_t stepY) {
    for (int64_t y = y0; y < y0 + h && !full(); y += stepY) {
      const int32_t before = n;
      row(clamp64(y, r.top, r.bottom - 1), x0, x0 + w, stepX);
      if (n != before) continue;
      // The rows that read the same edge line give nothing either.
      if (y >= r.bottom - 1) return;
      if (y < r.top) y += (ceilDiv(r.top - y, stepY) - 1) * stepY;
    }
  }
};

Rect intersect(const Rect& a, const Rect& b) {
  return Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// Grid phase of one axis: the offset of the first block corner from the source edge.
int64_t phase(int64_t start, int64_t size) {
  const int64_t half = size / 2;
  const int64_t o = (start - half) % size;
  return o > 0 ? o - half : o + half;
}

// The blocks along one axis: count from the source edge, and the first and last whose
// destination span [a + k * size, + size) meets [lo, hi).
struct Span {
  int64_t first, last;
};
Span visible(int64_t count, int64_t a, int64_t size, int64_t lo, int64_t hi) {
  int64_t first = floorDiv(lo - a, size), last = ceilDiv(hi - a, size) - 1;
  if (first < 0) first = 0;
  if (last > count - 1) last = count - 1;
  return Span{first, last};
}

}  // namespace

BlitResult BLTdrawMosaic(const BlitRequest& rq) {
  const DrawCellView* cell = Kernels.CurrentDrawCell;
  const int32_t* p = rq.effectParams;
  if (!cell || !p) return 1;
  auto param = [p](int k) -> int64_t { return p[k - 1]; };
  const int64_t bw = param(3), bh = param(4), stepX = param(11), stepY = param(12);
  if (bw <= 0 || bh <= 0 || stepX <= 0 || stepY <= 0) {
    DIAGreport("render", "mosaic effect refused: blocks of %lldx%lld, sample steps %lld and %lld", (long long)bw,
               (long long)bh, (long long)stepX, (long long)stepY);
    return 1;
  }
  BlitSurface dst;
  if (!BLTsurfaceView(rq.dstSurface, dst)) return 1;
  Rect clip = blt::surfaceRect(dst.width, dst.height);
  if (rq.dstClip) clip = intersect(clip, *rq.dstClip);
  if (blt::isEmpty(clip)) return 1;

  const int64_t srcX = cell->srcX, srcY = cell->srcY, srcW = cell->srcW, srcH = cell->srcH;
  const Rect source{cell->srcX, cell->srcY, HOSTsat32(srcX + srcW), HOSTsat32(srcY + srcH)};
  BlitSurface sampled;
  Rect bounds;
  int64_t offX = 0, offY = 0;
  if (rq.effectParam0 == rq.dstSurface) {
    sampled = dst;
    bounds = clip;
    offX = int64_t(cell->x) - srcX;
    offY = int64_t(cell->y) - srcY;
  } else if (BLTsurfaceView(rq.effectParam0, sampled)) {
    bounds = intersect(source, blt::surfaceRect(sampled.width, sampled.height));
  } else {
    DIAGreport("render", "mosaic effect refused: surface %d to sample holds no picture", rq.effectParam0);
    return 1;
  }
  if (blt::isEmpty(bounds)) return 1;
  BlitSurface mask;
  const bool masked = rq.srcSurface >= 0 && BLTsurfaceView(rq.srcSurface, mask) && mask.width > 0 && mask.height > 0;

  const int64_t hbw = bw / 2, hbh = bh / 2;
  const int64_t ox = phase(param(1), bw), oy = phase(param(2), bh);
  const int64_t columns = 1 + (srcW - ox + hbw + bw - 1) / bw, rows = 1 + (srcH - oy + hbh + bh - 1) / bh;
  // Only blocks that reach into the clip are visited: the others could draw nothing.
  const int64_t leftOf0 = int64_t(cell->x) + ox - hbw, topOf0 = int64_t(cell->y) + oy - hbh;
  const Span xs = visible(columns, leftOf0, bw, clip.left, clip.right);
  const Span ys = visible(rows, topOf0, bh, clip.top, clip.bottom);

  for (int64_t j = ys.first; j <= ys.last; ++j) {
    const int64_t by = srcY + oy + j * bh;
    for (int64_t k = xs.first; k <= xs.last; ++k) {
      const int64_t bx = srcX + ox + k * bw;
      const bool inside = bx >= srcX && bx < srcX + srcW && by >= srcY && by < srcY + srcH;
      const int64_t mode = inside ? -1 : param(5);
      if (masked && mode <= 0) {
        if (mode == 0) continue;
        const uint32_t m = pixelAt(mask, clamp64(bx, 0, mask.width - 1), clamp64(by, 0, mask.height - 1));
        if (m == rq.colourKey) continue;
      }
      Sampler s{sampled, bounds, uint32_t(param(6)), {}};
      s.window(bx + offX + param(7), by + offY + param(8), param(9), param(10), stepX, stepY);
      if (s.n == 0) continue;
      const uint32_t pick = BLTengineRandom ? BLTengineRandom(uint32_t(s.n)) : 0;
      const uint32_t colour = s.list[pick % uint32_t(s.n)];
      const int64_t left = leftOf0 + k * bw, top = topOf0 + j * bh;
      const int64_t l = clamp64(left, clip.left, clip.right), r = clamp64(left + bw, clip.left, clip.right);
      const int64_t t = clamp64(top, clip.top, clip.bottom), b = clamp64(top + bh, clip.top, clip.bottom);
      for (int64_t y = t; y < b; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(dst.pixels + y * dst.pitch);
        for (int64_t x = l; x < r; ++x) row[x] = colour;
      }
    }
  }
  return 1;
}
