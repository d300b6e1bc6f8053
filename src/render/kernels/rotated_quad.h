// Rotated quad effect: a cell's source rectangle turned about a pivot and stretched to its
// destination rectangle. Parameters: 1 the angle (65536ths of a turn, clockwise on screen),
// 2 and 3 the pivot in source pixels from the source rectangle's top-left corner.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

BlitResult BLTdrawRotated(const BlitRequest& rq);

// Fetches n texels along a row whose 16.16 position starts at (pu, pv) and moves by (du, dv)
// per pixel; a position stands for texel ((p + bias) >> 16), with bias 65535 on a falling axis.
// Every texel of the run lies inside the surface at base (pitch in pixels).
void BLTfetchTexelsAvx2(uint32_t* out, const uint32_t* base, int32_t pitchPixels, int32_t pu, int32_t du,
                        int32_t pv, int32_t dv, int32_t n);
