// The line-shift, blur and number effects over 800x600 of random pixels, each beside the plain
// blit of the same area run in the same process: the counter x_plain is the effect's time per
// draw over the plain blit's.
#include <benchmark/benchmark.h>

#include "bench/kernel_buffers.h"
#include "render/kernels/blur.h"
#include "render/kernels/kernels.h"
#include "render/kernels/line_shift.h"
#include "render/kernels/number.h"
#include "render/kernels/raster_table.h"
#include "render/kernels/table_slots.h"

namespace {

using namespace kbench;

constexpr int32_t kRasterSlot = 5;
// A picture cell (its alpha weighs the draw) or an opaque copy.
DrawCellView cellFor(bool srcAlpha) {
  DrawCellView cell{};
  if (srcAlpha) cell.drawFlags = 0x10001;
  return cell;
}

void runOverScreen(benchmark::State& state, BlitKernel kernel, const int32_t* params, bool srcAlpha,
                   int32_t path = BLTbestPath()) {
  static Buffers buffers;
  gBuf = &buffers;
  Kernels.reset();
  BLTsetSurfaceResolver(benchResolver);
  Kernels.Path = path;
  DrawCellView cell = cellFor(srcAlpha);
  {
    const DrawCellScope drawing(cell);
    const BlitRequest rq = screenRequest(params);
    timeBesidePlain(state, kernel, rq, rq);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  gBuf = nullptr;
}

// Every row moved by a sine of 12 pixels across and 3 down, half the rows' keys outside the
// shift range.
void lineShift(benchmark::State& state, bool srcAlpha) {
  TBLallocRaster(kRasterSlot, kH);
  for (int32_t j = 0; j < kH; ++j) {
    TBLsetRasterField(kRasterSlot, j, RASTER_SHIFT_X, (j * 7) % 25 - 12);
    TBLsetRasterField(kRasterSlot, j, RASTER_SHIFT_Y, (j * 3) % 7 - 3);
    TBLsetRasterField(kRasterSlot, j, RASTER_KEY, j & 1);
  }
  const int32_t params[18] = {kRasterSlot, 0, 0, 1, 0, 0};
  runOverScreen(state, BLTdrawLineShift, params, srcAlpha);
  TableSlots.reset();
}
void BM_LineShiftOpaque(benchmark::State& s) { lineShift(s, false); }
void BM_LineShiftSourceAlpha(benchmark::State& s) { lineShift(s, true); }
BENCHMARK(BM_LineShiftOpaque);
BENCHMARK(BM_LineShiftSourceAlpha);

// The packed passes, and the plain per-channel loops they must match.
void blur(benchmark::State& state, int32_t p2, int32_t p3, bool srcAlpha, int32_t path) {
  const int32_t params[18] = {0, p2, p3};
  runOverScreen(state, BLTdrawBlurred, params, srcAlpha, path);
}
void BM_BlurBothWays(benchmark::State& s) { blur(s, 1900, 1500, true, BLTbestPath()); }
void BM_BlurBothWays_Reference(benchmark::State& s) { blur(s, 1900, 1500, true, BLT_PATH_SCALAR); }
void BM_BlurOneWay(benchmark::State& s) { blur(s, 1500, 0, false, BLTbestPath()); }
void BM_BlurOneWay_Reference(benchmark::State& s) { blur(s, 1500, 0, false, BLT_PATH_SCALAR); }
BENCHMARK(BM_BlurBothWays);
BENCHMARK(BM_BlurBothWays_Reference);
BENCHMARK(BM_BlurOneWay);
BENCHMARK(BM_BlurOneWay_Reference);

// Eight glyphs of 32 x 48 padded with zeros, beside one plain blit of 256 x 48.
void BM_NumberEightGlyphs(benchmark::State& state) {
  static Buffers buffers;
  gBuf = &buffers;
  Kernels.reset();
  BLTsetSurfaceResolver(benchResolver);
  DrawCellView cell = cellFor(true);
  cell.x = 500, cell.y = 200, cell.srcW = 32, cell.srcH = 48;
  const int32_t params[18] = {8, 0, 0, 0, 0, 32, 4711};
  BlitRequest rq = screenRequest(params);
  rq.dstRect = {0, 200, 0, 248};
  rq.srcRect = {0, 0, 0, 48};
  BlitRequest plain = rq;
  plain.dstRect = {244, 200, 500, 248};
  plain.srcRect = {0, 0, 256, 48};
  {
    const DrawCellScope drawing(cell);
    timeBesidePlain(state, BLTdrawNumber, rq, plain);
  }
  state.SetItemsProcessed(state.iterations() * 8 * 32 * 48);
  gBuf = nullptr;
}
BENCHMARK(BM_NumberEightGlyphs);

}  // namespace
