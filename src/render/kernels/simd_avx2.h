// The 16-bit-lane operations of the packed loops on AVX2: eight pixels per step. Only files
// compiled with -mavx2 include this; each gets its own copy.
#pragma once
#include <immintrin.h>

#include <cstdint>

namespace {

// Gives a packed loop its vector type, pixel count and lane arithmetic under one set of names.
// Pixels come in through load, are widened to 16-bit lanes by lo8 and hi8, worked on there, and
// narrowed again by pack before store. The members hold no state. Load and store accept unaligned
// pointers but touch 32 bytes, so eight pixels must remain.
struct Avx2 {
  using V = __m256i;
  static constexpr int kPixels = 8;
  static V load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V set16(int16_t x) { return _mm256_set1_epi16(x); }
  static V set32(uint32_t x) { return _mm256_set1_epi32(int32_t(x)); }
  // The uint16_t casts stop a negative word's sign bits from spilling into the words above it.
  static V set4x16(int16_t b, int16_t g, int16_t r, int16_t a) { return _mm256_set1_epi64x(int64_t(uint64_t(uint16_t(b)) | (uint64_t(uint16_t(g)) << 16) | (uint64_t(uint16_t(r)) << 32) | (uint64_t(uint16_t(a)) << 48))); }
  static V lo8(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
  static V hi8(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
  // Unpacking and packing both work within 128-bit halves: lo8 yields pixels 0, 1, 4, 5 and hi8 2,
  // 3, 6, 7, so packing them in that order restores 0 to 7.
  static V pack(V l, V h) { return _mm256_packus_epi16(l, h); }
  static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V adds16(V a, V b) { return _mm256_adds_epi16(a, b); }
  static V subs16(V a, V b) { return _mm256_subs_epi16(a, b); }
  static V subsu16(V a, V b) { return _mm256_subs_epu16(a, b); }
  static V mullo(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V srai7(V a) { return _mm256_srai_epi16(a, 7); }
  static V srli1(V a) { return _mm256_srli_epi16(a, 1); }
  static V srli8(V a) { return _mm256_srli_epi16(a, 8); }
  static V min16(V a, V b) { return _mm256_min_epi16(a, b); }
  static V max16(V a, V b) { return _mm256_max_epi16(a, b); }
  static V alphaBcast(V v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
  static V and_(V a, V b) { return _mm256_and_si256(a, b); }
  static V cmpeq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
  static bool allEqual(V a, V b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
  static V select(V mask, V a, V b) { return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b)); }
};

}  // namespace
