// Thick line effect: an anti-aliased segment rasterised as a rotated rectangle whose scanlines
// carry a frame (U across, V along, in sixteenths of a pixel) from which each pixel's
// coverage follows.
#include <algorithm>
#include <cmath>

#include "host/diag.h"
#include "render/kernels/blend_pixel.h"
#include "render/kernels/blit_geometry.h"
#include "render/kernels/line_effects.h"

namespace {

// The products of one call are 32-bit: beyond these extents they would wrap.
constexpr int64_t kMaxDelta = 2047;      // |x2 - x1|, |y2 - y1|
constexpr int64_t kMaxWidth = 2045;
constexpr int64_t kMaxFrame = 32767;     // the frame's extent along the line, sixteenths
constexpr int64_t kMaxGrid = 2047;       // |v| of the rectangle's ends, pixels
constexpr int64_t kMaxCorner = 1 << 30;  // corner coordinates, so that no edge walk wraps

// A value advanced by one BLTfixedStep record, with its own fraction accumulator.
struct Walk {
  int32_t value = 0;
  int32_t rec[4] = {0, 0, 0, 0};
  int32_t acc = 0;
  void start(int32_t from, int32_t a, int32_t b) {
    value = from;
    BLTfixedStep(rec, a, b);
    acc = rec[3];
  }
  void advance() {
    value += rec[1];
    acc += rec[2];
    if (acc >= 65536) {
      acc -= 65536;
      value += rec[0];
    }
  }
};

// z / 65536 rounded half away from zero.
int64_t roundFixed(int64_t z) { return z >= 0 ? (z + 32768) >> 16 : -((32768 - z) >> 16); }

struct Corner {
  int64_t x, y;
  int32_t frame[2];  // U, V
};

struct Coverage {
  int32_t width;
  int64_t vEnd;  // 16 x (L16 + E1 + E2 + 1): the length in sixteenths counted once more in sixteenths
  int32_t at(int32_t u, int32_t v) const {
    if (u < 0 || v < 16 || v >= vEnd) return 0;
    if (u < 16) return (255 * u) / 16;
    if (u < 16 * width) return 255;
    if (u < 16 * (width + 1)) return (255 * (16 * (width + 1) - u)) / 16;
    return 0;
  }
};

// The per-pixel blend: colour over destination by coverage, with the call's strength. The
// colour's share and the destination's factor depend on the coverage alone: each coverage
// value is worked out once per call, when a pixel first has it.
struct LineBlend {
  uint32_t colour = 0;
  int64_t strength = 0;  // M: negative for a subtractive cell
  int64_t dstFactor = 0;
  int64_t offset[4] = {0, 0, 0, 0};
  struct Share {
    int64_t df;
    int64_t colour[4];  // the colour's term plus the tone offset
  };
  Share shares[256];
  bool known[256] = {};

  const Share& share(int32_t cov) {
    Share& sh = shares[cov];
    if (known[cov]) return sh;
    known[cov] = true;
    const int64_t s = (cov * strength) / 255;
    const int64_t t = ((255 - dstFactor) * cov) / 255;
    const int64_t sf = (s + 1) >> 1;
    sh.df = (256 - t) >> 1;
    for (int ch = 0; ch < 4; ++ch) sh.colour[ch] = ((blt::channel(colour, ch) * sf) >> 7) + offset[ch];
    return sh;
  }
  uint32_t apply(uint32_t d, int32_t cov) {
    const Share& sh = share(cov);
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) {
      const int64_t v = sh.colour[ch] + ((blt::channel(d, ch) * sh.df) >> 7);
      out |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << (8 * ch);
    }
    return out;
  }
};

LineBlend blendOf(const BlitRequest& rq, uint32_t colour) {
  static const int32_t kOpaqueSrc[4] = {255, 255, 255, 255}, kOpaqueDst[4] = {0, 0, 0, 0};
  const int32_t* srcF = rq.srcFactors ? rq.srcFactors : kOpaqueSrc;
  const int32_t* dstF = rq.dstFactors ? rq.dstFactors : kOpaqueDst;
  LineBlend b;
  b.colour = colour;
  b.dstFactor = dstF[0];
  // The cell's words as stored: this kernel does not clamp them.
  if (const DrawCellView* cell = Kernels.CurrentDrawCell) {
    const int64_t k = cell->blend == BLEND_OPAQUE ? 255 : (cell->blend == BLEND_SUB ? -255 : cell->alpha);
    b.strength = (int64_t(cell->tone) * k) / 255;
  } else {
    b.strength = dstF[0] == 255 ? srcF[0] : 255 - int64_t(dstF[0]);
  }
  for (int ch = 0; ch < 4; ++ch) b.offset[ch] = int16_t(uint16_t(uint32_t(rq.toneOffset[ch]) & 0xFFFF));
  return b;
}

void reportBeyondLimits() {
  DIAGreport("render", "a line longer than %d pixels or wider than %d is not drawn", int(kMaxDelta),
             int(kMaxWidth));
}

}  // namespace

BlitResult BLTdrawLine(const BlitRequest& rq) {
  if (!rq.effectParams) return 1;
  const int32_t* p = rq.effectParams;
  const int64_t x1 = p[1], y1 = p[2], w = p[5], e1 = p[6], e2 = p[7];
  const int64_t dx = int64_t(p[3]) - x1, dy = int64_t(p[4]) - y1;
  if (w <= 0) return 1;
  const int64_t l16 = int64_t(16.0 * std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
  if (l16 <= 0) return 1;
  // The length in sixteenths against the extensions in pixels, as the effect has always had it.
  if (l16 + e1 + e2 <= 0) return 1;
  if (std::abs(dx) > kMaxDelta || std::abs(dy) > kMaxDelta || w > kMaxWidth) {
    reportBeyondLimits();
    return 1;
  }

  const int64_t a = (dy << 20) / l16, b = (-dx << 20) / l16;
  const int64_t uMin = -1 - w / 2, uMax = w / 2 + 1;
  const int64_t vMin = -e1 - 1, vMax = (16 * (e2 + 2) + l16) / 16 - 1;
  const int64_t ux = 16 * (w + 2), vx = 16 * (e1 + e2 + 2) + l16;
  if (vMax - vMin <= 0) return 1;
  if (vx > kMaxFrame || std::abs(vMin) > kMaxGrid || std::abs(vMax) > kMaxGrid) {
    reportBeyondLimits();
    return 1;
  }

  Corner c[4];
  const int64_t gridU[2] = {uMin, uMax}, gridV[2] = {vMin, vMax};
  for (int i = 0; i < 4; ++i) {
    const int64_t u = gridU[i & 1], v = gridV[i >> 1];
    c[i].x = x1 + roundFixed(a * u - b * v);
    c[i].y = y1 + roundFixed(b * u + a * v);
    c[i].frame[0] = (i & 1) ? int32_t(ux) : 0;
    c[i].frame[1] = (i >> 1) ? int32_t(vx) : 0;
    if (std::abs(c[i].x) > kMaxCorner || std::abs(c[i].y) > kMaxCorner) {
      reportBeyondLimits();
      return 1;
    }
  }

  BlitSurface dst;
  if (!BLTsurfaceView(rq.dstSurface, dst)) return 1;
  Rect clip = blt::surfaceRect(dst.width, dst.height);
  if (rq.dstClip) {
    clip.left = std::max(clip.left, rq.dstClip->left);
    clip.top = std::max(clip.top, rq.dstClip->top);
    clip.right = std::min(clip.right, rq.dstClip->right);
    clip.bottom = std::min(clip.bottom, rq.dstClip->bottom);
  }

  // Corner roles: T on top (leftmost of a tie), Bt opposite, Q left of T and P right of it.
  int t = 0;
  for (int i = 1; i < 4; ++i)
    if (c[i].y < c[t].y || (c[i].y == c[t].y && c[i].x < c[t].x)) t = i;
  const Corner& T = c[t];
  const Corner& Bt = c[3 - t];
  int q = t ^ 1, pr = t ^ 2;
  auto turn = [&](int qi, int pi) {
    return (c[qi].y - T.y) * (c[pi].x - T.x) - (c[pi].y - T.y) * (c[qi].x - T.x);
  };
  if (turn(q, pr) < 0) std::swap(q, pr);
  const Corner& Q = c[q];
  const Corner& P = c[pr];
  const int32_t tx = int32_t(T.x), ty = int32_t(T.y), qx = int32_t(Q.x), qy = int32_t(Q.y);
  const int32_t px = int32_t(P.x), py = int32_t(P.y), bx = int32_t(Bt.x), by = int32_t(Bt.y);

  // Along the left side one frame coordinate moves per segment: T to Q, then Q to Bt.
  const int seg1 = (q == (t ^ 1)) ? 0 : 1;
  Walk left, right, frame[2];
  left.start(tx, qx - tx, qy - ty);
  right.start(py == ty ? px : tx, px - tx, py - ty);
  frame[seg1].start(T.frame[seg1], Q.frame[seg1] - T.frame[seg1], qy - ty);
  frame[1 - seg1].start(T.frame[1 - seg1], 0, 1);
  int seg = seg1;

  Walk du, dv;
  du.start(0, int32_t((a * ux) / (uMax - uMin)), 65536);
  dv.start(0, int32_t(-((b * vx) / (vMax - vMin))), 65536);
  const Coverage cover{int32_t(w), 16 * (l16 + e1 + e2 + 1)};
  LineBlend blend = blendOf(rq, uint32_t(p[0]));

  for (int32_t y = ty; y < by && y < clip.bottom; ++y) {
    if (y >= clip.top) {
      // A steep left edge whose segment holds U still: the edge's fraction nudges U.
      int32_t corr = 0;
      if (seg == 1 && left.rec[1] == 0) {
        const int32_t m = (left.acc * 16) >> 16;
        corr = left.rec[0] * du.rec[0] >= 0 ? -m : m;
      }
      Walk uu = du, vv = dv;
      uu.value = frame[0].value;
      vv.value = frame[1].value;
      uint32_t* row = reinterpret_cast<uint32_t*>(dst.pixels + int64_t(y) * dst.pitch);
      for (int32_t x = left.value; x <= right.value && x < clip.right; ++x) {
        if (x >= clip.left) row[x] = blend.apply(row[x], cover.at(uu.value + corr, vv.value));
        uu.advance();
        vv.advance();
      }
    }
    if (y == qy) {
      left.start(left.value, bx - qx, by - qy + 1);
      seg = 1 - seg1;
      frame[seg].start(frame[seg].value, Bt.frame[seg] - Q.frame[seg], by - qy + 1);
    }
    if (y == py) right.start(right.value, bx - px, by - py + 1);
    left.advance();
    right.advance();
    frame[seg].advance();
  }
  return 1;
}
