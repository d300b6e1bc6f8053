// Raster tables.
#include "render/kernels/raster_table.h"

#include "host/bytes.h"
#include "host/invariant.h"
#include "render/kernels/table_slots.h"

// Sizes a slot's block for whole lines and reads or writes their 16-bit fields in place. No line
// count is stored: it is worked out from the block's byte size, and the line checks rest on it.
uint8_t* TBLallocRaster(int32_t slot, int32_t lines) {
  if (!TBLslot(slot) || lines < 0 || lines > RASTER_MAX_LINES) return nullptr;
  return TBLallocSlot(slot, uint32_t(lines) * RASTER_LINE_BYTES);
}

int32_t TBLrasterLineCount(int32_t slot) {
  const TableSlot* s = TBLslot(slot);
  if (!s || !s->block) return 0;
  // The division drops a partial last line: 20 bytes give 3 lines.
  return int32_t(s->byteSize / RASTER_LINE_BYTES);
}

bool TBLrasterLine(int32_t slot, int64_t line, RasterLine& out) {
  // A missing or empty slot counts 0 lines, so this test also keeps a null block from being read
  // below.
  if (line < 0 || line >= TBLrasterLineCount(slot)) return false;
  const uint8_t* p = TBLslot(slot)->block + line * RASTER_LINE_BYTES;
  out.shiftX = int16_t(HOSTreadU16(p));
  out.shiftY = int16_t(HOSTreadU16(p + 2));
  out.key = int16_t(HOSTreadU16(p + 4));
  return true;
}

int32_t TBLrasterField(int32_t slot, int32_t line, int32_t field) {
  TARVOSE_ASSERT(line >= 0 && line < TBLrasterLineCount(slot) && field >= 0 && field < 3);
  return int16_t(HOSTreadU16(TBLslot(slot)->block + int64_t(line) * RASTER_LINE_BYTES + field * 2));
}

void TBLsetRasterField(int32_t slot, int32_t line, int32_t field, int32_t value) {
  TARVOSE_ASSERT(line >= 0 && line < TBLrasterLineCount(slot) && field >= 0 && field < 3);
  // 65535 is stored as 0xFFFF and reads back as -1.
  HOSTwriteU16(TBLslot(slot)->block + int64_t(line) * RASTER_LINE_BYTES + field * 2, uint32_t(value) & 0xFFFF);
}
