// Raster tables in table slots: one 6-byte line per destination row of the line-shift effect,
// three signed 16-bit little-endian fields, nothing before or after the lines.
#pragma once
#include <cstdint>

enum : int32_t {
  RASTER_LINE_BYTES = 6,
  // Far more rows than any screen has; a larger table is refused.
  RASTER_MAX_LINES = 1 << 20,
  // Fields of a line, as the generator numbers its columns.
  RASTER_SHIFT_X = 0,
  RASTER_SHIFT_Y = 1,
  RASTER_KEY = 2,
};

struct RasterLine {
  int16_t shiftX = 0;  // columns the row moves right
  int16_t shiftY = 0;  // rows the source is taken from above
  int16_t key = 0;     // tested against the draw and shift ranges
};

// A new zero-filled table of lines lines in the slot; null (the slot as it was) for a slot
// outside 0..31 or a count outside 0..RASTER_MAX_LINES, or when the block cannot be had.
uint8_t* TBLallocRaster(int32_t slot, int32_t lines);
// The lines the slot's block holds when read as a raster table (0 for an empty slot).
int32_t TBLrasterLineCount(int32_t slot);
// Line line of the slot's table into out; false (out untouched) when there is no such line.
bool TBLrasterLine(int32_t slot, int64_t line, RasterLine& out);
// Field 0..2 of a line, sign-extended, and its store (low 16 bits kept); the line must exist.
int32_t TBLrasterField(int32_t slot, int32_t line, int32_t field);
void TBLsetRasterField(int32_t slot, int32_t line, int32_t field, int32_t value);
