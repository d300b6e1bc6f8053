// The mask-alpha and displacement-map kernels over 800x600 of random pixels, each on the plain
// loops, SSE2 and AVX2 where it has them. Each run times the plain blit of the same area with
// the same cell first and reports vs_plain: the kernel's time per call over the plain blit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "bench/kernel_buffers.h"
#include "render/kernels/displace.h"
#include "render/kernels/kernels.h"
#include "render/kernels/mask_blit.h"
#include "render/kernels/table_slots.h"

namespace {

using namespace kbench;

constexpr int32_t kTableSlot = 31;

// 4 bits of blue and 4 of green: 256 entries, moves of up to 4 pixels, strengths 1 to 255.
void fillMapTable() {
  uint8_t* t = TBLallocSlot(kTableSlot, 256 * 8);
  std::mt19937 rng(3);
  for (int32_t i = 0; i < 256; ++i) {
    t[i * 8 + 3] = uint8_t(1 + rng() % 255);
    t[i * 8 + 4] = uint8_t(int8_t(int32_t(rng() % 9) - 4));
    t[i * 8 + 5] = t[i * 8 + 4] & 0x80 ? 0xFF : 0;
    t[i * 8 + 6] = uint8_t(int8_t(int32_t(rng() % 9) - 4));
    t[i * 8 + 7] = t[i * 8 + 6] & 0x80 ? 0xFF : 0;
  }
}

enum Work { MASKED, MASKED_SOURCE_ALPHA, WINDOW, OFFSET, DISPLACED };

void runEffect(benchmark::State& state, Work work, int32_t path) {
  if (pathMissing(state, path)) return;
  Buffers buf;
  gBuf = &buf;
  Kernels.reset();
  BLTsetSurfaceResolver(benchResolver);
  Kernels.Path = path;
  DrawCellView cell{0x10003, 255, 255, BLEND_OPAQUE};
  if (work == MASKED_SOURCE_ALPHA) cell = {0x10001, 255, 160, BLEND_ALPHA};
  if (work == DISPLACED) fillMapTable();
  int32_t params[18] = {1, 0, 0, 0, 0, 0, 0};
  if (work == WINDOW) params[4] = 64, params[5] = 192, params[6] = 256;
  if (work == DISPLACED) params[0] = kTableSlot, params[1] = 4, params[2] = 4, params[3] = 0;
  BlitRequest rq = screenRequest(params);
  rq.effectParam0 = 3;
  const BlitKernel kernel = work == WINDOW      ? BLTdrawMaskWindow
                            : work == OFFSET    ? BLTdrawMaskOffset
                            : work == DISPLACED ? BLTdrawDisplaced
                                                : BLTdrawMasked;
  {
    const DrawCellScope drawing(cell);
    timeBesidePlain(state, kernel, rq, rq, "vs_plain", 20);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  TBLreleaseSlot(kTableSlot);
  gBuf = nullptr;
}

#define MASK_BENCH(name, work)                                                            \
  void BM_##name##_Reference(benchmark::State& s) { runEffect(s, work, BLT_PATH_SCALAR); } \
  void BM_##name##_Sse2(benchmark::State& s) { runEffect(s, work, BLT_PATH_SSE2); }         \
  void BM_##name##_Avx2(benchmark::State& s) { runEffect(s, work, BLT_PATH_AVX2); }         \
  BENCHMARK(BM_##name##_Reference);                                                       \
  BENCHMARK(BM_##name##_Sse2);                                                            \
  BENCHMARK(BM_##name##_Avx2);

MASK_BENCH(MaskOpaque, MASKED)
MASK_BENCH(MaskSourceAlpha, MASKED_SOURCE_ALPHA)
MASK_BENCH(MaskWindow, WINDOW)
MASK_BENCH(MaskOffset, OFFSET)

// One loop only, pixel by pixel wherever each one lands; beside the plain blit's fastest loops.
void BM_Displaced(benchmark::State& s) { runEffect(s, DISPLACED, BLTbestPath()); }
BENCHMARK(BM_Displaced);

}  // namespace
