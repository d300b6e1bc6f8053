// The displacement-map kernel: each source pixel is moved by, and weighted with, the entry of
// a table that a second surface, the map, indexes by the colour at the same position.
//
// Parameters: 0 the map's surface slot; 1 the table slot of 8-byte entries (bytes 0-2 unused,
// byte 3 alpha, then dx and dy as little-endian int16); 2, 3, 4 the high bits of the map's
// blue, green and red bytes (0 to 8) that form the index, blue varying fastest; 5, 6, 7
// offsets (low 16 bits, signed) added to those bytes, clamped to 0-255, before the bits are
// taken.
#pragma once

#include "render/kernels/kernels.h"

BlitResult BLTdrawDisplaced(const BlitRequest& rq);
