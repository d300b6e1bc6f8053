// Number effect: an integer from the effect parameters drawn as glyphs cut from a strip of equal
// cells in the cell's source (glyph g sits g source widths right of the cell's own rectangle;
// 0-9 the digits, 10 minus, 11 plus), each glyph one plain or scaled draw of the cell.
// Parameters: 1 width, 2 sign mode, 3 sign place, 4 alignment, 5 padding glyph, 6 advance,
// 7 the value, 8 to 11 extra glyphs at the left end, left and right of the digits, right end.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

// The glyph list holds this many; a wider padding stops there.
enum : int32_t { NUMBER_MAX_GLYPHS = 20, NUMBER_GLYPH_MINUS = 10, NUMBER_GLYPH_PLUS = 11 };

// The glyphs of the number from left to right; returns their count (at most NUMBER_MAX_GLYPHS).
int32_t BLTnumberGlyphs(const int32_t* params, int32_t out[NUMBER_MAX_GLYPHS]);

BlitResult BLTdrawNumber(const BlitRequest& rq);
