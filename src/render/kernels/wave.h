// Sine raster wave effect: a cell drawn unscaled with every row shifted sideways and taken from
// a shifted source row, both shifts following a sine whose phase advances row by row.
// Parameters: 1 to 3 the horizontal amplitude (pixels), phase of the first row and phase step
// per row (65536ths of a turn); 4 to 6 the same for the vertical shift.
#pragma once
#include "render/kernels/kernels.h"

BlitResult BLTdrawWave(const BlitRequest& rq);
