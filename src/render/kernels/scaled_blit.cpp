// Scaled blit kernel: nearest-sample stretching in 16.16 steps, mirrored by reversed rectangles.
#include <algorithm>
#include <cstring>

#include "render/kernels/blit_geometry.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/kernels.h"

namespace {

// One axis of the walk: sample k lies at first + whole x k + sign x floor(k x frac / 65536).
struct Axis {
  int64_t first = 0;
  int32_t step[4] = {0, 0, 0, 0};
  int64_t sampleAt(int64_t k) const { return first + int64_t(step[1]) * k + int64_t(step[0]) * ((k * step[2]) >> 16); }
};

Axis makeAxis(int32_t from, int32_t to, int64_t extent) {
  Axis a;
  a.first = from;
  // Source extents of 32768 or more cannot be stepped; their samples then leave the surface.
  const int64_t q = (int64_t(to) - from) * 65536 / extent;
  BLTfixedStep(a.step, HOSTsat32(q), 65536);
  return a;
}

// One axis walked sample by sample from sample k: whole steps, plus the sign whenever the
// 16-bit fraction carries.
struct Stepper {
  const Axis& a;
  int64_t pos;
  uint32_t acc;
  Stepper(const Axis& axis, int64_t k) : a(axis), pos(axis.sampleAt(k)), acc(uint32_t((k * axis.step[2]) & 0xFFFF)) {}
  void advance() {
    pos += a.step[1];
    acc += uint32_t(a.step[2]);
    if (acc >= 65536) {
      acc -= 65536;
      pos += a.step[0];
    }
  }
};

constexpr int32_t kChunk = 256;
// Columns per pass of the packed path: the kernel allocates nothing, and destinations are
// not bounded in width, so wider draws take several passes over their rows.
constexpr int32_t kColumns = 1024;

// The drawn area: destination columns [iBeg, iEnd) and rows [jBeg, jEnd) of the rectangle.
struct Span {
  int64_t iBeg, iEnd, jBeg, jEnd;
};

const uint32_t* sourceRow(const BlitSurface& src, int64_t sy) {
  return reinterpret_cast<const uint32_t*>(src.pixels + sy * src.pitch);
}

uint32_t* destRow(const BlitSurface& dst, const Rect& D, int64_t j) {
  return reinterpret_cast<uint32_t*>(dst.pixels + (D.top + j) * dst.pitch) + D.left;
}

// Row by row and pixel by pixel: the loop the packed path must match, and the one that keeps
// the order of reads and writes when source and destination share pixels.
void drawStepped(const BlitSurface& src, const BlitSurface& dst, const Rect& D, const Axis& ax, const Axis& ay,
                 const Span& sp, const BlitState& st) {
  const int32_t count = int32_t(sp.iEnd - sp.iBeg);
  const int64_t firstX = ax.sampleAt(sp.iBeg), lastX = ax.sampleAt(sp.iEnd - 1);
  const int64_t loX = std::min(firstX, lastX), hiX = std::max(firstX, lastX);
  const int32_t index = BLTrowIndex(st);
  Stepper sy(ay, sp.jBeg);
  for (int64_t j = sp.jBeg; j < sp.jEnd; ++j, sy.advance()) {
    if (sy.pos < 0 || sy.pos >= src.height) continue;
    const uint32_t* srow = sourceRow(src, sy.pos);
    uint32_t* drow = destRow(dst, D, j) + sp.iBeg;
    const uint8_t* touched = reinterpret_cast<const uint8_t*>(srow + loX);
    const bool overlap =
        BLToverlaps(touched, 0, 1, int32_t(hiX - loX + 1), reinterpret_cast<const uint8_t*>(drow), 0, 1, count);
    Stepper sx(ax, sp.iBeg);
    if (overlap) {
      // Same pixels on both sides: read each sample only after the pixels before it are written.
      const BlitRow one = BLTrowScalar(index);
      for (int32_t i = 0; i < count; ++i, sx.advance()) {
        const uint32_t s = srow[sx.pos];
        one(drow + i, &s, 1, st);
      }
      continue;
    }
    const BlitRow row = BLTselectRow(st, Kernels.Path);
    uint32_t samples[kChunk];
    for (int32_t done = 0; done < count;) {
      const int32_t n = std::min(kChunk, count - done);
      for (int32_t i = 0; i < n; ++i, sx.advance()) samples[i] = srow[sx.pos];
      row(drow + done, samples, n, st);
      done += n;
    }
  }
}

void gather(uint32_t* __restrict out, const uint32_t* __restrict srow, const int32_t* __restrict cols, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t a = srow[cols[i]], b = srow[cols[i + 1]], c = srow[cols[i + 2]], d = srow[cols[i + 3]];
    out[i] = a;
    out[i + 1] = b;
    out[i + 2] = c;
    out[i + 3] = d;
  }
  for (; i < n; ++i) out[i] = srow[cols[i]];
}

// Source and destination apart: the column steps are the same for every row, so they are
// worked out once per pass, and a row that shows the source row of the row before reuses
// its samples (a plain copy reuses the finished row).
void drawTabled(const BlitSurface& src, const BlitSurface& dst, const Rect& D, const Axis& ax, const Axis& ay,
                const Span& sp, const BlitState& st, int32_t path) {
  const BlitRow row = BLTselectRow(st, path);
  const bool copies = BLTrowIndex(st) == 0;
  const int32_t count = int32_t(sp.iEnd - sp.iBeg);
  int32_t cols[kColumns];
  uint32_t samples[kColumns];
  Stepper sx(ax, sp.iBeg);
  for (int32_t done = 0; done < count;) {
    const int32_t n = std::min(kColumns, count - done);
    for (int32_t i = 0; i < n; ++i, sx.advance()) cols[i] = int32_t(sx.pos);
    const uint32_t* lastSrc = nullptr;
    const uint32_t* lastDst = nullptr;
    Stepper sy(ay, sp.jBeg);
    for (int64_t j = sp.jBeg; j < sp.jEnd; ++j, sy.advance()) {
      if (sy.pos < 0 || sy.pos >= src.height) continue;
      const uint32_t* srow = sourceRow(src, sy.pos);
      uint32_t* drow = destRow(dst, D, j) + sp.iBeg + done;
      if (copies) {
        if (srow == lastSrc) std::memcpy(drow, lastDst, size_t(n) * 4);
        else gather(drow, srow, cols, n);
        lastDst = drow;
      } else {
        if (srow != lastSrc) gather(samples, srow, cols, n);
        row(drow, samples, n, st);
      }
      lastSrc = srow;
    }
    done += n;
  }
}

}  // namespace

BlitResult BLTdrawScaled(const BlitRequest& rq) {
  const Rect& D = rq.dstRect;
  const Rect& S = rq.srcRect;
  const int64_t dw = int64_t(D.right) - D.left, dh = int64_t(D.bottom) - D.top;
  if (dw <= 0 || dh <= 0) return 1;

  BlitSurface src, dst;
  if (!BLTsurfaceView(rq.srcSurface, src)) return 0;
  if (!BLTsurfaceView(rq.dstSurface, dst)) return 0;
  const BlitState st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, rq.colourKey);
  const Axis ax = makeAxis(S.left, S.right, dw);
  const Axis ay = makeAxis(S.top, S.bottom, dh);

  // Clipping only picks which destination pixels are drawn, never which sample they show;
  // the surface itself bounds a missing or oversized clip.
  Rect clip = blt::surfaceRect(dst.width, dst.height);
  if (rq.dstClip) {
    clip.left = std::max(clip.left, rq.dstClip->left);
    clip.top = std::max(clip.top, rq.dstClip->top);
    clip.right = std::min(clip.right, rq.dstClip->right);
    clip.bottom = std::min(clip.bottom, rq.dstClip->bottom);
  }
  int64_t iBeg = std::max<int64_t>(0, int64_t(clip.left) - D.left);
  int64_t iEnd = std::min<int64_t>(dw, int64_t(clip.right) - D.left);
  const int64_t jBeg = std::max<int64_t>(0, int64_t(clip.top) - D.top);
  const int64_t jEnd = std::min<int64_t>(dh, int64_t(clip.bottom) - D.top);
  if (iBeg >= iEnd || jBeg >= jEnd) return 1;
  // Samples outside the source surface leave their destination pixels as they are. The
  // samples run one way, so the columns that stay form one run.
  auto inX = [&](int64_t i) {
    const int64_t x = ax.sampleAt(i);
    return x >= 0 && x < src.width;
  };
  while (iBeg < iEnd && !inX(iBeg)) ++iBeg;
  while (iEnd > iBeg && !inX(iEnd - 1)) --iEnd;
  if (iBeg >= iEnd) return 1;

  const Span sp{iBeg, iEnd, jBeg, jEnd};
  const bool shared = BLToverlaps(src.pixels, src.pitch, src.height, src.width, dst.pixels, dst.pitch, dst.height,
                                  dst.width);
  if (Kernels.Path == BLT_PATH_SCALAR || shared) drawStepped(src, dst, D, ax, ay, sp, st);
  else drawTabled(src, dst, D, ax, ay, sp, st, Kernels.Path);
  return 1;
}
