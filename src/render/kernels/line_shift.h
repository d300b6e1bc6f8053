// Line-shift effect: a cell drawn unscaled, each destination row drawn or not, and displaced or
// not, by the key of its line in a raster table.
// Parameters: 1 the table slot, 2 the line of the first row, 3 and 4 the keys drawn, 5 and 6
// the keys displaced (both ranges inclusive, compared signed).
#pragma once
#include "render/kernels/kernels.h"

BlitResult BLTdrawLineShift(const BlitRequest& rq);
