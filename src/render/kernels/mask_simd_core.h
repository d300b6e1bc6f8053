// Packed mask rows written once over the 16-bit-lane operations (O), compiled once per
// instruction set. Included inside an unnamed namespace after blit_simd_core.h; besides the
// plain loops' operations O has or_, andnot (~a & b), cmpgt32, shr32by16, shl32by16 and
// unpacklo32 / unpackhi32.

template <class O>
struct MaskConsts {
  typename O::V lowBytes, weightBR, weightGA, bias, zero, c255, low16, windowLo, windowHi, threshold, allOnes;
  explicit MaskConsts(const MaskRowState& ms) {
    auto lane = [](int16_t w) { return uint32_t(uint16_t(w)); };
    lowBytes = O::set32(0x00FF00FFu);
    weightBR = O::set32(lane(ms.weight[0]) | lane(ms.weight[2]) << 16);
    weightGA = O::set32(lane(ms.weight[1]));
    bias = O::set32(lane(ms.weight[3]));
    zero = O::set16(0);
    c255 = O::set16(255);
    low16 = O::set32(0xFFFFu);
    windowLo = O::set32(uint32_t(ms.windowLo));
    windowHi = O::set32(uint32_t(ms.windowHi));
    threshold = O::set32(uint32_t(ms.threshold));
    allOnes = O::set32(0xFFFFFFFFu);
  }
};

// The mask values of O::kPixels mask pixels, one in each 32-bit lane. Blue and red share a
// pixel's two 16-bit lanes, green and alpha the other, so the products come two at a time and
// the saturating sums keep their order: blue + green, then red, then the bias.
template <class O>
inline typename O::V maskValues(const uint32_t* mp, const MaskConsts<O>& c) {
  using V = typename O::V;
  const V px = O::load(mp);
  const V br = O::mullo(O::and_(px, c.lowBytes), c.weightBR);
  const V ga = O::mullo(O::srli8(px), c.weightGA);
  V sum = O::adds16(br, ga);
  sum = O::adds16(sum, O::shr32by16(sum));
  sum = O::adds16(sum, c.bias);
  return O::and_(O::min16(O::max16(sum, c.zero), c.c255), c.low16);
}

// Two pixels widened to 16-bit lanes, with m (one value per pixel, in all four of its lanes)
// folded into the factor.
template <class O, bool SrcAlpha, int Blend, bool Toned>
inline typename O::V maskedHalf(typename O::V s, typename O::V d, typename O::V m, const RowConsts<O>& k) {
  using V = typename O::V;
  if (Toned) s = O::min16(O::max16(O::adds16(O::srai7(O::mullo(s, k.t7)), k.offset), k.lo), k.hi);
  V a = m;
  // max(x - 1, 0) >> 8 on unsigned 16-bit products
  if (SrcAlpha) a = O::srli8(O::subsu16(O::mullo(O::alphaBcast(s), m), k.one));
  const V f = O::srli8(O::subsu16(O::mullo(a, k.alphaPlus1), k.one));
  const V w1 = O::srli1(O::add16(f, k.one));
  const V sc = O::srai7(O::mullo(s, w1));
  if (Blend == BLEND_ADD) return O::adds16(d, sc);
  if (Blend == BLEND_SUB) return O::subs16(d, sc);
  return O::add16(sc, O::srai7(O::mullo(d, O::sub16(k.c128, w1))));
}

template <class O, bool Keyed, bool SrcAlpha, int Blend, bool Toned>
inline void maskedBlock(uint32_t* dp, const uint32_t* sp, const uint32_t* mp, const RowConsts<O>& k,
                        const MaskConsts<O>& c) {
  using V = typename O::V;
  const V m = maskValues(mp, c);
  const V m2 = O::or_(m, O::shl32by16(m));
  const V s = O::load(sp), d = O::load(dp);
  V out = O::pack(maskedHalf<O, SrcAlpha, Blend, Toned>(O::lo8(s), O::lo8(d), O::unpacklo32(m2, m2), k),
                  maskedHalf<O, SrcAlpha, Blend, Toned>(O::hi8(s), O::hi8(d), O::unpackhi32(m2, m2), k));
  if (Keyed) out = O::select(O::cmpeq32(s, k.key), d, out);
  O::store(dp, out);
}

template <class O, bool Keyed, bool SrcAlpha, int Blend, bool Toned>
inline void windowBlock(uint32_t* dp, const uint32_t* sp, const uint32_t* mp, const RowConsts<O>& k,
                        const MaskConsts<O>& c) {
  using V = typename O::V;
  const V m = maskValues(mp, c);
  const V inWindow = O::andnot(O::cmpgt32(c.windowLo, m), O::cmpgt32(c.windowHi, m));
  const V held = O::andnot(inWindow, O::cmpgt32(c.threshold, m));
  if (O::allEqual(held, c.allOnes)) return;
  const V d = O::load(dp);
  blendBlock<O, Keyed, SrcAlpha, Blend, Toned>(dp, sp, k);
  O::store(dp, O::select(held, d, O::load(dp)));
}

template <class O, bool Window, bool Keyed, bool SrcAlpha, int Blend, bool Toned>
void packedMaskRow(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n, const MaskRowState& ms) {
  const RowConsts<O> k(ms.st);
  const MaskConsts<O> c(ms);
  auto block = [&](uint32_t* dp, const uint32_t* sp, const uint32_t* mp) {
    if (Window) windowBlock<O, Keyed, SrcAlpha, Blend, Toned>(dp, sp, mp, k, c);
    else maskedBlock<O, Keyed, SrcAlpha, Blend, Toned>(dp, sp, mp, k, c);
  };
  int32_t i = 0;
  for (; i + O::kPixels <= n; i += O::kPixels) block(d + i, s + i, m + i);
  if (i == n) return;
  // The last few pixels go through the same block on copies, so they get the same arithmetic.
  uint32_t sd[O::kPixels] = {}, dd[O::kPixels] = {}, md[O::kPixels] = {};
  const int32_t rest = n - i;
  for (int32_t j = 0; j < rest; ++j) {
    sd[j] = s[i + j];
    dd[j] = d[i + j];
    md[j] = m[i + j];
  }
  block(dd, sd, md);
  for (int32_t j = 0; j < rest; ++j) d[i + j] = dd[j];
}

template <class O, int I>
constexpr MaskRow packedMaskRowOf() {
  return packedMaskRow<O, (I & MASK_ROW_WINDOW) != 0, (I & 1) != 0, (I & 2) != 0, (I >> 2) & 3, (I & 16) != 0>;
}

template <class O, int... I>
struct PackedMaskRows {
  static constexpr MaskRow rows[sizeof...(I)] = {packedMaskRowOf<O, I>()...};
};
