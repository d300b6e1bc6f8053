// The palette and mosaic effects over 800x600 of random pixels, each beside the plain blit of
// the same area run in the same process: the counter x_plain is the effect's time per draw
// over the plain blit's.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/kernel_buffers.h"
#include "render/kernels/kernels.h"
#include "render/kernels/mosaic.h"
#include "render/kernels/palette.h"
#include "render/kernels/table_slots.h"

namespace {

using namespace kbench;

constexpr int32_t kPaletteSlot = 9;

uint32_t firstPick(uint32_t) { return 0; }

void setUp() {
  static Buffers buffers;
  gBuf = &buffers;
  std::mt19937 rng(7);
  Kernels.reset();
  BLTsetSurfaceResolver(benchResolver);
  TBLallocPalette(kPaletteSlot, 256);
  for (int32_t i = 0; i < 256; ++i) TBLsetPaletteEntry(kPaletteSlot, i, rng(), 0, 0);
}

void runEffect(benchmark::State& state, BlitKernel kernel, const int32_t* params, int32_t param0) {
  setUp();
  const BlitRandom pick = BLTengineRandom;
  BLTengineRandom = firstPick;
  DrawCellView cell{};
  cell.srcW = kW;
  cell.srcH = kH;
  const int32_t srcFactors[4] = {255, 255, 255, 0}, dstFactors[4] = {0, 0, 0, 0};
  BlitRequest rq = screenRequest(params);
  rq.srcFactors = srcFactors;
  rq.dstFactors = dstFactors;
  rq.effectParam0 = param0;
  {
    const DrawCellScope drawing(cell);
    timeBesidePlain(state, kernel, rq, rq);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  BLTengineRandom = pick;
  TableSlots.reset();
}

// The green channel looks up a ramp of 256 entries.
void BM_Palette(benchmark::State& s) {
  const int32_t params[18] = {kPaletteSlot, 256, 0xFF00, 8, 0};
  runEffect(s, BLTdrawPaletted, params, 0);
}
BENCHMARK(BM_Palette);

// Blocks of 8x8, each picking among a 4x4 grid of samples two pixels apart.
void BM_MosaicOfTheSource(benchmark::State& s) {
  const int32_t params[18] = {0, 0, 8, 8, 1, 0, -4, -4, 8, 8, 2, 2};
  runEffect(s, BLTdrawMosaic, params, 1);
}
BENCHMARK(BM_MosaicOfTheSource);

void BM_MosaicOfTheDestination(benchmark::State& s) {
  const int32_t params[18] = {0, 0, 8, 8, 1, 0, -4, -4, 8, 8, 2, 2};
  runEffect(s, BLTdrawMosaic, params, 2);
}
BENCHMARK(BM_MosaicOfTheDestination);

}  // namespace
