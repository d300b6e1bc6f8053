// Scaled blit kernel: nearest-sample stretching in 16.16 steps, mirrored by reversed rectangles.
#include <algorithm>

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

constexpr int32_t kChunk = 256;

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

  const int32_t count = int32_t(iEnd - iBeg);
  const int64_t firstX = ax.sampleAt(iBeg);
  const uint32_t firstAcc = uint32_t((iBeg * ax.step[2]) & 0xFFFF);
  const int64_t lastX = ax.sampleAt(iEnd - 1);
  const int64_t loX = std::min(firstX, lastX), hiX = std::max(firstX, lastX);

  const int32_t index = BLTrowIndex(st);
  for (int64_t j = jBeg; j < jEnd; ++j) {
    const int64_t sy = ay.sampleAt(j);
    if (sy < 0 || sy >= src.height) continue;
    const uint32_t* srow = reinterpret_cast<const uint32_t*>(src.pixels + sy * src.pitch);
    uint32_t* drow = reinterpret_cast<uint32_t*>(dst.pixels + (D.top + j) * dst.pitch) + (D.left + iBeg);
    const uint8_t* touched = reinterpret_cast<const uint8_t*>(srow + loX);
    const bool overlap =
        BLToverlaps(touched, 0, 1, int32_t(hiX - loX + 1), reinterpret_cast<const uint8_t*>(drow), 0, 1, count);

    int64_t x = firstX;
    uint32_t acc = firstAcc;
    auto advance = [&] {
      x += ax.step[1];
      acc += uint32_t(ax.step[2]);
      if (acc >= 65536) {
        acc -= 65536;
        x += ax.step[0];
      }
    };
    if (overlap) {
      // Same pixels on both sides: read each sample only after the pixels before it are written.
      const BlitRow one = BLTrowScalar(index);
      for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = srow[x];
        one(drow + i, &s, 1, st);
        advance();
      }
      continue;
    }
    const BlitRow row = BLTselectRow(st, Kernels.Path);
    uint32_t samples[kChunk];
    for (int32_t done = 0; done < count;) {
      const int32_t n = std::min(kChunk, count - done);
      for (int32_t i = 0; i < n; ++i) {
        samples[i] = srow[x];
        advance();
      }
      row(drow + done, samples, n, st);
      done += n;
    }
  }
  return 1;
}
