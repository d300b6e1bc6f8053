// The wave and rotated quad kernels on each loop path, each iteration timed beside the plain
// blit of the same source area under the same blend; "x_plain" is the kernel's time over the
// plain blit's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/kernel_buffers.h"
#include "render/kernels/kernels.h"
#include "render/kernels/rotated_quad.h"
#include "render/kernels/wave.h"

namespace {

using namespace kbench;

// OPAQUE and SOURCE_ALPHA both draw the cell with BLEND_OPAQUE at 255 and differ in the cell's
// first word and in how the buffers are built; CELL_ALPHA alone lowers the cell to 128, under
// BLEND_ALPHA.
enum Blend { OPAQUE, CELL_ALPHA, SOURCE_ALPHA };
enum Effect { WAVE, ROTATED };

void runEffect(benchmark::State& state, Effect effect, Blend blend, int32_t path) {
  if (pathMissing(state, path)) return;
  Buffers buf(blend == SOURCE_ALPHA ? 1 : 0, blend == SOURCE_ALPHA ? 254 : 255);
  // gBuf points at a local, so it goes back to null before the function returns; otherwise it
  // would dangle into the next benchmark.
  gBuf = &buf;
  Kernels.reset();
  BLTsetSurfaceResolver(benchResolver);
  Kernels.Path = path;
  DrawCellView cell{0x10003, 255, 255, BLEND_OPAQUE};
  if (blend == CELL_ALPHA) cell = {0x10003, 255, 128, BLEND_ALPHA};
  if (blend == SOURCE_ALPHA) cell = {0x10001, 255, 255, BLEND_OPAQUE};
  const Rect clip{0, 0, kW, kH};
  // the wave: 8 pixels across, 4 rows down; the quad: 512 x 512 turned by 30 degrees about its middle
  const int32_t waveParams[18] = {8, 0, 300, 4, 1000, 500};
  // A full turn is 65536 steps, and 65536 * 30 / 360 gives 5461. The 256, 256 after it is the
  // middle of the 512 x 512 source area.
  const int32_t turnParams[18] = {5461, 256, 256};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.dstClip = &clip;
  rq.srcBounds = &clip;
  if (effect == WAVE) {
    rq.srcRect = {0, 0, kW, kH};
    rq.dstRect = {0, 0, kW, kH};
    rq.effectParams = waveParams;
  } else {
    rq.srcRect = {100, 40, 612, 552};
    rq.dstRect = {144, 44, 656, 556};
    rq.effectParams = turnParams;
  }
  // Copied once the rectangles are set, so both blits cover the same source and destination; only
  // the effect parameters are taken away.
  BlitRequest plain = rq;
  plain.effectParams = nullptr;
  const BlitKernel kernel = effect == WAVE ? BLTdrawWave : BLTdrawRotated;
  double plainSeconds = 0, kernelSeconds = 0;
  {
    const DrawCellScope drawing(cell);
    for (auto _ : state) {
      // The two calls alternate within each iteration, so a change in machine speed during the run
      // touches both sums. Only the kernel's time is reported as the iteration's.
      const double k = secondsPerCall([&] { return kernel(rq); });
      kernelSeconds += k;
      state.SetIterationTime(k);
      plainSeconds += secondsPerCall([&] { return BLTdrawPlain(plain); });
    }
  }
  // An iteration counts as one source area, 512 * 512 = 262144 pixels for the quad, to match a
  // time that is per call.
  const int64_t area = int64_t(rq.srcRect.right - rq.srcRect.left) * (rq.srcRect.bottom - rq.srcRect.top);
  state.SetItemsProcessed(state.iterations() * area);
  state.counters["x_plain"] = plainSeconds > 0 ? kernelSeconds / plainSeconds : 0;
  gBuf = nullptr;
}

// UseManualTime makes the library report what SetIterationTime was given; on its own clock the
// plain blit inside the loop would count too.
#define EFFECT_BENCH(name, effect, blend)                                                                    \
  void BM_##name##_Reference(benchmark::State& s) { runEffect(s, effect, blend, BLT_PATH_SCALAR); }          \
  void BM_##name##_Sse2(benchmark::State& s) { runEffect(s, effect, blend, BLT_PATH_SSE2); }                 \
  void BM_##name##_Avx2(benchmark::State& s) { runEffect(s, effect, blend, BLT_PATH_AVX2); }                 \
  BENCHMARK(BM_##name##_Reference)->UseManualTime();                                                         \
  BENCHMARK(BM_##name##_Sse2)->UseManualTime();                                                              \
  BENCHMARK(BM_##name##_Avx2)->UseManualTime();

EFFECT_BENCH(WaveOpaque, WAVE, OPAQUE)
EFFECT_BENCH(WaveCellAlpha128, WAVE, CELL_ALPHA)
EFFECT_BENCH(WaveSourceAlpha, WAVE, SOURCE_ALPHA)
EFFECT_BENCH(RotatedOpaque, ROTATED, OPAQUE)
EFFECT_BENCH(RotatedCellAlpha128, ROTATED, CELL_ALPHA)
EFFECT_BENCH(RotatedSourceAlpha, ROTATED, SOURCE_ALPHA)

}  // namespace
