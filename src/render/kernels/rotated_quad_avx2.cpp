// The rotated quad's texel fetch on AVX2: eight 16.16 positions at a time, one gather.
#include "render/kernels/rotated_quad.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Gathers texels eight at a time in 32-bit lanes, then takes the last n % 8 singly in 64-bit
// arithmetic with the same rounding. The caller must keep positions and texel offsets within 32
// bits.
void BLTfetchTexelsAvx2(uint32_t* out, const uint32_t* base, int32_t pitchPixels, int32_t pu, int32_t du,
                        int32_t pv, int32_t dv, int32_t n) {
  // On a falling axis position 65535 gives texel 1, where a plain shift would give 0.
  const int32_t bu = du < 0 ? 65535 : 0, bv = dv < 0 ? 65535 : 0;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i u = _mm256_add_epi32(_mm256_set1_epi32(pu + bu), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
  __m256i v = _mm256_add_epi32(_mm256_set1_epi32(pv + bv), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
  const __m256i stepU = _mm256_set1_epi32(du * 8), stepV = _mm256_set1_epi32(dv * 8);
  const __m256i pitch = _mm256_set1_epi32(pitchPixels);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), pitch), _mm256_srai_epi32(u, 16));
    // Offsets count texels; the scale of 4 makes them bytes.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), at, 4));
    u = _mm256_add_epi32(u, stepU);
    v = _mm256_add_epi32(v, stepV);
  }
  // i still counts from the run's start, so positions are worked out afresh from pu and pv: n = 11
  // leaves 8, 9 and 10.
  for (; i < n; ++i) {
    const int64_t x = (int64_t(pu) + int64_t(i) * du + bu) >> 16,
                  y = (int64_t(pv) + int64_t(i) * dv + bv) >> 16;
    out[i] = base[y * pitchPixels + x];
  }
}
#endif
