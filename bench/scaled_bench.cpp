// Scaled blits onto 800x600 at 2x and 1.5x, opaque and by source alpha, each iteration running
// the kernel and pixman's nearest scale of the same area in turn; "vs_pixman" is pixman's time
// over the kernel's (above 1: the kernel is ahead).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <vector>

#include "bench/kernel_buffers.h"
#include "render/kernels/kernels.h"

namespace {

using namespace kbench;
using Clock = std::chrono::steady_clock;

// sourceW x sourceH stretched over the whole destination.
void runScaledPair(benchmark::State& state, int32_t sourceW, int32_t sourceH, bool bySourceAlpha) {
  Buffers buf(bySourceAlpha ? 1 : 0, bySourceAlpha ? 254 : 255);
  // A copy, so both sides start from the same destination pixels but never write into each
  // other's.
  std::vector<uint32_t> pixmanDst = buf.dst;
  gBuf = &buf;
  Kernels.reset();
  BLTsetSurfaceResolver(benchResolver);
  DrawCellView cell{bySourceAlpha ? 0x10001u : 0x10003u, 255, 255, BLEND_OPAQUE};
  const Rect clip{0, 0, kW, kH};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.dstRect = {0, 0, kW, kH};
  // Only the top left sourceW x sourceH of the full-size source is read.
  rq.srcRect = {0, 0, sourceW, sourceH};
  rq.dstClip = &clip;

  // Pixman works directly on these vectors' memory, so they must outlive the images; the stride is
  // in bytes, 3200 a row.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, buf.src.data(), kW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, pixmanDst.data(), kW * 4);
  pixman_transform_t t;
  // The transform maps destination to source, so its factor is the inverse of the enlargement: 400
  // / 800 gives 0.5 for the 2x case, 32768 in 16.16 fixed point.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sourceW) / kW), pixman_double_to_fixed(double(sourceH) / kH));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const pixman_op_t op = bySourceAlpha ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;

  double kernelSeconds = 0, pixmanSeconds = 0;
  {
    const DrawCellScope drawing(cell);
    for (auto _ : state) {
      const auto t0 = Clock::now();
      benchmark::DoNotOptimize(BLTdrawScaled(rq));
      // Makes the compiler treat the pixels as observed, so the writes can't be dropped or moved
      // past the clock reading that follows.
      benchmark::ClobberMemory();
      const auto t1 = Clock::now();
      pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
      benchmark::ClobberMemory();
      const auto t2 = Clock::now();
      // Two sums are kept because the library's own time for an iteration covers both draws
      // together.
      kernelSeconds += std::chrono::duration<double>(t1 - t0).count();
      pixmanSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
  }
  // Releases the image objects only; the pixels belong to the vectors.
  pixman_image_unref(src);
  pixman_image_unref(dst);
  // buf is local, so the global pointer must not outlast it.
  gBuf = nullptr;
  const double n = double(state.iterations());
  state.counters["kernel_us"] = kernelSeconds / n * 1e6;
  state.counters["pixman_us"] = pixmanSeconds / n * 1e6;
  state.counters["vs_pixman"] = kernelSeconds > 0 ? pixmanSeconds / kernelSeconds : 0;
}

void BM_ScaledTwiceOpaqueVsPixmanSrc(benchmark::State& s) { runScaledPair(s, kW / 2, kH / 2, false); }
void BM_ScaledTwiceSourceAlphaVsPixmanOver(benchmark::State& s) { runScaledPair(s, kW / 2, kH / 2, true); }
// Integer division makes the source 533 x 400, so the horizontal scale is slightly above 1.5.
void BM_ScaledOneAndHalfOpaqueVsPixmanSrc(benchmark::State& s) { runScaledPair(s, kW * 2 / 3, kH * 2 / 3, false); }
void BM_ScaledOneAndHalfSourceAlphaVsPixmanOver(benchmark::State& s) {
  runScaledPair(s, kW * 2 / 3, kH * 2 / 3, true);
}
BENCHMARK(BM_ScaledTwiceOpaqueVsPixmanSrc);
BENCHMARK(BM_ScaledTwiceSourceAlphaVsPixmanOver);
BENCHMARK(BM_ScaledOneAndHalfOpaqueVsPixmanSrc);
BENCHMARK(BM_ScaledOneAndHalfSourceAlphaVsPixmanOver);

}  // namespace
