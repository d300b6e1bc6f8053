// Blur effect: a cell drawn unscaled with every source row smeared sideways by a recursive
// exponential filter, left to right, right to left or both, then blended onto the destination.
// Parameters: 2 the strength of the left-to-right pass, 3 of the right-to-left pass, in
// 1/2048 (0 or less: no such pass; 2048 or more counts as 2047). Both off: the plain draw.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

enum : int32_t { BLUR_STRENGTH_MAX = 2047, BLUR_EXTENTS = 2048 };

// How far ahead a pass of strength s reads when both passes run: floor(floor(ln(2/3) /
// ln(s / 2048)) / 2), 0 for s = 0; built on first use, never changed afterwards.
const int32_t* BLTblurExtents();

BlitResult BLTdrawBlurred(const BlitRequest& rq);
