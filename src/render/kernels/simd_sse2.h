// The 16-bit-lane operations of the packed loops on SSE2, the x86-64 baseline: four pixels
// per step. Only files compiled for it include this; each gets its own copy.
#pragma once
#include <emmintrin.h>

#include <cstdint>

namespace {

// Supplies vector arithmetic on 128-bit registers: bytes are widened with zeros into two halves of
// two pixels each, computed on as 16-bit lanes, then packed back into four pixels. It is
// stateless, and load and store need four whole pixels but no alignment.
struct Sse2 {
  using V = __m128i;
  static constexpr int kPixels = 4;
  static V load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V set16(int16_t x) { return _mm_set1_epi16(x); }
  static V set32(uint32_t x) { return _mm_set1_epi32(int32_t(x)); }
  // The intrinsic takes its highest word first, so b lands in the lowest word of each pixel.
  static V set4x16(int16_t b, int16_t g, int16_t r, int16_t a) { return _mm_set_epi16(a, r, g, b, a, r, g, b); }
  static V lo8(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static V hi8(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  // Signed saturation does the final clamp: a lane of -5 becomes 0 and one of 300 becomes 255.
  static V pack(V l, V h) { return _mm_packus_epi16(l, h); }
  static V add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  static V adds16(V a, V b) { return _mm_adds_epi16(a, b); }
  static V subs16(V a, V b) { return _mm_subs_epi16(a, b); }
  static V subsu16(V a, V b) { return _mm_subs_epu16(a, b); }
  static V mullo(V a, V b) { return _mm_mullo_epi16(a, b); }
  // The shift keeps the sign, so a product must stay within 32767: 255 * 128 = 32640 gives 255,
  // while 255 * 255 would read as negative.
  static V srai7(V a) { return _mm_srai_epi16(a, 7); }
  static V srli1(V a) { return _mm_srli_epi16(a, 1); }
  static V srli8(V a) { return _mm_srli_epi16(a, 8); }
  static V min16(V a, V b) { return _mm_min_epi16(a, b); }
  static V max16(V a, V b) { return _mm_max_epi16(a, b); }
  static V alphaBcast(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
  static V and_(V a, V b) { return _mm_and_si128(a, b); }
  static V cmpeq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
  // The byte mask has only 16 bits here, so full equality is 0xFFFF, not -1.
  static bool allEqual(V a, V b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF; }
  static V select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
};

}  // namespace
