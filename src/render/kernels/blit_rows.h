// Row loops shared by the kernels: one specialised loop per blend state, per instruction set.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

// Blends n source pixels onto n destination pixels by one fixed blend state.
using BlitRow = void (*)(uint32_t* d, const uint32_t* s, int32_t n, const BlitState& st);

// A fill's per-call constants: the weighted colour and the destination's 7-bit weight.
struct FillState {
  int32_t blend = BLEND_OPAQUE;
  uint32_t colour = 0;  // scale(K', f)
  int32_t w2 = 128;     // weight of the destination in the opaque and alpha blends
};
using FillRow = void (*)(uint32_t* d, int32_t n, const FillState& fs);

// Index of the specialised loop: key, source alpha, effective blend, tone.
inline int32_t BLTrowIndex(const BlitState& st) {
  return (st.keyed ? 1 : 0) | (st.srcAlpha ? 2 : 0) | (st.blend << 2) | (st.tone < 255 ? 16 : 0);
}

BlitRow BLTrowScalar(int32_t index);
FillRow BLTfillRowScalar(int32_t blend);
#if defined(__x86_64__) || defined(__i386__)
BlitRow BLTrowSse2(int32_t index);
FillRow BLTfillRowSse2(int32_t blend);
BlitRow BLTrowAvx2(int32_t index);
FillRow BLTfillRowAvx2(int32_t blend);
#endif

BlitRow BLTselectRow(const BlitState& st, int32_t path);
FillRow BLTselectFillRow(int32_t blend, int32_t path);
// One run of n pixels blended by st on the loop path; pixel by pixel and forward where the run
// reads pixels it writes, as the plain loop does.
void BLTblendRun(uint32_t* d, const uint32_t* s, int32_t n, const BlitState& st, int32_t path);

// Moves each edge of rect that lies outside bounds onto it, and the same edge of partner by
// the same amount; true when rect still has columns and rows.
bool BLTclipRects(Rect& partner, Rect& rect, const Rect& bounds);

// True when the byte ranges the two pixel blocks span overlap.
bool BLToverlaps(const uint8_t* a, int64_t aPitch, int32_t aRows, int32_t aWidth, const uint8_t* b, int64_t bPitch,
                 int32_t bRows, int32_t bWidth);
