// The mesh-warp kernel. Positions are worked in 64 bits: cell fields, parameters and mesh
// vectors from scripts are arbitrary, and no sum of them may wrap.
#include "render/kernels/mesh_warp.h"

#include <cstring>

#include "host/diag.h"
#include "render/kernels/blit_geometry.h"
#include "render/kernels/blit_rows.h"
#include "render/kernels/table_slots.h"

namespace {

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }

// What both the kernel and its yardstick work from.
struct Warp {
  BlitSurface src, dst;
  MeshView mesh;
  int64_t column0 = 0, row0 = 0, columns = 0, rows = 0;  // mesh region, squares drawn
  int64_t left = 0, top = 0;                              // destination of the grid's corner
  int64_t x0 = 0, y0 = 0;                                 // source of the grid's corner
  int64_t winL = 0, winT = 0, winR = 0, winB = 0;         // sample window
  int64_t clipL = 0, clipT = 0, clipR = 0, clipB = 0;     // drawn area, inside the grid
  BlitState st;

  // The sample position of grid corner (i, j).
  int64_t cornerX(int64_t i, int64_t j) const { return x0 + 16 * i + mesh.at(int32_t(column0 + i), int32_t(row0 + j)).x; }
  int64_t cornerY(int64_t i, int64_t j) const { return y0 + 16 * j + mesh.at(int32_t(column0 + i), int32_t(row0 + j)).y; }
  bool inWindow(int64_t sx, int64_t sy) const { return sx >= winL && sx < winR && sy >= winT && sy < winB; }
  uint32_t sample(int64_t sx, int64_t sy) const {
    uint32_t v;
    std::memcpy(&v, src.pixels + sy * src.pitch + sx * 4, 4);
    return v;
  }
  uint32_t* dstRow(int64_t y) const { return reinterpret_cast<uint32_t*>(dst.pixels + y * dst.pitch); }
};

int32_t param(const BlitRequest& rq, int n) { return rq.effectParams ? rq.effectParams[n - 1] : 0; }

// 1 with nothing to draw, 0 for an empty surface slot, -1 when w is ready.
int32_t prepare(const BlitRequest& rq, Warp& w) {
  if (!BLTsurfaceView(rq.srcSurface, w.src) || !BLTsurfaceView(rq.dstSurface, w.dst)) return 0;
  const DrawCellView* cell = Kernels.CurrentDrawCell;
  w.columns = param(rq, 4);
  w.rows = param(rq, 5);
  if (!cell || w.columns <= 0 || w.rows <= 0) return 1;
  const int32_t slot = param(rq, 1);
  w.column0 = param(rq, 2);
  w.row0 = param(rq, 3);
  if (!BLTmeshView(slot, w.mesh) || w.column0 < 0 || w.row0 < 0 || w.column0 + w.columns >= w.mesh.width ||
      w.row0 + w.rows >= w.mesh.height) {
    DIAGreport("render", "mesh warp of %lldx%lld squares from mesh point (%lld, %lld) refused: table slot %d holds %s",
               (long long)w.columns, (long long)w.rows, (long long)w.column0, (long long)w.row0, slot,
               w.mesh.points ? "a smaller mesh" : "no mesh");
    return 1;
  }
  w.left = rq.dstRect.left;
  w.top = rq.dstRect.top;
  w.x0 = int64_t(cell->srcX) + param(rq, 6);
  w.y0 = int64_t(cell->srcY) + param(rq, 7);
  // The cell's rectangle, kept inside the source surface so that no sample reads past it.
  w.winL = max64(cell->srcX, 0);
  w.winT = max64(cell->srcY, 0);
  w.winR = min64(int64_t(cell->srcX) + cell->srcW, w.src.width);
  w.winB = min64(int64_t(cell->srcY) + cell->srcH, w.src.height);
  Rect clip = blt::surfaceRect(w.dst.width, w.dst.height);
  if (rq.dstClip) {
    clip.left = clip.left > rq.dstClip->left ? clip.left : rq.dstClip->left;
    clip.top = clip.top > rq.dstClip->top ? clip.top : rq.dstClip->top;
    clip.right = clip.right < rq.dstClip->right ? clip.right : rq.dstClip->right;
    clip.bottom = clip.bottom < rq.dstClip->bottom ? clip.bottom : rq.dstClip->bottom;
  }
  w.clipL = max64(clip.left, w.left);
  w.clipT = max64(clip.top, w.top);
  w.clipR = min64(clip.right, w.left + 16 * w.columns);
  w.clipB = min64(clip.bottom, w.top + 16 * w.rows);
  if (w.clipL >= w.clipR || w.clipT >= w.clipB || w.winL >= w.winR || w.winT >= w.winB) return 1;
  w.st = BLTderiveState(cell, rq.toneOffset, rq.colourKey);
  return -1;
}

int64_t trunc16(int64_t n, int64_t d) { return n * d / 16; }  // division in C truncates toward zero

// A difference over 16 steps walked without division: after n steps the position has moved by
// trunc(n x difference / 16).
struct Stepper {
  int64_t whole = 0;     // signed whole step
  int64_t sign = 0;
  int32_t fraction = 0;  // 1/65536 units per step
  int32_t acc = 0;
  void setUp(int64_t from, int64_t to) {
    const int64_t d = to - from;
    sign = d < 0 ? -1 : (d > 0 ? 1 : 0);
    const int64_t mag = d < 0 ? -d : d;
    whole = sign * (mag >> 4);
    fraction = int32_t(mag & 15) * 4096;
    acc = 0;
  }
  void step(int64_t& position) {
    position += whole;
    acc += fraction;
    if (acc >= 65536) {
      position += sign;
      acc -= 65536;
    }
  }
};

// One square's span: the sample c pixels on from the left edge.
struct Span {
  int64_t base, mask, step, acc;
  Span(int64_t from, int64_t to, int64_t first) {
    const int64_t d = to - from;
    base = from;
    mask = d < 0 ? -1 : 0;
    step = (d < 0 ? -d : d) * 4096;
    acc = first * step;
  }
  int64_t at(int64_t a) const { return base + (((a >> 16) ^ mask) - mask); }
};

}  // namespace

bool BLTmeshView(int32_t slot, MeshView& out) {
  out = MeshView{};
  const TableSlot* s = TBLslot(slot);
  if (!s || !s->block || s->byteSize < MESH_HEADER_BYTES) return false;
  uint16_t size[2];
  std::memcpy(size, s->block, sizeof size);
  if (MESH_HEADER_BYTES + 4 * (uint64_t(size[0]) * size[1]) > s->byteSize) return false;
  out.width = size[0];
  out.height = size[1];
  out.points = reinterpret_cast<MeshPoint*>(s->block + MESH_HEADER_BYTES);
  return true;
}

BlitResult BLTdrawMeshWarpReference(const BlitRequest& rq) {
  Warp w;
  const int32_t ready = prepare(rq, w);
  if (ready >= 0) return ready;
  for (int64_t y = w.clipT; y < w.clipB; ++y) {
    const int64_t j = (y - w.top) / 16, r = (y - w.top) % 16;
    uint32_t* row = w.dstRow(y);
    for (int64_t x = w.clipL; x < w.clipR; ++x) {
      const int64_t i = (x - w.left) / 16, c = (x - w.left) % 16;
      int64_t e[2][2];  // [left, right edge][x, y]
      for (int k = 0; k < 2; ++k) {
        const int64_t ax = w.cornerX(i + k, j), bx = w.cornerX(i + k, j + 1);
        const int64_t ay = w.cornerY(i + k, j), by = w.cornerY(i + k, j + 1);
        e[k][0] = ax + trunc16(r, bx - ax);
        e[k][1] = ay + trunc16(r, by - ay);
      }
      const int64_t sx = e[0][0] + trunc16(c, e[1][0] - e[0][0]);
      const int64_t sy = e[0][1] + trunc16(c, e[1][1] - e[0][1]);
      if (w.inWindow(sx, sy)) row[x] = BLTblendPixel(w.sample(sx, sy), row[x], w.st);
    }
  }
  return 1;
}

BlitResult BLTdrawMeshWarp(const BlitRequest& rq) {
  Warp w;
  const int32_t ready = prepare(rq, w);
  if (ready >= 0) return ready;
  const BlitRow blend = BLTselectRow(w.st, Kernels.Path);
  // Whole squares outside the clip are not walked: the edges after a square's 16 steps, and a
  // row's position after a square's 16 pixels, lie exactly on the next corners.
  const int64_t firstColumn = floorDiv(w.clipL - w.left, 16), endColumn = floorDiv(w.clipR - 1 - w.left, 16) + 1;
  const int64_t firstRow = floorDiv(w.clipT - w.top, 16), endRow = floorDiv(w.clipB - 1 - w.top, 16) + 1;
  constexpr int32_t kBand = MESH_BAND_COLUMNS;
  const uint8_t* window = w.src.pixels + w.winT * w.src.pitch + w.winL * 4;
  const int64_t pitch = w.src.pitch, winL = w.winL, winT = w.winT;
  const uint64_t winW = uint64_t(w.winR - w.winL), winH = uint64_t(w.winB - w.winT);
  int64_t ex[kBand + 1], ey[kBand + 1];
  Stepper sx[kBand + 1], sy[kBand + 1];
  uint32_t samples[kBand * MESH_CELL];
  for (int64_t band = firstColumn; band < endColumn; band += kBand) {
    const int32_t n = int32_t(min64(kBand, endColumn - band));
    const int64_t bandL = max64(w.left + 16 * band, w.clipL), bandR = min64(w.left + 16 * (band + n), w.clipR);
    for (int64_t j = firstRow; j < endRow; ++j) {
      for (int32_t k = 0; k <= n; ++k) {
        ex[k] = w.cornerX(band + k, j);
        ey[k] = w.cornerY(band + k, j);
        sx[k].setUp(ex[k], w.cornerX(band + k, j + 1));
        sy[k].setUp(ey[k], w.cornerY(band + k, j + 1));
      }
      for (int64_t r = 0; r < 16; ++r) {
        const int64_t y = w.top + 16 * j + r;
        if (y >= w.clipB) break;
        if (y >= w.clipT) {
          uint32_t* row = w.dstRow(y);
          int64_t run = -1;  // start of the run of drawable samples, or -1
          for (int32_t k = 0; k < n; ++k) {
            const int64_t squareL = w.left + 16 * (band + k);
            const int64_t cLo = max64(bandL - squareL, 0), cHi = min64(bandR - squareL, 16);
            if (cLo >= cHi) continue;
            // Within a square the c-th sample lies trunc(c x difference / 16) on: |difference|
            // x 4096 per pixel in 1/65536 units, the sign put back by a mask.
            const Span hx(ex[k], ex[k + 1], cLo), hy(ey[k], ey[k + 1], cLo);
            int64_t ax = hx.acc, ay = hy.acc;
            uint32_t* out = samples + (squareL - bandL);
            for (int64_t c = cLo; c < cHi; ++c) {
              // Kept relative to the window's corner: one unsigned compare per axis.
              const int64_t px = hx.at(ax) - winL, py = hy.at(ay) - winT;
              ax += hx.step;
              ay += hy.step;
              if (uint64_t(px) < winW && uint64_t(py) < winH) {
                std::memcpy(out + c, window + py * pitch + px * 4, 4);
                const int64_t x = squareL + c;
                if (run < 0) run = x;
              } else if (run >= 0) {
                blend(row + run, samples + (run - bandL), int32_t(squareL + c - run), w.st);
                run = -1;
              }
            }
          }
          if (run >= 0) blend(row + run, samples + (run - bandL), int32_t(bandR - run), w.st);
        }
        for (int32_t k = 0; k <= n; ++k) {
          sx[k].step(ex[k]);
          sy[k].step(ey[k]);
        }
      }
    }
  }
  return 1;
}
