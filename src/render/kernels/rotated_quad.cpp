// Rotated quad kernel: the destination rectangle's corners turned about the pivot, the quad they
// make scan-converted row by row, every covered pixel showing the nearest texel of a 16.16 walk.
#include "render/kernels/rotated_quad.h"

#include <algorithm>
#include <utility>

#include "render/kernels/blit_rows.h"
#include "render/kernels/kernel_trig.h"

namespace {

// The corner and step formulas are 32-bit and wrap.
int32_t add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// Truncated toward zero; b is never 0, and -2147483648 / -1 wraps like the rest.
int32_t div32(int32_t a, int32_t b) { return int32_t(uint32_t(int64_t(a) / b)); }

// Where a value stands n steps of a record from a zero accumulator.
int64_t along(int64_t start, const int32_t rec[4], int64_t n) {
  return start + n * rec[1] + rec[0] * ((n * rec[2]) >> 16);
}

// A value moved by a step record: its whole part every step, one unit more by its sign
// whenever the fraction accumulator carries.
struct Walk {
  int64_t value = 0;
  int32_t rec[4] = {0, 0, 0, 0};
  void step() {
    value += rec[1];
    rec[3] += rec[2];
    if (rec[3] >= 65536) {
      rec[3] -= 65536;
      value += rec[0];
    }
  }
  // n steps at once: rows above the clip still move the edges and the texel.
  void skip(int64_t n) {
    const int64_t acc = rec[3] + n * rec[2];
    value += n * rec[1] + rec[0] * (acc >> 16);
    rec[3] = int32_t(acc & 0xFFFF);
  }
};

// The left edge and the row-start texel share their segments; the right edge has its own.
struct Scan {
  Walk xl, xr, u, v;
  int32_t lowerXl[4], lowerXr[4], lowerU[4], lowerV[4];
  int32_t y1 = 0, y2 = 0;

  void lowerLeft() {
    std::copy(lowerXl, lowerXl + 4, xl.rec);
    std::copy(lowerU, lowerU + 4, u.rec);
    std::copy(lowerV, lowerV + 4, v.rec);
  }
  void lowerRight() { std::copy(lowerXr, lowerXr + 4, xr.rec); }
  // The end of row y.
  void next(int64_t y) {
    if (y == y2) lowerLeft();
    if (y == y1) lowerRight();
    u.step();
    v.step();
    xl.step();
    xr.step();
  }
  // From the end of the rows before `from` to the start of row `to`.
  void skipRows(int64_t from, int64_t to) {
    const int64_t upperLeft = std::min<int64_t>(to, y2) - from;
    if (upperLeft > 0) {
      u.skip(upperLeft);
      v.skip(upperLeft);
      xl.skip(upperLeft);
    }
    if (to > y2) {
      lowerLeft();
      const int64_t n = to - std::max<int64_t>(from, y2);
      u.skip(n);
      v.skip(n);
      xl.skip(n);
    }
    const int64_t upperRight = std::min<int64_t>(to, y1) - from;
    if (upperRight > 0) xr.skip(upperRight);
    if (to > y1) {
      lowerRight();
      xr.skip(to - std::max<int64_t>(from, y1));
    }
  }
};

struct Corner {
  int32_t x, y, k;
};

// Top first, then by x; positions 1 and 2 then hold the right-hand and the left-hand corner.
void scanOrder(Corner q[4]) {
  for (int i = 0; i < 3; ++i) {
    int m = i;
    for (int j = i + 1; j < 4; ++j)
      if (q[j].y < q[m].y || (q[j].y == q[m].y && q[j].x < q[m].x)) m = j;
    std::swap(q[i], q[m]);
  }
  if (q[2].x > q[1].x) std::swap(q[1], q[2]);
}

// What a row walk needs: the surfaces, the bounds of writes and of texels, the blend.
struct Target {
  BlitSurface src, dst;
  Rect clip;    // dstClip within the destination surface
  Rect texels;  // srcRect within the source surface
  int32_t uStep[4], vStep[4];
  int32_t du = 0, dv = 0;  // the same steps as 16.16 values
  BlitState st;
  bool inside(int64_t u, int64_t v) const {
    return u >= texels.left && u < texels.right && v >= texels.top && v < texels.bottom;
  }
  const uint32_t* texel(int64_t u, int64_t v) const {
    return reinterpret_cast<const uint32_t*>(src.pixels + v * src.pitch + u * 4);
  }
  uint32_t* pixel(int64_t x, int64_t y) const {
    return reinterpret_cast<uint32_t*>(dst.pixels + y * dst.pitch + x * 4);
  }
};

// The reference: pixel by pixel, each texel stepped by the per-pixel records and blended alone.
void walkPlain(const Target& t, int64_t y, const Scan& sc) {
  Walk u{sc.u.value, {t.uStep[0], t.uStep[1], t.uStep[2], 0}};
  Walk v{sc.v.value, {t.vStep[0], t.vStep[1], t.vStep[2], 0}};
  int64_t x = sc.xl.value;
  if (x < t.clip.left) {
    if (sc.xr.value <= t.clip.left) return;
    u.skip(t.clip.left - x);
    v.skip(t.clip.left - x);
    x = t.clip.left;
  }
  const BlitRow one = BLTrowScalar(BLTrowIndex(t.st));
  for (; x < sc.xr.value && x < t.clip.right; ++x) {
    if (t.inside(u.value, v.value)) one(t.pixel(x, y), t.texel(u.value, v.value), 1, t.st);
    u.step();
    v.step();
  }
}

constexpr int32_t kChunk = 256;

// n texels from 16.16 positions; a falling axis rounds up, as its records do.
void fetchTexels(const Target& t, uint32_t* out, int64_t pu, int64_t pv, int32_t n, bool avx2) {
  if (avx2) {
    BLTfetchTexelsAvx2(out, reinterpret_cast<const uint32_t*>(t.src.pixels), t.src.pitch / 4, int32_t(pu),
                       t.du, int32_t(pv), t.dv, n);
    return;
  }
  // Locals: the texels written may alias the ints of t.
  const uint8_t* base = t.src.pixels;
  const int64_t pitch = t.src.pitch, du = t.du, dv = t.dv;
  const int64_t bu = du < 0 ? 65535 : 0, bv = dv < 0 ? 65535 : 0;
  for (int32_t i = 0; i < n; ++i) {
    out[i] = *reinterpret_cast<const uint32_t*>(base + ((pv + bv) >> 16) * pitch + ((pu + bu) >> 16) * 4);
    pu += du;
    pv += dv;
  }
}

// The packed path: the texels inside the source form one run along the row (both coordinates
// move one way), fetched in chunks and blended by the packed row loops.
void walkPacked(const Target& t, int64_t y, const Scan& sc, int32_t path, bool avx2Fetch) {
  int64_t nBeg = std::max<int64_t>(0, t.clip.left - sc.xl.value);
  int64_t nEnd = std::min<int64_t>(sc.xr.value, t.clip.right) - sc.xl.value;
  auto in = [&](int64_t n) { return t.inside(along(sc.u.value, t.uStep, n), along(sc.v.value, t.vStep, n)); };
  while (nBeg < nEnd && !in(nBeg)) ++nBeg;
  while (nEnd > nBeg && !in(nEnd - 1)) --nEnd;
  if (nBeg >= nEnd) return;

  const bool copy = !t.st.keyed && !t.st.srcAlpha && t.st.blend == BLEND_OPAQUE && t.st.tone == 255;
  const BlitRow row = BLTselectRow(t.st, path);
  uint32_t* d = t.pixel(sc.xl.value + nBeg, y);
  int64_t pu = sc.u.value * 65536 + nBeg * t.du, pv = sc.v.value * 65536 + nBeg * t.dv;
  uint32_t texels[kChunk];
  for (int64_t left = nEnd - nBeg; left > 0;) {
    const int32_t n = int32_t(std::min<int64_t>(kChunk, left));
    if (copy) {
      fetchTexels(t, d, pu, pv, n, avx2Fetch);
    } else {
      fetchTexels(t, texels, pu, pv, n, avx2Fetch);
      row(d, texels, n, t.st);
    }
    d += n;
    pu += int64_t(n) * t.du;
    pv += int64_t(n) * t.dv;
    left -= n;
  }
}

}  // namespace

BlitResult BLTdrawRotated(const BlitRequest& rq) {
  const Rect& D = rq.dstRect;
  if (D.left == D.right || D.top == D.bottom) return 1;
  Target t;
  if (!BLTsurfaceView(rq.srcSurface, t.src)) return 0;
  if (!BLTsurfaceView(rq.dstSurface, t.dst)) return 0;
  const Rect& S = rq.srcRect;
  const int32_t w = sub32(D.right, D.left), h = sub32(D.bottom, D.top);
  const int32_t sw = sub32(S.right, S.left), sh = sub32(S.bottom, S.top);
  // A mirrored source admits no texel, and an empty one would divide by zero: neither draws.
  if (sw <= 0 || sh <= 0 || !BLTengineCos16 || !BLTengineSin16) return 1;

  t.clip = Rect{0, 0, t.dst.width, t.dst.height};
  if (rq.dstClip) {
    t.clip.left = std::max(t.clip.left, rq.dstClip->left);
    t.clip.top = std::max(t.clip.top, rq.dstClip->top);
    t.clip.right = std::min(t.clip.right, rq.dstClip->right);
    t.clip.bottom = std::min(t.clip.bottom, rq.dstClip->bottom);
  }
  // Texels beyond the source surface are passed over like those beyond srcRect.
  t.texels = Rect{std::max(S.left, 0), std::max(S.top, 0), std::min(S.right, t.src.width),
                  std::min(S.bottom, t.src.height)};
  if (t.clip.left >= t.clip.right || t.clip.top >= t.clip.bottom) return 1;
  if (t.texels.left >= t.texels.right || t.texels.top >= t.texels.bottom) return 1;
  t.st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, rq.colourKey);

  const int32_t* p = rq.effectParams;
  const int32_t angle = p ? p[0] & 0xFFFF : 0;
  const int32_t c = BLTengineCos16(angle), s = BLTengineSin16(angle);
  const int32_t px = div32(mul32(p ? p[1] : 0, w), sw), py = div32(mul32(p ? p[2] : 0, h), sh);

  Corner q[4];
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t dx = (k & 1) ? sub32(w, px) : sub32(0, px);
    const int32_t dy = (k & 2) ? sub32(h, py) : sub32(0, py);
    q[k].x = add32(add32(D.left, px), div32(sub32(mul32(dx, c), mul32(dy, s)), 65536));
    q[k].y = add32(add32(D.top, py), div32(add32(mul32(dx, s), mul32(dy, c)), 65536));
    q[k].k = k;
  }
  scanOrder(q);
  if (q[0].y >= q[3].y) return 1;

  Scan sc;
  sc.y1 = q[1].y;
  sc.y2 = q[2].y;
  BLTfixedStep(sc.xl.rec, sub32(q[2].x, q[0].x), sub32(q[2].y, q[0].y));
  BLTfixedStep(sc.lowerXl, sub32(q[3].x, q[2].x), add32(sub32(q[3].y, q[2].y), 1));
  BLTfixedStep(sc.xr.rec, sub32(q[1].x, q[0].x), sub32(q[1].y, q[0].y));
  BLTfixedStep(sc.lowerXr, sub32(q[3].x, q[1].x), add32(sub32(q[3].y, q[1].y), 1));
  sc.xl.value = q[0].x;
  sc.xr.value = q[1].y == q[0].y ? q[1].x : q[0].x;

  // The row-start texel runs along the source border from corner k0: first down or up its
  // side when the right-hand corner is k0's horizontal neighbour, else along its row.
  const int32_t k0 = q[0].k;
  const int32_t nu = sub32(q[2].y, q[0].y), nl = add32(sub32(q[3].y, q[2].y), 1);
  const int32_t uMove = (k0 & 1) ? sub32(0, sw) : sw, vMove = (k0 & 2) ? sub32(0, sh) : sh;
  sc.u.value = (k0 & 1) ? sub32(S.right, 1) : S.left;
  sc.v.value = (k0 & 2) ? sub32(S.bottom, 1) : S.top;
  const bool sideFirst = q[1].k == (k0 ^ 1);
  BLTfixedStep(sc.u.rec, sideFirst ? 0 : uMove, nu);
  BLTfixedStep(sc.v.rec, sideFirst ? vMove : 0, nu);
  BLTfixedStep(sc.lowerU, sideFirst ? uMove : 0, nl);
  BLTfixedStep(sc.lowerV, sideFirst ? 0 : vMove, nl);

  t.du = div32(mul32(sw, c), w);
  t.dv = sub32(0, div32(mul32(sh, s), h));
  BLTfixedStep(t.uStep, t.du, 65536);
  BLTfixedStep(t.vStep, t.dv, 65536);

  int64_t y = q[0].y;
  const int64_t yEnd = std::min<int64_t>(q[3].y, t.clip.bottom);
  if (y < t.clip.top) {
    if (yEnd <= t.clip.top) return 1;
    sc.skipRows(y, t.clip.top);
    y = t.clip.top;
  }

  // Within one surface later texels may be pixels this call wrote: only the plain walk keeps
  // that order.
  int32_t path = Kernels.Path;
  if (BLToverlaps(t.src.pixels, t.src.pitch, t.src.height, t.src.width, t.dst.pixels, t.dst.pitch,
                  t.dst.height, t.dst.width))
    path = BLT_PATH_SCALAR;
  // The packed fetch keeps 16.16 positions and texel offsets in 32-bit lanes.
  const bool avx2Fetch = path >= BLT_PATH_AVX2 && BLTbestPath() == BLT_PATH_AVX2 && t.src.width < 32768 &&
                         t.src.height < 32768 && t.src.pitch % 4 == 0 &&
                         int64_t(t.src.pitch) * t.src.height < (int64_t(1) << 31) && t.du > -(1 << 27) &&
                         t.du < (1 << 27) && t.dv > -(1 << 27) && t.dv < (1 << 27);
  for (; y < yEnd; ++y) {
    if (path == BLT_PATH_SCALAR)
      walkPlain(t, y, sc);
    else
      walkPacked(t, y, sc, path, avx2Fetch);
    sc.next(y);
  }
  return 1;
}
