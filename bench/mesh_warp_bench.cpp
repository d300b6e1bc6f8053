// The mesh warp over 800x592 of random pixels through a rippled mesh, beside the plain blit of
// the same area run in the same process: the counter x_plain is the warp's time per draw over
// the plain blit's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "bench/kernel_buffers.h"
#include "render/kernels/kernels.h"
#include "render/kernels/mesh_warp.h"
#include "render/kernels/table_slots.h"

namespace {

using namespace kbench;

// Times one mesh-warp draw for a chosen blend, alpha and kernel path. Each benchmark argument is a
// path that goes through runWarp, which resets the shared kernel state before setting the path and
// resolver, fills the mesh slot, and then builds the request whose first parameter names that
// slot. The slot tables are reset again after the timing. Cells are 16 pixels square and whole, so
// 600 / 16 gives 37 rows and a height of 592.
constexpr int32_t kMeshSlot = 9, kColumns = kW / 16, kRows = kH / 16;

void rippleMesh() {
  const int32_t w = kColumns + 1, h = kRows + 1;
  // A header of two 16-bit counts, then 4 bytes per point: 51 x 38 points take 7756 bytes.
  uint8_t* b = TBLallocSlot(kMeshSlot, uint32_t(4 + 4 * w * h));
  const uint16_t size[2] = {uint16_t(w), uint16_t(h)};
  std::memcpy(b, size, 4);
  MeshView m;
  BLTmeshView(kMeshSlot, m);
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) {
      // The 1e-9 keeps the divisions below finite should a point fall exactly on the centre.
      const double dx = c - w / 2.0, dy = r - h / 2.0, d = std::sqrt(dx * dx + dy * dy) + 1e-9;
      // Points move along the radius by up to 6 either way: at c = 25, r = 19, d is 0.5 and s
      // about 5.5, stored as (-5, 0).
      const double s = 6 * std::cos(d * 0.8);
      m.at(c, r) = MeshPoint{int16_t(s * dx / d), int16_t(s * dy / d)};
    }
}

void runWarp(benchmark::State& state, int32_t blend, int32_t alpha, uint32_t drawFlags, int32_t path) {
  if (pathMissing(state, path)) return;
  static Buffers buffers;
  gBuf = &buffers;
  Kernels.reset();
  Kernels.Path = path;
  BLTsetSurfaceResolver(benchResolver);
  rippleMesh();
  DrawCellView cell{};
  cell.srcW = kW;
  cell.srcH = kH;
  cell.blend = blend;
  cell.alpha = alpha;
  cell.drawFlags = drawFlags;
  const Rect area{0, 0, kW, kRows * 16};
  const int32_t srcFactors[4] = {255, 255, 255, 0}, dstFactors[4] = {0, 0, 0, 0};
  const int32_t params[18] = {kMeshSlot, 0, 0, kColumns, kRows};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.dstRect = area;
  rq.srcRect = area;
  rq.dstClip = &area;
  rq.srcBounds = &area;
  rq.srcFactors = srcFactors;
  rq.dstFactors = dstFactors;
  rq.effectParams = params;
  {
    const DrawCellScope drawing(cell);
    timeBesidePlain(state, BLTdrawMeshWarp, rq, rq);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(area.right) * area.bottom);
  TableSlots.reset();
}

void BM_MeshWarpOpaque(benchmark::State& s) { runWarp(s, BLEND_OPAQUE, 255, DRAWFLAG_NO_SRC_ALPHA, int32_t(s.range(0))); }
BENCHMARK(BM_MeshWarpOpaque)->Arg(BLT_PATH_SCALAR)->Arg(BLT_PATH_SSE2)->Arg(BLT_PATH_AVX2);

void BM_MeshWarpAlphaThroughSourceAlpha(benchmark::State& s) { runWarp(s, BLEND_ALPHA, 160, 0, int32_t(s.range(0))); }
BENCHMARK(BM_MeshWarpAlphaThroughSourceAlpha)->Arg(BLT_PATH_SCALAR)->Arg(BLT_PATH_SSE2)->Arg(BLT_PATH_AVX2);

}  // namespace
