// The mesh-warp kernel and the mesh it reads: a grid of displacement vectors, one per corner
// of a 16-pixel grid, in a table slot (width and height as unsigned 16-bit, then width x height
// points row by row, each a signed 16-bit x and y).
//
// Parameters: 1 the mesh's table slot; 2, 3 the mesh column and row of the grid's top-left
// corner; 4, 5 the 16-pixel columns and rows drawn; 6, 7 offsets added to the cell's source
// position. Samples outside the cell's source rectangle leave the destination as it was.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

struct MeshPoint {
  int16_t x = 0, y = 0;
};

enum : int32_t {
  MESH_HEADER_BYTES = 4,
  MESH_CELL = 16,
  // Squares drawn in one band of the kernel; wider requests are drawn band after band.
  MESH_BAND_COLUMNS = 255,
};

// The mesh in a slot's block: null when the slot is empty or its block is too small for the
// width and height it records.
struct MeshView {
  int32_t width = 0, height = 0;
  MeshPoint* points = nullptr;
  MeshPoint& at(int32_t column, int32_t row) const { return points[int64_t(row) * width + column]; }
};
bool BLTmeshView(int32_t slot, MeshView& out);

BlitResult BLTdrawMeshWarp(const BlitRequest& rq);
// The same picture worked pixel by pixel from the interpolation formulas: the yardstick the
// kernel is tested against.
BlitResult BLTdrawMeshWarpReference(const BlitRequest& rq);
