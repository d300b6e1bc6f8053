// Packed row loops written once over a small set of 16-bit-lane operations (O), compiled
// once per instruction set. Included inside an unnamed namespace of each such file, so
// nothing here may be shared between files compiled for different processors.

// Per-call constants of a row loop, as vectors.
template <class O>
struct RowConsts {
  typename O::V t7, offset, lo, hi, c128, one, alphaPlus1, w1, w2, key, alphaBits;
  explicit RowConsts(const BlitState& st) {
    t7 = O::set4x16(int16_t(st.t7), int16_t(st.t7), int16_t(st.t7), 128);
    offset = O::set4x16(st.offset[0], st.offset[1], st.offset[2], st.offset[3]);
    lo = O::set16(0);
    hi = O::set16(255);
    c128 = O::set16(128);
    one = O::set16(1);
    alphaPlus1 = O::set16(int16_t(st.alpha + 1));
    w1 = O::set16(int16_t((st.alpha + 1) >> 1));
    w2 = O::sub16(c128, w1);
    key = O::set32(st.colourKey);
    alphaBits = O::set32(0xFF000000u);
  }
};

template <class O, bool SrcAlpha, int Blend, bool Toned>
inline typename O::V blendHalf(typename O::V s, typename O::V d, const RowConsts<O>& k) {
  using V = typename O::V;
  if (Toned) s = O::min16(O::max16(O::adds16(O::srai7(O::mullo(s, k.t7)), k.offset), k.lo), k.hi);
  if (Blend == BLEND_OPAQUE && !SrcAlpha) return s;
  V w1 = k.w1, w2 = k.w2;
  if (SrcAlpha) {
    V f = O::alphaBcast(s);
    // (a x (alpha + 1) - 1) >> 8 as unsigned 16-bit, where a = 0 saturates the -1 away to 0.
    if (Blend != BLEND_OPAQUE) f = O::srli8(O::subsu16(O::mullo(f, k.alphaPlus1), k.one));
    w1 = O::srli1(O::add16(f, k.one));
    w2 = O::sub16(k.c128, w1);
  }
  const V sc = O::srai7(O::mullo(s, w1));
  if (Blend == BLEND_ADD) return O::adds16(d, sc);
  if (Blend == BLEND_SUB) return O::subs16(d, sc);
  return O::add16(sc, O::srai7(O::mullo(d, w2)));
}

template <class O, bool Keyed, bool SrcAlpha, int Blend, bool Toned>
inline void blendBlock(uint32_t* dp, const uint32_t* sp, const RowConsts<O>& k) {
  using V = typename O::V;
  const V s = O::load(sp);
  V out;
  if (Blend == BLEND_OPAQUE && !SrcAlpha && !Toned) {
    out = s;
  } else {
    if (SrcAlpha && !Toned) {
      // Exact shortcuts: alpha 0 leaves every blend's destination as it is, and alpha 255
      // in the opaque blend gives the source itself.
      const V a = O::and_(s, k.alphaBits);
      if (O::allEqual(a, O::set32(0))) return;
      if (Blend == BLEND_OPAQUE && O::allEqual(a, k.alphaBits)) {
        if (Keyed) O::store(dp, O::select(O::cmpeq32(s, k.key), O::load(dp), s));
        else O::store(dp, s);
        return;
      }
    }
    const V d = O::load(dp);
    if (Blend == BLEND_OPAQUE && !SrcAlpha) {
      out = O::pack(blendHalf<O, SrcAlpha, Blend, Toned>(O::lo8(s), V{}, k),
                    blendHalf<O, SrcAlpha, Blend, Toned>(O::hi8(s), V{}, k));
    } else {
      out = O::pack(blendHalf<O, SrcAlpha, Blend, Toned>(O::lo8(s), O::lo8(d), k),
                    blendHalf<O, SrcAlpha, Blend, Toned>(O::hi8(s), O::hi8(d), k));
    }
  }
  if (Keyed) out = O::select(O::cmpeq32(s, k.key), O::load(dp), out);
  O::store(dp, out);
}

template <class O, bool Keyed, bool SrcAlpha, int Blend, bool Toned>
void packedRow(uint32_t* d, const uint32_t* s, int32_t n, const BlitState& st) {
  const RowConsts<O> k(st);
  int32_t i = 0;
  for (; i + O::kPixels <= n; i += O::kPixels) blendBlock<O, Keyed, SrcAlpha, Blend, Toned>(d + i, s + i, k);
  if (i == n) return;
  // The last few pixels go through the same block on copies, so they get the same arithmetic.
  uint32_t sd[O::kPixels] = {}, dd[O::kPixels] = {};
  const int32_t rest = n - i;
  for (int32_t j = 0; j < rest; ++j) {
    sd[j] = s[i + j];
    dd[j] = d[i + j];
  }
  blendBlock<O, Keyed, SrcAlpha, Blend, Toned>(dd, sd, k);
  for (int32_t j = 0; j < rest; ++j) d[i + j] = dd[j];
}

template <class O, int I>
constexpr BlitRow packedRowOf() {
  return packedRow<O, (I & 1) != 0, (I & 2) != 0, (I >> 2) & 3, (I & 16) != 0>;
}

template <class O, int... I>
struct PackedRows {
  static constexpr BlitRow rows[sizeof...(I)] = {packedRowOf<O, I>()...};
};

template <class O, int Blend>
void packedFill(uint32_t* d, int32_t n, const FillState& fs) {
  using V = typename O::V;
  const V colour = O::set32(fs.colour);
  if (Blend <= BLEND_ALPHA && fs.w2 == 0) {
    int32_t i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) O::store(d + i, colour);
    for (; i < n; ++i) d[i] = fs.colour;
    return;
  }
  const V kc = O::lo8(colour), w2 = O::set16(int16_t(fs.w2));
  auto one = [&](V dv) {
    if (Blend == BLEND_ADD) return O::adds16(dv, kc);
    if (Blend == BLEND_SUB) return O::subs16(dv, kc);
    return O::add16(kc, O::srai7(O::mullo(dv, w2)));
  };
  auto block = [&](uint32_t* p) {
    const V dv = O::load(p);
    O::store(p, O::pack(one(O::lo8(dv)), one(O::hi8(dv))));
  };
  int32_t i = 0;
  for (; i + O::kPixels <= n; i += O::kPixels) block(d + i);
  if (i == n) return;
  uint32_t dd[O::kPixels] = {};
  for (int32_t j = 0; j < n - i; ++j) dd[j] = d[i + j];
  block(dd);
  for (int32_t j = 0; j < n - i; ++j) d[i + j] = dd[j];
}
