// Line-shift kernel.
#include "render/kernels/line_shift.h"

#include "render/kernels/raster_table.h"
#include "render/kernels/shifted_rows.h"

BlitResult BLTdrawLineShift(const BlitRequest& rq) {
  blt::ShiftedRows rows;
  if (!rows.open(rq)) return 0;
  static const int32_t kNone[6] = {};
  const int32_t* p = rq.effectParams ? rq.effectParams : kNone;
  const int32_t slot = p[0], drawLo = p[2], drawHi = p[3], shiftLo = p[4], shiftHi = p[5];
  // Rows above the clip still use up their lines. A row whose line lies outside the table (or a
  // slot with no table) is not drawn.
  for (int64_t y = rows.firstRow(), yEnd = rows.endRow(); y < yEnd; ++y) {
    RasterLine line;
    if (!TBLrasterLine(slot, int64_t(p[1]) + (y - rows.top), line)) continue;
    if (line.key < drawLo || line.key > drawHi) continue;
    const bool shifted = line.key >= shiftLo && line.key <= shiftHi;
    rows.draw(y, shifted ? line.shiftX : 0, shifted ? line.shiftY : 0);
  }
  return 1;
}
