// Drawing kernels over 800x600 of random pixels: each workload on the plain loops, SSE2 and
// AVX2, each call timed beside pixman doing the same work on the same buffers; "x_pixman" is
// pixman's time over the kernel's, so above 1 the kernel is ahead. The name says what pixman does.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>

#include "bench/kernel_buffers.h"
#include "render/kernels/kernels.h"

namespace {

using namespace kbench;

enum Work { OPAQUE, CELL_ALPHA, SOURCE_ALPHA, ADD, SCALED, FILL };

// pixman's counterparts: SRC for the copy; an x8r8g8b8 source OVER through a solid mask of the
// cell alpha (the kernel ignores the source's alpha); OVER by the source alpha; ADD through a
// solid mask of the cell alpha (the kernel weights the source before adding); a nearest-filtered
// scale; a translucent OVER fill of the colour weighted by the cell alpha.
struct Pixman {
  Work work;
  pixman_image_t* src;
  pixman_image_t* dst;
  pixman_image_t* mask = nullptr;
  pixman_color_t colour{};
  pixman_box32_t box{0, 0, kW, kH};

  Pixman(Work w, Buffers& buf) : work(w) {
    const pixman_format_code_t srcFormat = w == CELL_ALPHA ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
    src = pixman_image_create_bits(srcFormat, kW, kH, buf.src.data(), kW * 4);
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, buf.dst.data(), kW * 4);
    const uint16_t cellAlpha = w == ADD ? 200 * 257 : 128 * 257;
    const pixman_color_t solid{0, 0, 0, cellAlpha};
    if (w == CELL_ALPHA || w == ADD) mask = pixman_image_create_solid_fill(&solid);
    if (w == SCALED) {
      pixman_transform_t t;
      pixman_transform_init_scale(&t, pixman_double_to_fixed(2.0 / 3.0), pixman_double_to_fixed(2.0 / 3.0));
      pixman_image_set_transform(src, &t);
      pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    // 0xFF4080C0 at alpha 128, premultiplied as pixman takes it
    colour = {0x2020, 0x4040, 0x6060, 0x8080};
  }
  ~Pixman() {
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
  }
  void run() {
    switch (work) {
      case OPAQUE: pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case CELL_ALPHA: pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case SOURCE_ALPHA: pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case ADD: pixman_image_composite32(PIXMAN_OP_ADD, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case SCALED: pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case FILL: pixman_image_fill_boxes(PIXMAN_OP_OVER, dst, &colour, 1, &box); break;
    }
    benchmark::ClobberMemory();
  }
};

void runKernel(benchmark::State& state, Work work, int32_t path) {
  if (pathMissing(state, path)) return;
  Buffers buf(work == SOURCE_ALPHA ? 1 : 0, work == SOURCE_ALPHA ? 254 : 255);
  gBuf = &buf;
  Kernels.reset();
  BLTsetSurfaceResolver(benchResolver);
  Kernels.Path = path;
  DrawCellView cell{0x10003, 255, 255, BLEND_OPAQUE};
  if (work == CELL_ALPHA) cell = {0x10003, 255, 128, BLEND_ALPHA};
  if (work == SOURCE_ALPHA) cell = {0x10001, 255, 255, BLEND_OPAQUE};
  if (work == ADD) cell = {0x10003, 255, 200, BLEND_ADD};
  if (work == FILL) cell = {0x10003, 255, 128, BLEND_ALPHA};
  const Rect clip{0, 0, kW, kH};
  int32_t params[18] = {int32_t(0xFF4080C0u)};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.dstRect = {0, 0, kW, kH};
  rq.srcRect = work == SCALED ? Rect{0, 0, kW * 2 / 3, kH * 2 / 3} : Rect{0, 0, kW, kH};
  rq.dstClip = &clip;
  rq.srcBounds = &clip;
  rq.effectParams = params;
  const BlitKernel kernel = work == SCALED ? BLTdrawScaled : (work == FILL ? BLTfillColour : BLTdrawPlain);
  Pixman yardstick(work, buf);
  double kernelSeconds = 0, pixmanSeconds = 0;
  {
    const DrawCellScope drawing(cell);
    for (auto _ : state) {
      const double k = secondsPerCall([&] {
        benchmark::DoNotOptimize(kernel(rq));
        benchmark::ClobberMemory();
      });
      kernelSeconds += k;
      state.SetIterationTime(k);
      pixmanSeconds += secondsPerCall([&] { yardstick.run(); });
    }
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  state.counters["x_pixman"] = kernelSeconds > 0 ? pixmanSeconds / kernelSeconds : 0;
  gBuf = nullptr;
}

void BM_Copy(benchmark::State& state) {
  Buffers buf(0, 255);
  for (auto _ : state) {
    std::memcpy(buf.dst.data(), buf.src.data(), buf.src.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Copy);

void runPixman(benchmark::State& state, Work work) {
  Buffers buf(work == SOURCE_ALPHA ? 1 : 0, work == SOURCE_ALPHA ? 254 : 255);
  Pixman yardstick(work, buf);
  for (auto _ : state) yardstick.run();
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

#define KERNEL_BENCH(name, work)                                                              \
  void BM_##name##_Reference(benchmark::State& s) { runKernel(s, work, BLT_PATH_SCALAR); }     \
  void BM_##name##_Sse2(benchmark::State& s) { runKernel(s, work, BLT_PATH_SSE2); }             \
  void BM_##name##_Avx2(benchmark::State& s) { runKernel(s, work, BLT_PATH_AVX2); }             \
  void BM_##name##_PixmanAlone(benchmark::State& s) { runPixman(s, work); }                   \
  BENCHMARK(BM_##name##_Reference)->UseManualTime();                                          \
  BENCHMARK(BM_##name##_Sse2)->UseManualTime();                                               \
  BENCHMARK(BM_##name##_Avx2)->UseManualTime();                                               \
  BENCHMARK(BM_##name##_PixmanAlone);

KERNEL_BENCH(PlainOpaque_vsPixmanSrc, OPAQUE)
KERNEL_BENCH(CellAlpha128_vsPixmanX8OverMask, CELL_ALPHA)
KERNEL_BENCH(SourceAlpha_vsPixmanOver, SOURCE_ALPHA)
KERNEL_BENCH(AddAlpha200_vsPixmanAddMask, ADD)
KERNEL_BENCH(Scaled, SCALED)
KERNEL_BENCH(FillAlpha128_vsPixmanOverTranslucent, FILL)

}  // namespace
