// Raster tables for the line-shift effect: the script commands that make, read, write and
// generate them (RstExFree is the release every table kind shares).
#pragma once
#include <cstdint>

#include "script/instruction.h"

// Generator modes, one byte per column of RstExAuto's mode word.
enum : int32_t {
  RST_RAMP = 16,
  RST_SQUARE = 32,
  RST_TRIANGLE = 33,
  RST_SINE = 34,
  RST_JITTER = 35,
  RST_SHUFFLE = 48,
  RST_BANDS = 49,
  RST_SCALE = 50,
  RST_CLEAR = 255,
};

// The most line updates one band fill may make (bands times lines); more is refused.
constexpr int64_t RASTER_MAX_BAND_WORK = int64_t(1) << 24;

// Fills lines from..to-1 of the slot's table, column by column, by the mode bytes of modes
// (byte 0 shiftX, 1 shiftY, 2 key) with the operands a to e (f is used by no mode). False (and
// nothing changed) for a slot without a table, a range reaching outside it or bands beyond
// RASTER_MAX_BAND_WORK; from >= to changes nothing.
bool TBLautoRaster(int32_t slot, uint32_t modes, int32_t from, int32_t to, int32_t a, int32_t b, int32_t c,
                   int32_t d, int32_t e, int32_t f);

void TBLcmdRstExAlloc(ArgCursor* cursor);
void TBLcmdRstExGet(ArgCursor* cursor);
void TBLcmdRstExSet(ArgCursor* cursor);
void TBLcmdRstExAuto(ArgCursor* cursor);
