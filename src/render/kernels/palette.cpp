// Palettes in table slots and the palette effect.
#include "render/kernels/palette.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/diag.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/resolve.h"
#include "render/kernels/blend_pixel.h"
#include "render/kernels/blit_clip.h"
#include "render/kernels/table_slots.h"

namespace {

int64_t byteOf(uint32_t v, int c) { return int64_t((v >> (8 * c)) & 0xFF); }

// Level enters unclamped; results outside a byte spill into the neighbouring bytes as the
// stored word red x 65536 + green x 256 + blue wraps.
uint32_t entryOp(uint32_t old, uint32_t colour, int32_t type, int32_t level) {
  // Any other type stores the colour whole, top byte included. The three blending types rebuild
  // only the low three bytes, so the old top byte is lost.
  if (type != PALETTE_BLEND && type != PALETTE_ADD && type != PALETTE_SUBTRACT) return colour;
  const int64_t l = level;
  uint32_t out = 0;
  // Worked from the highest of the three bytes down, since each round moves the earlier ones up by
  // 8 bits. Blending 100 towards 200 at level 128 gives (127 x 100 + 128 x 200) / 255 = 150.
  for (int c = 2; c >= 0; --c) {
    const int64_t o = byteOf(old, c), k = byteOf(colour, c);
    int64_t v;
    if (type == PALETTE_BLEND) v = ((255 - l) * o + l * k) / 255;
    else if (type == PALETTE_ADD) v = std::min<int64_t>(o + (k * l) / 255, 255);
    else v = std::max<int64_t>(o - (k * l) / 255, 0);
    out = out * 256u + uint32_t(v);
  }
  return out;
}

uint32_t* entries(TableSlot* s) { return reinterpret_cast<uint32_t*>(s->block); }

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536.
int16_t low16(int32_t v) { return int16_t(uint16_t(uint32_t(v) & 0xFFFF)); }

// A factor halved to the 7-bit weight in 16-bit lanes, as the packed loops hold it.
int16_t halfFactor(const int32_t* factors, int c, int32_t fallback) {
  // 255 becomes 128, which the later shift by 7 turns into exactly one, and 128 becomes 64. The
  // addition is unsigned so that 32767 wraps to -32768 as a 16-bit lane would.
  const int16_t f = low16(factors ? factors[c] : fallback);
  return int16_t(int16_t(uint16_t(f) + 1u) >> 1);
}

int32_t sat16(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// Used when the request brings no source factors: the three colour channels at full weight and the
// top byte at none.
const int32_t kOpaqueSrc[4] = {255, 255, 255, 0};

// The per-call constants of the palette effect's rows.
struct PaletteRow {
  // Borrowed from the table slot, not owned; count must be at least 1, because entryOf falls back
  // on entry count - 1.
  const uint32_t* palette;
  uint32_t count, mask, shift, base, key;
  int16_t sf[4], df[4], tone[4];
  uint32_t entryOf(uint32_t px) const {
    // The sum may wrap, and a set top bit is taken as a negative index. With 16 entries, index 20
    // reads entry 15, and 3 with a base of -5 reads entry 0.
    const uint32_t idx = ((px & mask) >> shift) + base;
    return palette[(idx & 0x80000000u) ? 0 : (idx >= count ? count - 1 : idx)];
  }
};

// Pixels from..w of a row, one at a time: products kept in 16 bits, shifted arithmetically,
// summed and toned with 16-bit saturation, then cut to a byte.
void rowScalar(uint8_t* d, const uint8_t* s, int32_t from, int32_t w, const PaletteRow& k) {
  for (int32_t x = from; x < w; ++x) {
    uint32_t px, dv, out = 0;
    std::memcpy(&px, s + size_t(x) * 4, 4);
    const uint32_t c = k.entryOf(px);
    // The key is compared with the colour looked up, not with the source pixel; a match leaves the
    // destination pixel untouched.
    if (c == k.key) continue;
    std::memcpy(&dv, d + size_t(x) * 4, 4);
    for (int ch = 0; ch < 4; ++ch) {
      // The cast drops the product's upper bits before the shift, as a 16-bit multiply does. At
      // full weight 255 x 128 = 32640 still fits and comes back as 255.
      const int32_t a = int16_t(uint16_t(blt::channel(c, ch) * k.sf[ch])) >> 7;
      const int32_t b = int16_t(uint16_t(blt::channel(dv, ch) * k.df[ch])) >> 7;
      out |= uint32_t(blt::clampByte(sat16(sat16(a + b) + k.tone[ch]))) << (8 * ch);
    }
    std::memcpy(d + size_t(x) * 4, &out, 4);
  }
}

#if defined(__SSE2__)
// Four pixels at a time: the same arithmetic is exactly what the 16-bit lanes do.
void rowSse2(uint8_t* d, const uint8_t* s, int32_t w, const PaletteRow& k) {
  const __m128i zero = _mm_setzero_si128(), key = _mm_set1_epi32(int32_t(k.key));
  // _mm_set_epi16 takes the highest lane first, so channel 3 leads and channel 0 ends up in the
  // lowest lane, matching the unpacked bytes.
  const __m128i sf = _mm_set_epi16(k.sf[3], k.sf[2], k.sf[1], k.sf[0], k.sf[3], k.sf[2], k.sf[1], k.sf[0]);
  const __m128i df = _mm_set_epi16(k.df[3], k.df[2], k.df[1], k.df[0], k.df[3], k.df[2], k.df[1], k.df[0]);
  const __m128i tone =
      _mm_set_epi16(k.tone[3], k.tone[2], k.tone[1], k.tone[0], k.tone[3], k.tone[2], k.tone[1], k.tone[0]);
  auto half = [&](__m128i c, __m128i dv) {
    const __m128i a = _mm_srai_epi16(_mm_mullo_epi16(c, sf), 7);
    const __m128i b = _mm_srai_epi16(_mm_mullo_epi16(dv, df), 7);
    return _mm_adds_epi16(_mm_adds_epi16(a, b), tone);
  };
  int32_t x = 0;
  for (; x + 4 <= w; x += 4) {
    uint32_t px[4];
    std::memcpy(px, s + size_t(x) * 4, 16);
    // SSE2 has no table lookup by lane, so the four entries are fetched one by one and then
    // joined, pixel 0 lowest.
    const __m128i c = _mm_set_epi32(int32_t(k.entryOf(px[3])), int32_t(k.entryOf(px[2])),
                                    int32_t(k.entryOf(px[1])), int32_t(k.entryOf(px[0])));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + size_t(x) * 4));
    const __m128i lo = half(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(dv, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(dv, zero));
    // All ones where the looked-up colour equals the key; those pixels take the old destination
    // back, the others the packed result.
    const __m128i keyed = _mm_cmpeq_epi32(c, key);
    const __m128i out = _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, _mm_packus_epi16(lo, hi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + size_t(x) * 4), out);
  }
  // The remaining up to three pixels: with w = 10, two blocks cover 8 and the plain loop starts at
  // x = 8.
  rowScalar(d, s, x, w, k);
}
#endif

}  // namespace

// Zero for an invalid or empty slot, so a positive count also tells the caller that the slot and
// its block exist. Bytes beyond the last whole entry are not counted.
int32_t TBLpaletteCount(int32_t slot) {
  const TableSlot* s = TBLslot(slot);
  return s && s->block ? int32_t(s->byteSize / 4) : 0;
}

uint8_t* TBLallocPalette(int32_t slot, int32_t count) {
  // A negative count has to stop here, since the unsigned size below would turn it into a huge
  // one. Zero is let through.
  if (!TBLslot(slot) || count < 0 || count > PALETTE_MAX_ENTRIES) {
    DIAGreport("render", "palette of %d entries refused for table slot %d", count, slot);
    return nullptr;
  }
  return TBLallocSlot(slot, uint32_t(count) * 4u);
}

uint8_t* TBLloadPalette(int32_t slot, const char* name, int32_t* outCount) {
  char path[FIL_PATH_BYTES + 1];
  uint32_t where = 0, size = 0;
  uint8_t* data = nullptr;
  if (TBLslot(slot) && name && FILresolvePath(path, sizeof path, &where, name, "Graph", RESOLVE_USUAL))
    data = FILreadFile(path, &size, 0, 0);
  // Reached with null data when the slot, the name, the path or the read fails. The slot has not
  // been allocated yet, so a failed load does not touch the palette it holds.
  if (!data || size == 0) {
    FILfreeBuffer(data);
    DIAGreportSjis("render", "palette \"%s\" cannot be loaded into table slot %d", name ? name : "", slot);
    return nullptr;
  }
  // Left-over bytes are dropped: a file of 1026 bytes gives 256 entries.
  const uint32_t n = size / 4;
  uint8_t* block = TBLallocSlot(slot, n * 4);
  if (block) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* b = data + size_t(i) * 4;
      // Put together byte by byte, lowest first, so the file is read the same way whatever the
      // machine's byte order.
      const uint32_t v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
      std::memcpy(block + size_t(i) * 4, &v, 4);
    }
    // Written only on success; after a failure the caller's count keeps its old value.
    if (outCount) *outCount = int32_t(n);
  }
  FILfreeBuffer(data);
  return block;
}

uint8_t* TBLsetPaletteEntry(int32_t slot, int32_t index, uint32_t colour, int32_t type, int32_t level) {
  TableSlot* s = TBLslot(slot);
  if (!s || !s->block) {
    DIAGreport("render", "palette entry %d refused: table slot %d holds no palette", index, slot);
    return nullptr;
  }
  if (index < 0 || index >= TBLpaletteCount(slot)) {
    DIAGreport("render", "palette entry %d refused: table slot %d holds %d entries", index, slot,
               TBLpaletteCount(slot));
    // The block is returned though nothing changed, so a non-null result does not mean that the
    // entry was set. Null is kept for a slot without a palette.
    return s->block;
  }
  uint32_t* e = entries(s);
  e[index] = entryOp(e[index], colour, type, level);
  return s->block;
}

uint8_t* TBLsetPaletteGroup(int32_t slot, uint32_t andMask, uint32_t orBits, uint32_t match, uint32_t colour,
                            int32_t type, int32_t level) {
  TableSlot* s = TBLslot(slot);
  if (!s || !s->block) {
    DIAGreport("render", "palette group refused: table slot %d holds no palette", slot);
    return nullptr;
  }
  uint32_t* e = entries(s);
  const uint32_t n = s->byteSize / 4;
  // The test is on the entry's index, not its colour: andMask 0xF0, orBits 0 and match 0x20 pick
  // entries 32 to 47 of a 256-entry palette. Bits set in orBits must be set in match too, or no
  // entry fits.
  for (uint32_t i = 0; i < n; ++i)
    if (((i & andMask) | orBits) == match) e[i] = entryOp(e[i], colour, type, level);
  return s->block;
}

BlitResult BLTdrawPaletted(const BlitRequest& rq) {
  const int32_t* p = rq.effectParams;
  if (!p) return 1;
  const int32_t slot = p[0], asked = p[1];
  const int32_t held = TBLpaletteCount(slot);
  if (asked <= 0 || held <= 0) {
    DIAGreport("render", "palette effect refused: %d entries asked of table slot %d, which holds %d", asked, slot,
               held);
    return 1;
  }
  PaletteRow row;
  // The positive count above has already shown that this slot exists and has a block.
  row.palette = entries(TBLslot(slot));
  row.count = uint32_t(asked < held ? asked : held);  // never read past the palette the slot holds
  row.mask = uint32_t(p[2]);
  // Shifting a 32-bit value by 32 or more is undefined, so only the low five bits count. A mask of
  // 0xFF00 with shift 8 and base 16 looks up the second byte plus 16.
  row.shift = uint32_t(p[3]) & 31u;
  row.base = uint32_t(p[4]);
  row.key = rq.colourKey;
  for (int c = 0; c < 4; ++c) {
    row.sf[c] = halfFactor(rq.srcFactors, c, kOpaqueSrc[c]);
    // Without destination factors the old pixel gets no weight, so by default the palette colour
    // replaces it.
    row.df[c] = halfFactor(rq.dstFactors, c, 0);
    row.tone[c] = low16(rq.toneOffset[c]);
  }

  Rect s, d;
  BlitSurface src, dst;
  if (BLTclipOneToOne(rq, s, d, src, dst) != BLIT_CLIP_DRAW) return 1;
  const int32_t w = s.right - s.left, h = s.bottom - s.top;
  // Widened before multiplying, so that the byte offset of a far row does not overflow 32 bits.
  const uint8_t* sp = src.pixels + int64_t(s.top) * src.pitch + int64_t(s.left) * 4;
  uint8_t* dp = dst.pixels + int64_t(d.top) * dst.pitch + int64_t(d.left) * 4;
  // Within one surface pixels are read after the pixels before them were written; only the
  // plain loop keeps that order.
  bool packed = Kernels.Path >= BLT_PATH_SSE2;
  // A packed block reads four source pixels before it writes any, so it would miss a change its
  // own first pixel makes to the next one's source.
  if (BLToverlaps(sp, src.pitch, h, w, dp, dst.pitch, h, w)) packed = false;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* srow = sp + int64_t(y) * src.pitch;
    uint8_t* drow = dp + int64_t(y) * dst.pitch;
#if defined(__SSE2__)
    if (packed) {
      rowSse2(drow, srow, w, row);
      continue;
    }
#else
    (void)packed;
#endif
    rowScalar(drow, srow, 0, w, row);
  }
  return 1;
}
