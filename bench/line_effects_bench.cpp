// The line, polyline and instance effects over 800x600 of random pixels, each beside a plain
// blit of the same number of pixels measured in the same run: the counter vs_plain is the
// effect's time per draw over the plain blit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/kernel_buffers.h"
#include "host/bytes.h"
#include "render/kernels/line_effects.h"
#include "render/kernels/table_slots.h"

namespace {

using namespace kbench;

constexpr int32_t kSlot = 3;

using Clock = std::chrono::steady_clock;

// Seconds per call of a plain opaque blit of w x h pixels.
double plainSeconds(int32_t w, int32_t h) {
  const Rect clip{0, 0, kW, kH};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.dstRect = {0, 0, w, h};
  rq.srcRect = {0, 0, w, h};
  rq.dstClip = &clip;
  rq.srcBounds = &clip;
  DrawCellView cell{};
  cell.drawFlags = 0x10001;  // the source alpha weighs the draw, as a cell's picture does
  const DrawCellScope drawing(cell);
  int64_t calls = 0;
  const Clock::time_point start = Clock::now();
  Clock::duration spent{};
  while ((spent = Clock::now() - start) < std::chrono::milliseconds(200)) {
    for (int i = 0; i < 16; ++i) BLTdrawPlain(rq);
    calls += 16;
  }
  return std::chrono::duration<double>(spent).count() / double(calls);
}

void putFloat(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  HOSTwriteU32(p, bits);
}

enum Work { LINE_OPAQUE, LINE_ALPHA, LINE_SHORT, POLYLINE, INSTANCES };

void runEffect(benchmark::State& state, Work work) {
  Buffers buf;
  gBuf = &buf;
  Kernels.reset();
  BLTsetSurfaceResolver(benchResolver);
  TableSlots.reset();

  DrawCellView cell{};
  if (work == LINE_ALPHA) cell = DrawCellView{0x10003, 255, 128, BLEND_ALPHA};
  const Rect clip{0, 0, kW, kH};
  int32_t dstFactors[4] = {0, 0, 0, 0}, srcFactors[4] = {255, 255, 255, 0};
  if (work == LINE_ALPHA)
    for (int32_t& f : dstFactors) f = 127;
  int32_t params[18] = {};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.dstClip = &clip;
  rq.srcBounds = &clip;
  rq.dstFactors = dstFactors;
  rq.srcFactors = srcFactors;
  rq.effectParams = params;
  BlitKernel kernel = BLTdrawLine;
  int32_t areaW = 0, areaH = 0;  // the plain blit to compare with

  if (work == LINE_OPAQUE || work == LINE_ALPHA) {
    const int32_t p[8] = {int32_t(0xFF4080C0u), 100, 100, 700, 500, 8, 0, 0};
    std::memcpy(params, p, sizeof p);
    areaW = 610, areaH = 410;
  } else if (work == LINE_SHORT) {
    // a streak particle: width 1, a few pixels long
    const int32_t p[8] = {int32_t(0x000FFFFFu), 300, 300, 312, 305, 1, 0, 0};
    std::memcpy(params, p, sizeof p);
    areaW = 16, areaH = 10;
  } else if (work == POLYLINE) {
    // a zigzag of 64 points across the screen
    uint8_t* rows = TBLallocSlot(kSlot, 64 * POLYLINE_POINT_BYTES);
    for (int32_t i = 0; i < 64; ++i) {
      putFloat(rows + i * POLYLINE_POINT_BYTES + 4, float(i * 11));
      putFloat(rows + i * POLYLINE_POINT_BYTES + 8, float((i & 1) * 300));
    }
    const int32_t p[8] = {kSlot, 0, 64, 0, int32_t(0xFF4080C0u), 3, 0, 0};
    std::memcpy(params, p, sizeof p);
    cell.x = 50, cell.y = 150;
    kernel = BLTdrawPolyline;
    areaW = 700, areaH = 300;
  } else {
    // 64 copies of a 64 x 64 picture on an 8 x 8 grid, half of them at scale 1.5
    uint8_t* rows = TBLallocSlot(kSlot, 64 * INSTANCE_POINT_BYTES);
    for (int32_t i = 0; i < 64; ++i) {
      uint8_t* row = rows + i * INSTANCE_POINT_BYTES;
      const float scale = (i & 1) ? 1.5f : 1.0f;
      putFloat(row + 4, float(40 + (i % 8) * 90));
      putFloat(row + 8, float(40 + (i / 8) * 70));
      putFloat(row + 20, scale);
      putFloat(row + 24, scale);
    }
    const int32_t p[3] = {kSlot, 0, 64};
    std::memcpy(params, p, sizeof p);
    cell.drawFlags = 0x10001;
    cell.originX = 32, cell.originY = 32, cell.srcW = 64, cell.srcH = 64;
    rq.srcRect = {0, 0, 64, 64};
    kernel = BLTdrawInstances;
    // 32 copies of 64 x 64 and 32 of 96 x 96
    areaW = 512, areaH = 32 * 64 * 64 / 512 + 32 * 96 * 96 / 512;
  }

  const double plain = plainSeconds(areaW, areaH);
  int64_t calls = 0;
  const Clock::time_point start = Clock::now();
  {
    const DrawCellScope drawing(cell);
    for (auto _ : state) {
      benchmark::DoNotOptimize(kernel(rq));
      benchmark::ClobberMemory();
      ++calls;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (calls > 0) state.counters["vs_plain"] = seconds / double(calls) / plain;
  state.SetItemsProcessed(state.iterations() * int64_t(areaW) * areaH);
  TableSlots.reset();
  gBuf = nullptr;
}

void BM_LineOpaque(benchmark::State& s) { runEffect(s, LINE_OPAQUE); }
void BM_LineAlpha128(benchmark::State& s) { runEffect(s, LINE_ALPHA); }
void BM_LineStreak(benchmark::State& s) { runEffect(s, LINE_SHORT); }
void BM_Polyline64(benchmark::State& s) { runEffect(s, POLYLINE); }
void BM_Instances64(benchmark::State& s) { runEffect(s, INSTANCES); }
BENCHMARK(BM_LineOpaque);
BENCHMARK(BM_LineAlpha128);
BENCHMARK(BM_LineStreak);
BENCHMARK(BM_Polyline64);
BENCHMARK(BM_Instances64);

}  // namespace
