// One whole compositor frame: 64 alpha-blended 256 x 256 cells redrawn onto the back buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "platform/display/surface.h"
#include "render/clip_rects.h"
#include "render/compositor.h"
#include "render/kernels/kernels.h"
#include "script/cells.h"
#include "shell/frame.h"

namespace {

// Rows are reached through the pitch, in bytes, since a row may take more memory than width * 4.
// The slot must already hold a surface.
void noise(int32_t slot, std::mt19937& rng) {
  const Surface* s = DXGLsurf(slot);
  for (int32_t y = 0; y < s->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(s->pixels + size_t(s->pitch) * size_t(y));
    for (int32_t x = 0; x < s->width; ++x) row[x] = rng();
  }
}

void BM_CompositorFrame64AlphaCells(benchmark::State& state) {
  Surfaces.reset();
  Cells.reset();
  Compositor.reset();
  ClipRects.reset();
  Kernels.reset();
  // Set after Kernels.reset(), so that the reset cannot undo the path chosen by the benchmark's
  // argument.
  Kernels.Path = int32_t(state.range(0));
  std::mt19937 rng(7);
  DXGLcreateSurf(SURF_BACK, 800, 600, 0);
  DXGLcreateSurf(1, 256, 256, 0);
  noise(SURF_BACK, rng);
  noise(1, rng);
  for (int32_t n = 0; n < 64; ++n) {
    Cell* c = SCRallocCell(n);
    c->source = 1;
    c->srcW = c->srcH = 256;
    // The last cell, n = 63, starts at (476, 301) and ends at (732, 557), so the cells overlap
    // heavily but none is cut by the 800 x 600 back buffer.
    c->x = (n % 8) * 68;
    c->y = (n / 8) * 43;
    c->priority = n;
    c->visible = 1;
    c->blend = BLEND_ALPHA;
    c->alpha = 128;
  }
  for (auto _ : state) {
    // Requested again on each pass, because nothing in the scene changes between passes.
    Frame.FullRedrawRequest = 1;
    DRWcollectCells();
    DRWsortCells();
    benchmark::DoNotOptimize(DRWdrawLayer());
    Compositor.DirtyRectCount = 0;
    DRWdrawOverlays(0x80000000u);
    DRWclearChanged();
    benchmark::ClobberMemory();
  }
  // Items are pixels, with overlaps counted for each cell: 4,194,304 a frame.
  state.SetItemsProcessed(int64_t(state.iterations()) * 64 * 256 * 256);
  state.SetLabel(state.range(0) == BLT_PATH_SCALAR ? "reference" : state.range(0) == BLT_PATH_SSE2 ? "sse2" : "avx2");
  Cells.reset();
  Surfaces.reset();
  Frame.FullRedrawRequest = 0;
}

}  // namespace

BENCHMARK(BM_CompositorFrame64AlphaCells)
    ->Arg(BLT_PATH_SCALAR)
    ->Arg(BLT_PATH_SSE2)
    ->Arg(BLT_PATH_AVX2)
    ->Unit(benchmark::kMillisecond);
