// Drawing kernels over 800x600 of random pixels: each workload on the plain loops, SSE2 and
// AVX2, beside a plain copy of the same bytes and pixman doing the nearest operation it has.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_surfaces.h"
#include "render/kernels/kernels.h"

namespace {

using namespace bench;

enum Work { OPAQUE, CELL_ALPHA, SOURCE_ALPHA, ADD, SCALED, FILL };

void runKernel(benchmark::State& state, Work work, int32_t path) {
  if (path == BLT_PATH_AVX2 && BLTbestPath() != BLT_PATH_AVX2) {
    state.SkipWithError("no AVX2 here");
    return;
  }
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
  {
    const DrawCellScope drawing(cell);
    for (auto _ : state) {
      benchmark::DoNotOptimize(kernel(rq));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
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

// pixman's nearest counterparts: SRC for the copy, OVER by a solid mask for the cell alpha,
// OVER for the source alpha, ADD, a nearest-filtered scale, and a rectangle fill.
void runPixman(benchmark::State& state, Work work) {
  Buffers buf(work == SOURCE_ALPHA ? 1 : 0, work == SOURCE_ALPHA ? 254 : 255);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, buf.src.data(), kW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, buf.dst.data(), kW * 4);
  pixman_color_t half{0, 0, 0, 0x8080};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  if (work == SCALED) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(2.0 / 3.0), pixman_double_to_fixed(2.0 / 3.0));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  pixman_color_t colour{0xC0C0, 0x8080, 0x4040, 0xFFFF};
  pixman_box32_t box{0, 0, kW, kH};
  for (auto _ : state) {
    switch (work) {
      case OPAQUE: pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case CELL_ALPHA: pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case SOURCE_ALPHA: pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case ADD: pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case SCALED: pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); break;
      case FILL: pixman_image_fill_boxes(PIXMAN_OP_OVER, dst, &colour, 1, &box); break;
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

#define KERNEL_BENCH(name, work)                                                          \
  void BM_##name##_Reference(benchmark::State& s) { runKernel(s, work, BLT_PATH_SCALAR); } \
  void BM_##name##_Sse2(benchmark::State& s) { runKernel(s, work, BLT_PATH_SSE2); }         \
  void BM_##name##_Avx2(benchmark::State& s) { runKernel(s, work, BLT_PATH_AVX2); }         \
  void BM_##name##_Pixman(benchmark::State& s) { runPixman(s, work); }                    \
  BENCHMARK(BM_##name##_Reference);                                                       \
  BENCHMARK(BM_##name##_Sse2);                                                            \
  BENCHMARK(BM_##name##_Avx2);                                                            \
  BENCHMARK(BM_##name##_Pixman);

KERNEL_BENCH(PlainOpaque, OPAQUE)
KERNEL_BENCH(CellAlpha128, CELL_ALPHA)
KERNEL_BENCH(SourceAlpha, SOURCE_ALPHA)
KERNEL_BENCH(Add, ADD)
KERNEL_BENCH(Scaled, SCALED)
KERNEL_BENCH(Fill, FILL)

}  // namespace
