// Blur kernel. The passes keep four accumulators a pixel (B, G, R, A, scaled by 2048) in 32-bit
// integers; the packed path runs the four channels of a pixel side by side, four rows at once.
#include "render/kernels/blur.h"

#include <cmath>
#include <cstdlib>

#include "render/kernels/blend_pixel.h"
#include "render/kernels/blit_clip.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define TARVOSE_BLUR_SSE2 1
#endif

namespace {

constexpr int32_t PackedRowsMax = 4;

struct Pass {
  int32_t s = 0;  // strength, 1..2047
  int32_t e = 0;  // pixels read ahead; 0 for a single pass
};

// The blend of a filtered pixel: its (toned) alpha times the cell's weighs it.
template <int Blend, bool Toned>
void blendRow(uint32_t* d, const uint32_t* out, int32_t n, const BlitState& st) {
  for (int32_t i = 0; i < n; ++i) {
    // The tone sums saturate to 0..255, as every kernel's tone does.
    const uint32_t t = Toned ? blt::tone(out[i], st) : out[i];
    const int32_t q = (blt::channel(t, 3) * (st.alpha + 1)) >> 8;
    d[i] = blt::mixByFactor<Blend>(t, d[i], q);
  }
}

using BlendRow = void (*)(uint32_t*, const uint32_t*, int32_t, const BlitState&);

// The opaque blend weighs the same way as the alpha blend, its alpha being 255.
template <template <int, bool> class Row, bool Toned>
BlendRow blendOf(int32_t blend) {
  if (blend == BLEND_ADD) return Row<BLEND_ADD, Toned>::run;
  if (blend == BLEND_SUB) return Row<BLEND_SUB, Toned>::run;
  return Row<BLEND_ALPHA, Toned>::run;
}

template <int Blend, bool Toned>
struct PlainBlend {
  static void run(uint32_t* d, const uint32_t* out, int32_t n, const BlitState& st) {
    blendRow<Blend, Toned>(d, out, n, st);
  }
};

// The plain loops: one row, one channel at a time.
struct PlainFilter {
  static constexpr int32_t kRows = 1;
  // acc = ((s x acc) >> 11) + (2048 - s) x v on each channel, from the row's start on, stepping
  // by dir; the pass reads e ahead of the column it writes and repeats the row's end for the
  // last e columns.
  static void run(const uint32_t* const* rows, int32_t, int32_t W, const Pass& p, int32_t dir, int32_t* out) {
    const uint32_t* px = rows[0];
    const int32_t w = 2048 - p.s;
    const int32_t start = dir > 0 ? 0 : W - 1, end = dir > 0 ? W - 1 : 0;
    int32_t acc[4];
    for (int ch = 0; ch < 4; ++ch) acc[ch] = blt::channel(px[start], ch) << 11;
    for (int32_t k = 0; k < W; ++k) {
      const int32_t c = start + dir * k;
      const uint32_t v = k < W - p.e ? px[c + dir * p.e] : px[end];
      for (int ch = 0; ch < 4; ++ch) {
        acc[ch] = ((p.s * acc[ch]) >> 11) + w * blt::channel(v, ch);
        out[c * 4 + ch] = acc[ch];
      }
    }
  }
  // The filtered row as pixels: (fwd + bwd) >> 12 from two passes, acc >> 11 from one.
  static void output(const int32_t* fwd, const int32_t* bwd, int32_t W, bool opaqueAlpha, uint32_t* row) {
    for (int32_t c = 0; c < W; ++c) {
      int32_t v[4];
      for (int ch = 0; ch < 4; ++ch) v[ch] = bwd ? (fwd[c * 4 + ch] + bwd[c * 4 + ch]) >> 12 : fwd[c * 4 + ch] >> 11;
      if (opaqueAlpha) v[3] = 255;
      row[c] = blt::pack(v);
    }
  }
  // One row (rows is 1): its passes, then its pixels into out.
  static void filterRows(const uint32_t* const* px, int32_t, int32_t W, const Pass* forward, const Pass* backward,
                         bool opaqueAlpha, int32_t* fwd, int32_t* bwd, uint32_t* out) {
    if (forward) run(px, 1, W, *forward, 1, fwd);
    if (backward) run(px, 1, W, *backward, -1, bwd);
    output(forward ? fwd : bwd, forward && backward ? bwd : nullptr, W, opaqueAlpha, out);
  }
  static BlendRow blend(const BlitState& st) {
    return st.tone < 255 ? blendOf<PlainBlend, true>(st.blend) : blendOf<PlainBlend, false>(st.blend);
  }
};

#if TARVOSE_BLUR_SSE2
// The same arithmetic with a pixel's four channels in one register, four rows side by side so
// that their chains of steps overlap. s x acc does not fit 16 bits, so it is taken apart:
// (s x acc) >> 11 = s x (acc >> 11) + ((s x (acc & 2047)) >> 11), each product a 16-bit one.
struct PackedFilter {
  static constexpr int32_t kRows = 4;
  static __m128i widen(uint32_t p) {
    const __m128i z = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(p)), z), z);
  }
  // What a pass does with each accumulator: keeps it for the other pass, or turns it into the
  // pixel, alone (>> 11) or with the kept one (the sum >> 12).
  enum Emit { KEEP, PIXEL, PIXEL_OF_SUM };

  template <int32_t R, Emit E>
  static void runRows(const uint32_t* const* px, int32_t W, const Pass& p, int32_t dir, bool opaqueAlpha,
                      int32_t* kept, uint32_t* out) {
    const __m128i s = _mm_set1_epi32(p.s), w = _mm_set1_epi32(2048 - p.s), low = _mm_set1_epi32(2047);
    const __m128i alpha = _mm_set_epi32(opaqueAlpha ? 255 : 0, 0, 0, 0);
    const __m128i keep = _mm_set_epi32(opaqueAlpha ? 0 : -1, -1, -1, -1);
    const int32_t start = dir > 0 ? 0 : W - 1, end = dir > 0 ? W - 1 : 0;
    __m128i acc[R];
    for (int32_t r = 0; r < R; ++r) acc[r] = _mm_slli_epi32(widen(px[r][start]), 11);
    auto step = [&](int32_t from, int32_t c) {
      for (int32_t r = 0; r < R; ++r) {
        const __m128i hi = _mm_madd_epi16(_mm_srli_epi32(acc[r], 11), s);
        const __m128i lo = _mm_srli_epi32(_mm_madd_epi16(_mm_and_si128(acc[r], low), s), 11);
        acc[r] = _mm_add_epi32(_mm_add_epi32(hi, lo), _mm_madd_epi16(widen(px[r][from]), w));
        const int64_t at = int64_t(r) * W + c;
        if (E == KEEP) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + at * 4), acc[r]);
          continue;
        }
        __m128i v;
        if (E == PIXEL_OF_SUM)
          v = _mm_srli_epi32(_mm_add_epi32(acc[r], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + at * 4))),
                             12);
        else
          v = _mm_srli_epi32(acc[r], 11);
        v = _mm_or_si128(_mm_and_si128(v, keep), alpha);
        out[at] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), v)));
      }
    };
    const int32_t ahead = W - p.e;
    int32_t k = 0;
    for (; k < ahead; ++k) step(start + dir * (k + p.e), start + dir * k);
    for (; k < W; ++k) step(end, start + dir * k);
  }
  template <Emit E>
  static void run(const uint32_t* const* px, int32_t rows, int32_t W, const Pass& p, int32_t dir, bool opaqueAlpha,
                  int32_t* kept, uint32_t* out) {
    if (rows == 4) runRows<4, E>(px, W, p, dir, opaqueAlpha, kept, out);
    else if (rows == 3) runRows<3, E>(px, W, p, dir, opaqueAlpha, kept, out);
    else if (rows == 2) runRows<2, E>(px, W, p, dir, opaqueAlpha, kept, out);
    else runRows<1, E>(px, W, p, dir, opaqueAlpha, kept, out);
  }
  // Up to four rows: with both passes the forward one keeps its accumulators and the backward
  // one turns each column into its pixel as it goes; a lone pass gives the pixels at once.
  static void filterRows(const uint32_t* const* px, int32_t rows, int32_t W, const Pass* forward,
                         const Pass* backward, bool opaqueAlpha, int32_t* fwd, int32_t*, uint32_t* out) {
    if (forward && backward) {
      run<KEEP>(px, rows, W, *forward, 1, opaqueAlpha, fwd, out);
      run<PIXEL_OF_SUM>(px, rows, W, *backward, -1, opaqueAlpha, fwd, out);
    } else if (forward) {
      run<PIXEL>(px, rows, W, *forward, 1, opaqueAlpha, fwd, out);
    } else {
      run<PIXEL>(px, rows, W, *backward, -1, opaqueAlpha, fwd, out);
    }
  }
  static BlendRow blend(const BlitState& st) {
    return st.tone < 255 ? blendOf<PackedBlend, true>(st.blend) : blendOf<PackedBlend, false>(st.blend);
  }

  // Two pixels a register in 16-bit lanes, with the plain loop's 7-bit weights.
  template <int Blend, bool Toned>
  struct PackedBlend {
    static void run(uint32_t* d, const uint32_t* out, int32_t n, const BlitState& st) {
      const __m128i z = _mm_setzero_si128();
      const __m128i tone = _mm_set_epi16(128, short(st.t7), short(st.t7), short(st.t7), 128, short(st.t7),
                                         short(st.t7), short(st.t7));
      const __m128i offset = _mm_set_epi16(st.offset[3], st.offset[2], st.offset[1], st.offset[0], st.offset[3],
                                           st.offset[2], st.offset[1], st.offset[0]);
      const __m128i alpha1 = _mm_set1_epi16(short(st.alpha + 1)), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
      int32_t i = 0;
      for (; i + 2 <= n; i += 2) {
        __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + i)), z);
        if (Toned) {
          t = _mm_adds_epi16(_mm_srli_epi16(_mm_mullo_epi16(t, tone), 7), offset);
          t = _mm_unpacklo_epi8(_mm_packus_epi16(t, t), z);
        }
        // q = (A x (alpha + 1)) >> 8, below 65536 and so exact in an unsigned 16-bit lane
        __m128i q = _mm_srli_epi16(_mm_mullo_epi16(t, alpha1), 8);
        q = _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i w1 = _mm_srli_epi16(_mm_add_epi16(q, one), 1);
        const __m128i sc = _mm_srli_epi16(_mm_mullo_epi16(t, w1), 7);
        const __m128i dv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + i)), z);
        __m128i r;
        if (Blend == BLEND_ADD) {
          r = _mm_add_epi16(dv, sc);
        } else if (Blend == BLEND_SUB) {
          r = _mm_sub_epi16(dv, sc);
        } else {
          const __m128i w2 = _mm_srli_epi16(_mm_add_epi16(_mm_sub_epi16(full, q), one), 1);
          r = _mm_add_epi16(sc, _mm_srli_epi16(_mm_mullo_epi16(dv, w2), 7));
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(r, r));
      }
      blendRow<Blend, Toned>(d + i, out + i, n - i, st);
    }
  };
};
#endif

template <class Filter>
void blurRows(const BlitSurface& src, const Rect& s, const BlitSurface& dst, const Rect& d, int32_t p2, int32_t p3,
              const BlitState& st, int32_t* fwd, int32_t* bwd, uint32_t* out) {
  const int32_t W = s.right - s.left, H = s.bottom - s.top;
  const int32_t* extents = BLTblurExtents();
  const bool both = p2 > 0 && p3 > 0;
  auto pass = [&](int32_t strength) {
    Pass p;
    p.s = strength < BLUR_STRENGTH_MAX ? strength : BLUR_STRENGTH_MAX;
    p.e = both ? extents[p.s] : 0;
    if (p.e > W - 1) p.e = W - 1;
    return p;
  };
  const Pass forward = pass(p2), backward = pass(p3);
  const BlendRow blend = Filter::blend(st);
  // Rows go in groups: every row of a group is read before any of it is written, so a draw
  // within one surface reads rows as the one-row loop does only where rows do not overlap;
  // such draws run one row at a time.
  const bool sameRows = src.pixels == dst.pixels;
  const int32_t group = sameRows ? 1 : Filter::kRows;
  for (int32_t y = 0; y < H; y += group) {
    const int32_t rows = H - y < group ? H - y : group;
    const uint32_t* px[PackedRowsMax];
    for (int32_t r = 0; r < rows; ++r)
      px[r] = reinterpret_cast<const uint32_t*>(src.pixels + int64_t(s.top + y + r) * src.pitch) + s.left;
    Filter::filterRows(px, rows, W, p2 > 0 ? &forward : nullptr, p3 > 0 ? &backward : nullptr, !st.srcAlpha, fwd,
                       bwd, out);
    for (int32_t r = 0; r < rows; ++r)
      blend(reinterpret_cast<uint32_t*>(dst.pixels + int64_t(d.top + y + r) * dst.pitch) + d.left,
            out + int64_t(r) * W, W, st);
  }
}

}  // namespace

const int32_t* BLTblurExtents() {
  static const struct Table {
    int32_t e[BLUR_EXTENTS];
    Table() {
      e[0] = 0;
      for (int32_t i = 1; i < BLUR_EXTENTS; ++i)
        e[i] = int32_t(std::floor(std::floor(std::log(2.0 / 3.0) / std::log(i / 2048.0)) / 2.0));
    }
  } table;
  return table.e;
}

BlitResult BLTdrawBlurred(const BlitRequest& rq) {
  static const int32_t kNone[18] = {};
  const int32_t* p = rq.effectParams ? rq.effectParams : kNone;
  const int32_t p2 = p[1], p3 = p[2];
  if (p2 <= 0 && p3 <= 0) {
    BlitRequest plain = rq;
    plain.colourKey = COLORKEY_NONE;
    return BLTdrawPlain(plain);
  }
  BLTblurExtents();
  BlitSurface src, dst;
  if (!BLTsurfaceView(rq.srcSurface, src) || !BLTsurfaceView(rq.dstSurface, dst)) return 0;
  Rect s, d;
  const int32_t clipped = BLTclipOneToOne(rq, s, d, src, dst);
  if (clipped != BLIT_CLIP_DRAW) return clipped == BLIT_CLIP_NO_SURFACE ? 0 : 1;

  const BlitState st = BLTderiveState(Kernels.CurrentDrawCell, rq.toneOffset, COLORKEY_NONE);
  const int32_t W = s.right - s.left;
  const size_t accumulators = size_t(W) * 4 * PackedRowsMax;
  int32_t* fwd = static_cast<int32_t*>(std::calloc(accumulators, sizeof(int32_t)));
  if (!fwd) return 0;
  int32_t* bwd = static_cast<int32_t*>(std::calloc(accumulators, sizeof(int32_t)));
  uint32_t* row = static_cast<uint32_t*>(std::calloc(size_t(W) * PackedRowsMax, sizeof(uint32_t)));
  if (!bwd || !row) {
    std::free(row);
    std::free(bwd);
    std::free(fwd);
    return 0;
  }
#if TARVOSE_BLUR_SSE2
  if (Kernels.Path != BLT_PATH_SCALAR)
    blurRows<PackedFilter>(src, s, dst, d, p2, p3, st, fwd, bwd, row);
  else
#endif
    blurRows<PlainFilter>(src, s, dst, d, p2, p3, st, fwd, bwd, row);
  std::free(row);
  std::free(bwd);
  std::free(fwd);
  return 1;
}
