// Sine raster wave kernel: per row one sideways offset and one source-row offset, the row itself
// drawn as the plain kernel draws it.
#include "render/kernels/wave.h"

#include "render/kernels/kernel_trig.h"
#include "render/kernels/shifted_rows.h"

namespace {

// (sine x amplitude) >> 16 on the 32-bit product, which wraps for large amplitudes.
int32_t offsetOf(int32_t amplitude, uint32_t phase) {
  const int32_t sine = BLTengineSin16(int32_t(phase));
  return int32_t(uint32_t(int64_t(sine) * amplitude)) >> 16;
}

}  // namespace

BlitResult BLTdrawWave(const BlitRequest& rq) {
  blt::ShiftedRows rows;
  if (!rows.open(rq)) return 0;
  if (!BLTengineSin16) return 1;
  const int32_t* p = rq.effectParams;
  const int32_t ampX = p ? p[0] : 0, phaseX = p ? p[1] : 0, stepX = p ? p[2] : 0;
  const int32_t ampY = p ? p[3] : 0, phaseY = p ? p[4] : 0, stepY = p ? p[5] : 0;
  // Rows above the clip only advance the phases, so the first drawn row starts there at once.
  for (int64_t y = rows.firstRow(), yEnd = rows.endRow(); y < yEnd; ++y) {
    const uint32_t k = uint32_t(y - rows.top);
    rows.draw(y, offsetOf(ampX, uint32_t(phaseX) + k * uint32_t(stepX)),
              offsetOf(ampY, uint32_t(phaseY) + k * uint32_t(stepY)));
  }
  return 1;
}
